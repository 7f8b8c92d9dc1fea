#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A segmented LED bar with normal, hot and peak zones; passive, the owner sets the fields.
class LedLadder : public juce::Component
{
public:
    LedLadder() = default;

    void paint (juce::Graphics& g) override;

    juce::Colour colourFor (int segment) const;

    // Whole pixels covering segments first..last-1: a change of the lit count repaints only the
    // segments it switches, not the whole ladder.
    juce::Rectangle<int> segmentArea (int first, int last) const;

    static constexpr juce::uint32 unlitArgb = 0xff0a1218;

    int litCount = 0;
    int hotStart = 8;
    int peakIndex = -1;
    int segmentCount = 10;
    bool vertical = false;
    bool reversed = false;
    bool customColours = false;
    juce::Colour normalColour { 0xff8fd8ff };
    juce::Colour hotColour { 0xffffb648 };
    juce::Colour peakColour { 0xffff4d4d };

private:
    juce::Rectangle<float> segmentBounds (int segment) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LedLadder)
};
