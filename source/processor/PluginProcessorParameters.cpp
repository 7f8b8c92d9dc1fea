#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorParameters.h"
#include "processor/PluginProcessorParameterText.h"

#include <cmath>

namespace
{
const char* const riderIds[] = {
    "zav-rider-adaptive", "zav-rider-target-db", "zav-rider-speed", "zav-rider-weight-db",
    "zav-rider-range", "zav-rider-attack-ms", "zav-rider-release-delay-ms",
    "zav-rider-release-fast-ms", "zav-rider-average-ms", "zav-rider-release-slow-ms",
};

// The two choices, architecture and tone, are read through their parameters.
const char* const compIds[] = {
    "zav-comp-motion", "zav-comp-tube-dna", "zav-comp-iron", "zav-comp-threshold-db",
    "zav-comp-ratio", "zav-comp-attack-ms", "zav-comp-release-delay-ms", "zav-comp-release-fast-ms",
    "zav-comp-average-ms", "zav-comp-release-slow-ms", "zav-comp-soft-knee-db",
    "zav-comp-parallel-mix", "zav-comp-auto-makeup", "zav-comp-expander",
};

// Read order: the limiter's fields in record order, except that the comp link amount is sampled
// right after the auto make-up amount.
const char* const limiterIds[] = {
    "zav-lim-input-db", "zav-lim-ceiling-db", "zav-lim-stage1-offset-db",
    "zav-lim-stage2-offset-db", "zav-lim-stage1-attack-ms", "zav-lim-stage2-attack-ms",
    "zav-lim-stage3-attack-ms", "zav-lim-release-ms", "zav-lim-knee-db", "zav-lim-link-adaptive",
    "zav-lim-link-time-ms", "zav-lim-hard-ceiling-enabled", "zav-lim-hard-ceiling-db",
    "zav-lim-true-peak", "zav-lim-auto-makeup-enabled", "zav-lim-auto-makeup-amount",
    "zav-lim-comp-link-amount", "zav-lim-auto-makeup-time-ms", "zav-lim-auto-makeup-duck-ms",
    "zav-lim-auto-makeup-max-db", "zav-lim-freq-weighted", "zav-lim-detector-low-hz",
    "zav-lim-detector-low-sens", "zav-lim-detector-weight-time-ms", "zav-lim-detector-hold-ms",
    "zav-lim-release-adapt-enabled", "zav-lim-release-adapt-range-db",
    "zav-lim-release-adapt-max-mult", "zav-lim-auto-makeup-severity-range-db",
    "zav-lim-auto-makeup-derate-amount", "zav-lim-lookahead-enabled", "zav-lim-lookahead-ms",
};

std::atomic<float>* raw (juce::AudioProcessorValueTreeState& tree, const char* id)
{
    auto* p = tree.getRawParameterValue (id);
    jassert (p != nullptr);
    return p;
}

template <size_t N>
std::array<std::atomic<float>*, N> rawAll (juce::AudioProcessorValueTreeState& tree, const char* const (&ids)[N])
{
    std::array<std::atomic<float>*, N> out {};
    for (size_t i = 0; i < N; ++i)
        out[i] = raw (tree, ids[i]);
    return out;
}

const ChoiceParameter* choiceParameter (juce::AudioProcessorValueTreeState& tree, const char* id)
{
    auto* p = dynamic_cast<const ChoiceParameter*> (tree.getParameter (id));
    jassert (p != nullptr);
    return p;
}

inline double value (const std::atomic<float>* p) noexcept { return (double) p->load (std::memory_order_relaxed); }
// A switch's raw value is the value it keeps: its range is 0..1 without a step.
inline bool flag (const std::atomic<float>* p) noexcept { return parameterSteps::isOn (p->load (std::memory_order_relaxed)); }
} // namespace

int parameterSteps::choiceIndex (float normalised, int count) noexcept
{
    if (! (normalised > 0.0f) || count < 2) // NaN too
        return 0;
    // In double, as VST3 hosts compute it: the product of a float and a small count is exact.
    const auto step = std::floor (static_cast<double> (normalised) * static_cast<double> (count));
    return step >= static_cast<double> (count - 1) ? count - 1 : static_cast<int> (step);
}

float parameterSteps::choiceValue (int index, int count) noexcept
{
    if (count < 2)
        return 0.0f;
    return static_cast<float> (juce::jlimit (0, count - 1, index)) / static_cast<float> (count - 1);
}

float parameterSteps::kept (float normalised) noexcept
{
    if (! (normalised > 0.0f)) // NaN too
        return 0.0f;
    return normalised < 1.0f ? normalised : 1.0f;
}

bool switchIsOn (const juce::AudioProcessorParameter* parameter) noexcept
{
    return parameter != nullptr && parameterSteps::isOn (parameter->getValue());
}

int choiceIndexOf (const juce::AudioProcessorParameter* parameter, int fallback) noexcept
{
    if (auto* choice = dynamic_cast<const ChoiceParameter*> (parameter))
        return choice->getIndex();
    return fallback;
}

SwitchParameter::SwitchParameter (const juce::ParameterID& id, const juce::String& displayName, bool defaultOn)
    : juce::RangedAudioParameter (id, displayName),
      value (defaultOn ? 1.0f : 0.0f),
      defaultValue (defaultOn ? 1.0f : 0.0f)
{
}

float SwitchParameter::getValue() const { return value.load (std::memory_order_relaxed); }
void SwitchParameter::setValue (float newValue) { value.store (parameterSteps::kept (newValue), std::memory_order_relaxed); }
float SwitchParameter::getDefaultValue() const { return defaultValue; }
int SwitchParameter::getNumSteps() const { return 2; }
bool SwitchParameter::isDiscrete() const { return true; }
bool SwitchParameter::isBoolean() const { return true; }

juce::String SwitchParameter::getText (float normalisedValue, int maximumLength) const
{
    return juce::String (parameterSteps::isOn (normalisedValue) ? "On" : "Off").substring (0, maximumLength);
}

float SwitchParameter::getValueForText (const juce::String& text) const
{
    const auto word = text.trim().toLowerCase();
    if (word == "on" || word == "yes" || word == "true")
        return 1.0f;
    if (word == "off" || word == "no" || word == "false")
        return 0.0f;
    if (const auto number = parameterText::parse (word, {}))
        return parameterSteps::isOn (static_cast<float> (*number)) ? 1.0f : 0.0f;
    return getValue();
}

ChoiceParameter::ChoiceParameter (const juce::ParameterID& id, const juce::String& displayName,
                                  const juce::StringArray& choiceNames, int defaultIndex)
    : juce::RangedAudioParameter (id, displayName),
      choices (choiceNames),
      range (0.0f, static_cast<float> (choiceNames.size() - 1)),
      value (parameterSteps::choiceValue (defaultIndex, choiceNames.size())),
      defaultValue (parameterSteps::choiceValue (defaultIndex, choiceNames.size()))
{
    jassert (choices.size() > 1);
}

float ChoiceParameter::getValue() const { return value.load (std::memory_order_relaxed); }
void ChoiceParameter::setValue (float newValue) { value.store (parameterSteps::kept (newValue), std::memory_order_relaxed); }
float ChoiceParameter::getDefaultValue() const { return defaultValue; }
int ChoiceParameter::getNumSteps() const { return choices.size(); }
bool ChoiceParameter::isDiscrete() const { return true; }

juce::String ChoiceParameter::getText (float normalisedValue, int maximumLength) const
{
    return choices[parameterSteps::choiceIndex (normalisedValue, choices.size())].substring (0, maximumLength);
}

float ChoiceParameter::getValueForText (const juce::String& text) const
{
    const auto typed = text.trim();
    for (int i = 0; i < choices.size(); ++i)
        if (typed.equalsIgnoreCase (choices[i]))
            return parameterSteps::choiceValue (i, choices.size());
    if (typed.containsOnly ("0123456789") && typed.isNotEmpty() && typed.getIntValue() < choices.size())
        return parameterSteps::choiceValue (typed.getIntValue(), choices.size());
    return getValue();
}

ContinuousParameter::ContinuousParameter (const juce::ParameterID& id, const juce::String& displayName, float minimum,
                                          float maximum, float defaultValue, const juce::String& unitLabel)
    : juce::AudioParameterFloat (id, displayName, juce::NormalisableRange<float> (minimum, maximum, 0.0f, 1.0f), defaultValue,
                                 juce::AudioParameterFloatAttributes().withLabel (unitLabel))
{
}

juce::String ContinuousParameter::getText (float normalisedValue, int maximumLength) const
{
    return parameterText::format (convertFrom0to1 (normalisedValue), getLabel(), range.start, range.end)
        .substring (0, maximumLength);
}

float ContinuousParameter::getValueForText (const juce::String& text) const
{
    const auto typed = parameterText::parse (text, getLabel());
    return convertTo0to1 (typed ? static_cast<float> (juce::jlimit ((double) range.start, (double) range.end, *typed)) : get());
}

juce::AudioProcessorParameter* OrvaneProcessor::getBypassParameter() const
{
    // The framework's LV2 client sets a processor's bypass parameter from the host's "enabled"
    // port on every block, over what the host set on it, and sends that back to the host. There
    // "zav-bypass" stays an ordinary parameter and the host's bypass is processBlockBypassed.
    if (wrapperType == wrapperType_LV2)
        return nullptr;
    return parameters != nullptr ? parameters->bypass : nullptr;
}

OrvaneProcessor::ParameterPointers::ParameterPointers (juce::AudioProcessorValueTreeState& tree)
    : preampEnabled (raw (tree, "zav-preamp-enabled")),
      preampDriveDb (raw (tree, "zav-preamp-drive-db")),
      preampOutputDb (raw (tree, "zav-preamp-output-db")),
      preampMix (raw (tree, "zav-preamp-mix")),
      preampPostComp (raw (tree, "zav-preamp-post-comp")),
      eqEnabled (raw (tree, "zav-eq-enabled")),
      eqPostComp (raw (tree, "zav-eq-post-comp")),
      eqHpfHz (raw (tree, "zav-eq-hpf-hz")),
      eqLowGainDb (raw (tree, "zav-eq-lf-gain-db")),
      eqLowFreqHz (raw (tree, "zav-eq-lf-freq-hz")),
      eqMidGainDb (raw (tree, "zav-eq-mid-gain-db")),
      eqMidFreqHz (raw (tree, "zav-eq-mid-freq-hz")),
      eqMidQ (raw (tree, "zav-eq-mid-q")),
      eqHighGainDb (raw (tree, "zav-eq-hf-gain-db")),
      eqHighFreqHz (raw (tree, "zav-eq-hf-freq-hz")),
      eqDriveDb (raw (tree, "zav-eq-drive-db")),
      detScHpfHz (raw (tree, "zav-det-sc-hpf-hz")),
      detMsMode (raw (tree, "zav-det-ms-mode")),
      detMsLinked (raw (tree, "zav-det-ms-linked")),
      detFocusSide (raw (tree, "zav-det-focus-side")),
      rider (rawAll (tree, riderIds)),
      compArchitecture (choiceParameter (tree, "zav-comp-architecture")),
      compTone (choiceParameter (tree, "zav-comp-tone")),
      comp (rawAll (tree, compIds)),
      tubeThdMix (raw (tree, "zav-tube-thd-mix")),
      dynAutoMakeup (raw (tree, "zav-dyn-auto-makeup")),
      dynOutputDb (raw (tree, "zav-dyn-output-db")),
      phaseGuardEnabled (raw (tree, "zav-phaseguard-enabled")),
      limiter (rawAll (tree, limiterIds)),
      bypass (tree.getParameter ("zav-bypass"))
{
    jassert (bypass != nullptr);
}

juce::AudioProcessorValueTreeState::ParameterLayout OrvaneProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    auto addSwitch = [&layout] (const char* id, const char* name, bool def)
    { layout.add (std::make_unique<SwitchParameter> (juce::ParameterID { id, 1 }, name, def)); };

    auto addChoice = [&layout] (const char* id, const char* name, const juce::StringArray& choices, int def)
    { layout.add (std::make_unique<ChoiceParameter> (juce::ParameterID { id, 1 }, name, choices, def)); };

    auto addFloat = [&layout] (const char* id, const char* name, float min, float max, float def, const char* label)
    { layout.add (std::make_unique<ContinuousParameter> (juce::ParameterID { id, 1 }, name, min, max, def, label)); };

    addSwitch ("zav-bypass", "Bypass", false);
    addSwitch ("zav-preamp-enabled", "Preamp On", false);
    addFloat ("zav-preamp-drive-db", "Preamp Drive", -18.0f, 18.0f, 0.0f, "dB");
    addFloat ("zav-preamp-output-db", "Preamp Output", -18.0f, 6.0f, 0.0f, "dB");
    addFloat ("zav-preamp-mix", "Preamp Mix", 0.0f, 1.0f, 0.0f, "%");
    addSwitch ("zav-preamp-post-comp", "Preamp Post-Comp", false);
    addSwitch ("zav-eq-enabled", "EQ On", false);
    addSwitch ("zav-eq-post-comp", "EQ Post-Comp", false);
    addFloat ("zav-eq-hpf-hz", "EQ HPF", 0.0f, 300.0f, 0.0f, "Hz");
    addFloat ("zav-eq-lf-gain-db", "EQ Low Gain", -15.0f, 15.0f, 0.0f, "dB");
    addFloat ("zav-eq-lf-freq-hz", "EQ Low Freq", 40.0f, 700.0f, 300.0f, "Hz");
    addFloat ("zav-eq-mid-gain-db", "EQ Mid Gain", -15.0f, 15.0f, 0.0f, "dB");
    addFloat ("zav-eq-mid-freq-hz", "EQ Mid Freq", 500.0f, 7000.0f, 4000.0f, "Hz");
    addFloat ("zav-eq-mid-q", "EQ Mid Q", 0.3f, 4.0f, 1.2f, "");
    addFloat ("zav-eq-hf-gain-db", "EQ High Gain", -15.0f, 15.0f, 0.0f, "dB");
    addFloat ("zav-eq-hf-freq-hz", "EQ High Freq", 3200.0f, 15000.0f, 10000.0f, "Hz");
    addFloat ("zav-eq-drive-db", "EQ Drive", 0.0f, 12.0f, 0.0f, "dB");
    addFloat ("zav-det-sc-hpf-hz", "Detector SC HPF", 20.0f, 250.0f, 100.0f, "Hz");
    addSwitch ("zav-det-ms-mode", "Detector M/S Mode", false);
    addSwitch ("zav-det-ms-linked", "Detector M/S Linked", true);
    addSwitch ("zav-det-focus-side", "Detector Focus Side", false);
    addSwitch ("zav-rider-adaptive", "Rider Adaptive", true);
    addFloat ("zav-rider-target-db", "Rider Target", -30.0f, -6.0f, -18.0f, "dB");
    addFloat ("zav-rider-speed", "Rider Speed", 0.0f, 1.0f, 0.5f, "%");
    addFloat ("zav-rider-weight-db", "Rider Weight", -30.0f, -1.0f, -16.0f, "dB");
    addFloat ("zav-rider-range", "Rider Range", 0.5f, 3.0f, 1.5f, "");
    addFloat ("zav-rider-attack-ms", "Rider Attack", 20.0f, 300.0f, 80.0f, "ms");
    addFloat ("zav-rider-release-delay-ms", "Rider Release Delay", 0.0f, 500.0f, 120.0f, "ms");
    addFloat ("zav-rider-release-fast-ms", "Rider Release Fast", 50.0f, 500.0f, 180.0f, "ms");
    addFloat ("zav-rider-average-ms", "Rider Average", 50.0f, 1500.0f, 350.0f, "ms");
    addFloat ("zav-rider-release-slow-ms", "Rider Release Slow", 200.0f, 3000.0f, 1200.0f, "ms");
    addChoice ("zav-comp-architecture", "Comp Architecture", { "Clean", "Radi-Dizodi I", "Radi-Dizodi II", "Radi-Dizodi III" }, 1);
    addFloat ("zav-comp-motion", "Comp Motion", 0.0f, 1.0f, 0.62f, "%");
    addFloat ("zav-comp-tube-dna", "Comp Tube DNA", 0.0f, 1.0f, 0.34f, "%");
    addFloat ("zav-comp-iron", "Comp Iron", 0.0f, 1.0f, 0.22f, "%");
    addFloat ("zav-comp-threshold-db", "Comp Threshold", -40.0f, 0.0f, -18.0f, "dB");
    addFloat ("zav-comp-ratio", "Comp Ratio", 1.0f, 20.0f, 2.0f, ":1");
    addFloat ("zav-comp-attack-ms", "Comp Attack", 0.1f, 100.0f, 8.0f, "ms");
    addFloat ("zav-comp-release-delay-ms", "Comp Release Delay", 0.0f, 50.0f, 0.4f, "ms");
    addFloat ("zav-comp-release-fast-ms", "Comp Release Fast", 5.0f, 500.0f, 10.0f, "ms");
    addFloat ("zav-comp-average-ms", "Comp Average", 10.0f, 500.0f, 50.0f, "ms");
    addFloat ("zav-comp-release-slow-ms", "Comp Release Slow", 50.0f, 2000.0f, 250.0f, "ms");
    addFloat ("zav-comp-soft-knee-db", "Comp Knee", 0.0f, 24.0f, 6.0f, "dB");
    addFloat ("zav-comp-parallel-mix", "Comp Parallel Mix", 0.0f, 1.0f, 1.0f, "%");
    addChoice ("zav-comp-tone", "Comp Tone", { "Tone A", "Tone B", "Tone C" }, 1);
    addSwitch ("zav-comp-auto-makeup", "Comp Auto Makeup", true);
    addSwitch ("zav-comp-expander", "Comp Expander", false);
    addFloat ("zav-tube-thd-mix", "Tube THD Mix", 0.0f, 1.0f, 1.0f, "%");
    addSwitch ("zav-dyn-auto-makeup", "Dynamics Auto Makeup", true);
    addFloat ("zav-dyn-output-db", "Dynamics Output", -12.0f, 12.0f, 0.0f, "dB");
    addSwitch ("zav-phaseguard-enabled", "Phase Guard On", true);
    addFloat ("zav-lim-input-db", "Limiter Input", -24.0f, 24.0f, 0.0f, "dB");
    addFloat ("zav-lim-ceiling-db", "Limiter Ceiling", -6.0f, 0.0f, -0.95f, "dB");
    addFloat ("zav-lim-stage1-offset-db", "Limiter Stage1 Offset", 0.0f, 12.0f, 4.0f, "dB");
    addFloat ("zav-lim-stage2-offset-db", "Limiter Stage2 Offset", 0.0f, 8.0f, 2.0f, "dB");
    addFloat ("zav-lim-stage1-attack-ms", "Limiter Stage1 Attack", 1.0f, 50.0f, 12.0f, "ms");
    addFloat ("zav-lim-stage2-attack-ms", "Limiter Stage2 Attack", 0.1f, 20.0f, 4.0f, "ms");
    addFloat ("zav-lim-stage3-attack-ms", "Limiter Stage3 Attack", 0.05f, 5.0f, 0.35f, "ms");
    addFloat ("zav-lim-release-ms", "Limiter Release", 10.0f, 1000.0f, 120.0f, "ms");
    addFloat ("zav-lim-knee-db", "Limiter Knee", 0.0f, 24.0f, 4.0f, "dB");
    addSwitch ("zav-lim-link-adaptive", "Limiter Link Adaptive", true);
    addFloat ("zav-lim-link-time-ms", "Limiter Link Time", 1.0f, 100.0f, 15.0f, "ms");
    addSwitch ("zav-lim-hard-ceiling-enabled", "Limiter Hard Ceiling", true);
    addFloat ("zav-lim-hard-ceiling-db", "Limiter Hard Ceiling Lvl", -3.0f, 0.0f, -0.1f, "dB");
    addSwitch ("zav-lim-true-peak", "Limiter True Peak", true);
    addSwitch ("zav-lim-auto-makeup-enabled", "Limiter Auto Makeup", true);
    addFloat ("zav-lim-auto-makeup-amount", "Limiter Auto Makeup Amt", 0.0f, 1.0f, 0.6f, "");
    addFloat ("zav-lim-comp-link-amount", "Limiter Comp Link Amt", 0.0f, 1.0f, 0.0f, "");
    addFloat ("zav-lim-auto-makeup-time-ms", "Limiter Auto Makeup Time", 10.0f, 2000.0f, 300.0f, "ms");
    addFloat ("zav-lim-auto-makeup-duck-ms", "Limiter Auto Makeup Duck", 0.5f, 50.0f, 3.0f, "ms");
    addFloat ("zav-lim-auto-makeup-max-db", "Limiter Auto Makeup Max", 0.0f, 12.0f, 6.0f, "dB");
    addSwitch ("zav-lim-freq-weighted", "Limiter Freq Weighted", true);
    addFloat ("zav-lim-detector-low-hz", "Limiter Detector Low", 40.0f, 400.0f, 150.0f, "Hz");
    addFloat ("zav-lim-detector-low-sens", "Limiter Detector Low Sens", 0.0f, 1.0f, 0.5f, "");
    addFloat ("zav-lim-detector-weight-time-ms", "Limiter Detector Weight Time", 5.0f, 200.0f, 50.0f, "ms");
    addFloat ("zav-lim-detector-hold-ms", "Limiter Detector Hold", 0.0f, 20.0f, 1.0f, "ms");
    addSwitch ("zav-lim-release-adapt-enabled", "Limiter Release Adapt", true);
    addFloat ("zav-lim-release-adapt-range-db", "Limiter Release Adapt Range", 1.0f, 30.0f, 12.0f, "dB");
    addFloat ("zav-lim-release-adapt-max-mult", "Limiter Release Adapt Max", 1.0f, 5.0f, 2.5f, "x");
    addFloat ("zav-lim-auto-makeup-severity-range-db", "Limiter Auto Makeup Severity Range", 1.0f, 30.0f, 15.0f, "dB");
    addFloat ("zav-lim-auto-makeup-derate-amount", "Limiter Auto Makeup Derate", 0.0f, 1.0f, 0.7f, "");
    addSwitch ("zav-lim-lookahead-enabled", "Limiter Lookahead", true);
    addFloat ("zav-lim-lookahead-ms", "Limiter Lookahead Time", 0.0f, 20.0f, 2.0f, "ms");

    return layout;
}

zav::orvane::ChainParams OrvaneProcessor::buildChainParams() const
{
    zav::orvane::ChainParams c;
    const auto& p = *parameters;

    c.preamp.enabled = flag (p.preampEnabled);
    c.preamp.driveDb = value (p.preampDriveDb);
    c.preamp.outputDb = value (p.preampOutputDb);
    c.preamp.mix = value (p.preampMix);
    c.preampPostComp = flag (p.preampPostComp);

    c.eq.enabled = flag (p.eqEnabled);
    c.eqPostComp = flag (p.eqPostComp);
    c.eq.hpfHz = value (p.eqHpfHz);
    c.eq.lowGainDb = value (p.eqLowGainDb);
    c.eq.lowFreqHz = value (p.eqLowFreqHz);
    c.eq.midGainDb = value (p.eqMidGainDb);
    c.eq.midFreqHz = value (p.eqMidFreqHz);
    c.eq.midQ = value (p.eqMidQ);
    c.eq.highGainDb = value (p.eqHighGainDb);
    c.eq.highFreqHz = value (p.eqHighFreqHz);
    c.eq.driveDb = value (p.eqDriveDb);

    auto& r = c.dynamics.rider;
    r.adaptive = flag (p.rider[0]);
    r.targetDb = value (p.rider[1]);
    r.speed = value (p.rider[2]);
    r.weightDb = value (p.rider[3]);
    r.range = value (p.rider[4]);
    r.attackMs = value (p.rider[5]);
    r.releaseDelayMs = value (p.rider[6]);
    r.releaseFastMs = value (p.rider[7]);
    r.averageMs = value (p.rider[8]);
    r.releaseSlowMs = value (p.rider[9]);

    auto& k = c.dynamics.comp;
    k.architecture = p.compArchitecture->getIndex();
    k.motion = value (p.comp[0]);
    k.tubeDna = value (p.comp[1]);
    k.iron = value (p.comp[2]);
    k.thresholdDb = value (p.comp[3]);
    k.ratio = value (p.comp[4]);
    k.attackMs = value (p.comp[5]);
    k.releaseDelayMs = value (p.comp[6]);
    k.releaseFastMs = value (p.comp[7]);
    k.averageMs = value (p.comp[8]);
    k.releaseSlowMs = value (p.comp[9]);
    k.kneeDb = value (p.comp[10]);
    k.parallelMix = value (p.comp[11]);
    k.tone = p.compTone->getIndex();
    k.autoMakeup = flag (p.comp[12]);
    k.expander = flag (p.comp[13]);

    auto& d = c.dynamics.detector;
    d.scHpfHz = value (p.detScHpfHz);
    d.msMode = flag (p.detMsMode);
    d.msLinked = flag (p.detMsLinked);
    d.focusSide = flag (p.detFocusSide);
    d.compAverageMs = k.averageMs;

    c.dynamics.autoMakeup = flag (p.dynAutoMakeup);
    c.dynamics.outputDb = value (p.dynOutputDb);

    c.tube.architecture = k.architecture;
    c.tube.tubeDna = k.tubeDna;
    c.tube.iron = k.iron;
    c.tube.motion = k.motion;
    c.tube.thdMix = value (p.tubeThdMix);

    c.phaseGuard.enabled = flag (p.phaseGuardEnabled);

    auto& l = c.limiter;
    const auto& q = p.limiter;
    l.inputDb = value (q[0]);
    l.ceilingDb = value (q[1]);
    l.stage1OffsetDb = value (q[2]);
    l.stage2OffsetDb = value (q[3]);
    l.stage1AttackMs = value (q[4]);
    l.stage2AttackMs = value (q[5]);
    l.stage3AttackMs = value (q[6]);
    l.releaseMs = value (q[7]);
    l.kneeDb = value (q[8]);
    l.linkAdaptive = flag (q[9]);
    l.linkTimeMs = value (q[10]);
    l.hardCeilingEnabled = flag (q[11]);
    l.hardCeilingDb = value (q[12]);
    l.truePeak = flag (q[13]);
    l.autoMakeupEnabled = flag (q[14]);
    l.autoMakeupAmount = value (q[15]);
    l.compLinkAmount = value (q[16]);
    l.autoMakeupTimeMs = value (q[17]);
    l.autoMakeupDuckMs = value (q[18]);
    l.autoMakeupMaxDb = value (q[19]);
    l.freqWeighted = flag (q[20]);
    l.detectorLowHz = value (q[21]);
    l.detectorLowSens = value (q[22]);
    l.detectorWeightTimeMs = value (q[23]);
    l.detectorHoldMs = value (q[24]);
    l.releaseAdaptEnabled = flag (q[25]);
    l.releaseAdaptRangeDb = value (q[26]);
    l.releaseAdaptMaxMult = value (q[27]);
    l.autoMakeupSeverityRangeDb = value (q[28]);
    l.autoMakeupDerateAmount = value (q[29]);
    l.lookaheadEnabled = flag (q[30]);
    l.lookaheadMs = value (q[31]);

    // The hard ceiling is never looser than the ceiling, and it is always in circuit.
    l.hardCeilingDb = std::min (l.hardCeilingDb, l.ceilingDb);
    l.hardCeilingEnabled = true;

    return c;
}
