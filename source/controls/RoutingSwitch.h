#pragma once

#include "ParameterGesture.h"
#include "SimpleButton.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// PRE COMP / POST COMP selector for a module's place relative to the compressor.
class RoutingSwitch : public juce::Component
{
public:
    RoutingSwitch (juce::AudioProcessorValueTreeState& apvts, const juce::String& paramId,
                   const juce::String& title);

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Lights POST COMP when the parameter is on, PRE COMP otherwise (a missing parameter is off).
    void refreshActiveFlags();

    juce::AudioProcessorValueTreeState& apvts;
    juce::String paramId;
    juce::String title;
    juce::RangedAudioParameter* parameter = nullptr;
    SimpleButton preButton;
    SimpleButton postButton;
    juce::Rectangle<int> recommendedArea, alternativeArea;

private:
    void setPost (bool post);

    mfd::ParameterGesture gesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingSwitch)
};
