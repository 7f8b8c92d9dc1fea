#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A thin captioned gradient bar.
class LevelBar : public juce::Component
{
public:
    LevelBar() = default;

    void paint (juce::Graphics& g) override;

    float level = 0.0f;
    juce::String label;
    juce::String valueText;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelBar)
};
