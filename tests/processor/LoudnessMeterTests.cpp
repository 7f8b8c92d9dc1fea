// The loudness meter on the processor's output: the EBU test signals (Tech 3341 and 3342, stereo
// 1 kHz sines generated here) through the bypassed processor, which passes a tone unchanged but for
// its delay, read back from the published meters; music through the working chain against an
// independent BS.1770 meter (libebur128) on the same output; and the restarts.
#include "ProcessorHarness.h"

#include "chain/ChainMath.h"

#include <cmath>
#include <limits>
#include <optional>

namespace
{
constexpr double none = std::numeric_limits<double>::quiet_NaN(); // not checked

struct Segment
{
    double seconds, dbfs;
};

struct Readings
{
    double momentary, shortTerm, integrated, range, truePeak, seconds;
};

Readings readingsOf (const OrvaneProcessor& p)
{
    return { p.meterMomentaryLufs.load(),   p.meterShortTermLufs.load(), p.meterIntegratedLufs.load(),
             p.meterLoudnessRangeLu.load(), p.meterTruePeakMaxDb.load(), p.meterLoudnessSeconds.load() };
}

// Feeds a stereo 1 kHz sine (the same on both channels, phase continuous) through the processor.
struct ToneFeeder
{
    explicit ToneFeeder (orvane::test::ProcessorHarness& harness) : h (harness) {}

    void play (const std::vector<Segment>& segments)
    {
        for (const auto& s : segments)
        {
            const double amplitude = std::pow (10.0, s.dbfs / 20.0);
            auto remaining = (std::int64_t)std::llround (s.seconds * h.sampleRate);
            while (remaining > 0)
            {
                const auto n = (size_t)std::min<std::int64_t> (remaining, 4096);
                std::vector<float> l (n), r (n);
                for (size_t i = 0; i < n; ++i, ++t)
                    l[i] = r[i] = (float)(amplitude * std::sin (2.0 * zav::orvane::pi * 1000.0 * (double)t / h.sampleRate));
                h.process (l, r, 1024);
                remaining -= (std::int64_t)n;
            }
        }
    }

    orvane::test::ProcessorHarness& h;
    std::int64_t t = 0;
};
} // namespace

TEST (LoudnessMeter, EbuTestSignalsReadTheirLoudnessAndRange)
{
    struct Case
    {
        const char* name;
        double rate;
        std::vector<Segment> segments;
        double momentary, shortTerm, integrated, integratedTolerance, range, rangeTolerance;
    };
    const Case cases[] = {
        { "3341 case 1", 48000.0, { { 20.0, -23.0 } }, -23.0, -23.0, -23.0, 0.1, none, 0.0 },
        { "3341 case 1 at 44.1 kHz", 44100.0, { { 20.0, -23.0 } }, -23.0, -23.0, -23.0, 0.1, none, 0.0 },
        { "3341 case 1 at 96 kHz", 96000.0, { { 20.0, -23.0 } }, -23.0, -23.0, -23.0, 0.1, none, 0.0 },
        { "3341 case 2", 48000.0, { { 20.0, -33.0 } }, -33.0, -33.0, -33.0, 0.1, none, 0.0 },
        { "3341 case 3",
          48000.0,
          { { 10.0, -36.0 }, { 60.0, -23.0 }, { 10.0, -36.0 } },
          none,
          none,
          -23.0,
          0.1,
          none,
          0.0 },
        { "3341 case 4",
          48000.0,
          { { 10.0, -72.0 }, { 10.0, -36.0 }, { 60.0, -23.0 }, { 10.0, -36.0 }, { 10.0, -72.0 } },
          none,
          none,
          -23.0,
          0.1,
          none,
          0.0 },
        { "3341 case 5",
          48000.0,
          { { 20.0, -26.0 }, { 20.1, -20.0 }, { 20.0, -26.0 } },
          none,
          none,
          -23.0,
          0.1,
          none,
          0.0 },
        { "3342 case 1", 48000.0, { { 20.0, -20.0 }, { 20.0, -30.0 } }, none, none, none, 0.0, 10.0, 1.0 },
        { "3342 case 2", 48000.0, { { 20.0, -20.0 }, { 20.0, -15.0 } }, none, none, none, 0.0, 5.0, 1.0 },
        { "3342 case 3", 48000.0, { { 20.0, -40.0 }, { 20.0, -20.0 } }, none, none, none, 0.0, 20.0, 1.0 },
        { "3342 case 4",
          48000.0,
          { { 20.0, -50.0 }, { 20.0, -35.0 }, { 20.0, -20.0 }, { 20.0, -35.0 }, { 20.0, -50.0 } },
          none,
          none,
          none,
          0.0,
          15.0,
          1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        orvane::test::ProcessorHarness h (c.rate, 1024);
        h.set ("zav-bypass", 1.0f);
        ToneFeeder feeder (h);
        feeder.play (c.segments);
        const auto r = readingsOf (h.processor);

        if (!std::isnan (c.momentary))
        {
            EXPECT_NEAR (r.momentary, c.momentary, 0.1);
        }
        if (!std::isnan (c.shortTerm))
        {
            EXPECT_NEAR (r.shortTerm, c.shortTerm, 0.1);
        }
        if (!std::isnan (c.integrated))
        {
            EXPECT_NEAR (r.integrated, c.integrated, c.integratedTolerance);
        }
        if (!std::isnan (c.range))
        {
            EXPECT_NEAR (r.range, c.range, c.rangeTolerance);
        }

        // A 1 kHz sine's true peak is its amplitude; the loudest segment sets the maximum.
        double loudest = -1000.0, total = 0.0;
        for (const auto& s : c.segments)
        {
            loudest = std::max (loudest, s.dbfs);
            total += s.seconds;
        }
        EXPECT_NEAR (r.truePeak, loudest, 0.05);
        EXPECT_NEAR (r.seconds, total, 0.05);
    }
}

TEST (LoudnessMeter, MusicThroughTheChainReadsAsAnIndependentMeterReadsTheOutput)
{
    orvane::test::ProcessorHarness h (44100.0, 512);
    // A working setting that moves the level: the meter must see what leaves, not what came in.
    h.set ("zav-comp-threshold-db", -24.0f);
    h.set ("zav-lim-input-db", 6.0f);

    const size_t n = 44100 * 24;
    std::vector<float> l (n), r (n);
    std::uint32_t seed = 1;
    for (size_t i = 0; i < n; ++i)
    {
        const double t = (double)i / 44100.0;
        seed = seed * 1664525u + 1013904223u;
        const double noise = ((double)(seed >> 8) / (double)(1u << 24)) * 2.0 - 1.0;
        const double beat = std::fmod (t, 0.5);
        const double kick = std::exp (-beat * 25.0) * std::sin (2.0 * zav::orvane::pi * 55.0 * beat);
        // Loud and quiet passages, so the gates and the range have work to do.
        const double section = std::fmod (t, 8.0) < 4.0 ? 1.0 : 0.2;
        const double tones = 0.25 * std::sin (2.0 * zav::orvane::pi * 220.0 * t) + 0.1 * std::sin (2.0 * zav::orvane::pi * 3520.0 * t);
        l[i] = (float)(section * (0.6 * kick + tones + 0.05 * noise));
        r[i] = (float)(section * (0.6 * kick + 0.8 * tones - 0.05 * noise));
    }
    h.process (l, r, std::vector<int>{ 512, 100, 333 });
    const auto got = readingsOf (h.processor);

    auto* meter = ebur128_init (
        2, 44100, EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
    std::vector<float> interleaved (2 * n);
    for (size_t i = 0; i < n; ++i)
    {
        interleaved[2 * i] = l[i];
        interleaved[2 * i + 1] = r[i];
    }
    ebur128_add_frames_float (meter, interleaved.data(), n);
    double momentary = 0.0, shortTerm = 0.0, integrated = 0.0, range = 0.0, peakL = 0.0, peakR = 0.0;
    ebur128_loudness_momentary (meter, &momentary);
    ebur128_loudness_shortterm (meter, &shortTerm);
    ebur128_loudness_global (meter, &integrated);
    ebur128_loudness_range (meter, &range);
    ebur128_true_peak (meter, 0, &peakL);
    ebur128_true_peak (meter, 1, &peakR);
    ebur128_destroy (&meter);

    ASSERT_GT (integrated, -30.0) << "the test signal should be loud";
    // Our momentary and short-term windows close every 100 ms, libebur128's at the last sample.
    EXPECT_NEAR (got.momentary, momentary, 0.3);
    EXPECT_NEAR (got.shortTerm, shortTerm, 0.1);
    EXPECT_NEAR (got.integrated, integrated, 0.1);
    EXPECT_NEAR (got.range, range, 0.2);
    EXPECT_NEAR (got.truePeak, 20.0 * std::log10 (std::max (peakL, peakR)), 0.05);
}

namespace
{
struct ScriptedPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!reports)
            return {};
        PositionInfo info;
        info.setIsPlaying (playing);
        return info;
    }
    bool reports = true, playing = false;
};
} // namespace

TEST (LoudnessMeter, RestartsOnRequestAndWhenTheTransportStartsButKeepsItsWindows)
{
    orvane::test::ProcessorHarness h (48000.0, 512);
    h.set ("zav-bypass", 1.0f);
    ScriptedPlayHead playHead;
    h.processor.setPlayHead (&playHead);
    ToneFeeder feeder (h);

    struct Step
    {
        const char* name;
        bool reports, playing, request;
        bool restarted;
    };
    const Step steps[] = {
        { "stopped", true, false, false, false },
        { "starts playing", true, true, false, true },
        { "still playing", true, true, false, false },
        { "asked for", true, true, true, true },
        { "stopped again", true, false, false, false },
        { "host reports no transport", false, false, false, false },
        { "starts after no report", true, true, false, true },
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.name);
        // Loud, then quiet for longer than the processor's delay: what leaves is quiet from here on.
        feeder.play ({ { 4.0, -20.0 }, { 1.0, -40.0 } });
        const auto before = readingsOf (h.processor);
        ASSERT_NEAR (before.integrated, -20.0, 0.5); // blocks straddling both levels pass the gate
        ASSERT_NEAR (before.truePeak, -20.0, 0.05);

        playHead.reports = s.reports;
        playHead.playing = s.playing;
        if (s.request)
            h.processor.restartLoudness();
        feeder.play ({ { 0.3, -40.0 } }); // shorter than a gating block
        const auto after = readingsOf (h.processor);
        if (s.restarted)
        {
            EXPECT_NEAR (after.seconds, 0.3, 0.03);
            EXPECT_EQ (after.integrated, -std::numeric_limits<double>::infinity());
            EXPECT_EQ (after.range, -std::numeric_limits<double>::infinity());
            EXPECT_NEAR (after.truePeak, -40.0, 0.05);
        }
        else
        {
            EXPECT_NEAR (after.seconds, before.seconds + 0.3, 0.03);
            EXPECT_NEAR (after.integrated, before.integrated, 0.05);
            EXPECT_NEAR (after.truePeak, -20.0, 0.05);
        }
        // The sliding windows run on through a restart.
        EXPECT_NEAR (after.momentary, -40.0, 0.5);
        EXPECT_GT (after.shortTerm, -30.0);
    }
    h.processor.setPlayHead (nullptr);
}

TEST (LoudnessMeter, SilenceAndNonFiniteInputReadNoNumberAndAPrepareStartsAfresh)
{
    orvane::test::ProcessorHarness h (48000.0, 512);
    h.set ("zav-bypass", 1.0f);
    const auto blank = -std::numeric_limits<double>::infinity();

    std::vector<float> l (48000 * 5, 0.0f), r (48000 * 5, 0.0f);
    h.process (l, r);
    auto got = readingsOf (h.processor);
    for (double v : { got.momentary, got.shortTerm, got.integrated, got.range, got.truePeak })
        EXPECT_EQ (v, blank);
    EXPECT_NEAR (got.seconds, 5.0, 0.02);

    // NaN and infinity in the input: the processor takes them as silence, the meter stays sound.
    ToneFeeder feeder (h);
    feeder.play ({ { 5.0, -23.0 } });
    std::vector<float> bad (4096, std::numeric_limits<float>::quiet_NaN());
    std::vector<float> inf (4096, std::numeric_limits<float>::infinity());
    h.process (bad, inf);
    got = readingsOf (h.processor);
    for (double v : { got.momentary, got.shortTerm, got.integrated, got.range, got.truePeak })
        EXPECT_FALSE (std::isnan (v));
    EXPECT_NEAR (got.integrated, -23.0, 0.3);
    EXPECT_EQ (h.processor.meterLoudnessSkippedBlocks.load(), 0) << "the output itself is never non-finite";

    // A new rate: everything starts again, in prepare.
    h.prepare (44100.0, 256);
    got = readingsOf (h.processor);
    for (double v : { got.momentary, got.shortTerm, got.integrated, got.range, got.truePeak })
        EXPECT_EQ (v, blank);
    EXPECT_EQ (got.seconds, 0.0);
}
