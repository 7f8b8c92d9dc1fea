/*
 * Turns level measurements into a smoothed rider gain in dB that pulls the level toward the
 * target. With adaptive off, it uses two fixed per-sample one-poles. With adaptive on, it blends
 * RMS, look-ahead and peak levels, sets the times from crest, average and speed, and holds the
 * gain from rising after each drop. RiderState carries between calls, so it must be called once
 * per sample, in order.
 */
#include "chain/Rider.h"

#include "chain/ChainMath.h"

#include <algorithm>
#include <cmath>

namespace zav::orvane
{
double processRiderState (const RiderParams& params, double rmsDb, double peakDb, double crestDb, double aheadDb,
                          double aheadDeltaDb, double msPerSample, RiderState& state) noexcept
{
    const double dt = msPerSample;
    // Weight 0.1..0.62 per dB of error. For example, weightDb -12 gives 0.4, so a target of -14
    // against a level of -20 asks for +2.4 dB, which a range of 2 clamps to +2.
    const double wt = std::clamp (std::abs (params.weightDb) * (1.0 / 30.0), 0.1, 0.62);
    const double rng = std::clamp (params.range, 0.5, 3.0);
    const auto targetGain = [&] (double levelDb) noexcept
    { return std::clamp ((params.targetDb - levelDb) * wt, -rng, rng); };

    // This path ignores peak, crest, look-ahead and msPerSample.
    if (!params.adaptive)
    {
        // Fixed per-sample rates: the time constants scale with the oversampled rate.
        const double c1 = std::clamp (0.0008 + 0.004 * params.speed, 0.0008, 0.006);
        state.levelDb += (rmsDb - state.levelDb) * c1;
        const double g = targetGain (state.levelDb);
        const double c2 = std::clamp (0.00035 + 0.0022 * params.speed, 0.00035, 0.0032);
        state.gainDb += (g - state.gainDb) * c2;
        return state.gainDb;
    }

    const double avgN = unitClamp (params.averageMs * (1.0 / 1500.0));
    // Maps crest 3 dB to 0 and 18 dB to 1.
    const double crestN = unitClamp ((crestDb - 3.0) * (1.0 / 15.0));
    const double up = std::min (std::max (aheadDeltaDb, 0.0) * (1.0 / 12.0), 1.0);    // louder material is coming
    const double down = std::min (std::max (-aheadDeltaDb, 0.0) * (1.0 / 12.0), 1.0); // quieter material is coming

    // The look-ahead share, raised when louder material is coming.
    const double w = std::clamp (0.1 + 0.2 * avgN + 0.1 * up, 0.07, 0.38);
    const double lvl = rmsDb * (1.0 - w) + w * aheadDb;
    const double pw = std::clamp (0.08 + 0.22 * crestN - 0.16 * avgN -
                                      0.1 * std::min (std::max ((params.attackMs - 40.0) * (1.0 / 520.0), 0.0), 1.0),
                                  0.025, 0.34);
    const double det = lvl * (1.0 - pw) + pw * peakDb;

    // Speed 0 gives 1.72 and speed 1 gives 0.7, scaling every time below.
    const double sp = std::clamp (1.72 - 1.02 * params.speed, 0.52, 1.72);
    const double atkT = std::max (params.attackMs * sp * (1.0 - 0.18 * up), 18.0);
    const double fastT = std::max (params.releaseFastMs * sp * 1.18, 55.0);
    const double slowT = std::max (params.releaseSlowMs * sp * 1.12, 220.0);
    // Percussive material leans on the fast release, steady material on the slow one.
    const double relT = params.releaseDelayMs * (0.8 + 0.62 * down) + 0.72 * params.averageMs + 0.34 * crestN * fastT +
                        (1.0 - crestN) * slowT;

    const double cLevel =
        det > state.levelDb ? followerCoeff (dt, atkT, 0.00035, 0.07) : followerCoeff (dt, relT, 0.00001, 0.018);
    state.levelDb += (det - state.levelDb) * cLevel;

    double g = targetGain (state.levelDb);

    if (g < state.gainDb)
    {
        // Every fall restarts the full hold.
        state.holdMs = params.releaseDelayMs;
    }
    else if (state.holdMs > 0.0)
    {
        // The gain may not rise while the hold runs.
        state.holdMs = std::max (state.holdMs - dt, 0.0);
        g = state.gainDb;
    }

    const bool falling = g < state.gainDb;
    // A fall follows the attack time and a rise the release time, neither under 28 ms.
    const double c = followerCoeff (dt, std::max (falling ? atkT : relT, 28.0), 0.00001, falling ? 0.026 : 0.0085);
    state.gainDb += (g - state.gainDb) * c;
    return state.gainDb;
}
} // namespace zav::orvane
