#pragma once

#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

/** An on/off parameter that holds exactly 0 or 1, whatever value a host sends (automation ramps and
    randomising hosts send any): what a host reads back, and what a state restore compares, is what
    the switch does. At or above 0.5 is on, as in the framework's own switch and its bypass check;
    every reader's "above 0.5" then sees the same 0 or 1. */
class SwitchParameter : public juce::RangedAudioParameter
{
public:
    SwitchParameter (const juce::ParameterID& id, const juce::String& displayName, bool defaultOn);

    static float quantise (float normalised) noexcept { return normalised >= 0.5f ? 1.0f : 0.0f; }
    bool isOn() const noexcept { return value.load (std::memory_order_relaxed) >= 0.5f; }

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

private:
    const juce::NormalisableRange<float> range { 0.0f, 1.0f, 1.0f };
    std::atomic<float> value;
    const float defaultValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchParameter)
};

/** A continuous value whose text reads as a person expects ("4000", "-0.95", "50" for an amount
    labelled "%") and whose typed text parses back ("50 %", "4k", "-1 dB"). The held value and its
    range are those of the framework's float parameter: only the text differs. */
class ContinuousParameter : public juce::AudioParameterFloat
{
public:
    ContinuousParameter (const juce::ParameterID& id, const juce::String& displayName, float minimum, float maximum,
                         float defaultValue, const juce::String& unitLabel);

    juce::String getText (float normalisedValue, int maximumLength) const override;
    /** Text that names no number leaves the value where it is. */
    float getValueForText (const juce::String& text) const override;
};

/** Hosts keep their own copy of every value they set. A switch or choice set between its steps holds
    the nearest step, so the host's copy would disagree with the plug-in (and with the next state
    restore) until told; this tells it the held value, from the message thread, soon after. */
class SteppedValueEcho : private juce::AudioProcessorParameter::Listener, private juce::Timer
{
public:
    explicit SteppedValueEcho (juce::AudioProcessor& processor);
    ~SteppedValueEcho() override;

private:
    void parameterValueChanged (int index, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void timerCallback() override;

    std::vector<juce::AudioProcessorParameter*> stepped; // by parameter index; null when continuous
    std::unique_ptr<std::atomic<bool>[]> pending;
};

// Cached pointers to the tree's raw values, so the per-block snapshot does no string look-ups.
struct OrvaneProcessor::ParameterPointers
{
    explicit ParameterPointers (juce::AudioProcessorValueTreeState& tree);

    std::atomic<float>* preampEnabled;
    std::atomic<float>* preampDriveDb;
    std::atomic<float>* preampOutputDb;
    std::atomic<float>* preampMix;
    std::atomic<float>* preampPostComp;
    std::atomic<float>* eqEnabled;
    std::atomic<float>* eqPostComp;
    std::atomic<float>* eqHpfHz;
    std::atomic<float>* eqLowGainDb;
    std::atomic<float>* eqLowFreqHz;
    std::atomic<float>* eqMidGainDb;
    std::atomic<float>* eqMidFreqHz;
    std::atomic<float>* eqMidQ;
    std::atomic<float>* eqHighGainDb;
    std::atomic<float>* eqHighFreqHz;
    std::atomic<float>* eqDriveDb;
    std::atomic<float>* detScHpfHz;
    std::atomic<float>* detMsMode;
    std::atomic<float>* detMsLinked;
    std::atomic<float>* detFocusSide;
    std::array<std::atomic<float>*, 10> rider;
    std::array<std::atomic<float>*, 16> comp;
    std::atomic<float>* tubeThdMix;
    std::atomic<float>* dynAutoMakeup;
    std::atomic<float>* dynOutputDb;
    std::atomic<float>* phaseGuardEnabled;
    std::array<std::atomic<float>*, 32> limiter;

    juce::AudioProcessorParameter* bypass; // "zav-bypass", the host's bypass
    SteppedValueEcho steppedValueEcho;
};
