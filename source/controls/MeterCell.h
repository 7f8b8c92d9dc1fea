#pragma once

#include "LedLadder.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A captioned numeric readout with an LED ladder under it.
class MeterCell : public juce::Component
{
public:
    MeterCell();

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Where the value is printed: a new reading repaints only this, not the ladder under it.
    juce::Rectangle<float> valueArea() const;

    juce::String label;
    juce::String valueText;
    juce::Colour valueColour { 0xff8fd8ff };
    LedLadder ladder;
    bool large = false;
    bool framed = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterCell)
};
