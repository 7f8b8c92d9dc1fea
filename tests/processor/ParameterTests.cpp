#include "processor/PluginProcessorParameters.h"
#include "ProcessorHarness.h"
#include "support/ExpectedParameters.h"

namespace
{
using orvane::test::expectedParameters;
using Kind = orvane::test::ParameterKind;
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
        EXPECT_NEAR (processor.apvts.getRawParameterValue (row.id)->load(), (float) row.defaultValue, 1e-6 * std::max (1.0f, std::abs ((float) row.defaultValue)));

        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().start, (float) row.minimum);
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().end, (float) row.maximum);
        EXPECT_NEAR (ranged->convertFrom0to1 (ranged->getDefaultValue()), (float) row.defaultValue, 1e-6 * std::max (1.0f, std::abs ((float) row.defaultValue)));

        switch (row.kind)
        {
            case Kind::Switch: EXPECT_NE (dynamic_cast<SwitchParameter*> (params[i]), nullptr); break;
            case Kind::Choice: EXPECT_NE (dynamic_cast<ChoiceParameter*> (params[i]), nullptr); break;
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
    auto* arch = dynamic_cast<ChoiceParameter*> (processor.apvts.getParameter ("zav-comp-architecture"));
    auto* tone = dynamic_cast<ChoiceParameter*> (processor.apvts.getParameter ("zav-comp-tone"));
    ASSERT_TRUE (arch != nullptr && tone != nullptr);
    EXPECT_EQ (arch->choices, (juce::StringArray { "Clean", "Radi-Dizodi I", "Radi-Dizodi II", "Radi-Dizodi III" }));
    EXPECT_EQ (tone->choices, (juce::StringArray { "Tone A", "Tone B", "Tone C" }));
    EXPECT_EQ (arch->getIndex(), 1);
    EXPECT_EQ (tone->getIndex(), 1);
}

TEST (Parameters, SwitchesKeepTheValueSentAndEveryReaderAgreesAtOneHalf)
{
    OrvaneProcessor processor;
    const struct
    {
        float sent, kept;
        bool on;
    } rows[] = { { 0.0f, 0.0f, false },   { 0.25f, 0.25f, false }, { 0.29f, 0.29f, false }, { 0.4999f, 0.4999f, false },
                 { 0.5f, 0.5f, true },    { 0.75f, 0.75f, true },  { 1.0f, 1.0f, true },     { -0.5f, 0.0f, false },
                 { 1.5f, 1.0f, true },    { std::nanf (""), 0.0f, false } };

    int switches = 0;
    for (auto* p : processor.getParameters())
    {
        auto* s = dynamic_cast<SwitchParameter*> (p);
        if (s == nullptr)
            continue;
        ++switches;
        // No step in the range: the tree's raw value, which the state stores, is the value kept.
        EXPECT_EQ (s->getNormalisableRange().interval, 0.0f) << s->paramID;
        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << s->paramID << " sent " << row.sent);
            s->setValueNotifyingHost (row.on ? 0.0f : 1.0f); // from the other state, so the tree sees a change
            s->setValueNotifyingHost (row.sent);
            EXPECT_EQ (s->getValue(), row.kept);
            EXPECT_EQ (processor.apvts.getRawParameterValue (s->paramID)->load(), row.kept);
            EXPECT_EQ (s->isOn(), row.on);
            EXPECT_EQ (switchIsOn (s), row.on);
            EXPECT_EQ (s->getCurrentValueAsText(), row.on ? "On" : "Off");
        }
    }
    EXPECT_EQ (switches, 20);

    // The snapshot the audio thread takes reads every switch by the same rule.
    const struct
    {
        const char* id;
        bool (*field) (const zav::orvane::ChainParams&);
    } snapshot[] = {
        { "zav-preamp-enabled", [] (const zav::orvane::ChainParams& c) { return c.preamp.enabled; } },
        { "zav-preamp-post-comp", [] (const zav::orvane::ChainParams& c) { return c.preampPostComp; } },
        { "zav-eq-enabled", [] (const zav::orvane::ChainParams& c) { return c.eq.enabled; } },
        { "zav-det-ms-linked", [] (const zav::orvane::ChainParams& c) { return c.dynamics.detector.msLinked; } },
        { "zav-rider-adaptive", [] (const zav::orvane::ChainParams& c) { return c.dynamics.rider.adaptive; } },
        { "zav-comp-expander", [] (const zav::orvane::ChainParams& c) { return c.dynamics.comp.expander; } },
        { "zav-phaseguard-enabled", [] (const zav::orvane::ChainParams& c) { return c.phaseGuard.enabled; } },
        { "zav-lim-true-peak", [] (const zav::orvane::ChainParams& c) { return c.limiter.truePeak; } },
        { "zav-lim-lookahead-enabled", [] (const zav::orvane::ChainParams& c) { return c.limiter.lookaheadEnabled; } },
    };
    for (const auto& row : snapshot)
        for (const float sent : { 0.5f, 0.4999f, 0.71f, 0.29f })
        {
            SCOPED_TRACE (testing::Message() << row.id << " sent " << sent);
            processor.apvts.getParameter (row.id)->setValueNotifyingHost (sent);
            EXPECT_EQ (row.field (processor.buildChainParams()), sent >= 0.5f);
        }
}

TEST (Parameters, ChoicesKeepTheValueSentAndReadItAsVst3HostsDo)
{
    // VST3: a parameter of n steps reads step min (n, floor (v * (n + 1))). Rounding would read 0.2
    // as "Radi-Dizodi I" and 0.4 as "Tone B"; the host shows "Clean" and "Tone B" there.
    OrvaneProcessor processor;
    auto& architecture = dynamic_cast<ChoiceParameter&> (*processor.apvts.getParameter ("zav-comp-architecture"));
    auto& tone = dynamic_cast<ChoiceParameter&> (*processor.apvts.getParameter ("zav-comp-tone"));
    EXPECT_EQ (architecture.getNormalisableRange().interval, 0.0f);
    EXPECT_EQ (tone.getNormalisableRange().interval, 0.0f);

    const struct
    {
        float sent, kept;
        int architecture, tone;
    } rows[] = {
        { 0.0f, 0.0f, 0, 0 },          { 0.2f, 0.2f, 0, 0 },     { 0.2499f, 0.2499f, 0, 0 },
        { 0.25f, 0.25f, 1, 0 },        { 0.3f, 0.3f, 1, 0 },     { 1.0f / 3.0f, 1.0f / 3.0f, 1, 1 },
        { 0.4f, 0.4f, 1, 1 },          { 0.5f, 0.5f, 2, 1 },     { 2.0f / 3.0f, 2.0f / 3.0f, 2, 2 },
        { 0.7f, 0.7f, 2, 2 },          { 0.75f, 0.75f, 3, 2 },   { 1.0f, 1.0f, 3, 2 },
        { 1.5f, 1.0f, 3, 2 },          { -1.0f, 0.0f, 0, 0 },    { std::nanf (""), 0.0f, 0, 0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "sent " << row.sent);
        for (auto* choice : { &architecture, &tone })
        {
            choice->setValueNotifyingHost (0.9f);
            choice->setValueNotifyingHost (row.sent);
            EXPECT_EQ (choice->getValue(), row.kept);
        }
        EXPECT_EQ (architecture.getIndex(), row.architecture);
        EXPECT_EQ (tone.getIndex(), row.tone);
        EXPECT_EQ (choiceIndexOf (&architecture, -1), row.architecture);
        EXPECT_EQ (architecture.getCurrentValueAsText(), architecture.choices[row.architecture]);
        EXPECT_EQ (tone.getCurrentValueAsText(), tone.choices[row.tone]);
        const auto c = processor.buildChainParams();
        EXPECT_EQ (c.dynamics.comp.architecture, row.architecture);
        EXPECT_EQ (c.tube.architecture, row.architecture);
        EXPECT_EQ (c.dynamics.comp.tone, row.tone);
    }

    // A pick of a choice sends the value that reads back as that choice, and as its number in the tree.
    for (auto* choice : { &architecture, &tone })
        for (int i = 0; i < choice->choices.size(); ++i)
        {
            const auto value = parameterSteps::choiceValue (i, choice->choices.size());
            choice->setValueNotifyingHost (value);
            EXPECT_EQ (choice->getIndex(), i);
            EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (choice->paramID)->load(), (float) i);
        }
}

TEST (Parameters, TheHostsBypassIsTheBypassSwitch)
{
    OrvaneProcessor processor;
    auto* bypass = processor.getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass, processor.apvts.getParameter ("zav-bypass"));
    EXPECT_TRUE (bypass->isBoolean());
    EXPECT_EQ (bypass->getNumSteps(), 2);
}

TEST (Parameters, AnLv2HostKeepsItsOwnBypass)
{
    // The framework's LV2 client would set a processor's bypass parameter from its "enabled" port on
    // every block, over what the host set on "zav-bypass", and send that back to the host.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    OrvaneProcessor lv2;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    EXPECT_EQ (lv2.getBypassParameter(), nullptr);
    EXPECT_NE (lv2.apvts.getParameter ("zav-bypass"), nullptr);

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    OrvaneProcessor vst3;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    EXPECT_EQ (vst3.getBypassParameter(), vst3.apvts.getParameter ("zav-bypass"));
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
