/*
 * Exercises the phase guard, which scales the side channel of a mid/side pair sample by sample,
 * through GuardRun, a harness that feeds Gaussian noise with a chosen side-to-mid ratio at 192
 * kHz. The tests check that the coefficients are one-pole factors of their time constants, that
 * the side gain depends on how much of the signal is side, that fully opposite channels are muted
 * within the gain-fall time, and that switching off either bypasses from the start or fades out.
 * GuardRun keeps its state across run calls, so a later run carries on where the earlier one
 * stopped.
 */
#include "chain/PhaseGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace zav::orvane
{
namespace
{
constexpr double fs = 192000.0;

// lastIn and lastOut hold the final sample's side before and after the guard; everChanged latches
// once any sample has been altered.
struct GuardRun
{
    PhaseGuardState state;
    PhaseGuardCoeffs coeffs = makePhaseGuardCoeffs (fs);
    PhaseGuardParams params;
    double lastIn = 0.0, lastOut = 0.0;
    bool everChanged = false;

    // Runs `seconds` of mid = signal, side = sideRatio x signal (noise, so it has no phase tricks).
    void run (double seconds, double sideRatio, std::uint32_t seed = 1)
    {
        std::mt19937 rng (seed);
        std::normal_distribution<double> noise (0.0, 0.25);
        const auto n = static_cast<int> (seconds * fs);
        for (int i = 0; i < n; ++i)
        {
            const auto x = noise (rng);
            // A negative sideRatio silences mid and puts all the noise in side, which is the
            // opposite-channel case; otherwise side is a scaled copy of mid.
            const auto mid = sideRatio < 0.0 ? 0.0 : x;
            auto side = sideRatio < 0.0 ? x : sideRatio * x;
            lastIn = side;
            processPhaseGuard (state, params, coeffs, mid, side);
            lastOut = side;
            // An exact comparison: any change at all, even a gain of 0.99999, counts as touched.
            everChanged = everChanged || side != lastIn;
        }
    }
};

TEST (PhaseGuard, CoefficientsFollowTheirTimeConstants)
{
    const auto c = makePhaseGuardCoeffs (fs);
    const struct
    {
        double value, seconds;
    } rows[] = {
        { c.powerRise, 0.06 }, { c.powerFall, 0.24 },  { c.gainFall, 0.006 },
        { c.gainRise, 0.18 },  { c.enableRise, 0.16 }, { c.enableFall, 0.26 },
    };
    for (const auto& row : rows)
        EXPECT_NEAR (row.value, 1.0 - std::exp (-1.0 / (row.seconds * fs)), 1e-15) << row.seconds << " s";
}

TEST (PhaseGuard, SideShareDecidesTheReduction)
{
    struct Row
    {
        const char* name;
        double sideRatio; // side / mid; negative means mid is silent (opposite channels)
        double expectedGain;
        double tolerance;
        bool untouched;
    };
    // The c in each name is (1 - r²)/(1 + r²) for side ratio r: r = 0.5 gives 0.75/1.25 = 0.6, and
    // r = 0.8 gives 0.36/1.64 ≈ 0.22.
    const Row rows[] = {
        { "identical channels (side 0)", 0.0, 1.0, 0.0, true },
        { "side at half the mid (c = 0.6)", 0.5, 1.0, 0.0, true },
        { "side at 0.8 of the mid (c = 0.22)", 0.8, 1.0, 0.0, true },
        { "side equal to mid (c = 0)", 1.0, 0.9 - 0.38 * 0.08 / 0.58, 2e-3, false },
        { "opposite channels (mid 0)", -1.0, 0.0, 1e-9, false },
    };
    for (const auto& row : rows)
    {
        GuardRun g;
        g.params.enabled = true;
        g.run (2.0, row.sideRatio);
        EXPECT_NEAR (g.state.sideGain, row.expectedGain, row.tolerance) << row.name;
        EXPECT_EQ (g.everChanged, !row.untouched) << row.name;
    }
}

TEST (PhaseGuard, OppositeChannelsFallSilentWithinTheGainFallTime)
{
    GuardRun g;
    g.run (0.15, -1.0); // 1e-6 is about 14 time constants of 6 ms below 1
    EXPECT_EQ (g.lastOut, 0.0);
    // A nonzero lastIn shows that the zero output comes from the guard and not from a silent
    // input.
    EXPECT_NE (g.lastIn, 0.0);
}

TEST (PhaseGuard, SwitchedOffFromTheStartPassesTheSide)
{
    GuardRun g;
    // Off from the first sample, active never rises, so not one side sample is altered, even with
    // opposite channels.
    g.params.enabled = false;
    g.run (1.0, -1.0);
    EXPECT_FALSE (g.everChanged);
    EXPECT_EQ (g.state.active, 0.0);
}

TEST (PhaseGuard, SwitchingOffFadesTheGuardOutAndReopensTheGate)
{
    GuardRun g;
    // Runs with default params, which this test relies on to engage the guard and mute the side.
    g.run (0.5, -1.0);
    ASSERT_EQ (g.lastOut, 0.0);

    g.params.enabled = false;
    // A different seed gives fresh noise instead of replaying the first run.
    g.run (0.05, -1.0, 2);
    EXPECT_LT (std::abs (g.lastOut), 0.5 * std::abs (g.lastIn)) << "the fade takes about 260 ms, not 50";

    // Six more seconds lets the fade-out finish, after which the side passes exactly and the gain
    // is back at 1.
    g.run (6.0, -1.0, 3);
    EXPECT_EQ (g.lastOut, g.lastIn);
    EXPECT_NEAR (g.state.sideGain, 1.0, 1e-6);
}
} // namespace
} // namespace zav::orvane
