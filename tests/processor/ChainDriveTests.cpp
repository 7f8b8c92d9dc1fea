#include "ProcessorHarness.h"
#include "support/AllocationCounter.h"

#include <cstring>
#include <iostream>
#include <random>

namespace
{
using orvane::test::ProcessorHarness;

constexpr double pi = 3.141592653589793;

double toDb (double x) { return 20.0 * std::log10 (std::max (x, 1e-12)); }

// Drums over a bass line: a kick, a snare of noise, hats and a stereo pad, peaking near 0 dBFS with
// a crest of about 15 dB, the kind of material a limiter earns its keep on.
void drumMix (std::vector<float>& l, std::vector<float>& r, double rate, std::uint32_t seed = 5)
{
    std::mt19937 rng (seed);
    std::normal_distribution<double> noise (0.0, 1.0);
    for (size_t i = 0; i < l.size(); ++i)
    {
        const double t = (double)i / rate;
        const double beat = std::fmod (t, 0.5), half = std::fmod (t + 0.25, 0.5), eighth = std::fmod (t, 0.125);
        const double kick =
            0.9 * std::exp (-beat * 25.0) * std::sin (2.0 * pi * (45.0 + 120.0 * std::exp (-beat * 50.0)) * beat);
        const double snare = 0.5 * std::exp (-half * 30.0) * noise (rng);
        const double hat = 0.15 * std::exp (-eighth * 90.0) * noise (rng);
        const double bass = 0.3 * std::sin (2.0 * pi * 55.0 * t);
        const double pad = 0.08 * std::sin (2.0 * pi * 330.0 * t);
        l[i] = (float)(kick + snare + hat + bass + pad);
        r[i] = (float)(kick + 0.8 * snare - hat + bass - pad);
    }
}

// Processes blocks and records the output meter of each, so the output peak of every block is known.
double processRecordingOutputMeter (ProcessorHarness& h, std::vector<float>& l, std::vector<float>& r)
{
    double worst = -200.0;
    juce::MidiBuffer midi;
    for (size_t start = 0; start < l.size(); start += (size_t)h.blockSize)
    {
        const int n = (int)std::min ((size_t)h.blockSize, l.size() - start);
        float* ch[] = { l.data() + start, r.data() + start };
        juce::AudioBuffer<float> buffer (ch, 2, n);
        h.processor.processBlock (buffer, midi);
        worst = std::max (worst, (double)h.processor.meterOutputDb.load());
    }
    return worst;
}

TEST (ChainDrive, HotTransientMaterialNeverPassesTheHardCeiling)
{
    const struct
    {
        double rate;
        float driveDb;
    } rows[] = { { 44100.0, 12.0f }, { 48000.0, 12.0f }, { 96000.0, 12.0f }, { 48000.0, 0.0f } };
    for (const auto& row : rows)
    {
        const auto rate = row.rate;
        SCOPED_TRACE (testing::Message() << rate << " Hz, drive " << row.driveDb);
        ProcessorHarness h (rate, 512);
        h.set ("zav-lim-input-db", row.driveDb);
        std::vector<float> l ((size_t)(rate * 6.0)), r (l.size());
        drumMix (l, r, rate);

        const double worstMeterDb = processRecordingOutputMeter (h, l, r);
        // Nothing leaves above the hard ceiling (min (-0.1, ceiling) = -0.95 dBFS).
        EXPECT_LE (worstMeterDb, -0.95 + 1e-4) << "output meter above the hard ceiling";
        EXPECT_GT (worstMeterDb, -1.5) << "the limiter should run close to its ceiling";
        EXPECT_LT (h.processor.meterLimiterGainDb.load(), -0.5f * row.driveDb) << "drive must be limited";

        const auto skip = (size_t)h.processor.getLatencySamples() + (size_t)(rate * 0.5);
        const auto peaks = orvane::test::meterPeaks (l, r, skip, rate);
        // The hard ceiling is min (-0.1, ceiling) = -0.95 dBFS by default.
        std::cout << "[ report   ] " << rate << " Hz, +" << row.driveDb
                  << " dB into the default ceiling (hard ceiling -0.95 dBFS): "
                  << "output meter " << worstMeterDb << " dBFS, host sample peak " << toDb (peaks.sample)
                  << " dBFS, true peak " << toDb (peaks.truePeak) << " dBTP\n";
        // The output guard holds the host-rate stream, true peak included, under the hard ceiling.
        EXPECT_LE (toDb (peaks.truePeak), -0.95 + 0.1) << "true peak above the hard ceiling";
        EXPECT_GT (toDb (peaks.sample), -3.0) << "the limiter must not pump the material down";
        for (size_t i = 0; i < l.size(); ++i)
            ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i])) << i;
    }
}

TEST (ChainDrive, BypassFreezesTheChainAndItsMetersAndResumesWhereItStopped)
{
    ProcessorHarness h (48000.0, 512);
    std::vector<float> l (48000 * 2), r (l.size());
    drumMix (l, r, 48000.0);
    h.process (l, r);

    const auto frozen = h.processor.chainState.dynamics;
    const float meters[] = { h.processor.meterRiderGainDb.load(),       h.processor.meterCompGainDb.load(),
                             h.processor.meterLimiterGainDb.load(),     h.processor.meterOutputDb.load(),
                             h.processor.meterOutputLeftDb.load(),      h.processor.meterOutputRightDb.load(),
                             h.processor.meterCompProgramMemory.load(), h.processor.meterCompGrMemory.load(),
                             h.processor.meterCompCrest.load() };
    const auto smootherBefore = h.processor.chainState.left.eqSmoother.lowGainDb;

    h.set ("zav-bypass", 1.0f);
    h.set ("zav-eq-lf-gain-db", 9.0f);
    std::vector<float> quiet (48000 / 2, 0.01f), quietR = quiet;
    h.process (quiet, quietR);

    EXPECT_EQ (std::memcmp (&frozen.rider, &h.processor.chainState.dynamics.rider, sizeof (frozen.rider)), 0);
    EXPECT_EQ (std::memcmp (&frozen.comp, &h.processor.chainState.dynamics.comp, sizeof (frozen.comp)), 0);
    const float after[] = { h.processor.meterRiderGainDb.load(),       h.processor.meterCompGainDb.load(),
                            h.processor.meterLimiterGainDb.load(),     h.processor.meterOutputDb.load(),
                            h.processor.meterOutputLeftDb.load(),      h.processor.meterOutputRightDb.load(),
                            h.processor.meterCompProgramMemory.load(), h.processor.meterCompGrMemory.load(),
                            h.processor.meterCompCrest.load() };
    for (size_t i = 0; i < std::size (meters); ++i)
        EXPECT_EQ (meters[i], after[i]) << "chain meter " << i << " moved while bypassed";
    EXPECT_GT (h.processor.meterInputDb.load(), -45.0f) << "the frame's input meter keeps running";
    // The equaliser glides toward its new setting even while bypassed (20 % per block).
    EXPECT_GT (h.processor.chainState.left.eqSmoother.lowGainDb, smootherBefore + 8.9);

    // One block after leaving bypass, the dynamics continue from the frozen state, not from a reset.
    h.set ("zav-bypass", 0.0f);
    std::vector<float> more (512), moreR (512);
    std::copy (l.begin(), l.begin() + 512, more.begin());
    std::copy (r.begin(), r.begin() + 512, moreR.begin());
    h.process (more, moreR);
    const auto& now = h.processor.chainState.dynamics;
    EXPECT_NEAR (now.rider.levelDb, frozen.rider.levelDb, 1.0);
    EXPECT_NEAR (now.rider.gainDb, frozen.rider.gainDb, 0.2);
    EXPECT_NEAR (now.comp.programMemory, frozen.comp.programMemory, 0.01);
    EXPECT_NEAR (now.comp.envelopeDb, frozen.comp.envelopeDb, 3.0);
    EXPECT_GT (frozen.comp.programMemory, 0.05) << "the material must have moved the memories";
}

TEST (ChainDrive, PublishesTheChainStateAsMeters)
{
    ProcessorHarness h (48000.0, 512);

    // The first block lies wholly before the delay line has filled: no chain meter moves.
    std::vector<float> first (512, 0.8f), firstR (512, -0.8f);
    h.process (first, firstR);
    EXPECT_EQ (h.processor.meterOutputDb.load(), -90.0f);
    EXPECT_EQ (h.processor.meterLimiterGainDb.load(), 0.0f);
    EXPECT_EQ (h.processor.meterRiderGainDb.load(), 0.0f);
    EXPECT_GT (h.processor.meterInputDb.load(), -3.0f);

    h.set ("zav-lim-input-db", 9.0f);
    h.set ("zav-comp-threshold-db", -30.0f);
    std::vector<float> l (48000), r (l.size());
    drumMix (l, r, 48000.0);
    h.process (l, r);

    const auto& s = h.processor.chainState;
    EXPECT_EQ (h.processor.meterLimiterGainDb.load(), (float)s.limiter.grDb);
    EXPECT_EQ (h.processor.meterCompProgramMemory.load(), (float)s.dynamics.comp.programMemory);
    EXPECT_EQ (h.processor.meterCompGrMemory.load(), (float)s.dynamics.comp.grMemory);
    EXPECT_EQ (h.processor.meterCompCrest.load(), (float)s.dynamics.comp.crest);
    EXPECT_LT (h.processor.meterLimiterGainDb.load(), -1.0f);
    EXPECT_LT (h.processor.meterCompGainDb.load(), -1.0f);
    EXPECT_GT (h.processor.meterOutputDb.load(), -30.0f);
    EXPECT_LE (std::max (h.processor.meterOutputLeftDb.load(), h.processor.meterOutputRightDb.load()),
               h.processor.meterOutputDb.load() + 1e-4f);
}

TEST (ChainDrive, RandomAutomationIncludingLookaheadNeverAllocates)
{
    ProcessorHarness h (48000.0, 512);
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::vector<float> l (512 * 400), r (l.size());
    drumMix (l, r, 48000.0);
    auto& params = h.processor.getParameters();
    auto* lookahead = h.processor.apvts.getParameter ("zav-lim-lookahead-ms");
    std::int64_t allocations = 0;
    juce::MidiBuffer midi;
    for (size_t start = 0; start < l.size(); start += 512)
    {
        for (int k = 0; k < 4; ++k)
            params[1 + (int)(rng() % (unsigned)(params.size() - 1))]->setValueNotifyingHost (unit (rng));
        lookahead->setValueNotifyingHost (unit (rng));
        params[0]->setValueNotifyingHost (unit (rng) < 0.05f ? 1.0f : 0.0f);
        float* ch[] = { l.data() + start, r.data() + start };
        juce::AudioBuffer<float> buffer (ch, 2, 512);
        orvane::test::ScopedAllocationCounter counter;
        h.processor.processBlock (buffer, midi);
        allocations += counter.count();
    }
    EXPECT_EQ (allocations, 0);
}

// Level of the output over a window, in dB.
double rmsDb (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double)x[i] * x[i];
    return 10.0 * std::log10 (std::max (sum / (double)(to - from), 1e-24));
}

TEST (ChainDrive, BadInputOrPoisonedStateRecoversWithin100Ms)
{
    constexpr double rate = 48000.0;
    const size_t n = (size_t)(rate * 2.0), at = (size_t)(rate * 1.0);
    std::vector<float> cleanL (n), cleanR (n);
    drumMix (cleanL, cleanR, rate);

    // The equaliser on, so a poisoned filter of it is in the signal path.
    ProcessorHarness reference (rate, 512);
    reference.set ("zav-eq-enabled", 1.0f);
    auto refL = cleanL, refR = cleanR;
    reference.process (refL, refR);

    struct Row
    {
        const char* name;
        void (*spoil) (std::vector<float>& l, std::vector<float>& r, size_t at);
        void (*poison) (zav::orvane::ChainState&);
    };
    const Row rows[] = {
        { "one NaN", [] (auto& l, auto&, size_t i) { l[i] = std::numeric_limits<float>::quiet_NaN(); }, nullptr },
        { "one infinity", [] (auto&, auto& r, size_t i) { r[i] = std::numeric_limits<float>::infinity(); }, nullptr },
        { "samples of +-1e300 (infinite as floats)",
          [] (auto& l, auto& r, size_t i)
          {
              for (size_t k = 0; k < 32; ++k)
                  l[i + k] = r[i + k] = (float)(k % 2 == 0 ? 1e300 : -1e300);
          },
          nullptr },
        { "NaN inside the limiter", nullptr,
          [] (zav::orvane::ChainState& s) { s.limiter.stage2.left.velocity = std::nan (""); } },
        { "overflow inside the detector", nullptr,
          [] (zav::orvane::ChainState& s)
          { s.dynamics.detector.meanSquare = std::numeric_limits<double>::infinity(); } },
        { "NaN in an equaliser filter", nullptr,
          [] (zav::orvane::ChainState& s) { s.right.eq.topS1 = std::nan (""); } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ProcessorHarness h (rate, 512);
        h.set ("zav-eq-enabled", 1.0f);
        auto l = cleanL, r = cleanR;
        if (row.spoil != nullptr)
            row.spoil (l, r, at);
        const auto latency = (size_t)h.processor.getLatencySamples();
        std::vector<float> first (l.begin(), l.begin() + (long)at), firstR (r.begin(), r.begin() + (long)at);
        h.process (first, firstR);
        if (row.poison != nullptr)
            row.poison (h.processor.chainState);
        std::vector<float> rest (l.begin() + (long)at, l.end()), restR (r.begin() + (long)at, r.end());
        h.process (rest, restR);

        for (size_t i = 0; i < rest.size(); ++i)
            ASSERT_TRUE (std::isfinite (rest[i]) && std::isfinite (restR[i])) << i;
        // The event leaves the processor after the latency; 100 ms later the music is back.
        const size_t from = latency + (size_t)(0.1 * rate), to = from + (size_t)(0.4 * rate);
        EXPECT_NEAR (rmsDb (rest, from, to), rmsDb (refL, at + from, at + to), 2.0);
        EXPECT_NEAR (rmsDb (restR, from, to), rmsDb (refR, at + from, at + to), 2.0);
    }
}

TEST (ChainDrive, EveryParameterAtItsRangeEndsStaysFiniteAndRecovers)
{
    constexpr double rate = 48000.0;
    struct Row
    {
        const char* name;
        float (*value) (int index); // normalised value for parameter index (bypass excluded)
    };
    const Row rows[] = {
        { "all at minimum", [] (int) { return 0.0f; } },
        { "all at maximum", [] (int) { return 1.0f; } },
        { "alternating ends", [] (int i) { return (float)(i % 2); } },
        { "alternating the other way", [] (int i) { return (float)((i + 1) % 2); } },
    };
    std::vector<float> cleanL ((size_t)rate), cleanR (cleanL.size());
    drumMix (cleanL, cleanR, rate);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ProcessorHarness h (rate, 512);
        auto& params = h.processor.getParameters();
        for (int i = 1; i < params.size(); ++i)
            params[i]->setValueNotifyingHost (row.value (i));
        auto l = cleanL, r = cleanR;
        h.process (l, r);
        for (size_t i = 0; i < l.size(); ++i)
            ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i])) << i;
        EXPECT_TRUE (std::isfinite (h.processor.meterLimiterGainDb.load()));
        EXPECT_TRUE (std::isfinite (h.processor.meterOutputDb.load()));
        EXPECT_LE (h.processor.meterOutputDb.load(), (float)toDb (1.02) + 1e-4f);

        // Back to the defaults: within 100 ms the output is finite and carries the music again.
        for (int i = 1; i < params.size(); ++i)
            params[i]->setValueNotifyingHost (params[i]->getDefaultValue());
        auto l2 = cleanL, r2 = cleanR;
        h.process (l2, r2);
        const auto from = (size_t)(0.1 * rate);
        for (size_t i = 0; i < l2.size(); ++i)
            ASSERT_TRUE (std::isfinite (l2[i]) && std::isfinite (r2[i])) << i;
        EXPECT_GT (rmsDb (l2, from, l2.size()), -40.0);
    }
}
} // namespace
