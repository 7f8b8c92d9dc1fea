#include "PageSoftKey.h"

#include "Mfd.h"

PageSoftKey::PageSoftKey (const juce::String& keyText) : text (keyText)
{
}

void PageSoftKey::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    if (active)
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff123324), 0.0f, bounds.getY(),
                                                 juce::Colour (0xff050c14), 0.0f, bounds.getBottom(), false));
    else
        g.setColour (juce::Colour (0xff050c14));
    g.fillRoundedRectangle (bounds, 3.0f);

    g.setColour (active ? juce::Colour (0xff3bf58e) : juce::Colour (0xff8fd8ff).withAlpha (0.28f));
    g.drawRoundedRectangle (mfd::outlineBounds (bounds), 3.0f, 1.0f);

    auto inner = bounds.withTrimmedLeft (8.0f).withWidth (juce::jmax (bounds.getWidth() - 16.0f, 0.0f));
    const float ledColumn = juce::jmin (inner.getWidth(), 6.0f);
    const auto led = inner.removeFromLeft (ledColumn);
    g.setColour (active ? juce::Colour (0xff3bf58e) : juce::Colour (0xff132018));
    g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (led.getCentre()));

    inner.removeFromLeft (juce::jmin (inner.getWidth(), 3.0f));
    g.setColour (active ? juce::Colour (0xffeafff2) : juce::Colour (0xff8fd8ff));
    g.setFont (mfd::monoFont (9.5f, true));
    g.drawText (text, inner, juce::Justification::centredLeft, true);
}

void PageSoftKey::mouseUp (const juce::MouseEvent& e)
{
    if (getLocalBounds().toFloat().contains (e.position) && onClick)
        onClick();
}
