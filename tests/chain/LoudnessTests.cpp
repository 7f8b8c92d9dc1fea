/*
 * Checks the loudness meter three ways: its K-weighting coefficients at 48 kHz against fixed
 * values, that a block holding a NaN or infinity is rejected without disturbing any reading, and
 * that true peak catches the crest between samples. Each test prepares a LoudnessState for its
 * rate before any measureLoudness call and then reads the results from state.readings.
 */
#include "chain/ChainMath.h"
#include "chain/Loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zav::orvane
{
namespace
{
// Builds n float samples of amplitude·sin(2π·hz·i/rate + phase), computed in double and rounded
// once per sample; hz 12000 at rate 48000 advances a quarter turn per sample.
std::vector<float> sine (double hz, double amplitude, double phase, double rate, size_t n)
{
    std::vector<float> x (n);
    for (size_t i = 0; i < n; ++i)
        x[i] = static_cast<float> (amplitude * std::sin (2.0 * zav::orvane::pi * hz * static_cast<double> (i) / rate + phase));
    return x;
}
} // namespace

TEST (Loudness, KWeightingAt48kHzIsTheRecommendationsFilter)
{
    LoudnessState s;
    prepareLoudness (s, 48000.0);
    // ITU-R BS.1770-4, tables 1 and 2.
    const double expected[] = { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
                                0.73248077421585, -1.99004745483398, 0.99007225036621 };
    // The five shelf coefficients, then only the high-pass feedback pair, in the same order as
    // expected; the high-pass numerator is not checked.
    const double got[] = { s.shelf.b0, s.shelf.b1, s.shelf.b2, s.shelf.a1, s.shelf.a2, s.highPass.a1, s.highPass.a2 };
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR (got[i], expected[i], 1e-8) << "coefficient " << i;
}

TEST (Loudness, NonFiniteBlockIsLeftOutWholeAndCounted)
{
    const double rate = 48000.0;
    // Three seconds at 0.1 amplitude, fed in two halves so that the rejected blocks land
    // mid-stream.
    const auto tone = sine (1000.0, 0.1, 0.0, rate, 48000 * 3);
    // All finite except one NaN at index 100, so a single bad sample has to reject the whole
    // block.
    std::vector<float> bad (480, 0.05f);
    bad[100] = std::numeric_limits<float>::quiet_NaN();
    // Here only the second channel is non-finite, so rejection must cover either channel.
    std::vector<float> infinite (480, std::numeric_limits<float>::infinity());

    LoudnessState clean, hit;
    prepareLoudness (clean, rate);
    prepareLoudness (hit, rate);
    const size_t half = tone.size() / 2;
    for (auto* s : { &clean, &hit })
        EXPECT_TRUE (measureLoudness (*s, tone.data(), tone.data(), static_cast<int> (half)));
    // A rejected block returns false and must leave no trace in filter state, peak or elapsed
    // time; the later EXPECT_EQ checks demand bit-identical readings, not near ones.
    EXPECT_FALSE (measureLoudness (hit, bad.data(), tone.data(), static_cast<int> (bad.size())));
    EXPECT_FALSE (measureLoudness (hit, tone.data(), infinite.data(), static_cast<int> (infinite.size())));
    for (auto* s : { &clean, &hit })
        measureLoudness (*s, tone.data() + half, tone.data() + half, static_cast<int> (tone.size() - half));

    // The two rejected calls each count as one skipped block.
    EXPECT_EQ (hit.readings.skippedBlocks, 2);
    EXPECT_EQ (clean.readings.skippedBlocks, 0);
    EXPECT_EQ (hit.readings.integratedLufs, clean.readings.integratedLufs);
    EXPECT_EQ (hit.readings.momentaryLufs, clean.readings.momentaryLufs);
    EXPECT_EQ (hit.readings.truePeakDb, clean.readings.truePeakDb);
    EXPECT_EQ (hit.readings.seconds, clean.readings.seconds);
}

TEST (Loudness, TruePeakFindsThePeakBetweenSamples)
{
    struct Case
    {
        const char* name;
        double rate, hz, phase, expectedDb, tolerance;
    };
    // A quarter-rate sine at 45 degrees: every sample sits 3 dB under the peak. The interpolator
    // gains 0.1 dB up there, and reads -5.917 dB exactly as libebur128's does.
    const Case cases[] = {
        { "fs/4 at 48 kHz", 48000.0, 12000.0, zav::orvane::pi / 4.0, -5.917, 0.002 },
        { "fs/4 at 44.1 kHz", 44100.0, 11025.0, zav::orvane::pi / 4.0, -5.917, 0.002 },
        { "1 kHz", 48000.0, 1000.0, 0.3, -6.02, 0.02 },
    };
    // Each case measures 4800 samples of amplitude 0.5; the 1 kHz case expects the plain peak
    // 20·log10(0.5) ≈ -6.02 dB.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoudnessState s;
        prepareLoudness (s, c.rate);
        const auto x = sine (c.hz, 0.5, c.phase, c.rate, 4800);
        measureLoudness (s, x.data(), x.data(), static_cast<int> (x.size()));
        EXPECT_NEAR (s.readings.truePeakDb, c.expectedDb, c.tolerance);
    }
}
} // namespace zav::orvane
