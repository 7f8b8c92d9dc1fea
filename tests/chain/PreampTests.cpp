/*
 * Tests the preamp stage one sample at a time: bypass when off, unity at mix zero and at small
 * levels, the 30 ms enable and mix ramps, clamping of drive and trim, the 7 Hz DC blocker, a soft
 * limit at +30 dBFS, recovery from non-finite input, and agreement with PreampModel, a
 * step-by-step transcription. PreampTest owns one PreampChannelState that persists across run
 * calls, so ramps and filter memories carry on from call to call. The ramps are one-pole smoothers
 * with coefficient rampCoeff(0.030, fs), and settle jumps them straight to their targets so that a
 * test sees the wet path alone.
 */
#include "ChainTestSignals.h"
#include "chain/Preamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zav::orvane
{
namespace
{
using namespace test;

// 10^(30/20), the level the soft limit approaches.
constexpr double fullLimit = 31.622776601683793; // +30 dBFS

// The per-sample one-pole step for a time constant; 0.030 s at 192 kHz gives 1 - e^(-1/5760) ≈
// 1.74e-4.
double rampCoeff (double seconds, double sampleRate) { return 1.0 - std::exp (-1.0 / (seconds * sampleRate)); }

class PreampTest : public ::testing::Test
{
protected:
    double fs = fs192k;
    double smoothing = rampCoeff (0.030, fs);
    PreampChannelState state;
    PreampParams params;

    // A channel whose ramps have already arrived, so a test sees the wet path alone.
    void settle()
    {
        state.enable = params.enabled ? 1.0 : 0.0;
        // Mix is clamped to 0..1, as PreampModel does for the ramp target.
        state.mix = std::clamp (params.mix, 0.0, 1.0);
    }

    std::vector<double> run (const std::vector<double>& x)
    {
        std::vector<double> y (x.size());

        for (std::size_t i = 0; i < x.size(); ++i)
            y[i] = preampProcess (x[i], state, params, smoothing, fs);

        return y;
    }
};

TEST_F (PreampTest, OffFromTheStartPassesTheInputBitExactAndTouchesOnlyTheRamps)
{
    params.enabled = false;
    params.driveDb = 12.0;
    params.mix = 0.7;
    const auto x = musicLike (4000, fs).left;
    const auto y = run (x);

    // Exact equality: when off and with enable at zero, the input must come back untouched, not
    // merely close.
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ (y[i], x[i]) << "sample " << i;

    // The DC blocker memories stay at zero because the off path returns before reaching them.
    EXPECT_EQ (state.dcIn, 0.0);
    EXPECT_EQ (state.dcOut, 0.0);
    EXPECT_EQ (state.enable, 0.0);
    EXPECT_GT (state.mix, 0.0); // the mix ramp runs even while off
}

TEST_F (PreampTest, MixZeroIsUnityAlthoughTheSaturatorRuns)
{
    params.enabled = true;
    params.driveDb = 18.0;
    params.mix = 0.0;
    const auto x = musicLike (20000, fs, 0.9).left;
    const auto y = run (x);

    // With mix at 0 the blend reduces to x(1 - enable) + enable·x, equal to x up to rounding,
    // hence 1e-12 rather than exact; dcIn being nonzero shows that the saturator still ran.
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR (y[i], x[i], 1e-12) << "sample " << i;

    EXPECT_NE (state.dcIn, 0.0);
}

TEST_F (PreampTest, SmallLevelsPassAtUnityGain)
{
    params.enabled = true;
    params.mix = 1.0;
    settle();
    const auto x = sine (1000.0, fs, 96000, 0.01); // -40 dBFS
    const auto y = run (x);
    // The gain at 1 kHz of the output against the 0.01 input, which must be within 0.01 dB of
    // unity.
    const double gainDb = toDb (magnitudeAt (y, 1000.0, fs, 48000) / 0.01);
    EXPECT_NEAR (gainDb, 0.0, 0.01);
}

TEST_F (PreampTest, EnableAndMixRampOverThirtyMilliseconds)
{
    params.enabled = true;
    params.mix = 0.5;
    // 5760 samples at 192 kHz, one time constant of the ramps.
    const auto thirtyMs = std::size_t (0.030 * fs);
    run (std::vector<double> (thirtyMs, 0.0));

    // A one-pole ramp is 1 - 1/e of the way after one time constant.
    EXPECT_NEAR (state.enable, 1.0 - std::exp (-1.0), 1e-3);
    // Mix ramps toward 0.5, so it sits at half of 1 - 1/e, about 0.316.
    EXPECT_NEAR (state.mix, 0.5 * (1.0 - std::exp (-1.0)), 1e-3);

    // Switching on does not jump: the first wet sample is blended in at the ramp's first step.
    PreampChannelState fresh;
    const double y = preampProcess (0.5, fresh, params, smoothing, fs);
    // From a fresh state the first step sets enable and mix each to smoothing, so in the model y
    // differs from 0.5 by smoothing²·(wet - 0.5), far inside the tolerance.
    EXPECT_NEAR (y, 0.5, 0.5 * smoothing);
}

TEST_F (PreampTest, DriveAndTrimAreClamped)
{
    struct Row
    {
        const char* name;
        double driveDb, outputDb;
        double sameAsDriveDb, sameAsOutputDb;
    };

    // Drive is clamped to ±18 dB and trim to -18..+6 dB, so each out-of-range value must give
    // output identical to its clamped twin.
    const Row rows[] = {
        { "drive +24 as +18", 24.0, 0.0, 18.0, 0.0 },
        { "drive -30 as -18", -30.0, 0.0, -18.0, 0.0 },
        { "trim +10 as +6", 0.0, 10.0, 0.0, 6.0 },
        { "trim -30 as -18", 0.0, -30.0, 0.0, -18.0 },
    };

    const auto x = musicLike (6000, fs, 0.8).left;

    for (const auto& row : rows)
    {
        PreampParams a;
        a.enabled = true;
        a.driveDb = row.driveDb;
        a.outputDb = row.outputDb;
        PreampParams b = a;
        b.driveDb = row.sameAsDriveDb;
        b.outputDb = row.sameAsOutputDb;
        PreampChannelState sa, sb;

        for (std::size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ (preampProcess (x[i], sa, a, smoothing, fs), preampProcess (x[i], sb, b, smoothing, fs))
                << row.name << ", sample " << i;
    }

    // -18 dB attenuates into the shaper but bends it as hard as +18 dB.
    PreampParams down, up;
    down.driveDb = -18.0;
    up.driveDb = 18.0;
    const auto cd = makePreampCoeffs (down, fs);
    const auto cu = makePreampCoeffs (up, fs);
    // The shape constants depend on |drive|/18, so ±18 dB share them, while the drive gains
    // 10^(±18/20) are reciprocals whose product is 1.
    EXPECT_EQ (cd.shapeD, cu.shapeD);
    EXPECT_EQ (cd.shapeI, cu.shapeI);
    EXPECT_NEAR (cd.driveGain * cu.driveGain, 1.0, 1e-12);
}

TEST_F (PreampTest, DcInputDecaysWithTheSevenHertzCorner)
{
    params.enabled = true;
    params.mix = 1.0;
    settle();
    // 0.1 s of constant 0.1 through the fully wet path.
    const auto y = run (std::vector<double> (std::size_t (0.1 * fs), 0.1));

    // One time constant of a 7 Hz first-order high-pass is 1 / (2 pi 7) s.
    const auto tau = std::size_t (fs / (2.0 * pi * 7.0));
    EXPECT_NEAR (y[tau] / y[0], std::exp (-1.0), 0.002);
    // After 0.1 s, about 4.4 time constants, the output must be below 0.1·e^-3.
    EXPECT_LT (std::abs (y.back()), 0.1 * std::exp (-3.0));
}

TEST_F (PreampTest, SoftLimitApproachesButNeverExceedsThirtyDbfs)
{
    params.enabled = true;
    params.mix = 1.0;
    settle();

    // A swing between the saturator's extremes, after the DC blocker has settled on one of them,
    // drives the wet signal far past 0.7 of the limit.
    std::vector<double> x;

    // Four 40000-sample stretches alternating between +1e6 and -1e6, each driving the saturator
    // fully to one extreme.
    for (int i = 0; i < 160000; ++i)
        x.push_back ((i / 40000) % 2 == 0 ? 1e6 : -1e6);

    const auto y = run (x);
    const double peak = peakOf (y);
    // The limiter's tanh never reaches 1, so the peak stays at or below the limit yet gets within
    // 1% of it.
    EXPECT_LE (peak, fullLimit);
    EXPECT_GT (peak, 0.99 * fullLimit);

    // Below 0.7 of the limit the wet path is not bent: a moderate level stays near unity gain.
    PreampChannelState s;
    s.enable = 1.0;
    s.mix = 1.0;
    PreampParams flat;
    flat.enabled = true;
    // At 0.5 amplitude, far below 0.7 of the limit (about 22.1), only the saturator and the DC
    // blocker act, and neither may move any sample by 0.01 or more.
    const auto small = sine (1000.0, fs, 9600, 0.5);
    double worst = 0.0;

    for (std::size_t i = 0; i < small.size(); ++i)
        worst = std::max (worst, std::abs (preampProcess (small[i], s, flat, smoothing, fs) - small[i]));

    EXPECT_LT (worst, 0.01);
}

TEST_F (PreampTest, NonFiniteInputDoesNotSilenceTheWetPath)
{
    params.enabled = true;
    params.mix = 1.0;
    settle();
    run (sine (200.0, fs, 2000, 0.5));
    const double nan = std::nan ("");
    // A NaN input yields a NaN output for that sample.
    EXPECT_TRUE (std::isnan (preampProcess (nan, state, params, smoothing, fs)));
    preampProcess (INFINITY, state, params, smoothing, fs);

    // Later output must be finite and still carry the 0.5 sine, so the non-finite samples must not
    // stay lodged in the filter memories.
    const auto y = run (sine (200.0, fs, 20000, 0.5));

    for (double v : y)
        ASSERT_TRUE (std::isfinite (v));

    EXPECT_GT (peakOf (y, 10000), 0.4);
}

// The steps written out plainly, to hold the optimised stage to.
struct PreampModel
{
    // The same four running values as the tested state: two DC blocker memories and two ramps.
    double dcIn = 0.0, dcOut = 0.0, enable = 0.0, mix = 0.0;

    double process (double x, const PreampParams& p, double smoothing, double fs)
    {
        enable += ((p.enabled ? 1.0 : 0.0) - enable) * smoothing;
        mix += (std::min (std::max (p.mix, 0.0), 1.0) - mix) * smoothing;

        // Bypasses only once switched off and the enable ramp has fallen to 1e-6 or below; during
        // a fade-out the full path still runs.
        if (!p.enabled && !(enable > 0.000001))
            return x;

        const double d = std::min (std::max (p.driveDb, -18.0), 18.0);
        const double driveGain = std::pow (10.0, d / 20.0);
        const double a = std::abs (d) / 18.0;
        const double outGain = std::pow (10.0, std::min (std::max (p.outputDb, -18.0), 6.0) / 20.0);
        const double u = driveGain * x;
        const double D = 0.038 * std::sqrt (1.0 + 1.05 * a);
        const double I = 0.24 + 0.05 * a;
        const double E = std::tanh (u * D);
        // Dividing by D restores unity slope for small u, since tanh(uD)/D ≈ u.
        const double y = (E + 0.015 * I * E * E) / D;
        // The pole of a one-pole DC blocker with a 7 Hz corner; fs is floored at 1 to keep the
        // division finite.
        const double R = std::exp (-2.0 * pi * 7.0 / std::max (fs, 1.0));
        double z = y - dcIn + R * dcOut;
        dcIn = y;
        dcOut = z;
        const double L = 31.622776601683793;
        const double K = z / L;

        // Above 0.7 of the limit, tanh squeezes the excess into the last 0.3·L, so |z| approaches
        // L but never reaches it.
        if (std::abs (K) >= 0.7)
            z = (K > 0.0 ? 1.0 : -1.0) * L * (0.7 + 0.3 * std::tanh ((std::abs (K) - 0.7) / 0.3));

        const double wet = outGain * z;
        // The mix blend, then the enable crossfade, both taken against the dry x.
        const double m = x * (1.0 - mix) + mix * wet;
        return x * (1.0 - enable) + enable * m;
    }
};

TEST_F (PreampTest, AgreesWithAPlainTranscription)
{
    const auto x = musicLike (24000, fs, 3.0).left;
    PreampModel model;
    PreampChannelState viaCoeffs;

    for (std::size_t i = 0; i < x.size(); ++i)
    {
        // Walk through on, off, mix and drive changes, block by block.
        const std::size_t block = i / 2000;
        // Over the 12 blocks, every fifth block from the fourth is off, mix steps through 0..1,
        // drive runs from -24 to +20 dB and trim from +8 to -25 dB, so both clamps are crossed.
        params.enabled = block % 5 != 3;
        params.mix = 0.25 * double (block % 5);
        params.driveDb = -24.0 + 4.0 * double (block);
        params.outputDb = 8.0 - 3.0 * double (block);

        const double expected = model.process (x[i], params, smoothing, fs);
        const double y = preampProcess (x[i], state, params, smoothing, fs);
        // The overload taking precomputed coefficients must match the parameter form bit for bit.
        const double yc = preampProcess (x[i], viaCoeffs, params, smoothing, makePreampCoeffs (params, fs));
        ASSERT_NEAR (y, expected, 1e-9) << "sample " << i;
        ASSERT_EQ (y, yc) << "sample " << i;
    }
}
} // namespace
} // namespace zav::orvane
