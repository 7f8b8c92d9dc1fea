#include "chain/Limiter.h"

#include "chain/ChainMath.h"

#include <algorithm>
#include <cmath>

namespace zav::orvane
{
namespace
{
constexpr double maxLookaheadMs = 20.0;
constexpr double maxHoldMs = 20.0;
constexpr double maxDriveDb = 12.0;
constexpr double ln10Over20 = 0.11512925464970229; // 10^(dB / 20) = exp (dB x this)
constexpr double dbPerNeper = 8.685889638065037;   // 20 log10 (x) = ln (x) x this
constexpr double minThresholdDb = -240.0;          // 20 log10 (1e-12)

double dbToGain (double db) noexcept { return fastExp (db * ln10Over20); }

constexpr double minRate = 0.0000058, maxRate = 1.8;

// Follower rate for a time in ms: the critically damped follower settles within about that time.
double followerRate (double ms, double sampleRate) noexcept
{
    return std::clamp (5.8 / std::max (ms * sampleRate / 1000.0, 1.0), minRate, maxRate);
}

struct Rate
{
    double rate, inverse;
};

// The rate and its reciprocal for one division.
inline Rate followerRateAndInverse (double ms, double samplesPerMs) noexcept
{
    constexpr double inverseOf5p8 = 1.0 / 5.8;
    const auto samples = std::max (ms * samplesPerMs, 1.0);
    const auto rate = 5.8 / samples;
    if (rate > minRate && rate < maxRate)
        return { rate, samples * inverseOf5p8 };
    const auto clamped = std::clamp (rate, minRate, maxRate);
    return { clamped, 1.0 / clamped };
}

double onePoleMs (double ms, double sampleRate) noexcept
{
    return 1.0 - fastExp (-1.0 / std::max (ms * sampleRate / 1000.0, 1.0));
}

std::int32_t roundHalfAway (double x) noexcept { return static_cast<std::int32_t> (std::round (x)); }

void resizeLookahead (AdvLimiterState& state, std::int32_t length)
{
    const auto n = static_cast<std::size_t> (length);
    state.delayL.assign (n, 0.0);
    state.delayR.assign (n, 0.0);
    state.levelL.assign (n, advLimiterSilenceDb);
    state.levelR.assign (n, advLimiterSilenceDb);
    for (auto* window : { &state.peakL, &state.peakR })
    {
        window->suffix.assign (n, advLimiterSilenceDb);
        window->prefix = advLimiterSilenceDb;
    }
    state.writeIndex = 0;
    state.filled = 0;
}

// Reduction in dB for a weighted level: a quadratic onset across the knee, then the whole
// overshoot. Written without branches: the level crosses the thresholds too often to predict.
double reductionDb (double weightedDb, double thresholdDb, double kneeDb, double inverseKnee) noexcept
{
    const auto over = std::max (weightedDb - thresholdDb, 0.0);
    return kneeDb > 0.0 ? -over * std::min (over * inverseKnee, 1.0) : -over;
}

double holdPeak (AdvLimiterStageChannel& ch, double peakDb, std::int32_t holdSamples) noexcept
{
    const auto rising = peakDb >= ch.heldPeak;
    const auto holding = !rising && ch.holdRemaining >= 1;
    ch.holdRemaining = rising ? holdSamples : ch.holdRemaining - (holding ? 1 : 0);
    ch.heldPeak = holding ? ch.heldPeak : peakDb;
    return ch.heldPeak;
}

// Mass-spring-damper with damping ratio 1: smooth gain curves without overshoot.
void followGain (AdvLimiterStageChannel& ch, double target, Rate attack, Rate release) noexcept
{
    const auto attacking = target < ch.gainDb;
    const auto rate = attacking ? attack.rate : release.rate;
    if (ch.rate > 0.0 && ch.rate != rate)
        ch.velocity *= rate * ch.rateInverse;
    ch.rate = rate;
    ch.rateInverse = attacking ? attack.inverse : release.inverse;

    auto velocity = ch.velocity + (rate * rate * (target - ch.gainDb) - 2.0 * rate * ch.velocity);
    const auto gain = ch.gainDb + velocity;
    const auto atTop = gain >= 0.0;
    ch.gainDb = atTop ? 0.0 : gain;
    ch.velocity = atTop ? std::min (velocity, 0.0) : velocity;
}

// One stage on peak levels in dB; returns nothing but the stage's new gains.
inline void stageStep (AdvLimiterStageState& stage, double thresholdDb, double kneeDb, double inverseKnee, double link,
                       double weightDb, Rate attack, Rate release, std::int32_t holdSamples, double peakDbL,
                       double peakDbR) noexcept
{
    const auto wL = holdPeak (stage.left, peakDbL, holdSamples) + weightDb;
    const auto wR = holdPeak (stage.right, peakDbR, holdSamples) + weightDb;

    // Nothing to reduce and nothing moving: the followers would stay at 0 dB. Taking this
    // (well predicted) branch keeps quiet passages off the long chain of follower arithmetic.
    if (wL <= thresholdDb && wR <= thresholdDb && stage.left.gainDb == 0.0 && stage.right.gainDb == 0.0 &&
        stage.left.velocity == 0.0 && stage.right.velocity == 0.0)
    {
        for (auto* ch : { &stage.left, &stage.right })
        {
            ch->rate = release.rate;
            ch->rateInverse = release.inverse;
        }
        return;
    }

    const auto rL = reductionDb (wL, thresholdDb, kneeDb, inverseKnee);
    const auto rR = reductionDb (wR, thresholdDb, kneeDb, inverseKnee);
    // The reduction falls monotonically with the level, so the louder channel's is the linked one.
    const auto rMax = wL >= wR ? rL : rR;

    followGain (stage.left, link * rMax + (1.0 - link) * rL, attack, release);
    followGain (stage.right, link * rMax + (1.0 - link) * rR, attack, release);
}

inline double pushWindow (LookaheadPeakWindow& window, double* values, std::int32_t n, std::int32_t writeIndex,
                          double value) noexcept
{
    auto* suffix = window.suffix.data();

    // A new pass over the line: the one just completed becomes the window's older part.
    if (writeIndex == 0)
    {
        auto m = values[n - 1];
        suffix[n - 1] = m;
        for (auto i = n - 2; i >= 0; --i)
            suffix[i] = m = std::max (values[i], m);
        window.prefix = value;
    }
    else
    {
        window.prefix = std::max (window.prefix, value);
    }

    values[writeIndex] = value;
    return writeIndex + 1 < n ? std::max (window.prefix, suffix[writeIndex + 1]) : window.prefix;
}

inline double levelDb (double x) noexcept
{
    // NaN stays NaN, so the state check still sees it.
    const auto db = fastLog (std::abs (x)) * dbPerNeper;
    return db < advLimiterSilenceDb ? advLimiterSilenceDb : db;
}

bool channelIsFinite (const AdvLimiterStageChannel& ch) noexcept
{
    return std::isfinite (ch.gainDb) && std::isfinite (ch.velocity) && std::isfinite (ch.rate) &&
           std::isfinite (ch.heldPeak) && std::isfinite (ch.motion);
}

bool stageIsFinite (const AdvLimiterStageState& s) noexcept
{
    return channelIsFinite (s.left) && channelIsFinite (s.right);
}
} // namespace

double advLimiterLevelDb (double x) noexcept { return levelDb (x); }

std::int32_t maxAdvLimiterLookahead (double sampleRate) noexcept
{
    return advLimiterLookaheadSamples (maxLookaheadMs, sampleRate);
}

std::int32_t advLimiterLookaheadSamples (double lookaheadMs, double sampleRate) noexcept
{
    return std::max (roundHalfAway (std::clamp (lookaheadMs, 0.0, maxLookaheadMs) * sampleRate / 1000.0), 1);
}

double pushLookaheadPeak (LookaheadPeakWindow& window, std::vector<double>& line, std::int32_t writeIndex,
                          double value) noexcept
{
    return pushWindow (window, line.data(), static_cast<std::int32_t> (line.size()), writeIndex, value);
}

void reserveAdvLimiterLookahead (AdvLimiterState& state, double sampleRate)
{
    const auto n = static_cast<std::size_t> (maxAdvLimiterLookahead (sampleRate));
    for (auto* line : { &state.delayL, &state.delayR, &state.levelL, &state.levelR })
        line->reserve (n);
    state.peakL.suffix.reserve (n);
    state.peakR.suffix.reserve (n);
}

void clearAdvLimiterState (AdvLimiterState& state) noexcept
{
    auto delayL = std::move (state.delayL);
    auto delayR = std::move (state.delayR);
    auto levelL = std::move (state.levelL);
    auto levelR = std::move (state.levelR);
    auto suffixL = std::move (state.peakL.suffix);
    auto suffixR = std::move (state.peakR.suffix);

    state = AdvLimiterState{};

    // Same length, silent, nothing filled: exactly what a fresh resize would leave.
    std::fill (delayL.begin(), delayL.end(), 0.0);
    std::fill (delayR.begin(), delayR.end(), 0.0);
    std::fill (levelL.begin(), levelL.end(), advLimiterSilenceDb);
    std::fill (levelR.begin(), levelR.end(), advLimiterSilenceDb);
    state.delayL = std::move (delayL);
    state.delayR = std::move (delayR);
    state.levelL = std::move (levelL);
    state.levelR = std::move (levelR);
    std::fill (suffixL.begin(), suffixL.end(), advLimiterSilenceDb);
    std::fill (suffixR.begin(), suffixR.end(), advLimiterSilenceDb);
    state.peakL.suffix = std::move (suffixL);
    state.peakR.suffix = std::move (suffixR);
}

bool advLimiterStateIsFinite (const AdvLimiterState& s) noexcept
{
    // The delay lines need no scan: a non-finite input always reaches linkMidPower too.
    return stageIsFinite (s.stage1) && stageIsFinite (s.stage2) && stageIsFinite (s.stage3) &&
           std::isfinite (s.linkMidPower) && std::isfinite (s.linkSidePower) && std::isfinite (s.link) &&
           std::isfinite (s.ceilingGain) && std::isfinite (s.grDb) && std::isfinite (s.makeupDb) &&
           std::isfinite (s.lowBand) && std::isfinite (s.lowPower) && std::isfinite (s.fullPower) &&
           std::isfinite (s.weight) && std::isfinite (s.prevL) && std::isfinite (s.prevR) &&
           std::isfinite (s.releaseSamples);
}

double advLimiterInputGain (double inputDb) noexcept
{
    return dbToGain (std::clamp (inputDb, -maxDriveDb, maxDriveDb));
}

AdvLimiterCoeffs makeAdvLimiterCoeffs (const AdvLimiterParams& p, double fs) noexcept
{
    constexpr double twoPi = 6.283185307179586;

    AdvLimiterCoeffs c;
    c.sampleRate = fs;
    c.samplesPerMs = fs / 1000.0;
    c.inputGain = advLimiterInputGain (p.inputDb);
    c.cLink = onePoleMs (std::max (p.linkTimeMs, 1.0), fs);
    c.cLowBand = 1.0 - fastExp (-twoPi * std::max (p.detectorLowHz, 20.0) / std::max (fs, 1.0));
    c.cWeight = onePoleMs (std::max (p.detectorWeightTimeMs, 1.0), fs);
    c.attack1 = followerRate (p.stage1AttackMs, fs);
    c.attack2 = followerRate (p.stage2AttackMs, fs);
    c.attack3 = followerRate (p.stage3AttackMs, fs);
    c.attack1Inverse = 1.0 / c.attack1;
    c.attack2Inverse = 1.0 / c.attack2;
    c.attack3Inverse = 1.0 / c.attack3;
    c.releaseAdaptScale = 1.0 / std::max (p.releaseAdaptRangeDb, 0.1);
    c.severityScale = 1.0 / std::max (p.autoMakeupSeverityRangeDb, 0.1);
    c.holdSamples = roundHalfAway (std::clamp (p.detectorHoldMs, 0.0, maxHoldMs) * fs / 1000.0);
    c.lookaheadSamples = advLimiterLookaheadSamples (p.lookaheadMs, fs);
    c.inverseKnee = 1.0 / p.kneeDb;
    c.threshold1Db = std::max (p.ceilingDb - std::max (p.stage1OffsetDb, 0.0), minThresholdDb);
    c.threshold2Db = std::max (p.ceilingDb - std::max (p.stage2OffsetDb, 0.0), minThresholdDb);
    c.threshold3Db = std::max (p.ceilingDb, minThresholdDb);
    c.cTime = onePoleMs (std::max (p.autoMakeupTimeMs, 1.0), fs);
    c.cDuck = onePoleMs (std::max (p.autoMakeupDuckMs, 1.0), fs);
    c.hardCeiling = dbToGain (std::clamp (p.hardCeilingDb, -3.0, -0.02));
    c.ceilingFall = std::max (1.0 - fastExp (-1.0 / std::max (0.0001 * fs, 1.0)), 0.05);
    c.ceilingRise = (1.0 - fastExp (-1.0 / std::max (0.1 * fs, 1.0))) / 2.0;
    return c;
}

void advLimiterStageStep (AdvLimiterStageState& stage, double thresholdDb, double kneeDb, double link, double weight,
                          double attackRate, double releaseRate, std::int32_t holdSamples, double peakL, double peakR,
                          double& left, double& right) noexcept
{
    stageStep (stage, std::max (thresholdDb, minThresholdDb), kneeDb, 1.0 / kneeDb, link, levelDb (weight),
               { attackRate, 1.0 / attackRate }, { releaseRate, 1.0 / releaseRate }, holdSamples, levelDb (peakL),
               levelDb (peakR));
    left *= dbToGain (stage.left.gainDb);
    right *= dbToGain (stage.right.gainDb);
}

void processAdvancedLimiterSample (AdvLimiterState& state, const AdvLimiterParams& params, double sampleRate,
                                   double& left, double& right) noexcept
{
    const auto coeffs = makeAdvLimiterCoeffs (params, sampleRate);
    processAdvancedLimiterSample (state, params, coeffs, coeffs.inputGain, left, right);
}

AdvLimiterDetection advLimiterDetect (AdvLimiterState& state, const AdvLimiterParams& p, const AdvLimiterCoeffs& c,
                                      double inputGain, double left, double right) noexcept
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
        const auto corr = std::clamp ((state.linkMidPower - state.linkSidePower) /
                                          std::max (state.linkMidPower + state.linkSidePower, powerFloor),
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
    const auto weightDb = state.weight == 1.0 ? 0.0 : levelDb (state.weight);

    // Stage 1 sees the loudest of the coming samples, stages 2 and 3 the sample that leaves the
    // delay, after the stages before them.
    const auto levelDbL = levelDb (l);
    const auto levelDbR = levelDb (r);
    double peakDbL = levelDbL, peakDbR = levelDbR;
    double outDbL = levelDbL, outDbR = levelDbR;
    if (p.lookaheadEnabled)
    {
        if (static_cast<std::int32_t> (state.delayL.size()) != c.lookaheadSamples)
            resizeLookahead (state, c.lookaheadSamples);

        const auto w = state.writeIndex;
        const auto at = static_cast<std::size_t> (w);
        const auto delayedL = state.delayL[at];
        const auto delayedR = state.delayR[at];
        outDbL = state.levelL[at];
        outDbR = state.levelR[at];
        state.delayL[at] = l;
        state.delayR[at] = r;
        peakDbL = pushWindow (state.peakL, state.levelL.data(), c.lookaheadSamples, w, levelDbL);
        peakDbR = pushWindow (state.peakR, state.levelR.data(), c.lookaheadSamples, w, levelDbR);
        state.writeIndex = w + 1 == c.lookaheadSamples ? 0 : w + 1;
        state.filled = std::min (state.filled + 1, c.lookaheadSamples);
        l = delayedL;
        r = delayedR;
    }

    return { l, r, peakDbL, peakDbR, outDbL, outDbR, state.link, weightDb };
}

void advLimiterApplyGain (AdvLimiterState& state, const AdvLimiterParams& p, const AdvLimiterCoeffs& c,
                          const AdvLimiterDetection& d, double& left, double& right) noexcept
{
    constexpr double powerFloor = 1e-12;

    auto l = d.left;
    auto r = d.right;
    auto outDbL = d.levelDbL;
    auto outDbR = d.levelDbR;

    // Heavier limiting lengthens the release.
    auto mult = 1.0;
    if (p.releaseAdaptEnabled)
        mult = 1.0 +
               std::clamp (-state.grDb * c.releaseAdaptScale, 0.0, 1.0) * (std::max (p.releaseAdaptMaxMult, 1.0) - 1.0);
    const auto release = followerRateAndInverse (mult * p.releaseMs, c.samplesPerMs);

    auto& s1 = state.stage1;
    auto& s2 = state.stage2;
    auto& s3 = state.stage3;
    stageStep (s1, c.threshold1Db, p.kneeDb, c.inverseKnee, d.link, d.weightDb, { c.attack1, c.attack1Inverse },
               release, c.holdSamples, d.peakDbL, d.peakDbR);
    // A stage's gain adds to the level in dB, exactly as scaling the sample would.
    outDbL = std::max (outDbL + s1.left.gainDb, advLimiterSilenceDb);
    outDbR = std::max (outDbR + s1.right.gainDb, advLimiterSilenceDb);
    stageStep (s2, c.threshold2Db, p.kneeDb, c.inverseKnee, d.link, d.weightDb, { c.attack2, c.attack2Inverse },
               release, c.holdSamples, outDbL, outDbR);
    outDbL = std::max (outDbL + s2.left.gainDb, advLimiterSilenceDb);
    outDbR = std::max (outDbR + s2.right.gainDb, advLimiterSilenceDb);
    stageStep (s3, c.threshold3Db, p.kneeDb, c.inverseKnee, d.link, d.weightDb, { c.attack3, c.attack3Inverse },
               release, c.holdSamples, outDbL, outDbR);

    const auto stagesL = s1.left.gainDb + s2.left.gainDb + s3.left.gainDb;
    const auto stagesR = s1.right.gainDb + s2.right.gainDb + s3.right.gainDb;

    // Quick to follow more reduction, slow to give it back.
    const auto gr = (stagesL + stagesR) / 2.0;
    state.grDb += (gr - state.grDb) * (gr < state.grDb ? c.cDuck : c.cTime);

    auto makeupTarget = 0.0;
    if (p.autoMakeupEnabled)
    {
        // Restores part of the reduction, less of it the harder the limiter works.
        const auto severity = std::max (-state.grDb * c.severityScale, 0.0);
        makeupTarget =
            std::clamp (-state.grDb * std::clamp (p.autoMakeupAmount, 0.0, 1.0) *
                            (1.0 - std::min (severity, 1.0) * std::clamp (p.autoMakeupDerateAmount, 0.0, 1.0)),
                        0.0, std::max (p.autoMakeupMaxDb, 0.0));
    }
    state.makeupDb += (makeupTarget - state.makeupDb) * (makeupTarget < state.makeupDb ? c.cDuck : c.cTime);

    // The three stages and the make-up in one scaling per channel.
    const auto totalL = stagesL + state.makeupDb;
    const auto totalR = stagesR + state.makeupDb;
    if (totalL != 0.0)
        l *= dbToGain (totalL);
    if (totalR != 0.0)
        r *= dbToGain (totalR);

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

void processAdvancedLimiterSample (AdvLimiterState& state, const AdvLimiterParams& p, const AdvLimiterCoeffs& c,
                                   double inputGain, double& left, double& right) noexcept
{
    advLimiterApplyGain (state, p, c, advLimiterDetect (state, p, c, inputGain, left, right), left, right);
}

namespace
{
using lanes::splat;

// Lanes of levels in dB: levelDb on each.
inline Lanes levelDbLanes (Lanes x) noexcept
{
    const auto db = fastLog (lanes::abs (x)) * splat (dbPerNeper);
    return db < splat (advLimiterSilenceDb) ? splat (advLimiterSilenceDb) : db;
}
} // namespace

void advLimiterDetectBlock (AdvLimiterState& state, const AdvLimiterParams& p, const AdvLimiterCoeffs& c,
                            const double* inputGain, const double* left, const double* right, int n,
                            AdvLimiterDetection* detections) noexcept
{
    constexpr double powerFloor = 1e-12;

    if (p.lookaheadEnabled && static_cast<std::int32_t> (state.delayL.size()) != c.lookaheadSamples)
        resizeLookahead (state, c.lookaheadSamples);

    // The followers in registers for the block: (mid, side) powers, (low band, full band) powers.
    Lanes linkPower{ state.linkMidPower, state.linkSidePower };
    Lanes weightPower{ state.lowPower, state.fullPower };
    double link = state.link, lowBand = state.lowBand, weight = state.weight;
    const double sens = std::clamp (p.detectorLowSens, 0.0, 1.0);

    const std::int32_t length = c.lookaheadSamples;
    std::int32_t writeIndex = state.writeIndex;
    double* delayL = state.delayL.data();
    double* delayR = state.delayR.data();
    double* levelL = state.levelL.data();
    double* levelR = state.levelR.data();
    double* suffixL = state.peakL.suffix.data();
    double* suffixR = state.peakR.suffix.data();
    Lanes prefix{ state.peakL.prefix, state.peakR.prefix };

    for (int k = 0; k < n; ++k)
    {
        const Lanes v = Lanes{ left[k], right[k] } * splat (inputGain[k]);

        // (l + r, l - r) x sqrt (1/2): subtracting is adding the negation, to the bit.
        const Lanes ms = (splat (v[0]) + Lanes{ v[1], -v[1] }) * splat (sqrtHalf);
        const Lanes ms2 = ms * ms;

        linkPower += (ms2 - linkPower) * splat (c.cLink);
        auto linkTarget = 1.0;
        if (p.linkAdaptive)
        {
            const auto corr = std::clamp (
                (linkPower[0] - linkPower[1]) / std::max (linkPower[0] + linkPower[1], powerFloor), -1.0, 1.0);
            linkTarget = (corr + 1.0) / 2.0;
        }
        link += (linkTarget - link) * c.cLink;

        lowBand += (ms[0] - lowBand) * c.cLowBand;
        weightPower += (Lanes{ lowBand * lowBand, ms2[0] } - weightPower) * splat (c.cWeight);
        auto weightTarget = 1.0;
        if (p.freqWeighted)
        {
            const auto share = std::max (weightPower[0] / std::max (weightPower[1], powerFloor), 0.0);
            weightTarget = std::clamp (1.0 - std::min (share, 1.0) * (1.0 - sens), sens, 1.0);
        }
        weight += (weightTarget - weight) * c.cWeight;

        const Lanes level = levelDbLanes (v);
        Lanes out = v, peakDb = level, outDb = level;
        if (p.lookaheadEnabled)
        {
            const auto w = writeIndex;
            out = Lanes{ delayL[w], delayR[w] };
            outDb = Lanes{ levelL[w], levelR[w] };
            delayL[w] = v[0];
            delayR[w] = v[1];

            // pushWindow on both lines.
            if (w == 0)
            {
                Lanes m{ levelL[length - 1], levelR[length - 1] };
                suffixL[length - 1] = m[0];
                suffixR[length - 1] = m[1];
                for (auto i = length - 2; i >= 0; --i)
                {
                    m = lanes::max (Lanes{ levelL[i], levelR[i] }, m);
                    suffixL[i] = m[0];
                    suffixR[i] = m[1];
                }
                prefix = level;
            }
            else
            {
                prefix = lanes::max (prefix, level);
            }
            levelL[w] = level[0];
            levelR[w] = level[1];
            peakDb = w + 1 < length ? lanes::max (prefix, Lanes{ suffixL[w + 1], suffixR[w + 1] }) : prefix;
            writeIndex = w + 1 == length ? 0 : w + 1;
        }

        // The weight's logarithm waits for the pair after it, so two share one vector.
        detections[k] = { out[0], out[1], peakDb[0], peakDb[1], outDb[0], outDb[1], link, weight };
    }

    const auto weightDb = [] (double w, double db) noexcept { return w == 1.0 ? 0.0 : db; };
    int k = 0;
    for (; k + 1 < n; k += 2)
    {
        auto& a = detections[k];
        auto& b = detections[k + 1];
        const Lanes db = levelDbLanes (Lanes{ a.weightDb, b.weightDb });
        a.weightDb = weightDb (a.weightDb, db[0]);
        b.weightDb = weightDb (b.weightDb, db[1]);
    }
    if (k < n)
        detections[k].weightDb = weightDb (detections[k].weightDb, levelDb (detections[k].weightDb));

    state.linkMidPower = linkPower[0];
    state.linkSidePower = linkPower[1];
    state.link = link;
    state.lowBand = lowBand;
    state.lowPower = weightPower[0];
    state.fullPower = weightPower[1];
    state.weight = weight;
    if (p.lookaheadEnabled)
    {
        state.writeIndex = writeIndex;
        state.filled = std::min (state.filled + n, length);
        state.peakL.prefix = prefix[0];
        state.peakR.prefix = prefix[1];
    }
}

} // namespace zav::orvane
