#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A labelled push button with an optional lit state; acts on release inside its bounds.
class SimpleButton : public juce::Component,
                     public juce::SettableTooltipClient
{
public:
    SimpleButton (const juce::String& text, juce::Colour borderColour, juce::Colour textColour);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

    std::function<void()> onClick;
    juce::String text;
    juce::Colour borderColour;
    juce::Colour textColour;
    bool filled = false;
    bool active = false;
    juce::Colour activeColour { 0xff3bf58e };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleButton)
};
