#include "LevelBar.h"

#include "Mfd.h"

void LevelBar::paint (juce::Graphics& g)
{
    auto bar = getLocalBounds().toFloat();

    if (label.isNotEmpty())
    {
        const auto caption = bar.removeFromTop (juce::jmin (bar.getHeight(), 14.0f));
        g.setFont (mfd::monoFont (9.0f, true));
        g.setColour (juce::Colour (0xff4f7f9e));
        g.drawText (label, caption, juce::Justification::centredLeft, true);
        g.setColour (juce::Colour (0xff8fd8ff));
        g.drawText (valueText, caption, juce::Justification::centredRight, true);
        bar.removeFromTop (juce::jmin (bar.getHeight(), 3.0f));
    }

    g.setColour (juce::Colour (0xff02060c));
    g.fillRoundedRectangle (bar, 4.0f);

    const float f = juce::jmax (level * bar.getWidth(), 0.0f);
    if (! (f > 0.0f)) // also skips a non-finite level
        return;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a5a78), bar.getX(), 0.0f,
                                             juce::Colour (0xff8fd8ff), bar.getX() + f, 0.0f, false));
    g.fillRoundedRectangle (bar.withWidth (f), 4.0f);
}
