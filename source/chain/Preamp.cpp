#include "chain/Preamp.h"

#include "chain/ChainMath.h"

#include <algorithm>
#include <cmath>

namespace zav::orvane
{
namespace
{
constexpr double dcCornerHz = 7.0;
constexpr double limitLevel = 31.622776601683793; // +30 dBFS
constexpr double limitKnee = 0.7;                 // share of limitLevel where the bend starts

// Ramps run on every call; false when the module has faded out and must leave the sample alone.
inline bool advanceRamps (PreampChannelState& state, const PreampParams& params, double smoothing) noexcept
{
    state.enable += ((params.enabled ? 1.0 : 0.0) - state.enable) * smoothing;
    state.mix += (std::clamp (params.mix, 0.0, 1.0) - state.mix) * smoothing;
    return params.enabled || state.enable > 0.000001;
}

inline double processActive (double x, PreampChannelState& state, const PreampCoeffs& coeffs) noexcept
{
    const double u = coeffs.driveGain * x;
    const double e = fastTanh (u * coeffs.shapeD);
    const double y = (e + 0.015 * coeffs.shapeI * (e * e)) / coeffs.shapeD;

    double z = 0.0;

    // Only a non-finite input gets here with a non-finite y; keeping it out of the DC blocker
    // stops one bad sample from silencing the wet path for good.
    if (std::isfinite (y))
    {
        z = y - state.dcIn + coeffs.dcPole * state.dcOut;
        state.dcIn = y;
        state.dcOut = z;

        const double k = z / limitLevel;
        const double absK = std::abs (k);

        if (absK >= limitKnee)
            z = std::copysign (limitLevel * (limitKnee + 0.3 * fastTanh ((absK - limitKnee) / 0.3)), k);
    }

    const double wet = coeffs.outGain * z;
    const double m = x * (1.0 - state.mix) + state.mix * wet;
    return x * (1.0 - state.enable) + state.enable * m;
}
} // namespace

PreampCoeffs makePreampCoeffs (const PreampParams& params, double sampleRate) noexcept
{
    PreampCoeffs c;
    const double d = std::clamp (params.driveDb, -18.0, 18.0);
    const double amount = std::abs (d) / 18.0; // -18 dB drives the shape as hard as +18 dB
    c.driveGain = decibelsToGain (d);
    c.outGain = decibelsToGain (std::clamp (params.outputDb, -18.0, 6.0));
    c.shapeD = 0.038 * std::sqrt (1.0 + 1.05 * amount);
    c.shapeI = 0.24 + 0.05 * amount;
    c.dcPole = fastExp (-2.0 * pi * dcCornerHz / std::max (sampleRate, 1.0));
    return c;
}

bool preampIsIdle (const PreampChannelState& state, const PreampParams& params, double smoothing) noexcept
{
    auto next = state;
    return !advanceRamps (next, params, smoothing) && next.enable == state.enable && next.mix == state.mix;
}

double preampProcess (double x, PreampChannelState& state, const PreampParams& params, double smoothing,
                      double sampleRate) noexcept
{
    if (!advanceRamps (state, params, smoothing))
        return x;

    return processActive (x, state, makePreampCoeffs (params, sampleRate));
}

double preampProcess (double x, PreampChannelState& state, const PreampParams& params, double smoothing,
                      const PreampCoeffs& coeffs) noexcept
{
    if (!advanceRamps (state, params, smoothing))
        return x;

    return processActive (x, state, coeffs);
}
} // namespace zav::orvane
