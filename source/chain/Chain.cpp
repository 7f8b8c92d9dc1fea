#include "chain/Chain.h"

#include "chain/ChainMath.h"

#include <algorithm>
#include <cmath>

// The stages inlined into the functions that run the whole chain.
#if defined(__GNUC__)
 #define ORVANE_CHAIN_KERNEL __attribute__ ((flatten))
#else
 #define ORVANE_CHAIN_KERNEL
#endif

namespace zav::orvane
{
namespace
{
constexpr double outputClamp = 1.02;

template <typename... Values> bool allFinite (Values... values) noexcept { return (std::isfinite (values) && ...); }

bool isFinite (const PreampChannelState& s) noexcept { return allFinite (s.dcIn, s.dcOut, s.enable, s.mix); }

bool isFinite (const EqChannelState& s) noexcept
{
    return allFinite (s.hpfS1, s.hpfS2, s.lowS1, s.lowS2, s.midS1, s.midS2, s.highS1, s.highS2, s.topS1, s.topS2,
                      s.enable);
}

bool isFinite (const EqCoeffSmoother& s) noexcept
{
    return allFinite (s.hpfHz, s.lowGainDb, s.lowFreqHz, s.midGainDb, s.midFreqHz, s.midQ, s.highGainDb, s.highFreqHz,
                      s.driveDb);
}

bool isFinite (const DetectorState& s) noexcept
{
    return allFinite (s.xPrevL, s.hpL, s.xPrevR, s.hpR, s.lp80, s.lp250, s.lp900, s.lp3200, s.lp8000, s.bandPower0,
                      s.bandPower1, s.bandPower2, s.bandPower3, s.bandPower4, s.meanSquare, s.aheadDb);
}

bool isFinite (const RiderState& s) noexcept { return allFinite (s.levelDb, s.gainDb, s.holdMs); }

bool isFinite (const CompDynamicsState& s) noexcept
{
    return allFinite (s.envelopeDb, s.gainDb, s.load, s.tubeBias, s.programMemory, s.grMemory, s.colourDb, s.crest,
                      s.releaseMs);
}

bool isFinite (const TubeCharacterState& s) noexcept { return allFinite (s.powerL, s.powerR, s.lowL, s.lowR); }

bool isFinite (const PhaseGuardState& s) noexcept { return allFinite (s.sideGain, s.midPower, s.sidePower, s.active); }

template <typename Record> bool restore (Record& record) noexcept
{
    if (isFinite (record))
        return false;
    record = Record{};
    return true;
}

bool restore (ChainChannelState& channel) noexcept
{
    const auto preamp = restore (channel.preamp);
    const auto eq = restore (channel.eq);
    const auto smoother = restore (channel.eqSmoother);
    return preamp || eq || smoother;
}

// NaN has no place in the clamp's order; silence is the bounded answer.
double clampOutput (double x) noexcept { return x == x ? std::clamp (x, -outputClamp, outputClamp) : 0.0; }

inline void preampPair (ChainState& state, const ChainParams& params, const ChainBlockCoeffs& coeffs, double& l,
                        double& r) noexcept
{
    l = preampProcess (l, state.left.preamp, params.preamp, coeffs.preampSmoothing, coeffs.preamp);
    r = preampProcess (r, state.right.preamp, params.preamp, coeffs.preampSmoothing, coeffs.preamp);
}

inline void eqPair (ChainState& state, const ChainParams& params, const ChainBlockCoeffs& coeffs, double& l,
                    double& r) noexcept
{
    l = processEqSample (l, state.left.eq, params.eq, coeffs.eqLeft, coeffs.eqSmoothing);
    r = processEqSample (r, state.right.eq, params.eq, coeffs.eqRight, coeffs.eqSmoothing);
}

inline bool tubeCharacterRuns (const ChainParams& params) noexcept
{
    constexpr double tubeDnaOff = 0.0001;
    return params.tube.architecture >= 1 && params.tube.tubeDna > tubeDnaOff;
}

// Tube character when it runs, then Phase Guard; the guard works on mid/side, and the rotation runs
// even with the guard off.
inline void tubeAndPhaseGuard (ChainState& state, const ChainParams& params, const ChainBlockCoeffs& coeffs, bool tube,
                               double compGainDb, double programMemory, double grMemory, double& l, double& r) noexcept
{
    if (tube)
        applyVariMotionTubeCharacter (state.tube, coeffs.tube, compGainDb, programMemory, grMemory, l, r);

    const auto mid = (l + r) * sqrtHalf;
    auto side = (l - r) * sqrtHalf;
    processPhaseGuard (state.phaseGuard, params.phaseGuard, coeffs.phaseGuard, mid, side);
    l = (mid + side) * sqrtHalf;
    r = (mid - side) * sqrtHalf;
}

// Compressor reduction can push the limiter harder.
inline double limiterInputGain (const ChainParams& params, const ChainBlockCoeffs& coeffs, double compGainDb) noexcept
{
    if (params.limiter.compLinkAmount <= 0.0)
        return coeffs.limiter.inputGain;
    return advLimiterInputGain (params.limiter.inputDb + params.limiter.compLinkAmount * std::max (-compGainDb, 0.0));
}
} // namespace

void ChainState::reset() { *this = ChainState{}; }

void ChainState::reserve (double maxSampleRate) { reserveAdvLimiterLookahead (limiter, maxSampleRate); }

bool restoreFiniteChainState (ChainState& state) noexcept
{
    auto restored = restore (state.left);
    restored = restore (state.right) || restored;
    restored = restore (state.dynamics.detector) || restored;
    restored = restore (state.dynamics.rider) || restored;
    restored = restore (state.dynamics.comp) || restored;
    restored = restore (state.tube) || restored;
    restored = restore (state.phaseGuard) || restored;
    if (!advLimiterStateIsFinite (state.limiter))
    {
        clearAdvLimiterState (state.limiter);
        restored = true;
    }
    return restored;
}

ChainBlockCoeffs makeChainBlockCoeffs (ChainState& state, const ChainParams& params, double fs) noexcept
{
    constexpr double minDetectorMs = 18.0, maxDetectorMs = 72.0;

    restoreFiniteChainState (state);

    ChainBlockCoeffs c;
    c.preampSmoothing = 1.0 - fastExp (-1.0 / (0.030 * fs));
    c.eqSmoothing = 1.0 - fastExp (-1.0 / (0.025 * fs));
    c.eqLeft = prepareEqCoefficients (state.left.eqSmoother, params.eq, fs);
    c.eqRight = prepareEqCoefficients (state.right.eqSmoother, params.eq, fs);
    c.phaseGuard = makePhaseGuardCoeffs (fs);
    const auto windowMs =
        std::clamp (minDetectorMs + 0.035 * params.dynamics.rider.averageMs, minDetectorMs, maxDetectorMs);
    c.detectorWindow = static_cast<std::int32_t> (fs * windowMs / 1000.0);

    c.sampleRate = fs;
    c.msPerSample = 1000.0 / fs;
    c.preamp = makePreampCoeffs (params.preamp, fs);
    c.dynamics = makeDynamicsCoeffs (params.dynamics, fs, c.msPerSample);
    c.tube = makeTubeCharacterCoeffs (params.tube, fs);
    c.limiter = makeAdvLimiterCoeffs (params.limiter, fs);
    return c;
}

ORVANE_CHAIN_KERNEL ChainSampleResult processChainSample (ChainState& state, const ChainParams& params,
                                                          const ChainBlockCoeffs& coeffs,
                                                          double /*sampleRate: in coeffs*/,
                                                          double /*msPerSample: in coeffs*/, double inL, double inR,
                                                          const float* lookL, const float* lookR,
                                                          std::int64_t lookEnd, std::int64_t lookPos) noexcept
{
    auto l = inL;
    auto r = inR;

    if (!params.preampPostComp)
        preampPair (state, params, coeffs, l, r);
    if (!params.eqPostComp)
        eqPair (state, params, coeffs, l, r);

    const auto dyn = processDynamicsChainSample (state.dynamics, params.dynamics, coeffs.dynamics,
                                                 coeffs.detectorWindow, l, r, lookL, lookR, lookEnd, lookPos);
    l = dyn.outL;
    r = dyn.outR;

    if (params.preampPostComp)
        preampPair (state, params, coeffs, l, r);
    if (params.eqPostComp)
        eqPair (state, params, coeffs, l, r);

    const auto& comp = state.dynamics.comp;
    tubeAndPhaseGuard (state, params, coeffs, tubeCharacterRuns (params), comp.gainDb, comp.programMemory,
                       comp.grMemory, l, r);
    processAdvancedLimiterSample (state.limiter, params.limiter, coeffs.limiter,
                                 limiterInputGain (params, coeffs, comp.gainDb), l, r);

    return { clampOutput (l), clampOutput (r), dyn.riderGainDb, dyn.compGainDb, dyn.makeupDb, dyn.dynamicsGainDb };
}

ORVANE_CHAIN_KERNEL ChainSampleResult processChainBlock (ChainState& state, const ChainParams& params,
                                                         const ChainBlockCoeffs& coeffs, double* left, double* right,
                                                         int n, const float* lookL, const float* lookR,
                                                         std::int64_t lookEnd, std::int64_t lookPos) noexcept
{
    constexpr int span = 128; // pairs per pass: the per-pair values below stay in the cache

    // What the stages hand on, per pair.
    DetectorReading readings[span];
    AdvLimiterDetection detections[span];
    double riderDb[span], compDb[span], compGainDb[span], programMemory[span], grMemory[span], limiterGain[span];
    DynamicsSampleResult last{};

    for (int start = 0; start < n; start += span)
    {
        const int count = std::min (span, n - start);
        double* l = left + start;
        double* r = right + start;

        const auto preamp = [&]
        {
            if (preampIsIdle (state.left.preamp, params.preamp, coeffs.preampSmoothing) &&
                preampIsIdle (state.right.preamp, params.preamp, coeffs.preampSmoothing))
                return;
            for (int k = 0; k < count; ++k)
                preampPair (state, params, coeffs, l[k], r[k]);
        };
        const auto eq = [&]
        {
            if (eqIsIdle (state.left.eq, params.eq, coeffs.eqSmoothing) &&
                eqIsIdle (state.right.eq, params.eq, coeffs.eqSmoothing))
                return;
            for (int k = 0; k < count; ++k)
                eqPair (state, params, coeffs, l[k], r[k]);
        };

        if (!params.preampPostComp)
            preamp();
        if (!params.eqPostComp)
            eq();

        // The dynamics stage in its three parts: none of them feeds back into the one before.
        auto& dynamics = state.dynamics;
        for (int k = 0; k < count; ++k)
            readings[k] = processDetectorSample (dynamics.detector, params.dynamics.detector, coeffs.dynamics.detector,
                                                 coeffs.detectorWindow, l[k], r[k], lookL, lookR,
                                                 lookEnd + start + k, lookPos + start + k);
        for (int k = 0; k < count; ++k)
        {
            const auto& d = readings[k];
            riderDb[k] = processRiderState (params.dynamics.rider, d.rmsDb, d.peakDb, d.crestDb, d.aheadDb,
                                            d.aheadDeltaDb, coeffs.dynamics.comp.msPerSample, dynamics.rider);
        }
        for (int k = 0; k < count; ++k)
        {
            auto& comp = dynamics.comp;
            compDb[k] = processCompressorState (params.dynamics.comp, riderDb[k] + readings[k].rmsDb,
                                                riderDb[k] + readings[k].peakDb, coeffs.dynamics.comp, comp);
            compGainDb[k] = comp.gainDb;
            programMemory[k] = comp.programMemory;
            grMemory[k] = comp.grMemory;
        }
        // The gains of two pairs in one vector: dynamicsLinearGain on each.
        DynamicsGainDb gain{};
        for (int k = 0; k < count; k += 2)
        {
            const int k1 = std::min (k + 1, count - 1);
            gain = dynamicsStageGainDb (params.dynamics, riderDb[k], compDb[k], compGainDb[k]);
            const auto gain1 = dynamicsStageGainDb (params.dynamics, riderDb[k1], compDb[k1], compGainDb[k1]);
            const Lanes g = fastExp (Lanes{ gain.totalDb, gain1.totalDb } * lanes::splat (nepersPerDecibel));
            lanes::store (lanes::load (l, r, k) * lanes::splat (g[0]), l, r, k);
            if (k1 != k)
            {
                lanes::store (lanes::load (l, r, k1) * lanes::splat (g[1]), l, r, k1);
                gain = gain1;
            }
        }
        last = { l[count - 1], r[count - 1], riderDb[count - 1], compDb[count - 1], gain.makeupDb, gain.totalDb };

        if (params.preampPostComp)
            preamp();
        if (params.eqPostComp)
            eq();

        if (tubeCharacterRuns (params))
            applyVariMotionTubeCharacterBlock (state.tube, coeffs.tube, compGainDb, programMemory, grMemory, l, r,
                                               count);
        processPhaseGuardBlock (state.phaseGuard, params.phaseGuard, coeffs.phaseGuard, l, r, count);

        for (int k = 0; k < count; ++k)
            limiterGain[k] = limiterInputGain (params, coeffs, compGainDb[k]);
        advLimiterDetectBlock (state.limiter, params.limiter, coeffs.limiter, limiterGain, l, r, count, detections);
        advLimiterApplyGainBlock (state.limiter, params.limiter, coeffs.limiter, detections, l, r, count);
        for (int k = 0; k < count; ++k)
        {
            l[k] = clampOutput (l[k]);
            r[k] = clampOutput (r[k]);
        }
    }

    return { left[n - 1], right[n - 1], last.riderGainDb, last.compGainDb, last.makeupDb, last.dynamicsGainDb };
}
} // namespace zav::orvane
