#include "ToggleKey.h"

#include "Mfd.h"
#include "processor/PluginProcessorParameters.h"

ToggleKey::ToggleKey (juce::AudioProcessorValueTreeState& tree, const juce::String& id,
                      const juce::String& caption)
    : apvts (tree), paramId (id), label (caption), parameter (tree.getParameter (id))
{
    jassert (parameter != nullptr);
}

bool ToggleKey::isOn() const
{
    return switchIsOn (parameter);
}

void ToggleKey::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const bool on = isOn();

    if (on)
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff123324), 0.0f, bounds.getY(),
                                                 juce::Colour (0xff050c14), 0.0f, bounds.getBottom(), false));
    else
        g.setColour (juce::Colour (0xff050c14));
    g.fillRoundedRectangle (bounds, 4.0f);

    const auto outline = mfd::outlineBounds (bounds);
    g.setColour (on ? juce::Colour (0xff3bf58e) : juce::Colour (0xff8fd8ff).withAlpha (0.16f));
    g.drawRoundedRectangle (outline, 4.0f, 1.0f);

    if (flashing)
    {
        g.setColour (juce::Colour (0xffeef6fb).withAlpha (0.5f));
        g.drawRoundedRectangle (outline, 4.0f, 1.5f);
    }

    g.setColour (on ? juce::Colour (0xffeafff2) : juce::Colour (0xff5f7d8f));
    g.setFont (mfd::monoFont (9.5f, true));

    if (useStateText)
    {
        g.drawText (on ? onText : offText, bounds, juce::Justification::centred, true);
        return;
    }

    auto captionArea = bounds;
    const auto tagArea = captionArea.removeFromRight (juce::jmin (bounds.getWidth(), 26.0f));
    g.drawText (label, captionArea, juce::Justification::centred, true);

    g.setColour (on ? juce::Colour (0xff3bf58e) : juce::Colour (0xff4f7f9e));
    g.setFont (mfd::monoFont (8.0f, true));
    g.drawText (on ? "ON" : "OFF", tagArea, juce::Justification::centredLeft, false);
}

void ToggleKey::mouseUp (const juce::MouseEvent& e)
{
    // Acting on release inside lets the user cancel by moving off before letting go.
    if (parameter == nullptr || ! getLocalBounds().toFloat().contains (e.position))
        return;

    gesture.setNormalised (parameter, isOn() ? 0.0f : 1.0f);
    flashing = true;
    startTimer (flashMs);
    repaint();

    if (onClick)
        onClick();
}

void ToggleKey::timerCallback()
{
    flashing = false;
    stopTimer();
    repaint();
}
