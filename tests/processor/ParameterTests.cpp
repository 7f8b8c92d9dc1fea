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

TEST (Parameters, SwitchesHoldOffOrOnAndEveryReaderAgreesAtOneHalf)
{
    OrvaneProcessor processor;
    const struct
    {
        float sent, held;
    } rows[] = { { 0.0f, 0.0f }, { 0.25f, 0.0f }, { 0.4999f, 0.0f }, { 0.5f, 1.0f },
                 { 0.75f, 1.0f }, { 1.0f, 1.0f }, { std::nanf (""), 0.0f } };

    int switches = 0;
    for (auto* p : processor.getParameters())
    {
        auto* s = dynamic_cast<SwitchParameter*> (p);
        if (s == nullptr)
            continue;
        ++switches;
        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << s->paramID << " sent " << row.sent);
            s->setValueNotifyingHost (1.0f - row.held); // from the other step, so the tree sees a change
            s->setValueNotifyingHost (row.sent);
            EXPECT_EQ (s->getValue(), row.held);
            // What the chain reads (above 0.5), what the framework's bypass check and the text read
            // (at or above 0.5): one step.
            EXPECT_EQ (processor.apvts.getRawParameterValue (s->paramID)->load(), row.held);
            EXPECT_EQ (s->isOn(), row.held == 1.0f);
            EXPECT_EQ (s->getCurrentValueAsText(), row.held == 1.0f ? "On" : "Off");
        }
    }
    EXPECT_EQ (switches, 20);

    auto& preamp = *processor.apvts.getParameter ("zav-preamp-enabled");
    preamp.setValueNotifyingHost (0.5f);
    EXPECT_TRUE (processor.buildChainParams().preamp.enabled);
    preamp.setValueNotifyingHost (0.4999f);
    EXPECT_FALSE (processor.buildChainParams().preamp.enabled);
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
