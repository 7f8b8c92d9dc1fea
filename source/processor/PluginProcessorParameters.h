#pragma once

#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** How every reader turns the value a host sent into a switch's state or a choice: VST3's rule for
    a parameter with n steps, step = min (n, floor (v * (n + 1))) of the normalised value v. The
    parameters keep the value as sent, so a host reads back what it set and a saved state keeps it;
    only the reading is stepped. */
namespace parameterSteps
{
/** One step: on at 0.5 and above. NaN reads as off. */
constexpr bool isOn (float normalised) noexcept { return normalised >= 0.5f; }

/** Which of `count` choices (0 to count - 1) a normalised value selects; NaN selects the first. */
int choiceIndex (float normalised, int count) noexcept;

/** The value a pick of choice `index` sends: index / (count - 1), which reads back as `index`. */
float choiceValue (int index, int count) noexcept;

/** What a switch or choice keeps of a value sent: clamped to 0..1, NaN as 0. */
float kept (float normalised) noexcept;
} // namespace parameterSteps

/** An on/off parameter. It keeps whatever value a host sends (automation ramps, MIDI-learned knobs
    and randomising hosts send any) and reads on at 0.5 and above, as the framework's own switch
    does; its range has no step, so the tree's raw value and a saved state are the value sent. */
class SwitchParameter : public juce::RangedAudioParameter
{
public:
    SwitchParameter (const juce::ParameterID& id, const juce::String& displayName, bool defaultOn);

    bool isOn() const noexcept { return parameterSteps::isOn (value.load (std::memory_order_relaxed)); }

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    /** "On", "yes", "true", a number at 0.5 or above: 1; "off", "no", "false", a smaller number: 0;
        anything else leaves the value where it is. */
    float getValueForText (const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

private:
    const juce::NormalisableRange<float> range { 0.0f, 1.0f };
    std::atomic<float> value;
    const float defaultValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchParameter)
};

/** A choice among named entries. Like a switch it keeps the value a host sends and derives the
    choice from it. Its range runs over the choice numbers (0 to count - 1) without a step: states
    saved while choices were held as whole numbers load as the same choices. */
class ChoiceParameter : public juce::RangedAudioParameter
{
public:
    ChoiceParameter (const juce::ParameterID& id, const juce::String& displayName, const juce::StringArray& choiceNames,
                     int defaultIndex);

    int getIndex() const noexcept { return parameterSteps::choiceIndex (value.load (std::memory_order_relaxed), choices.size()); }
    juce::String getCurrentChoiceName() const { return choices[getIndex()]; }

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    /** A choice's name (in any case) or its number selects it; anything else leaves the value. */
    float getValueForText (const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    const juce::StringArray choices;

private:
    const juce::NormalisableRange<float> range;
    std::atomic<float> value;
    const float defaultValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceParameter)
};

/** Whether a switch is on, by the rule above; false for no parameter. The one reading of a switch
    outside the audio thread: keys, routing buttons, status, report. */
bool switchIsOn (const juce::AudioProcessorParameter* parameter) noexcept;

/** The choice a choice parameter selects; `fallback` when the parameter is none or no choice. */
int choiceIndexOf (const juce::AudioProcessorParameter* parameter, int fallback) noexcept;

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
    const ChoiceParameter* compArchitecture;
    const ChoiceParameter* compTone;
    std::array<std::atomic<float>*, 14> comp; // the compressor's other values, in record order
    std::atomic<float>* tubeThdMix;
    std::atomic<float>* dynAutoMakeup;
    std::atomic<float>* dynOutputDb;
    std::atomic<float>* phaseGuardEnabled;
    std::array<std::atomic<float>*, 32> limiter;

    juce::AudioProcessorParameter* bypass; // "zav-bypass", the host's bypass
};
