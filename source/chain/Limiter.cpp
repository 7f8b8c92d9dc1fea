#include "chain/Limiter.h"

#include <algorithm>
#include <cmath>

namespace zav::orvane
{
namespace
{
constexpr double sqrtHalf = 0.7071067811865476;
constexpr double maxLookaheadMs = 20.0;
constexpr double maxHoldMs = 20.0;
constexpr double maxDriveDb = 12.0;
constexpr double ln10Over20 = 0.11512925464970229; // ln (10) / 20: 10^(dB / 20) = exp (dB x this)

double dbToGain (double db) noexcept
{
    return std::exp (db * ln10Over20);
}

// Follower rate for a time in ms: the critically damped follower settles within about that time.
double followerRate (double ms, double sampleRate) noexcept
{
    return std::clamp (5.8 / std::max (ms * sampleRate / 1000.0, 1.0), 0.0000058, 1.8);
}

double onePoleMs (double ms, double sampleRate) noexcept
{
    return 1.0 - std::exp (-1.0 / std::max (ms * sampleRate / 1000.0, 1.0));
}

std::int32_t roundHalfAway (double x) noexcept
{
    return static_cast<std::int32_t> (std::round (x));
}

void resizeLookahead (AdvLimiterState& state, std::int32_t length)
{
    const auto n = static_cast<std::size_t> (length);
    state.delayL.assign (n, 0.0);
    state.delayR.assign (n, 0.0);
    for (auto* q : { &state.peakL, &state.peakR })
    {
        q->slots.resize (n);
        q->head = 0;
        q->count = 0;
    }
    state.writeIndex = 0;
    state.filled = 0;
}

// Reduction in dB for a level above the threshold: a quadratic onset across the knee, then the
// whole overshoot.
double reductionDb (double level, double threshold, double kneeDb) noexcept
{
    if (! (level > threshold))
        return 0.0;

    const auto over = 20.0 * std::log10 (level / std::max (threshold, 1e-12));
    return kneeDb > 0.0 ? -over * std::clamp (over / kneeDb, 0.0, 1.0) : -over;
}

double holdPeak (AdvLimiterStageChannel& ch, double peak, std::int32_t holdSamples) noexcept
{
    if (peak >= ch.heldPeak)
    {
        ch.heldPeak = peak;
        ch.holdRemaining = holdSamples;
        return peak;
    }
    if (ch.holdRemaining >= 1)
    {
        --ch.holdRemaining;
        return ch.heldPeak;
    }
    ch.heldPeak = peak;
    return peak;
}

// Mass-spring-damper with damping ratio 1: smooth gain curves without overshoot.
void followGain (AdvLimiterStageChannel& ch, double target, double attackRate, double releaseRate) noexcept
{
    const auto rate = target < ch.gainDb ? attackRate : releaseRate;
    if (ch.rate > 0.0 && ch.rate != rate)
        ch.velocity *= rate / ch.rate;
    ch.rate = rate;

    ch.velocity += rate * rate * (target - ch.gainDb) - 2.0 * rate * ch.velocity;
    ch.gainDb += ch.velocity;
    if (ch.gainDb >= 0.0)
    {
        ch.gainDb = 0.0;
        if (ch.velocity > 0.0)
            ch.velocity = 0.0;
    }
}

inline void stageStep (AdvLimiterStageState& stage,
                       double threshold,
                       double kneeDb,
                       double link,
                       double weight,
                       double attackRate,
                       double releaseRate,
                       std::int32_t holdSamples,
                       double peakL,
                       double peakR,
                       double& left,
                       double& right) noexcept
{
    peakL = holdPeak (stage.left, peakL, holdSamples);
    peakR = holdPeak (stage.right, peakR, holdSamples);

    const auto wL = peakL * weight;
    const auto wR = peakR * weight;
    const auto rL = reductionDb (wL, threshold, kneeDb);
    const auto rR = reductionDb (wR, threshold, kneeDb);
    // The reduction falls monotonically with the level, so the louder channel's is the linked one.
    const auto rMax = wL >= wR ? rL : rR;

    followGain (stage.left, link * rMax + (1.0 - link) * rL, attackRate, releaseRate);
    followGain (stage.right, link * rMax + (1.0 - link) * rR, attackRate, releaseRate);

    if (stage.left.gainDb != 0.0)
        left *= dbToGain (stage.left.gainDb);
    if (stage.right.gainDb != 0.0)
        right *= dbToGain (stage.right.gainDb);
}

bool channelIsFinite (const AdvLimiterStageChannel& ch) noexcept
{
    return std::isfinite (ch.gainDb) && std::isfinite (ch.velocity) && std::isfinite (ch.rate)
           && std::isfinite (ch.heldPeak);
}

bool stageIsFinite (const AdvLimiterStageState& s) noexcept
{
    return channelIsFinite (s.left) && channelIsFinite (s.right);
}
} // namespace

std::int32_t maxAdvLimiterLookahead (double sampleRate) noexcept
{
    return advLimiterLookaheadSamples (maxLookaheadMs, sampleRate);
}

std::int32_t advLimiterLookaheadSamples (double lookaheadMs, double sampleRate) noexcept
{
    return std::max (roundHalfAway (std::clamp (lookaheadMs, 0.0, maxLookaheadMs) * sampleRate / 1000.0), 1);
}

double pushLookaheadPeak (LookaheadPeakQueue& queue, std::vector<double>& line, std::int32_t writeIndex, double x) noexcept
{
    const auto n = static_cast<std::int32_t> (line.size());
    auto* slots = queue.slots.data();
    auto* values = line.data();

    // The slot about to be overwritten holds the oldest sample of the window.
    if (queue.count > 0 && slots[queue.head] == writeIndex)
    {
        queue.head = queue.head + 1 == n ? 0 : queue.head + 1;
        --queue.count;
    }

    values[writeIndex] = x;
    const auto magnitude = std::abs (x);

    // Older entries no louder than the new one can never be the window's maximum again.
    while (queue.count > 0)
    {
        auto back = queue.head + queue.count - 1;
        if (back >= n)
            back -= n;
        if (! (std::abs (values[slots[back]]) <= magnitude))
            break;
        --queue.count;
    }

    auto tail = queue.head + queue.count;
    if (tail >= n)
        tail -= n;
    slots[tail] = writeIndex;
    ++queue.count;

    return std::abs (values[slots[queue.head]]);
}

void reserveAdvLimiterLookahead (AdvLimiterState& state, double sampleRate)
{
    const auto n = static_cast<std::size_t> (maxAdvLimiterLookahead (sampleRate));
    state.delayL.reserve (n);
    state.delayR.reserve (n);
    state.peakL.slots.reserve (n);
    state.peakR.slots.reserve (n);
}

void clearAdvLimiterState (AdvLimiterState& state) noexcept
{
    auto delayL = std::move (state.delayL);
    auto delayR = std::move (state.delayR);
    auto slotsL = std::move (state.peakL.slots);
    auto slotsR = std::move (state.peakR.slots);

    state = AdvLimiterState {};

    // Same length, all zeros, nothing filled: exactly what a fresh resize would leave.
    std::fill (delayL.begin(), delayL.end(), 0.0);
    std::fill (delayR.begin(), delayR.end(), 0.0);
    state.delayL = std::move (delayL);
    state.delayR = std::move (delayR);
    state.peakL.slots = std::move (slotsL);
    state.peakR.slots = std::move (slotsR);
}

bool advLimiterStateIsFinite (const AdvLimiterState& s) noexcept
{
    // The delay lines need no scan: a non-finite input always reaches linkMidPower too.
    return stageIsFinite (s.stage1) && stageIsFinite (s.stage2) && stageIsFinite (s.stage3)
           && std::isfinite (s.linkMidPower) && std::isfinite (s.linkSidePower) && std::isfinite (s.link)
           && std::isfinite (s.ceilingGain) && std::isfinite (s.grDb) && std::isfinite (s.makeupDb)
           && std::isfinite (s.lowBand) && std::isfinite (s.lowPower) && std::isfinite (s.fullPower)
           && std::isfinite (s.weight) && std::isfinite (s.prevL) && std::isfinite (s.prevR);
}

double advLimiterInputGain (double inputDb) noexcept
{
    return std::pow (10.0, std::clamp (inputDb, -maxDriveDb, maxDriveDb) / 20.0);
}

AdvLimiterCoeffs makeAdvLimiterCoeffs (const AdvLimiterParams& p, double fs) noexcept
{
    constexpr double twoPi = 6.283185307179586;

    AdvLimiterCoeffs c;
    c.sampleRate = fs;
    c.inputGain = advLimiterInputGain (p.inputDb);
    c.cLink = onePoleMs (std::max (p.linkTimeMs, 1.0), fs);
    c.cLowBand = 1.0 - std::exp (-twoPi * std::max (p.detectorLowHz, 20.0) / std::max (fs, 1.0));
    c.cWeight = onePoleMs (std::max (p.detectorWeightTimeMs, 1.0), fs);
    c.attack1 = followerRate (p.stage1AttackMs, fs);
    c.attack2 = followerRate (p.stage2AttackMs, fs);
    c.attack3 = followerRate (p.stage3AttackMs, fs);
    c.holdSamples = roundHalfAway (std::clamp (p.detectorHoldMs, 0.0, maxHoldMs) * fs / 1000.0);
    c.lookaheadSamples = advLimiterLookaheadSamples (p.lookaheadMs, fs);
    c.threshold1 = std::pow (10.0, (p.ceilingDb - std::max (p.stage1OffsetDb, 0.0)) / 20.0);
    c.threshold2 = std::pow (10.0, (p.ceilingDb - std::max (p.stage2OffsetDb, 0.0)) / 20.0);
    c.threshold3 = std::pow (10.0, p.ceilingDb / 20.0);
    c.cTime = onePoleMs (std::max (p.autoMakeupTimeMs, 1.0), fs);
    c.cDuck = onePoleMs (std::max (p.autoMakeupDuckMs, 1.0), fs);
    c.hardCeiling = std::pow (10.0, std::clamp (p.hardCeilingDb, -3.0, -0.02) / 20.0);
    c.ceilingFall = std::max (1.0 - std::exp (-1.0 / std::max (0.0001 * fs, 1.0)), 0.05);
    c.ceilingRise = (1.0 - std::exp (-1.0 / std::max (0.1 * fs, 1.0))) / 2.0;
    return c;
}

void advLimiterStageStep (AdvLimiterStageState& stage,
                          double thresholdDb,
                          double kneeDb,
                          double link,
                          double weight,
                          double attackRate,
                          double releaseRate,
                          std::int32_t holdSamples,
                          double peakL,
                          double peakR,
                          double& left,
                          double& right) noexcept
{
    stageStep (stage, std::pow (10.0, thresholdDb / 20.0), kneeDb, link, weight, attackRate, releaseRate,
               holdSamples, peakL, peakR, left, right);
}

void processAdvancedLimiterSample (AdvLimiterState& state,
                                   const AdvLimiterParams& params,
                                   double sampleRate,
                                   double& left,
                                   double& right) noexcept
{
    const auto coeffs = makeAdvLimiterCoeffs (params, sampleRate);
    processAdvancedLimiterSample (state, params, coeffs, coeffs.inputGain, left, right);
}

void processAdvancedLimiterSample (AdvLimiterState& state,
                                   const AdvLimiterParams& p,
                                   const AdvLimiterCoeffs& c,
                                   double inputGain,
                                   double& left,
                                   double& right) noexcept
{
    constexpr double powerFloor = 1e-12;

    auto l = left * inputGain;
    auto r = right * inputGain;

    const auto mid = (l + r) * sqrtHalf;
    const auto side = (l - r) * sqrtHalf;
    const auto mid2 = mid * mid;

    // Adaptive link: fully linked for correlated material, independent for wide material.
    state.linkMidPower += (mid2 - state.linkMidPower) * c.cLink;
    state.linkSidePower += (side * side - state.linkSidePower) * c.cLink;
    auto linkTarget = 1.0;
    if (p.linkAdaptive)
    {
        const auto corr = std::clamp ((state.linkMidPower - state.linkSidePower)
                                          / std::max (state.linkMidPower + state.linkSidePower, powerFloor),
                                      -1.0, 1.0);
        linkTarget = (corr + 1.0) / 2.0;
    }
    state.link += (linkTarget - state.link) * c.cLink;

    // Dominant low end is detected up to (1 - sens) lower.
    state.lowBand += (mid - state.lowBand) * c.cLowBand;
    state.lowPower += (state.lowBand * state.lowBand - state.lowPower) * c.cWeight;
    state.fullPower += (mid2 - state.fullPower) * c.cWeight;
    auto weightTarget = 1.0;
    if (p.freqWeighted)
    {
        const auto sens = std::clamp (p.detectorLowSens, 0.0, 1.0);
        const auto share = std::max (state.lowPower / std::max (state.fullPower, powerFloor), 0.0);
        weightTarget = std::clamp (1.0 - std::min (share, 1.0) * (1.0 - sens), sens, 1.0);
    }
    state.weight += (weightTarget - state.weight) * c.cWeight;

    // Heavier limiting lengthens the release.
    auto mult = 1.0;
    if (p.releaseAdaptEnabled)
        mult = 1.0 + std::clamp (-state.grDb / std::max (p.releaseAdaptRangeDb, 0.1), 0.0, 1.0)
                         * (std::max (p.releaseAdaptMaxMult, 1.0) - 1.0);
    const auto releaseRate = followerRate (mult * p.releaseMs, c.sampleRate);

    double peakL, peakR;
    if (p.lookaheadEnabled)
    {
        if (static_cast<std::int32_t> (state.delayL.size()) != c.lookaheadSamples)
            resizeLookahead (state, c.lookaheadSamples);

        const auto w = state.writeIndex;
        const auto delayedL = state.delayL[static_cast<std::size_t> (w)];
        const auto delayedR = state.delayR[static_cast<std::size_t> (w)];
        peakL = pushLookaheadPeak (state.peakL, state.delayL, w, l);
        peakR = pushLookaheadPeak (state.peakR, state.delayR, w, r);
        state.writeIndex = w + 1 == c.lookaheadSamples ? 0 : w + 1;
        state.filled = std::min (state.filled + 1, c.lookaheadSamples);
        l = delayedL;
        r = delayedR;
    }
    else
    {
        peakL = std::abs (l);
        peakR = std::abs (r);
    }

    stageStep (state.stage1, c.threshold1, p.kneeDb, state.link, state.weight, c.attack1, releaseRate,
               c.holdSamples, peakL, peakR, l, r);
    stageStep (state.stage2, c.threshold2, p.kneeDb, state.link, state.weight, c.attack2, releaseRate,
               c.holdSamples, std::abs (l), std::abs (r), l, r);
    stageStep (state.stage3, c.threshold3, p.kneeDb, state.link, state.weight, c.attack3, releaseRate,
               c.holdSamples, std::abs (l), std::abs (r), l, r);

    // Quick to follow more reduction, slow to give it back.
    const auto gr = (state.stage1.left.gainDb + state.stage2.left.gainDb + state.stage3.left.gainDb
                     + state.stage1.right.gainDb + state.stage2.right.gainDb + state.stage3.right.gainDb)
                    / 2.0;
    state.grDb += (gr - state.grDb) * (gr < state.grDb ? c.cDuck : c.cTime);

    auto makeupTarget = 0.0;
    if (p.autoMakeupEnabled)
    {
        // Restores part of the reduction, less of it the harder the limiter works.
        const auto severity = std::max (-state.grDb / std::max (p.autoMakeupSeverityRangeDb, 0.1), 0.0);
        makeupTarget = std::clamp (-state.grDb * std::clamp (p.autoMakeupAmount, 0.0, 1.0)
                                       * (1.0 - std::min (severity, 1.0) * std::clamp (p.autoMakeupDerateAmount, 0.0, 1.0)),
                                   0.0, std::max (p.autoMakeupMaxDb, 0.0));
    }
    state.makeupDb += (makeupTarget - state.makeupDb) * (makeupTarget < state.makeupDb ? c.cDuck : c.cTime);
    if (state.makeupDb != 0.0)
    {
        const auto makeup = dbToGain (state.makeupDb);
        l *= makeup;
        r *= makeup;
    }

    // Hard ceiling, always on. The midpoint with the previous sample estimates the peak between
    // samples.
    auto pk = std::max (std::abs (l), std::abs (r));
    if (p.truePeak)
        pk = std::max ({ pk, std::abs ((l + state.prevL) / 2.0), std::abs ((r + state.prevR) / 2.0) });
    state.prevL = l;
    state.prevR = r;
    const auto target = pk > c.hardCeiling ? c.hardCeiling / std::max (pk, powerFloor) : 1.0;
    state.ceilingGain += (target - state.ceilingGain) * (target < state.ceilingGain ? c.ceilingFall : c.ceilingRise);

    left = l * state.ceilingGain;
    right = r * state.ceilingGain;
}
} // namespace zav::orvane
