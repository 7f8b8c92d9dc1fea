#include "SimpleButton.h"

#include "Mfd.h"

SimpleButton::SimpleButton (const juce::String& buttonText, juce::Colour border, juce::Colour textCol)
    : text (buttonText), borderColour (border), textColour (textCol)
{
}

void SimpleButton::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    if (filled || active)
    {
        g.setGradientFill (juce::ColourGradient (activeColour.darker (0.7f), 0.0f, bounds.getY(),
                                                 juce::Colour (0xff050c14), 0.0f, bounds.getBottom(), false));
        g.fillRoundedRectangle (bounds, 5.0f);
    }

    g.setColour (active ? activeColour : borderColour);
    g.drawRoundedRectangle (mfd::outlineBounds (bounds), 5.0f, 1.0f);

    g.setColour (active ? activeColour : textColour);
    g.setFont (mfd::monoFont (11.0f, true));
    g.drawText (text, bounds, juce::Justification::centred, true);
}

void SimpleButton::mouseUp (const juce::MouseEvent& e)
{
    if (getLocalBounds().toFloat().contains (e.position) && onClick)
        onClick();
}
