/*
 * Tests processRiderState, which takes detector levels in dB and a time step in milliseconds and
 * returns the gain in dB it rides toward a target level. RiderTest drives it at 192 kHz with a
 * steady level in which RMS, peak and lookahead agree. The tests cover where the gain settles,
 * clamping of weight and range, the release hold after a fall, the fixed-rate mode that ignores
 * every time parameter, and agreement with RiderModel, a transcription of both modes. RiderState
 * carries the level estimate, gain and hold counter between calls, so each row resets it.
 */
#include "ChainTestSignals.h"
#include "chain/Rider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace zav::orvane
{
namespace
{
using namespace test;

class RiderTest : public ::testing::Test
{
protected:
    double fs = fs192k;
    // Milliseconds per sample, 1000/192000 ≈ 0.0052.
    double dt = 1000.0 / fs192k;
    RiderParams params;
    RiderState state;

    // A steady level: RMS, peak and lookahead all read the same, so crest and delta are zero.
    double step (double levelDb) { return processRiderState (params, levelDb, levelDb, 0.0, levelDb, 0.0, dt, state); }

    double hold (double levelDb, double seconds)
    {
        // Starts from the current gain, so a hold shorter than one sample returns it unchanged.
        double g = state.gainDb;

        for (auto n = std::size_t (seconds * fs); n > 0; --n)
            g = step (levelDb);

        return g;
    }
};

TEST_F (RiderTest, SettlesAtTheWeightedErrorWithinTheRange)
{
    struct Row
    {
        double levelDb, expectedDb;
    };

    // Target -18 dB, weight -16 dB (0.533 of the error), range 1.5 dB.
    const Row rows[] = { { -28.0, 1.5 }, { -18.0, 0.0 }, { -20.0, 2.0 * 16.0 / 30.0 }, { -8.0, -1.5 }, { -90.0, 1.5 } };

    for (bool adaptive : { true, false })
    {
        for (const auto& row : rows)
        {
            params = RiderParams{};
            params.adaptive = adaptive;
            state = RiderState{};
            // Adaptive mode gets 6 s against 1 s for fixed rate to settle within 0.005 dB.
            EXPECT_NEAR (hold (row.levelDb, adaptive ? 6.0 : 1.0), row.expectedDb, 0.005)
                << (adaptive ? "adaptive" : "fixed-rate") << ", level " << row.levelDb;
        }
    }
}

TEST_F (RiderTest, WeightAndRangeAreClamped)
{
    struct Row
    {
        const char* name;
        double weightDb, range, levelDb, expectedDb;
    };

    // The weight is |weightDb|/30 clamped to 0.1..0.62 and the range is clamped to 0.5..3: at -22
    // dB, 4 dB under target, 0.1 gives 0.4 and 0.62 gives 2.48; -38 dB gives 10.67 and clamps to
    // 3, and +2 dB gives -10.67 and clamps to -0.5.
    const Row rows[] = {
        { "weight -1 dB gives 0.1", -1.0, 3.0, -22.0, 0.4 },
        { "weight -30 dB gives 0.62", -30.0, 3.0, -22.0, 2.48 },
        { "weight -50 dB gives 0.62", -50.0, 3.0, -22.0, 2.48 },
        { "weight counts by magnitude", 16.0, 3.0, -20.0, 2.0 * 16.0 / 30.0 },
        { "range 5 behaves as 3", -16.0, 5.0, -38.0, 3.0 },
        { "range 0.1 behaves as 0.5", -16.0, 0.1, 2.0, -0.5 },
    };

    for (const auto& row : rows)
    {
        params = RiderParams{};
        params.adaptive = false;
        // Fixed rate at speed 1 settles within 0.5 s to 1e-6.
        params.speed = 1.0;
        params.weightDb = row.weightDb;
        params.range = row.range;
        state = RiderState{};
        EXPECT_NEAR (hold (row.levelDb, 0.5), row.expectedDb, 1e-6) << row.name;
    }
}

TEST_F (RiderTest, GainDoesNotRiseUntilTheReleaseDelayHasPassed)
{
    for (double delayMs : { 120.0, 40.0 })
    {
        params = RiderParams{};
        params.releaseDelayMs = delayMs;
        state = RiderState{};
        hold (-28.0, 4.0);
        hold (-6.0, 0.5); // a loud burst pulls the gain down

        // Back to quiet material: the gain keeps falling while the level estimate releases, then
        // holds still for the release delay after its last fall, then rises.
        std::vector<double> gains;

        for (int i = 0; i < int (3.0 * fs); ++i)
            gains.push_back (step (-28.0));

        // lastFall is the last sample where the gain dropped, and firstRise is the first rise
        // after a fall has been seen.
        std::size_t lastFall = 0, firstRise = 0;

        for (std::size_t i = 1; i < gains.size(); ++i)
        {
            if (gains[i] < gains[i - 1])
                lastFall = i;

            if (gains[i] > gains[i - 1] && firstRise == 0 && lastFall > 0 && i > lastFall)
                firstRise = i;
        }

        ASSERT_GT (lastFall, 0u);
        const double heldMs = double (firstRise - lastFall) * dt;
        EXPECT_GE (heldMs, delayMs) << "release delay " << delayMs;
        // Allows up to two samples of slack past the delay.
        EXPECT_LE (heldMs, delayMs + 2.0 * dt) << "release delay " << delayMs;
    }
}

TEST_F (RiderTest, FixedRateModeCountsInSamplesNotTime)
{
    params.adaptive = false;
    params.speed = 0.0;
    const double rate = 176400.0;
    // dt must follow the new rate, or time-based parameters would read a 192 kHz step.
    dt = 1000.0 / rate;

    // Step response of the level estimate: 1 - 1/e of the way after one time constant.
    state.levelDb = -90.0;
    int crossing = 0;

    for (int i = 1; i < 5000 && crossing == 0; ++i)
    {
        step (-30.0);

        if (state.levelDb >= -90.0 + 60.0 * (1.0 - std::exp (-1.0)))
            crossing = i;
    }

    // Speed 0 gives a level coefficient of 0.0008 per sample, so 1 - 1/e is reached after
    // -1/ln(0.9992) ≈ 1250 samples, 7.09 ms at 176.4 kHz; the fixed count shows that the step is
    // per sample, not per millisecond.
    EXPECT_NEAR (crossing, 1250, 2);
    EXPECT_NEAR (crossing / rate * 1000.0, 7.1, 0.05);

    // Peak, crest, lookahead and every time parameter play no part here.
    RiderState a, b;
    RiderParams other = params;
    other.attackMs = 5.0;
    other.releaseDelayMs = 900.0;
    other.averageMs = 20.0;
    other.releaseSlowMs = 3000.0;
    Noise noise;

    for (int i = 0; i < 5000; ++i)
    {
        const double rms = -30.0 + 10.0 * noise.next();
        const double ga = processRiderState (params, rms, rms + 6.0, 6.0, rms - 12.0, -12.0, dt, a);
        // b gets different peak, crest, lookahead, time parameters and a 5× dt, yet must match a
        // exactly.
        const double gb = processRiderState (other, rms, -90.0, 28.0, 0.0, 12.0, 5.0 * dt, b);
        ASSERT_EQ (ga, gb) << "sample " << i;
    }
}

// The steps written out plainly, to hold the optimised stage to.
struct RiderModel
{
    // The level estimate starts at -90 dB.
    double levelDb = -90, gainDb = 0, holdMs = 0;

    static double clampTo (double v, double lo, double hi) { return std::min (std::max (v, lo), hi); }

    double process (const RiderParams& p, double rmsDb, double peakDb, double crestDb, double aheadDb,
                    double aheadDeltaDb, double dt)
    {
        // The weight and range clamps shared by both modes; gainFor turns a level into a clamped
        // gain toward the target.
        const double wt = clampTo (std::abs (p.weightDb) / 30, 0.1, 0.62);
        const double rng = clampTo (p.range, 0.5, 3);
        const auto gainFor = [&] (double L) { return clampTo ((p.targetDb - L) * wt, -rng, rng); };

        if (p.adaptive)
        {
            // Normalised to 0..1: averaging time, crest above 3 dB, and a lookahead rise or fall
            // of up to 12 dB.
            const double avgN = clampTo (p.averageMs / 1500, 0, 1);
            const double crestN = clampTo ((crestDb - 3) / 15, 0, 1);
            const double up = std::min (std::max (aheadDeltaDb, 0.0) / 12, 1.0);
            const double down = std::min (std::max (-aheadDeltaDb, 0.0) / 12, 1.0);
            const double w = clampTo (0.1 + 0.2 * avgN + 0.1 * up, 0.07, 0.38);
            // Leans toward the lookahead level by 0.07..0.38, more when it is rising.
            const double lvl = rmsDb * (1 - w) + w * aheadDb;
            const double pw = clampTo (0.08 + 0.22 * crestN - 0.16 * avgN -
                                           0.1 * std::min (std::max ((p.attackMs - 40) / 520, 0.0), 1.0),
                                       0.025, 0.34);
            // Blends in the peak by 0.025..0.34, more for a high crest and less for long averaging
            // or slow attack.
            const double det = lvl * (1 - pw) + pw * peakDb;
            // The speed multiplier runs from 1.72 at speed 0 down to 0.52 at speed ≥ about 1.18.
            const double sp = clampTo (1.72 - 1.02 * p.speed, 0.52, 1.72);
            const double atkT = std::max (p.attackMs * sp * (1 - 0.18 * up), 18.0);
            const double fastT = std::max (p.releaseFastMs * sp * 1.18, 55.0);
            const double slowT = std::max (p.releaseSlowMs * sp * 1.12, 220.0);
            const double relT = p.releaseDelayMs * (0.8 + 0.62 * down) + 0.72 * p.averageMs + 0.34 * crestN * fastT +
                                (1 - crestN) * slowT;
            const double cA = clampTo (1 - std::exp (-dt / atkT), 0.00035, 0.07);
            const double cR = clampTo (1 - std::exp (-dt / relT), 0.00001, 0.018);
            // Attack coefficient while the detector is above the estimate, release coefficient
            // otherwise.
            levelDb += (det - levelDb) * (det > levelDb ? cA : cR);
            double g = gainFor (levelDb);

            // Any fall reloads the hold to releaseDelayMs; while it counts down by dt, a rising
            // target is frozen at the current gain.
            if (g < gainDb)
            {
                holdMs = p.releaseDelayMs;
            }
            else if (holdMs > 0)
            {
                holdMs = std::max (holdMs - dt, 0.0);
                g = gainDb;
            }

            double T, cap;

            if (g < gainDb)
            {
                T = atkT;
                cap = 0.026;
            }
            else
            {
                T = relT;
                cap = 0.0085;
            }

            // Falling uses the attack time, capped at 0.026, and rising uses the release time,
            // capped at 0.0085; either time is floored at 28 ms.
            const double c = clampTo (1 - std::exp (-dt / std::max (T, 28.0)), 0.00001, cap);
            gainDb += (g - gainDb) * c;
        }
        else
        {
            // Fixed-rate coefficients depend on speed alone, never on dt, which the sample-count
            // test relies on.
            levelDb += (rmsDb - levelDb) * clampTo (0.0008 + 0.004 * p.speed, 0.0008, 0.006);
            const double g = gainFor (levelDb);
            gainDb += (g - gainDb) * clampTo (0.00035 + 0.0022 * p.speed, 0.00035, 0.0032);
        }

        return gainDb;
    }
};

TEST_F (RiderTest, AgreesWithAPlainTranscription)
{
    RiderModel model;
    Noise noise (3);
    double rms = -40.0;

    for (int i = 0; i < 400000; ++i)
    {
        if (i % 20000 == 0)
        {
            // A new setting every 20000 samples.
            const double k = double (i / 20000);
            // Every fifth block is fixed-rate; the sweep also reaches values outside the clamps,
            // such as range 0.3 and weights past -30 dB.
            params.adaptive = (i / 20000) % 5 != 4;
            params.targetDb = -24.0 + 0.7 * k;
            params.speed = std::fmod (0.37 * k, 1.2);
            params.weightDb = -2.0 - 1.9 * k;
            params.range = 0.3 + 0.2 * k;
            params.attackMs = 5.0 + 40.0 * k;
            params.releaseDelayMs = 3.0 * k * k;
            params.releaseFastMs = 20.0 + 25.0 * k;
            params.averageMs = 80.0 * k;
            params.releaseSlowMs = 100.0 + 150.0 * k;
        }

        // A wandering level with bursts, so attack, release and hold all take turns.
        rms = std::clamp (rms + 0.05 * noise.next() + ((i / 7000) % 3 == 0 ? 0.002 : -0.001), -70.0, 0.0);
        const double crest = 14.0 + 14.0 * noise.next();
        const double peak = rms + std::max (crest, 0.0);
        const double aheadDelta = std::clamp (15.0 * std::sin (double (i) * 1e-4), -12.0, 12.0);
        const double ahead = rms + aheadDelta;

        // Peak uses the crest floored at 0, while the crest argument is clamped to 0..28.
        const double want = model.process (params, rms, peak, std::clamp (crest, 0.0, 28.0), ahead, aheadDelta, dt);
        const double got =
            processRiderState (params, rms, peak, std::clamp (crest, 0.0, 28.0), ahead, aheadDelta, dt, state);
        // Gain, level estimate and hold are all checked on every sample, so a drift in any one of
        // them is caught where it starts.
        ASSERT_NEAR (got, want, 1e-9) << "sample " << i;
        ASSERT_NEAR (state.levelDb, model.levelDb, 1e-9) << "sample " << i;
        ASSERT_NEAR (state.holdMs, model.holdMs, 1e-9) << "sample " << i;
    }
}
} // namespace
} // namespace zav::orvane
