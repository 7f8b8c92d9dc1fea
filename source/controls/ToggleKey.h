#pragma once

#include "ParameterGesture.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// An on/off key bound to a boolean parameter. A release inside flips it and rings it for 9 s so
// the user can see which key just changed.
class ToggleKey : public juce::Component,
                  public juce::Timer,
                  public juce::SettableTooltipClient
{
public:
    ToggleKey (juce::AudioProcessorValueTreeState& apvts, const juce::String& paramId,
               const juce::String& label);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void timerCallback() override;

    bool isOn() const;

    static constexpr int flashMs = 9000;

    std::function<void()> onClick;
    juce::AudioProcessorValueTreeState& apvts;
    juce::String paramId;
    juce::String label;
    juce::String offText, onText;
    bool useStateText = false;
    juce::RangedAudioParameter* parameter = nullptr;
    bool flashing = false;

private:
    mfd::ParameterGesture gesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleKey)
};
