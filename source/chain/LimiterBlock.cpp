#include "chain/Limiter.h"

#include "chain/ChainMath.h"
#include "chain/Lanes.h"

#include <algorithm>
#include <limits>

// The limiter's gain stages as the chain's block path runs them. From one pair to the next they are
// a single chain of dependent arithmetic (the previous reduction sets the release rate, which moves
// stage 1, whose gain stage 2 sees, and so on), so the time per pair is that chain's latency. This
// form keeps the pair-by-pair arithmetic's results to within its own rounding sensitivity and
// shortens the chain: the follower keeps its velocity per unit rate (a change of rate then costs
// nothing), the threshold joins the level before the hold, stages below their thresholds skip the
// knee, and the rest of the pair (make-up, gains, hard ceiling) runs in a second pass.
namespace zav::orvane
{
namespace
{
namespace gainblock
{
constexpr double nepersPerDb = 0.11512925464970229;
constexpr double rateScale = 5.8; // follower rate = 5.8 / settling time in samples
constexpr double fastestRate = 1.8, slowestRate = 0.0000058;
constexpr double below = -std::numeric_limits<double>::infinity();
constexpr int pass = 128; // pairs whose reductions wait in the cache for the second pass

struct Channel
{
    double gainDb;
    double motion; // velocity / rate
    double heldPeak;
    std::int32_t holdRemaining;
    bool attacking;
};

struct Stage
{
    Channel left, right;
};

// The hold, with the threshold (and the weighting) already added to the level: the louder of the
// incoming level and the held one while the hold lasts, the incoming one otherwise.
inline double heldOver (Channel& ch, double peakDb, double overDb, double offsetDb, std::int32_t holdSamples) noexcept
{
    const auto holding = ch.holdRemaining >= 1;
    const auto rising = peakDb >= ch.heldPeak;
    const auto heldOverDb = holding ? ch.heldPeak + offsetDb : below;
    ch.holdRemaining = rising ? holdSamples : std::max (ch.holdRemaining - 1, 0);
    ch.heldPeak = holding ? std::max (peakDb, ch.heldPeak) : peakDb;
    return std::max (overDb, heldOverDb);
}

// Reduction for an overshoot x in dB: a quadratic onset across the knee, then all of it. A hard
// knee has negativeInverseKnee at minus infinity.
inline double reduction (double x, double negativeInverseKnee) noexcept
{
    return std::min (0.0, std::max (-x, x * negativeInverseKnee * x));
}

// The critically damped follower with its velocity per unit rate u: velocity = rate x u, so
// velocity += rate^2 (t - g) - 2 rate velocity becomes u += rate (t - g - 2u), g += rate u.
inline void follow (Channel& ch, double target, double attack, double attack2, double release, double release2) noexcept
{
    const auto attacking = target < ch.gainDb;
    const auto rate = attacking ? attack : release;
    const auto rate2 = attacking ? attack2 : release2;
    const auto d = target - (ch.gainDb + 2.0 * ch.motion);
    const auto motion = ch.motion + rate * d;
    const auto gain = (ch.gainDb + rate * ch.motion) + rate2 * d;
    const auto atTop = gain >= 0.0;
    ch.gainDb = atTop ? 0.0 : gain;
    ch.motion = atTop ? std::min (motion, 0.0) : motion;
    ch.attacking = attacking;
}

struct StageCoeffs
{
    double attack, attack2;
    double thresholdDb;
};

// One stage on levels in dB (peakDb) and the same levels past the weighted threshold (overDb).
inline void step (Stage& s, const StageCoeffs& c, double negativeInverseKnee, std::int32_t holdSamples, double link,
                  double offset, double release, double release2, double peakDbL, double peakDbR, double overDbL,
                  double overDbR) noexcept
{
    const auto xL = heldOver (s.left, peakDbL, overDbL, offset, holdSamples);
    const auto xR = heldOver (s.right, peakDbR, overDbR, offset, holdSamples);

    auto tL = 0.0, tR = 0.0;
    if (xL > 0.0 || xR > 0.0)
    {
        const auto rL = reduction (xL, negativeInverseKnee);
        const auto rR = reduction (xR, negativeInverseKnee);
        // The reduction falls with the level, so the louder channel's is the linked one.
        const auto rMax = xL >= xR ? rL : rR;
        tL = link * rMax + (1.0 - link) * rL;
        tR = link * rMax + (1.0 - link) * rR;
    }
    else if (s.left.gainDb == 0.0 && s.right.gainDb == 0.0 && s.left.motion == 0.0 && s.right.motion == 0.0)
    {
        // Nothing to reduce and nothing moving: the followers would stay where they are.
        s.left.attacking = s.right.attacking = false;
        return;
    }
    follow (s.left, tL, c.attack, c.attack2, release, release2);
    follow (s.right, tR, c.attack, c.attack2, release, release2);
}

Stage load (const AdvLimiterStageState& s) noexcept
{
    const auto channel = [] (const AdvLimiterStageChannel& ch) {
        return Channel{ ch.gainDb, ch.motion, ch.heldPeak, ch.holdRemaining, false };
    };
    return { channel (s.left), channel (s.right) };
}

void store (const Stage& s, double attack, double release, AdvLimiterStageState& out) noexcept
{
    const auto channel = [attack, release] (const Channel& ch, AdvLimiterStageChannel& o)
    {
        o.gainDb = ch.gainDb;
        o.motion = ch.motion;
        o.heldPeak = ch.heldPeak;
        o.holdRemaining = ch.holdRemaining;
        o.rate = ch.attacking ? attack : release;
        o.rateInverse = 1.0 / o.rate;
        o.velocity = o.rate * ch.motion;
    };
    channel (s.left, out.left);
    channel (s.right, out.right);
}

// The release rate for the previous pair's reduction: rate (mult x releaseMs) with the clamps of
// mult, of the time and of the rate folded into one clamp of the time in samples, which is a
// straight line in the reduction (base + slope x grDb) until clamped.
struct ReleaseRate
{
    double base = 0.0, slope = 0.0, shortest = 1.0, longest = 1.0;

    ReleaseRate (const AdvLimiterParams& p, const AdvLimiterCoeffs& c) noexcept
    {
        const auto samples = p.releaseMs * c.samplesPerMs;
        const auto maxMult = p.releaseAdaptEnabled ? std::max (p.releaseAdaptMaxMult, 1.0) : 1.0;
        const auto clampSamples = [] (double n)
        { return std::clamp (std::max (n, 1.0), rateScale / fastestRate, rateScale / slowestRate); };
        base = samples;
        slope = p.releaseAdaptEnabled ? -c.releaseAdaptScale * (maxMult - 1.0) * samples : 0.0;
        shortest = clampSamples (samples);
        longest = clampSamples (maxMult * samples);
    }

    double samplesAt (double grDb) const noexcept { return base + slope * grDb; }

    double forSamples (double samples) const noexcept
    {
        return rateScale / std::min (std::max (samples, shortest), longest);
    }
};

// The chain from one pair's reduction to the next: the three stages and the smoothed reduction.
// Leaves each pair's stage gains and smoothed reduction for the second pass; returns the release
// rate of the last pair. With an adaptive release, releaseSamples carries the release time along
// with the reduction, so that the next pair's rate waits on one multiply-add less.
template <bool adaptiveRelease>
double stagePass (Stage (&stages)[3], const StageCoeffs (&c)[3], double& grDb, double& releaseSamples,
                  const ReleaseRate& releaseRate, double negativeInverseKnee, std::int32_t holdSamples, double cDuck,
                  double cTime, const AdvLimiterDetection* detections, int n, double* stagesL, double* stagesR,
                  double* grDbs) noexcept
{
    auto g = grDb;
    auto u = releaseSamples;
    auto release = releaseRate.forSamples (u);
    auto release2 = release * release;
    const auto slopeDuck = releaseRate.slope * cDuck, slopeTime = releaseRate.slope * cTime;
    auto& s1 = stages[0];
    auto& s2 = stages[1];
    auto& s3 = stages[2];
    for (int k = 0; k < n; ++k)
    {
        const auto& d = detections[k];
        if constexpr (adaptiveRelease)
        {
            release = releaseRate.forSamples (u);
            release2 = release * release;
        }
        const auto offset1 = d.weightDb - c[0].thresholdDb;
        const auto offset2 = d.weightDb - c[1].thresholdDb;
        const auto offset3 = d.weightDb - c[2].thresholdDb;

        step (s1, c[0], negativeInverseKnee, holdSamples, d.link, offset1, release, release2, d.peakDbL, d.peakDbR,
              d.peakDbL + offset1, d.peakDbR + offset1);
        // A stage's gain adds to the level in dB, exactly as scaling the sample would; the
        // threshold is added first, so the gain's own addition is the only one left to wait for.
        const auto levelL2 = d.levelDbL + s1.left.gainDb, levelR2 = d.levelDbR + s1.right.gainDb;
        step (s2, c[1], negativeInverseKnee, holdSamples, d.link, offset2, release, release2, levelL2, levelR2,
              (d.levelDbL + offset2) + s1.left.gainDb, (d.levelDbR + offset2) + s1.right.gainDb);
        step (s3, c[2], negativeInverseKnee, holdSamples, d.link, offset3, release, release2, levelL2 + s2.left.gainDb,
              levelR2 + s2.right.gainDb, (levelL2 + offset3) + s2.left.gainDb, (levelR2 + offset3) + s2.right.gainDb);

        stagesL[k] = s1.left.gainDb + s2.left.gainDb + s3.left.gainDb;
        stagesR[k] = s1.right.gainDb + s2.right.gainDb + s3.right.gainDb;

        // Quick to follow more reduction, slow to give it back.
        const auto sum = (s1.left.gainDb + s1.right.gainDb) + (s2.left.gainDb + s2.right.gainDb) +
                         (s3.left.gainDb + s3.right.gainDb);
        const auto gr = sum * 0.5;
        const auto duck = gr < g;
        if constexpr (adaptiveRelease)
        {
            // releaseSamples - slope x grDb stays put while grDb moves.
            const auto duckSamples = (u - slopeDuck * g) + (0.5 * slopeDuck) * sum;
            const auto timeSamples = (u - slopeTime * g) + (0.5 * slopeTime) * sum;
            u = duck ? duckSamples : timeSamples;
        }
        g += (gr - g) * (duck ? cDuck : cTime);
        grDbs[k] = g;
    }
    grDb = g;
    releaseSamples = u;
    return release;
}
} // namespace gainblock
} // namespace

void advLimiterApplyGainBlock (AdvLimiterState& state, const AdvLimiterParams& p, const AdvLimiterCoeffs& c,
                               const AdvLimiterDetection* detections, double* left, double* right, int n) noexcept
{
    using namespace gainblock;
    constexpr double powerFloor = 1e-12;

    const StageCoeffs stageCoeffs[3] = { { c.attack1, c.attack1 * c.attack1, c.threshold1Db },
                                         { c.attack2, c.attack2 * c.attack2, c.threshold2Db },
                                         { c.attack3, c.attack3 * c.attack3, c.threshold3Db } };
    const ReleaseRate releaseRate (p, c);
    const auto negativeInverseKnee = p.kneeDb > 0.0 ? -1.0 / p.kneeDb : below;

    const auto makeupAmount = std::clamp (p.autoMakeupAmount, 0.0, 1.0);
    const auto makeupDerate = std::clamp (p.autoMakeupDerateAmount, 0.0, 1.0);
    const auto makeupMax = std::max (p.autoMakeupMaxDb, 0.0);

    Stage stages[3] = { load (state.stage1), load (state.stage2), load (state.stage3) };
    auto grDb = state.grDb, makeupDb = state.makeupDb, ceilingGain = state.ceilingGain;
    auto prevL = state.prevL, prevR = state.prevR;

    // The carried release time holds only for the setting it was worked out for; otherwise it
    // starts again from the reduction.
    auto releaseSamples = state.releaseSamples;
    if (!p.releaseAdaptEnabled || state.releaseBase != releaseRate.base || state.releaseSlope != releaseRate.slope)
        releaseSamples = releaseRate.samplesAt (grDb);

    double stagesL[pass], stagesR[pass], grDbs[pass];
    auto release = 0.0;
    for (int start = 0; start < n; start += pass)
    {
        const int count = std::min (pass, n - start);
        if (p.releaseAdaptEnabled)
            release =
                stagePass<true> (stages, stageCoeffs, grDb, releaseSamples, releaseRate, negativeInverseKnee,
                                 c.holdSamples, c.cDuck, c.cTime, detections + start, count, stagesL, stagesR, grDbs);
        else
            release =
                stagePass<false> (stages, stageCoeffs, grDb, releaseSamples, releaseRate, negativeInverseKnee,
                                  c.holdSamples, c.cDuck, c.cTime, detections + start, count, stagesL, stagesR, grDbs);

        for (int k = 0; k < count; ++k)
        {
            const auto g = grDbs[k];
            auto makeupTarget = 0.0;
            if (p.autoMakeupEnabled)
            {
                // Restores part of the reduction, less of it the harder the limiter works.
                const auto severity = std::max (-g * c.severityScale, 0.0);
                makeupTarget =
                    std::clamp (-g * makeupAmount * (1.0 - std::min (severity, 1.0) * makeupDerate), 0.0, makeupMax);
            }
            makeupDb += (makeupTarget - makeupDb) * (makeupTarget < makeupDb ? c.cDuck : c.cTime);

            // The three stages and the make-up in one scaling per channel.
            const auto& d = detections[start + k];
            const Lanes total = Lanes{ stagesL[k], stagesR[k] } + lanes::splat (makeupDb);
            const Lanes gain = fastExp (total * lanes::splat (nepersPerDb));
            auto l = total[0] != 0.0 ? d.left * gain[0] : d.left;
            auto r = total[1] != 0.0 ? d.right * gain[1] : d.right;

            // Hard ceiling, always on. The midpoint with the previous sample estimates the peak
            // between samples.
            auto pk = std::max (std::abs (l), std::abs (r));
            if (p.truePeak)
                pk = std::max ({ pk, std::abs ((l + prevL) / 2.0), std::abs ((r + prevR) / 2.0) });
            prevL = l;
            prevR = r;
            const auto target = pk > c.hardCeiling ? c.hardCeiling / std::max (pk, powerFloor) : 1.0;
            ceilingGain += (target - ceilingGain) * (target < ceilingGain ? c.ceilingFall : c.ceilingRise);

            left[start + k] = l * ceilingGain;
            right[start + k] = r * ceilingGain;
        }
    }

    if (n <= 0)
        return;
    store (stages[0], c.attack1, release, state.stage1);
    store (stages[1], c.attack2, release, state.stage2);
    store (stages[2], c.attack3, release, state.stage3);
    state.grDb = grDb;
    state.releaseSamples = releaseSamples;
    state.releaseBase = p.releaseAdaptEnabled ? releaseRate.base : -1.0;
    state.releaseSlope = releaseRate.slope;
    state.makeupDb = makeupDb;
    state.ceilingGain = ceilingGain;
    state.prevL = prevL;
    state.prevR = prevR;
}
} // namespace zav::orvane
