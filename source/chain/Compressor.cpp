#include "chain/Compressor.h"

#include "chain/ChainMath.h"

#include <algorithm>
#include <cmath>

namespace zav::orvane
{
namespace
{
constexpr double cleanMotionFloor = 0.0001; // Motion at or below this runs the Clean computer
constexpr double makeupCeilingDb = 3.0;


inline double gainOf (double db) noexcept { return fastExp (db * nepersPerDecibel); }

// dB (mix x 10^(wetDb / 20) + (1 - mix)). Fully wet, the usual case, needs no round trip through
// the linear gain; the result is the same to the last bits.
inline double blendDb (double wetDb, double mix) noexcept
{
    if (mix == 1.0)
        return wetDb > -120.0 ? wetDb : -90.0;

    return decibels (mix * gainOf (wetDb) + (1.0 - mix));
}

inline double oneMinusExp (double dt, double timeMs) noexcept { return 1.0 - fastExp (-dt / timeMs); }

inline double softKnee (double e, double kneeDb) noexcept
{
    if (kneeDb <= 0.0)
        return std::max (e, 0.0);

    if (e <= -kneeDb / 2.0)
        return 0.0;

    if (e >= kneeDb / 2.0)
        return e;

    const double x = e + kneeDb / 2.0;
    return x * x / (2.0 * kneeDb);
}

inline double crestOf (double rmsDb, double peakDb, double span) noexcept
{
    return unitClamp ((std::clamp (peakDb - rmsDb, 0.0, 28.0) - 3.0) / span);
}

// Target gain (0 or negative) of the compressor or, with the expander on, of the downward expander.
inline double gainTarget (const CompParams& comp, double envelopeDb, double thresholdDb, double kneeDb, double ratio,
                          double& reduction) noexcept
{
    const double ratioC = std::max (ratio, 1.0);
    const double slope = ratio > 1.0 ? 1.0 - 1.0 / ratio : 0.0;
    double red;
    double cap;

    if (comp.expander)
    {
        // Expansion below the threshold only, at most 6 dB.
        red = std::clamp (0.72 * slope, 0.0, 0.9) * softKnee (thresholdDb - envelopeDb, kneeDb);
        cap = std::clamp (1.5 + 0.34 * (ratioC - 1.0) + 0.035 * std::max (kneeDb, 0.0), 1.5, 6.0);
    }
    else
    {
        red = slope * softKnee (envelopeDb - thresholdDb, kneeDb);
        cap = 24.0 + 24.0 * std::max (unitClamp ((-18.0 - thresholdDb) / 32.0),
                                      unitClamp ((ratioC - 2.0) * (1.0 / 18.0)));
    }

    reduction = std::clamp (red, 0.0, cap);
    return -reduction;
}

inline double architectureScale (std::int32_t architecture) noexcept
{
    if (architecture == 2)
        return 1.16;

    if (architecture == 3)
        return 0.76;

    return 1.0;
}

inline bool runsClean (const CompParams& comp) noexcept
{
    return comp.architecture == 0 || comp.motion <= cleanMotionFloor;
}
} // namespace

CompCoeffs makeCompCoeffs (const CompParams& comp, double msPerSample) noexcept
{
    const double dt = msPerSample;
    const double attack = oneMinusExp (dt, std::max (comp.attackMs, 0.02));
    const double m = architectureScale (comp.architecture);

    CompCoeffs c;
    c.msPerSample = dt;
    c.cleanAttack = std::clamp (attack, 0.0005, 0.68);
    c.cleanGainAttack = std::clamp (attack, 0.0005, 0.85);
    c.motionE = unitClamp (comp.motion * m);
    c.tubeE = unitClamp (comp.tubeDna * m);
    c.ironE = unitClamp (comp.iron * m);
    c.programCoeff = followerCoeff (dt, 900.0 + 2600.0 * (1.0 - c.motionE), 0.000001, 0.006);
    c.loadCoeff = followerCoeff (dt, 80.0 + 0.55 * comp.averageMs, 0.00001, 0.025);
    c.tubeBiasCoeff = followerCoeff (dt, 240.0, 0.00001, 0.008);
    c.grMemoryCoeff = followerCoeff (dt, 140.0 + 360.0 * (1.0 - c.motionE), 0.00001, 0.012);
    c.colourCoeff = followerCoeff (dt, 180.0, 0.00001, 0.009);
    return c;
}

DynamicsCoeffs makeDynamicsCoeffs (const DynamicsChainParams& params, double sampleRate, double msPerSample) noexcept
{
    return { makeDetectorCoeffs (params.detector, sampleRate), makeCompCoeffs (params.comp, msPerSample) };
}

double processCleanCompressorState (const CompParams& comp, double rmsDb, double peakDb, const CompCoeffs& coeffs,
                                    CompDynamicsState& state) noexcept
{
    const double dt = coeffs.msPerSample;
    const double a = rmsDb;
    const double b = peakDb;

    const double crestN = crestOf (a, b, 15.0);
    const double blend =
        std::clamp (0.045 + 0.36 * crestN - 0.18 * std::min (std::max (comp.averageMs * (1.0 / 500.0), 0.0), 1.0),
                    0.015, 0.58);
    const double lvl = a * (1.0 - blend) + blend * b;

    // Tone sets the balance of feed-forward and feedback detection.
    const double ff = comp.tone == 0 ? 0.8 : (comp.tone == 1 ? 0.58 : 0.44);
    const double fbK = comp.tone == 2 ? 0.32 : 0.18;
    const double det = ff * lvl + (1.0 - ff) * (lvl + fbK * state.gainDb);

    const double relT = 2.25 * comp.releaseDelayMs +
                        1.08 * (comp.releaseFastMs * crestN + comp.releaseSlowMs * (1.0 - crestN)) +
                        0.44 * comp.averageMs;
    double cR = -1.0; // worked out only when a release needs it
    const auto release = [&]() noexcept
    {
        if (cR < 0.0)
            cR = std::max (oneMinusExp (dt, std::max (relT, 26.0)), 0.000015);
        return cR;
    };

    state.envelopeDb +=
        (det - state.envelopeDb) * (det > state.envelopeDb ? coeffs.cleanAttack : std::min (release(), 0.034));

    double red;
    const double target = gainTarget (comp, state.envelopeDb, comp.thresholdDb, comp.kneeDb, comp.ratio, red);

    state.gainDb +=
        (target - state.gainDb) * (state.gainDb > target ? coeffs.cleanGainAttack : std::min (release(), 0.042));
    state.colourDb += (0.0 - state.colourDb) * 0.002;

    if (comp.expander)
        return blendDb (state.gainDb, comp.parallelMix);

    const double mk = comp.autoMakeup ? std::min (std::max (-0.16 * state.gainDb, 0.0), 3.0) : 0.0;
    // Never below 92 % wet, and toward fully wet as the reduction passes 8 dB.
    return blendDb (state.gainDb + mk,
                    std::max (comp.parallelMix, 0.92 + 0.08 * unitClamp ((red - 8.0) * (1.0 / 20.0))));
}

double processVariMotionCompressorState (const CompParams& comp, double rmsDb, double peakDb, const CompCoeffs& coeffs,
                                         CompDynamicsState& state) noexcept
{
    const double dt = coeffs.msPerSample;
    const double motionE = coeffs.motionE;
    const double tubeE = coeffs.tubeE;
    const double ironE = coeffs.ironE;
    const double a = rmsDb;
    const double b = peakDb;

    const double crestN = crestOf (a, b, 16.0);
    const double blend =
        std::clamp (0.035 + 0.22 * crestN - 0.12 * std::min (std::max (comp.averageMs * (1.0 / 600.0), 0.0), 1.0),
                    0.012, 0.42);
    const double lvl = a * (1.0 - blend) + blend * b;

    // 0 at 18 dB below the threshold, 1 at 12 dB above.
    const double drive = unitClamp ((lvl - comp.thresholdDb + 18.0) * (1.0 / 30.0));

    const double g0 = state.gainDb;
    state.programMemory += (drive - state.programMemory) * coeffs.programCoeff;
    state.load += (drive - state.load) * coeffs.loadCoeff;
    state.tubeBias += (tubeE * (state.load - 0.5) * 0.16 - state.tubeBias) * coeffs.tubeBiasCoeff;
    state.grMemory +=
        (std::min (std::max (-g0, 0.0) * (1.0 / 12.0), 1.0) * (0.3 * motionE + 0.16 * ironE) - state.grMemory) *
        coeffs.grMemoryCoeff;

    const double pm = state.programMemory;
    const double gm = state.grMemory;

    const double thr = comp.thresholdDb - 0.85 * gm + 0.65 * state.tubeBias;
    const double knee = std::clamp (comp.kneeDb + motionE * (1.8 + 2.8 * pm) + 1.2 * crestN, 0.0, 14.0);
    const double ratio =
        std::clamp (comp.ratio * (1.0 + 0.55 * motionE * state.load - 0.2 * crestN * motionE), 1.0, 20.0);

    const double det = lvl + (0.22 + 0.2 * motionE + 0.08 * tubeE) * g0 - 0.22 * gm;

    const double fastEff = std::max (comp.releaseFastMs * (1.0 + 0.4 * gm), 8.0);
    const double slowEff = std::max (comp.releaseSlowMs * (1.0 + 0.38 * pm + 0.18 * tubeE), fastEff + 20.0);
    const double relT = comp.releaseDelayMs * (1.8 + gm) + comp.averageMs * (0.34 + 0.2 * motionE) +
                        0.45 * crestN * fastEff + (1.0 - crestN) * slowEff;

    const double cEnv =
        det > state.envelopeDb
            ? followerCoeff (dt, std::max (comp.attackMs * (1.0 + 0.7 * motionE * pm + 0.25 * ironE), 0.035), 0.00035,
                             0.62)
            : followerCoeff (dt, std::max (relT, 34.0), 0.000006, 0.028);
    state.envelopeDb += (det - state.envelopeDb) * cEnv;

    double red;
    const double target = gainTarget (comp, state.envelopeDb, thr, knee, ratio, red);

    const double cGain = state.gainDb > target
                             ? followerCoeff (dt, std::max (comp.attackMs * (0.82 + 0.9 * gm), 0.04), 0.00035, 0.72)
                             : followerCoeff (dt, std::max (relT, 38.0), 0.000006, 0.034);
    state.gainDb += (target - state.gainDb) * cGain;

    state.colourDb += ((0.1 * state.tubeBias - 0.18 * gm) - state.colourDb) * coeffs.colourCoeff;

    state.crest = crestN;
    state.releaseMs = relT;

    if (comp.expander)
        return blendDb (state.colourDb + state.gainDb, comp.parallelMix);

    const double mk = comp.autoMakeup ? std::min (std::max (-state.gainDb * (0.125 + 0.025 * motionE), 0.0), 2.6) : 0.0;
    return blendDb (state.colourDb + state.gainDb + mk, unitClamp (std::max (comp.parallelMix, 0.88 + 0.1 * motionE)));
}

double processCleanCompressorState (const CompParams& comp, double rmsDb, double peakDb, double msPerSample,
                                    CompDynamicsState& state) noexcept
{
    return processCleanCompressorState (comp, rmsDb, peakDb, makeCompCoeffs (comp, msPerSample), state);
}

double processVariMotionCompressorState (const CompParams& comp, double rmsDb, double peakDb, double msPerSample,
                                         CompDynamicsState& state) noexcept
{
    return processVariMotionCompressorState (comp, rmsDb, peakDb, makeCompCoeffs (comp, msPerSample), state);
}

double processCompressorState (const CompParams& comp, double rmsDb, double peakDb, const CompCoeffs& coeffs,
                               CompDynamicsState& state) noexcept
{
    return runsClean (comp) ? processCleanCompressorState (comp, rmsDb, peakDb, coeffs, state)
                            : processVariMotionCompressorState (comp, rmsDb, peakDb, coeffs, state);
}

DynamicsGainDb dynamicsStageGainDb (const DynamicsChainParams& params, double riderDb, double compDb,
                                    double compStateGainDb) noexcept
{
    // Restores 16 % of the internal reduction and 8 % of a rider cut.
    const double makeup =
        params.autoMakeup
            ? std::min (0.08 * std::max (-riderDb, 0.0) + std::max (-0.16 * compStateGainDb, 0.0), makeupCeilingDb)
            : 0.0;
    return { makeup, riderDb + compDb + makeup + params.outputDb };
}

double dynamicsLinearGain (double db) noexcept { return gainOf (db); }

DynamicsSampleResult processDynamicsChainSample (DynamicsChainState& state, const DynamicsChainParams& params,
                                                 const DynamicsCoeffs& coeffs, std::int32_t window, double inL,
                                                 double inR, const float* lookL, const float* lookR,
                                                 std::int64_t lookEnd, std::int64_t lookPos) noexcept
{
    const auto r = processDetectorSample (state.detector, params.detector, coeffs.detector, window, inL, inR, lookL,
                                          lookR, lookEnd, lookPos);
    const double rider = processRiderState (params.rider, r.rmsDb, r.peakDb, r.crestDb, r.aheadDb, r.aheadDeltaDb,
                                            coeffs.comp.msPerSample, state.rider);

    // The compressor sees the levels after the rider.
    const double comp =
        processCompressorState (params.comp, rider + r.rmsDb, rider + r.peakDb, coeffs.comp, state.comp);
    const auto gain = dynamicsStageGainDb (params, rider, comp, state.comp.gainDb);
    const double g = dynamicsLinearGain (gain.totalDb);
    return { inL * g, inR * g, rider, comp, gain.makeupDb, gain.totalDb };
}

DynamicsSampleResult processDynamicsChainSample (DynamicsChainState& state, const DynamicsChainParams& params,
                                                 double sampleRate, std::int32_t window, double inL, double inR,
                                                 const float* lookL, const float* lookR, std::int64_t lookEnd,
                                                 std::int64_t lookPos, double msPerSample) noexcept
{
    return processDynamicsChainSample (state, params, makeDynamicsCoeffs (params, sampleRate, msPerSample), window, inL,
                                       inR, lookL, lookR, lookEnd, lookPos);
}
} // namespace zav::orvane
