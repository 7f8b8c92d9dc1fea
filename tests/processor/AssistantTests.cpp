// The assistant inside the plug-in: listening through processBlock, the proposal, applying it as
// gestures and reverting it exactly, and the level-matched compare.

#include "ProcessorHarness.h"

#include "chain/Loudness.h"
#include "support/AllocationCounter.h"
#include "support/AssistantMix.h"

#include <juce_core/juce_core.h>


namespace
{
using Phase = MixAssistant::Phase;
using orvane::test::generateAssistantMix;
using orvane::test::ProcessorHarness;

Phase stopAndWait (MixAssistant& a)
{
    a.stopListening();
    orvane::test::waitUntil ([&] { return a.getPhase() != Phase::proposing; });
    return a.getPhase();
}

void listenTo (ProcessorHarness& h, const std::vector<float>& l, const std::vector<float>& r, bool hostBypass = false)
{
    ASSERT_TRUE (orvane::test::playToAssistant (h.processor, l, r, hostBypass)) << "the worker fell behind";
}

// Counts gestures and checks every value change happens inside one.
struct GestureLog : juce::AudioProcessorParameter::Listener
{
    explicit GestureLog (juce::AudioProcessor& p) : processor (p)
    {
        for (auto* param : processor.getParameters())
            param->addListener (this);
        open.assign ((size_t) processor.getParameters().size(), false);
    }
    ~GestureLog() override
    {
        for (auto* param : processor.getParameters())
            param->removeListener (this);
    }
    void parameterValueChanged (int index, float) override
    {
        ++changes;
        if (! open[(size_t) index])
            ++outsideGesture;
    }
    void parameterGestureChanged (int index, bool starting) override
    {
        (starting ? begins : ends)++;
        open[(size_t) index] = starting;
    }

    juce::AudioProcessor& processor;
    std::vector<bool> open;
    int begins = 0, ends = 0, changes = 0, outsideGesture = 0;
};

std::vector<float> normalisedValues (juce::AudioProcessor& p)
{
    std::vector<float> v;
    for (auto* param : p.getParameters())
        v.push_back (param->getValue());
    return v;
}
} // namespace

TEST (Assistant, ListensProposesAppliesAndRevertsEveryParameterExactly)
{
    ProcessorHarness h (48000.0, 512);
    // A user's own setting, which the proposal replaces and revert brings back.
    h.set ("zav-comp-ratio", 6.0f);
    h.set ("zav-eq-lf-gain-db", 4.5f);
    h.set ("zav-phaseguard-enabled", 0.0f);
    h.set ("zav-lim-ceiling-db", -2.3f);
    const auto userSetting = normalisedValues (h.processor);

    auto& a = h.processor.assistant;
    EXPECT_EQ (a.getPhase(), Phase::idle);
    EXPECT_FALSE (a.apply()) << "nothing to apply before listening";

    std::vector<float> l, r;
    generateAssistantMix (l, r, h.sampleRate, 8.0);
    a.startListening();
    EXPECT_EQ (a.getPhase(), Phase::listening);
    listenTo (h, l, r);
    EXPECT_DOUBLE_EQ (a.secondsHeard(), 8.0) << "every input frame reaches the analyser";

    ASSERT_EQ (stopAndWait (a), Phase::ready) << a.message();
    const auto proposal = a.proposal();
    ASSERT_TRUE (proposal.has_value());
    EXPECT_EQ (proposal->intent, zav::orvane::AssistIntent::streaming);
    EXPECT_FALSE (proposal->settings.empty()) << "a quiet mix far from the target gets moves";
    EXPECT_FALSE (proposal->moves.empty());
    const auto heard = a.analysis();
    ASSERT_TRUE (heard.has_value());
    EXPECT_NEAR (heard->seconds, 8.0, 0.01);
    EXPECT_FALSE (a.explanation().isEmpty());

    {
        GestureLog log (h.processor);
        ASSERT_TRUE (a.apply());
        EXPECT_GT (log.changes, 0);
        EXPECT_EQ (log.outsideGesture, 0) << "every change inside its gesture";
        EXPECT_EQ (log.begins, log.changes);
        EXPECT_EQ (log.ends, log.begins);
    }

    // The proposal's settings, every other parameter at its default.
    for (auto* param : h.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        ASSERT_NE (ranged, nullptr);
        const auto id = ranged->getParameterID().toStdString();
        const auto setting = std::find_if (proposal->settings.begin(), proposal->settings.end(),
                                           [&] (const auto& s) { return s.id == id; });
        if (setting == proposal->settings.end())
        {
            EXPECT_EQ (param->getValue(), param->getDefaultValue()) << id << " back to its default";
            continue;
        }
        const auto& range = ranged->getNormalisableRange();
        const float expected = range.snapToLegalValue (std::clamp ((float) setting->value, range.start, range.end));
        EXPECT_NEAR (ranged->convertFrom0to1 (param->getValue()), expected, 1e-4f * (range.end - range.start)) << id;
    }
    EXPECT_TRUE (a.isApplied());

    ASSERT_TRUE (a.revert());
    EXPECT_EQ (normalisedValues (h.processor), userSetting) << "revert restores every parameter exactly";
    EXPECT_FALSE (a.revert()) << "nothing left to revert";

    // Another intent proposes again from what was heard, without listening again.
    a.setIntent (zav::orvane::AssistIntent::loud);
    ASSERT_EQ (a.getPhase(), Phase::ready);
    EXPECT_EQ (a.proposal()->intent, zav::orvane::AssistIntent::loud);
}

TEST (Assistant, HearsTheInputWhileBypassed)
{
    for (const bool hostBypass : { false, true })
    {
        ProcessorHarness h;
        if (! hostBypass)
            h.set ("zav-bypass", 1.0f);
        std::vector<float> l, r;
        generateAssistantMix (l, r, h.sampleRate, 4.0);
        auto& a = h.processor.assistant;
        a.startListening();
        listenTo (h, l, r, hostBypass);
        EXPECT_DOUBLE_EQ (a.secondsHeard(), 4.0) << (hostBypass ? "host bypass" : "zav-bypass");
        EXPECT_EQ (stopAndWait (a), Phase::ready) << a.message();
    }
}

TEST (Assistant, SaysWhyThereIsNothingToPropose)
{
    struct Case
    {
        const char* name;
        double seconds;
        bool silent;
    };
    const Case cases[] = {
        { "the host never played", 0.0, false },
        { "silence", 6.0, true },
        { "under three seconds", 1.5, false },
    };
    for (const auto& c : cases)
    {
        ProcessorHarness h;
        std::vector<float> l, r;
        generateAssistantMix (l, r, h.sampleRate, c.seconds, c.silent ? 0.0 : 0.25);
        auto& a = h.processor.assistant;
        a.startListening();
        listenTo (h, l, r);
        EXPECT_EQ (stopAndWait (a), Phase::failed) << c.name;
        EXPECT_TRUE (a.message().isNotEmpty()) << c.name;
        EXPECT_FALSE (a.proposal().has_value()) << c.name;
        EXPECT_FALSE (a.apply()) << c.name;
    }
}

namespace
{
// Short-term loudness (LUFS) of the last 3 s and true peak (dBTP) from `from` on.
struct OutputFigures
{
    double shortTermLufs = 0.0, truePeakDb = 0.0;
};

OutputFigures measureOutput (const std::vector<float>& l, const std::vector<float>& r, double rate, size_t from)
{
    zav::orvane::LoudnessState meter;
    zav::orvane::prepareLoudness (meter, rate);
    const auto start = l.size() - (size_t) (3.0 * rate);
    zav::orvane::measureLoudness (meter, l.data() + start, r.data() + start, (int) (l.size() - start));
    const auto peaks = orvane::test::meterPeaks (l, r, from, rate);
    return { meter.readings.shortTermLufs, 20.0 * std::log10 (std::max (peaks.truePeak, 1e-9)) };
}
} // namespace

TEST (Assistant, CompareMatchesTheProcessedLoudnessAndKeepsTheCeiling)
{
    // Steady material, processed well above (limiter drive) and well below (output trim) the dry mix.
    struct Case
    {
        const char* name;
        const char* id;
        float value;
        double inputGain;
    };
    const Case cases[] = {
        { "processed louder", "zav-lim-input-db", 9.0f, 0.25 },
        { "processed quieter", "zav-dyn-output-db", -10.0f, 0.25 },
        { "hot input, processed louder", "zav-lim-input-db", 12.0f, 0.9 },
    };
    constexpr double rate = 48000.0, seconds = 12.0;
    for (const auto& c : cases)
    {
        ProcessorHarness processed (rate), compared (rate);
        for (auto* h : { &processed, &compared })
            h->set (c.id, c.value);
        compared.processor.setLevelMatchedCompare (true);

        std::vector<float> inL, inR;
        generateAssistantMix (inL, inR, rate, seconds, c.inputGain);
        auto pL = inL, pR = inR, cL = inL, cR = inR;
        processed.process (pL, pR);
        compared.process (cL, cR);

        const auto p = measureOutput (pL, pR, rate, (size_t) rate);
        const auto m = measureOutput (cL, cR, rate, (size_t) rate);
        const float ceiling = std::min (processed.processor.apvts.getRawParameterValue ("zav-lim-ceiling-db")->load(),
                                        processed.processor.apvts.getRawParameterValue ("zav-lim-hard-ceiling-db")->load());
        EXPECT_NEAR (m.shortTermLufs, p.shortTermLufs, 1.0) << c.name;
        EXPECT_LE (m.truePeakDb, ceiling + 0.1) << c.name;
        // The chain keeps running under the comparison: its meters are the processed path's.
        EXPECT_EQ (compared.processor.meterRiderGainDb.load(), processed.processor.meterRiderGainDb.load()) << c.name;
        EXPECT_EQ (compared.processor.chainState.limiter.grDb, processed.processor.chainState.limiter.grDb) << c.name;
        std::cout << c.name << ": processed " << p.shortTermLufs << " LUFS, compare " << m.shortTermLufs
                  << " LUFS at " << compared.processor.meterCompareGainDb.load() << " dB, true peak " << m.truePeakDb
                  << " dBTP\n";

        // Off again: back to the processed output.
        compared.processor.setLevelMatchedCompare (false);
        auto qL = inL, qR = inR, rL = inL, rR = inR;
        qL.resize ((size_t) (4 * rate));
        qR.resize (qL.size());
        rL = qL;
        rR = qR;
        processed.process (qL, qR);
        compared.process (rL, rR);
        const auto tail = (size_t) (3 * rate);
        double worst = 0.0;
        for (size_t i = tail; i < qL.size(); ++i)
            worst = std::max ({ worst, (double) std::abs (qL[i] - rL[i]), (double) std::abs (qR[i] - rR[i]) });
        EXPECT_LT (worst, 1e-3) << c.name << ": after switching off, the processed output again";
    }
}

TEST (Assistant, ListeningAndComparingAllocateNothingOnTheAudioThread)
{
    ProcessorHarness h (48000.0, 512);
    h.set ("zav-lim-input-db", 6.0f);
    std::vector<float> l, r;
    generateAssistantMix (l, r, h.sampleRate, 2.0);
    h.processor.assistant.startListening(); // allocates the queue and the analyser, on this thread
    h.processor.setLevelMatchedCompare (true);

    std::int64_t allocations = 0;
    juce::MidiBuffer midi;
    for (size_t start = 0; start + 512 <= l.size(); start += 512)
    {
        float* channels[] = { l.data() + start, r.data() + start };
        juce::AudioBuffer<float> buffer (channels, 2, 512);
        // Switched off halfway: the fade back runs as well.
        if (start >= l.size() / 2)
            h.processor.setLevelMatchedCompare (false);
        orvane::test::ScopedAllocationCounter counter;
        h.processor.processBlock (buffer, midi);
        allocations += counter.count();
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (stopAndWait (h.processor.assistant), Phase::failed) << "two seconds are too short";
}

TEST (Assistant, ListensAtTheHostsRateAndGivesUpOnARateChange)
{
    struct Case
    {
        double rate;
        Phase expected;
    };
    const Case cases[] = { { 44100.0, Phase::ready }, { 192000.0, Phase::ready }, { 8000.0, Phase::failed } };
    for (const auto& c : cases)
    {
        ProcessorHarness h (c.rate, 1024);
        std::vector<float> l, r;
        generateAssistantMix (l, r, c.rate, 4.0);
        h.processor.assistant.startListening();
        listenTo (h, l, r);
        EXPECT_DOUBLE_EQ (h.processor.assistant.secondsHeard(), 4.0) << c.rate;
        EXPECT_EQ (stopAndWait (h.processor.assistant), c.expected) << c.rate << ": " << h.processor.assistant.message();
        if (c.expected == Phase::failed)
        {
            EXPECT_TRUE (h.processor.assistant.message().isNotEmpty()) << c.rate;
        }
    }

    // What was heard at one rate and what follows at another are not one mix.
    ProcessorHarness h (48000.0, 512);
    std::vector<float> l, r;
    generateAssistantMix (l, r, 48000.0, 4.0);
    h.processor.assistant.startListening();
    listenTo (h, l, r);
    h.prepare (44100.0, 512);
    EXPECT_EQ (stopAndWait (h.processor.assistant), Phase::failed);
    EXPECT_TRUE (h.processor.assistant.message().contains ("sample rate")) << h.processor.assistant.message();
}

TEST (Assistant, StopsListeningByItselfAtTheCap)
{
    ProcessorHarness h;
    auto& a = h.processor.assistant;
    a.setListeningCap (4.0);
    std::vector<float> l, r;
    generateAssistantMix (l, r, h.sampleRate, 6.0);
    a.startListening();
    // The worker stops taking audio at the cap, so the feeding cannot wait for all of it.
    orvane::test::playToAssistant (h.processor, std::vector<float> (l.begin(), l.begin() + 4 * 48000),
                                   std::vector<float> (r.begin(), r.begin() + 4 * 48000));
    ASSERT_TRUE (orvane::test::waitUntil ([&] { return a.getPhase() == Phase::ready || a.getPhase() == Phase::failed; }))
        << "no STOP needed";
    EXPECT_EQ (a.getPhase(), Phase::ready) << a.message();
    std::vector<float> restL (l.begin() + 4 * 48000, l.end()), restR (r.begin() + 4 * 48000, r.end());
    h.process (restL, restR);
    EXPECT_DOUBLE_EQ (a.secondsHeard(), 4.0) << "nothing past the cap";
    EXPECT_TRUE (a.message().contains ("stopped by itself")) << a.message();
    EXPECT_NEAR (a.analysis()->seconds, 4.0, 1e-9);
}
