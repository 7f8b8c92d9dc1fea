#include "MeterCell.h"

#include "Mfd.h"

MeterCell::MeterCell()
{
    addAndMakeVisible (ladder);
}

void MeterCell::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float q = large ? 10.0f : 8.0f;
    const float innerW = juce::jmax (bounds.getWidth() - 2.0f * q, 0.0f);
    const float innerH = juce::jmax (bounds.getHeight() - 2.0f * q, 0.0f);

    if (framed)
    {
        g.setColour (juce::Colour (0xff02060c));
        g.fillRoundedRectangle (bounds, 4.0f);
    }

    const auto justification = large ? juce::Justification::centred : juce::Justification::centredLeft;
    const float t = juce::jmin (innerH, large ? 18.0f : 12.0f);
    g.setColour (juce::Colour (0xff4f7f9e));
    g.setFont (mfd::monoFont (large ? 12.0f : 9.0f, true));
    g.drawText (label, juce::Rectangle<float> (q, q, innerW, t), justification, true);

    g.setColour (valueColour);
    g.setFont (mfd::monoFont (large ? 26.0f : 18.0f, true));
    g.drawText (valueText, valueArea(), justification, true);
}

juce::Rectangle<float> MeterCell::valueArea() const
{
    const float q = large ? 10.0f : 8.0f;
    const float innerW = juce::jmax ((float) getWidth() - 2.0f * q, 0.0f);
    const float innerH = juce::jmax ((float) getHeight() - 2.0f * q, 0.0f);
    const float t = juce::jmin (innerH, large ? 18.0f : 12.0f);
    const float r = juce::jmin (innerH - t, large ? 4.0f : 2.0f);
    const float valueH = juce::jmin (innerH - t - r, large ? 34.0f : 22.0f);
    return { q, q + t + r, innerW, valueH };
}

void MeterCell::resized()
{
    const int q = large ? 10 : 8;
    const int innerW = juce::jmax (getWidth() - 2 * q, 0);
    const int innerH = juce::jmax (getHeight() - 2 * q, 0);

    if (large)
    {
        const int a = juce::jmin (innerH, 56);
        const int gap = juce::jmin (innerH - a, 10);
        ladder.setBounds (q, q + a + gap, innerW, innerH - a - gap);
    }
    else
    {
        const int a = juce::jmin (innerH, 36);
        ladder.setBounds (q, q + a, innerW, juce::jmin (innerH - a, 4));
    }
}
