#include "ProcessorHarness.h"

namespace
{
enum class Kind { Switch, Choice, Continuous };

struct ParameterRow
{
    const char* id;
    const char* name;
    Kind kind;
    float min, max, def;
    const char* label;
};

constexpr auto S = Kind::Switch;
constexpr auto C = Kind::Choice;
constexpr auto F = Kind::Continuous;

// The host-facing parameter list, in the order hosts show it. IDs are stored in every project.
const ParameterRow expectedParameters[] = {
    { "zav-bypass", "Bypass", S, 0, 1, 0, "" },
    { "zav-preamp-enabled", "Preamp On", S, 0, 1, 0, "" },
    { "zav-preamp-drive-db", "Preamp Drive", F, -18, 18, 0, "dB" },
    { "zav-preamp-output-db", "Preamp Output", F, -18, 6, 0, "dB" },
    { "zav-preamp-mix", "Preamp Mix", F, 0, 1, 0, "%" },
    { "zav-preamp-post-comp", "Preamp Post-Comp", S, 0, 1, 0, "" },
    { "zav-eq-enabled", "EQ On", S, 0, 1, 0, "" },
    { "zav-eq-post-comp", "EQ Post-Comp", S, 0, 1, 0, "" },
    { "zav-eq-hpf-hz", "EQ HPF", F, 0, 300, 0, "Hz" },
    { "zav-eq-lf-gain-db", "EQ Low Gain", F, -15, 15, 0, "dB" },
    { "zav-eq-lf-freq-hz", "EQ Low Freq", F, 40, 700, 300, "Hz" },
    { "zav-eq-mid-gain-db", "EQ Mid Gain", F, -15, 15, 0, "dB" },
    { "zav-eq-mid-freq-hz", "EQ Mid Freq", F, 500, 7000, 4000, "Hz" },
    { "zav-eq-mid-q", "EQ Mid Q", F, 0.3f, 4, 1.2f, "" },
    { "zav-eq-hf-gain-db", "EQ High Gain", F, -15, 15, 0, "dB" },
    { "zav-eq-hf-freq-hz", "EQ High Freq", F, 3200, 15000, 10000, "Hz" },
    { "zav-eq-drive-db", "EQ Drive", F, 0, 12, 0, "dB" },
    { "zav-det-sc-hpf-hz", "Detector SC HPF", F, 20, 250, 100, "Hz" },
    { "zav-det-ms-mode", "Detector M/S Mode", S, 0, 1, 0, "" },
    { "zav-det-ms-linked", "Detector M/S Linked", S, 0, 1, 1, "" },
    { "zav-det-focus-side", "Detector Focus Side", S, 0, 1, 0, "" },
    { "zav-rider-adaptive", "Rider Adaptive", S, 0, 1, 1, "" },
    { "zav-rider-target-db", "Rider Target", F, -30, -6, -18, "dB" },
    { "zav-rider-speed", "Rider Speed", F, 0, 1, 0.5f, "%" },
    { "zav-rider-weight-db", "Rider Weight", F, -30, -1, -16, "dB" },
    { "zav-rider-range", "Rider Range", F, 0.5f, 3, 1.5f, "" },
    { "zav-rider-attack-ms", "Rider Attack", F, 20, 300, 80, "ms" },
    { "zav-rider-release-delay-ms", "Rider Release Delay", F, 0, 500, 120, "ms" },
    { "zav-rider-release-fast-ms", "Rider Release Fast", F, 50, 500, 180, "ms" },
    { "zav-rider-average-ms", "Rider Average", F, 50, 1500, 350, "ms" },
    { "zav-rider-release-slow-ms", "Rider Release Slow", F, 200, 3000, 1200, "ms" },
    { "zav-comp-architecture", "Comp Architecture", C, 0, 3, 1, "" },
    { "zav-comp-motion", "Comp Motion", F, 0, 1, 0.62f, "%" },
    { "zav-comp-tube-dna", "Comp Tube DNA", F, 0, 1, 0.34f, "%" },
    { "zav-comp-iron", "Comp Iron", F, 0, 1, 0.22f, "%" },
    { "zav-comp-threshold-db", "Comp Threshold", F, -40, 0, -18, "dB" },
    { "zav-comp-ratio", "Comp Ratio", F, 1, 20, 2, ":1" },
    { "zav-comp-attack-ms", "Comp Attack", F, 0.1f, 100, 8, "ms" },
    { "zav-comp-release-delay-ms", "Comp Release Delay", F, 0, 50, 0.4f, "ms" },
    { "zav-comp-release-fast-ms", "Comp Release Fast", F, 5, 500, 10, "ms" },
    { "zav-comp-average-ms", "Comp Average", F, 10, 500, 50, "ms" },
    { "zav-comp-release-slow-ms", "Comp Release Slow", F, 50, 2000, 250, "ms" },
    { "zav-comp-soft-knee-db", "Comp Knee", F, 0, 24, 6, "dB" },
    { "zav-comp-parallel-mix", "Comp Parallel Mix", F, 0, 1, 1, "%" },
    { "zav-comp-tone", "Comp Tone", C, 0, 2, 1, "" },
    { "zav-comp-auto-makeup", "Comp Auto Makeup", S, 0, 1, 1, "" },
    { "zav-comp-expander", "Comp Expander", S, 0, 1, 0, "" },
    { "zav-tube-thd-mix", "Tube THD Mix", F, 0, 1, 1, "%" },
    { "zav-dyn-auto-makeup", "Dynamics Auto Makeup", S, 0, 1, 1, "" },
    { "zav-dyn-output-db", "Dynamics Output", F, -12, 12, 0, "dB" },
    { "zav-phaseguard-enabled", "Phase Guard On", S, 0, 1, 1, "" },
    { "zav-lim-input-db", "Limiter Input", F, -24, 24, 0, "dB" },
    { "zav-lim-ceiling-db", "Limiter Ceiling", F, -6, 0, -0.95f, "dB" },
    { "zav-lim-stage1-offset-db", "Limiter Stage1 Offset", F, 0, 12, 4, "dB" },
    { "zav-lim-stage2-offset-db", "Limiter Stage2 Offset", F, 0, 8, 2, "dB" },
    { "zav-lim-stage1-attack-ms", "Limiter Stage1 Attack", F, 1, 50, 12, "ms" },
    { "zav-lim-stage2-attack-ms", "Limiter Stage2 Attack", F, 0.1f, 20, 4, "ms" },
    { "zav-lim-stage3-attack-ms", "Limiter Stage3 Attack", F, 0.05f, 5, 0.35f, "ms" },
    { "zav-lim-release-ms", "Limiter Release", F, 10, 1000, 120, "ms" },
    { "zav-lim-knee-db", "Limiter Knee", F, 0, 24, 4, "dB" },
    { "zav-lim-link-adaptive", "Limiter Link Adaptive", S, 0, 1, 1, "" },
    { "zav-lim-link-time-ms", "Limiter Link Time", F, 1, 100, 15, "ms" },
    { "zav-lim-hard-ceiling-enabled", "Limiter Hard Ceiling", S, 0, 1, 1, "" },
    { "zav-lim-hard-ceiling-db", "Limiter Hard Ceiling Lvl", F, -3, 0, -0.1f, "dB" },
    { "zav-lim-true-peak", "Limiter True Peak", S, 0, 1, 1, "" },
    { "zav-lim-auto-makeup-enabled", "Limiter Auto Makeup", S, 0, 1, 1, "" },
    { "zav-lim-auto-makeup-amount", "Limiter Auto Makeup Amt", F, 0, 1, 0.6f, "" },
    { "zav-lim-comp-link-amount", "Limiter Comp Link Amt", F, 0, 1, 0, "" },
    { "zav-lim-auto-makeup-time-ms", "Limiter Auto Makeup Time", F, 10, 2000, 300, "ms" },
    { "zav-lim-auto-makeup-duck-ms", "Limiter Auto Makeup Duck", F, 0.5f, 50, 3, "ms" },
    { "zav-lim-auto-makeup-max-db", "Limiter Auto Makeup Max", F, 0, 12, 6, "dB" },
    { "zav-lim-freq-weighted", "Limiter Freq Weighted", S, 0, 1, 1, "" },
    { "zav-lim-detector-low-hz", "Limiter Detector Low", F, 40, 400, 150, "Hz" },
    { "zav-lim-detector-low-sens", "Limiter Detector Low Sens", F, 0, 1, 0.5f, "" },
    { "zav-lim-detector-weight-time-ms", "Limiter Detector Weight Time", F, 5, 200, 50, "ms" },
    { "zav-lim-detector-hold-ms", "Limiter Detector Hold", F, 0, 20, 1, "ms" },
    { "zav-lim-release-adapt-enabled", "Limiter Release Adapt", S, 0, 1, 1, "" },
    { "zav-lim-release-adapt-range-db", "Limiter Release Adapt Range", F, 1, 30, 12, "dB" },
    { "zav-lim-release-adapt-max-mult", "Limiter Release Adapt Max", F, 1, 5, 2.5f, "x" },
    { "zav-lim-auto-makeup-severity-range-db", "Limiter Auto Makeup Severity Range", F, 1, 30, 15, "dB" },
    { "zav-lim-auto-makeup-derate-amount", "Limiter Auto Makeup Derate", F, 0, 1, 0.7f, "" },
    { "zav-lim-lookahead-enabled", "Limiter Lookahead", S, 0, 1, 1, "" },
    { "zav-lim-lookahead-ms", "Limiter Lookahead Time", F, 0, 20, 2, "ms" },
};
} // namespace

TEST (Parameters, FreshInstanceListsEveryParameterInOrderWithItsRangeDefaultAndLabel)
{
    OrvaneProcessor processor;
    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), (int) std::size (expectedParameters));
    ASSERT_EQ (params.size(), OrvaneProcessor::numParameters);

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& row = expectedParameters[i];
        SCOPED_TRACE (row.id);
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), row.id);
        EXPECT_EQ (withId->getName (100), row.name);
        EXPECT_EQ (withId->getLabel(), row.label);
        EXPECT_EQ (withId->getVersionHint(), 1);
        // the framework round-trips defaults through the normalised range: a few ULPs off
        EXPECT_NEAR (processor.apvts.getRawParameterValue (row.id)->load(), row.def, 1e-6 * std::max (1.0f, std::abs (row.def)));

        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().start, row.min);
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().end, row.max);
        EXPECT_NEAR (ranged->convertFrom0to1 (ranged->getDefaultValue()), row.def, 1e-6 * std::max (1.0f, std::abs (row.def)));

        switch (row.kind)
        {
            case Kind::Switch: EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (params[i]), nullptr); break;
            case Kind::Choice: EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (params[i]), nullptr); break;
            case Kind::Continuous:
            {
                auto* f = dynamic_cast<juce::AudioParameterFloat*> (params[i]);
                ASSERT_NE (f, nullptr);
                EXPECT_EQ (f->range.interval, 0.0f);
                EXPECT_EQ (f->range.skew, 1.0f);
                break;
            }
        }
    }
}

TEST (Parameters, ChoicesListTheirTextsAndDefaultToTheSecondEntry)
{
    OrvaneProcessor processor;
    auto* arch = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("zav-comp-architecture"));
    auto* tone = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("zav-comp-tone"));
    ASSERT_TRUE (arch != nullptr && tone != nullptr);
    EXPECT_EQ (arch->choices, (juce::StringArray { "Clean", "Radi-Dizodi I", "Radi-Dizodi II", "Radi-Dizodi III" }));
    EXPECT_EQ (tone->choices, (juce::StringArray { "Tone A", "Tone B", "Tone C" }));
    EXPECT_EQ (arch->getIndex(), 1);
    EXPECT_EQ (tone->getIndex(), 1);
}

TEST (ChainParamsSnapshot, DefaultsMatchTheParameterDefaults)
{
    OrvaneProcessor processor;
    const auto c = processor.buildChainParams();
    EXPECT_FALSE (c.preamp.enabled);
    EXPECT_EQ (c.preamp.mix, 0.0); // the parameter default, not the record's own initial 1.0
    EXPECT_EQ (c.dynamics.comp.architecture, 1);
    EXPECT_EQ (c.dynamics.comp.tone, 1);
    EXPECT_NEAR (c.dynamics.comp.motion, 0.62, 1e-6);
    EXPECT_TRUE (c.dynamics.detector.msLinked);
    EXPECT_TRUE (c.phaseGuard.enabled);
    EXPECT_NEAR (c.limiter.ceilingDb, -0.95, 1e-6);
    EXPECT_EQ (c.limiter.hardCeilingDb, c.limiter.ceilingDb); // never looser than the ceiling
    EXPECT_DOUBLE_EQ (c.limiter.lookaheadMs, 2.0);
    EXPECT_TRUE (c.limiter.lookaheadEnabled);
}

TEST (ChainParamsSnapshot, ReadsEveryControlAndAppliesTheDerivedValues)
{
    orvane::test::ProcessorHarness h;
    struct Case
    {
        const char* id;
        float value;
        std::function<double (const zav::orvane::ChainParams&)> field;
        double expected;
    };
    using P = zav::orvane::ChainParams;
    const Case cases[] = {
        { "zav-comp-architecture", 3.0f, [] (const P& c) { return (double) c.dynamics.comp.architecture; }, 3 },
        { "zav-comp-architecture", 0.0f, [] (const P& c) { return (double) c.tube.architecture; }, 0 },
        { "zav-comp-tone", 2.0f, [] (const P& c) { return (double) c.dynamics.comp.tone; }, 2 },
        { "zav-comp-tube-dna", 0.8f, [] (const P& c) { return c.dynamics.comp.tubeDna; }, (double) 0.8f },
        { "zav-comp-tube-dna", 0.8f, [] (const P& c) { return c.tube.tubeDna; }, (double) 0.8f },
        { "zav-comp-iron", 0.5f, [] (const P& c) { return c.tube.iron; }, 0.5 },
        { "zav-comp-motion", 0.25f, [] (const P& c) { return c.tube.motion; }, 0.25 },
        { "zav-comp-average-ms", 120.0f, [] (const P& c) { return c.dynamics.detector.compAverageMs; }, 120 },
        { "zav-det-ms-mode", 1.0f, [] (const P& c) { return (double) c.dynamics.detector.msMode; }, 1 },
        { "zav-rider-release-slow-ms", 2000.0f, [] (const P& c) { return c.dynamics.rider.releaseSlowMs; }, 2000 },
        { "zav-eq-mid-q", 2.5f, [] (const P& c) { return c.eq.midQ; }, 2.5 },
        { "zav-eq-post-comp", 1.0f, [] (const P& c) { return (double) c.eqPostComp; }, 1 },
        { "zav-preamp-post-comp", 1.0f, [] (const P& c) { return (double) c.preampPostComp; }, 1 },
        { "zav-tube-thd-mix", 0.3f, [] (const P& c) { return c.tube.thdMix; }, (double) 0.3f },
        { "zav-dyn-output-db", -4.0f, [] (const P& c) { return c.dynamics.outputDb; }, -4 },
        { "zav-lim-comp-link-amount", 0.5f, [] (const P& c) { return c.limiter.compLinkAmount; }, 0.5 },
        { "zav-lim-detector-hold-ms", 7.0f, [] (const P& c) { return c.limiter.detectorHoldMs; }, 7 },
        { "zav-lim-lookahead-ms", 11.0f, [] (const P& c) { return c.limiter.lookaheadMs; }, 11 },
        // the hard ceiling is always on, and never looser than the ceiling
        { "zav-lim-hard-ceiling-enabled", 0.0f, [] (const P& c) { return (double) c.limiter.hardCeilingEnabled; }, 1 },
        { "zav-lim-hard-ceiling-db", -2.0f, [] (const P& c) { return c.limiter.hardCeilingDb; }, -2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        OrvaneProcessor processor;
        auto* p = processor.apvts.getParameter (c.id);
        p->setValueNotifyingHost (p->convertTo0to1 (c.value));
        EXPECT_NEAR (c.field (processor.buildChainParams()), c.expected, 1e-9);
    }
}
