#include "ProcessorHarness.h"

#include <random>

namespace
{
std::vector<float> allValues (OrvaneProcessor& p)
{
    // Plain values as the tree holds them (a switch keeps the 0.55 a host sent; a choice its number).
    std::vector<float> v;
    for (auto* param : p.getParameters())
        v.push_back (p.apvts.getRawParameterValue (dynamic_cast<juce::RangedAudioParameter*> (param)->paramID)->load());
    return v;
}

// Moves every parameter away from its default, deterministically.
void scramble (OrvaneProcessor& p, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> u (0.0f, 1.0f);
    for (auto* param : p.getParameters())
        param->setValueNotifyingHost (u (rng));
}
} // namespace

TEST (State, RoundTripKeepsEveryValueAndBothEditorProperties)
{
    OrvaneProcessor a;
    scramble (a, 3);
    a.setUiScalePercent (125);
    a.setLastSeenVersion ("0.8.1");
    juce::MemoryBlock blob;
    a.getStateInformation (blob);

    OrvaneProcessor b;
    b.setStateInformation (blob.getData(), (int) blob.getSize());
    const auto va = allValues (a), vb = allValues (b);
    ASSERT_EQ (va.size(), vb.size());
    for (size_t i = 0; i < va.size(); ++i)
        EXPECT_FLOAT_EQ (vb[i], va[i]) << a.getParameters()[(int) i]->getName (64);
    EXPECT_EQ (b.getUiScalePercent(), 125);
    EXPECT_EQ (b.getLastSeenVersion(), "0.8.1");

    // Restoring a blob without the editor properties brings their defaults back.
    OrvaneProcessor fresh;
    juce::MemoryBlock plain;
    fresh.getStateInformation (plain);
    b.setStateInformation (plain.getData(), (int) plain.getSize());
    EXPECT_EQ (b.getUiScalePercent(), 75);
    EXPECT_EQ (b.getLastSeenVersion(), "");
}

TEST (State, SwitchesAndChoicesStoredBetweenTheirStepsLoadAsTheyWereSent)
{
    // States may carry any value a host sent (and states saved while switches held 0 or 1 and
    // choices whole numbers carry those). A switch or choice takes the stored value as it is and
    // reads it as before: a switch is on at 0.5 and above; a choice is the one VST3 hosts show.
    const struct
    {
        const char* id;
        const char* stored;
        float kept; // in the tree's units
    } rows[] = {
        { "zav-preamp-enabled", "0.5", 0.5f },       { "zav-eq-enabled", "0.25", 0.25f },
        { "zav-phaseguard-enabled", "0.75", 0.75f }, { "zav-det-ms-linked", "0.4999", 0.4999f },
        { "zav-comp-expander", "1", 1.0f },           { "zav-lim-true-peak", "0.2500000", 0.25f },
        { "zav-eq-post-comp", "0", 0.0f },            { "zav-comp-architecture", "3", 3.0f },
        { "zav-comp-tone", "0.9", 0.9f }, // 0.45 of its range: floor (0.45 x 3) is Tone B
    };

    juce::XmlElement xml ("zav-orvane-state");
    for (const auto& row : rows)
    {
        auto* child = xml.createNewChildElement ("PARAM");
        child->setAttribute ("id", row.id);
        child->setAttribute ("value", row.stored);
    }
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (xml, blob);

    OrvaneProcessor p;
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue (row.id)->load(), row.kept);
    }
    const auto c = p.buildChainParams();
    EXPECT_TRUE (c.preamp.enabled);
    EXPECT_FALSE (c.eq.enabled);
    EXPECT_FALSE (c.eqPostComp);
    EXPECT_TRUE (c.phaseGuard.enabled);
    EXPECT_FALSE (c.dynamics.detector.msLinked);
    EXPECT_TRUE (c.dynamics.comp.expander);
    EXPECT_FALSE (c.limiter.truePeak);
    EXPECT_EQ (c.dynamics.comp.architecture, 3);
    EXPECT_EQ (c.dynamics.comp.tone, 1);

    // Saved again, the values come back as they were stored.
    juce::MemoryBlock again;
    p.getStateInformation (again);
    OrvaneProcessor q;
    q.setStateInformation (again.getData(), (int) again.getSize());
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ (q.apvts.getRawParameterValue (row.id)->load(), row.kept) << row.id;
}

TEST (State, RandomValuesReadBackAtOnceAfterARestore)
{
    // A strict host: random values on every parameter, saved, other random values, restored, and
    // every value read back straight away. Twenty times on one instance.
    OrvaneProcessor p;
    std::mt19937 rng (38);
    std::uniform_real_distribution<float> u (0.0f, 1.0f);
    auto setRandom = [&]
    {
        std::vector<float> sent;
        for (auto* param : p.getParameters())
        {
            sent.push_back (u (rng));
            param->setValueNotifyingHost (sent.back());
        }
        return sent;
    };

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (testing::Message() << "round " << round);
        const auto saved = setRandom();
        juce::MemoryBlock blob;
        p.getStateInformation (blob);
        setRandom();
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        for (int i = 0; i < p.getParameters().size(); ++i)
            EXPECT_NEAR (p.getParameters()[i]->getValue(), saved[(size_t) i], 1e-6f) << p.getParameters()[i]->getName (64);
    }
}

TEST (State, CorruptBlobsChangeNothing)
{
    OrvaneProcessor p;
    scramble (p, 11);
    p.setUiScalePercent (90);
    p.setLastSeenVersion ("0.8.2");
    const auto before = allValues (p);
    juce::MemoryBlock good;
    p.getStateInformation (good);

    std::vector<juce::MemoryBlock> blobs;
    std::mt19937 rng (5);
    for (int i = 0; i < 20; ++i)
    {
        juce::MemoryBlock b ((size_t) (1 + rng() % 4000));
        for (size_t j = 0; j < b.getSize(); ++j)
            b[j] = (char) (rng() & 0xff);
        blobs.push_back (b);
    }
    // Truncations of a valid blob, cut inside the XML.
    for (const double fraction : { 0.1, 0.5, 0.9, 0.99 })
        blobs.emplace_back (good.getData(), (size_t) ((double) good.getSize() * fraction));
    // A valid header in front of text that is not UTF-8.
    {
        juce::MemoryBlock b (good);
        for (size_t j = 40; j < 60; ++j)
            b[j] = (char) 0xff;
        blobs.push_back (b);
    }
    // A valid header claiming more text than there is.
    blobs.emplace_back (good.getData(), (size_t) 8);

    for (size_t i = 0; i < blobs.size(); ++i)
    {
        SCOPED_TRACE (i);
        p.setStateInformation (blobs[i].getData(), (int) blobs[i].getSize());
        EXPECT_EQ (allValues (p), before);
        EXPECT_EQ (p.getUiScalePercent(), 90);
        EXPECT_EQ (p.getLastSeenVersion(), "0.8.2");
    }
    p.setStateInformation (nullptr, 100);
    p.setStateInformation (good.getData(), 0);
    EXPECT_EQ (allValues (p), before);
}

TEST (State, NonFiniteOrOutOfRangeStoredValuesEndInsideTheRange)
{
    OrvaneProcessor p;
    auto xml = p.apvts.copyState().createXml();
    for (auto* child : xml->getChildIterator())
    {
        const auto id = child->getStringAttribute ("id");
        if (id == "zav-comp-ratio")
            child->setAttribute ("value", "nan");
        else if (id == "zav-lim-input-db")
            child->setAttribute ("value", "inf");
        else if (id == "zav-eq-mid-q")
            child->setAttribute ("value", "1e9");
        else if (id == "zav-rider-target-db")
            child->setAttribute ("value", "banana");
    }
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    p.setStateInformation (blob.getData(), (int) blob.getSize());

    for (auto* param : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        const float plain = ranged->convertFrom0to1 (ranged->getValue());
        EXPECT_TRUE (std::isfinite (plain)) << ranged->paramID;
        EXPECT_GE (plain, ranged->getNormalisableRange().start) << ranged->paramID;
        EXPECT_LE (plain, ranged->getNormalisableRange().end) << ranged->paramID;
    }
    EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue ("zav-comp-ratio")->load(), 2.0f);
    EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue ("zav-eq-mid-q")->load(), 4.0f);
    const auto c = p.buildChainParams();
    EXPECT_TRUE (std::isfinite (c.limiter.inputDb));
}

TEST (State, EditorPropertiesClampOnWriteOnly)
{
    OrvaneProcessor p;
    EXPECT_EQ (p.getUiScalePercent(), 75);
    EXPECT_EQ (p.getLastSeenVersion(), "");
    p.setUiScalePercent (20);
    EXPECT_EQ (p.getUiScalePercent(), 50);
    p.setUiScalePercent (400);
    EXPECT_EQ (p.getUiScalePercent(), 150);

    p.apvts.state.setProperty ("uiScalePercent", 200, nullptr);
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    OrvaneProcessor q;
    q.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (q.getUiScalePercent(), 200);
}

TEST (Identity, WhatTheHostIsTold)
{
    OrvaneProcessor p;
    EXPECT_EQ (p.getName(), "Orvane");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");

    auto layout = p.getBusesLayout();
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout));
    EXPECT_EQ (layout.getMainInputChannelSet(), juce::AudioChannelSet::stereo());
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    EXPECT_FALSE (p.checkBusesLayoutSupported (mono));
    juce::AudioProcessor::BusesLayout noInput;
    noInput.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_FALSE (p.checkBusesLayoutSupported (noInput));
}
