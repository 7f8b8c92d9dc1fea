#include "chain/PhaseGuard.h"

#include "chain/ChainMath.h"

#include <algorithm>
#include <cmath>

namespace zav::orvane
{
namespace
{
double onePole (double seconds, double sampleRate) noexcept { return 1.0 - fastExp (-1.0 / (seconds * sampleRate)); }

// The followers' rise/fall choice flips with every cycle of the audio: an indexed load costs less
// than the branch predictor's misses.
inline double pick (bool first, double a, double b) noexcept
{
    const double options[2] = { b, a };
    return options[first ? 1 : 0];
}
} // namespace

PhaseGuardCoeffs makePhaseGuardCoeffs (double sampleRate) noexcept
{
    PhaseGuardCoeffs c;
    c.powerRise = onePole (0.06, sampleRate);
    c.powerFall = onePole (0.24, sampleRate);
    c.gainFall = onePole (0.006, sampleRate);
    c.gainRise = onePole (0.18, sampleRate);
    c.enableRise = onePole (0.16, sampleRate);
    c.enableFall = onePole (0.26, sampleRate);
    return c;
}

namespace
{
constexpr double powerFloor = 1e-12;
constexpr double inactive = 0.0001;

// The enable ramp; false when the guard is out and only its gate recovers.
inline bool advanceEnable (PhaseGuardState& state, const PhaseGuardParams& params,
                           const PhaseGuardCoeffs& coeffs) noexcept
{
    const auto target = params.enabled ? 1.0 : 0.0;
    state.active += (target - state.active) * (target > state.active ? coeffs.enableRise : coeffs.enableFall);

    if (state.active <= inactive)
    {
        // Recover while off so switching on again starts from an open gate.
        state.sideGain += (1.0 - state.sideGain) * coeffs.gainRise;
        return false;
    }
    return true;
}

// The side after the guard, for the powers followed so far.
inline double guardSide (PhaseGuardState& state, const PhaseGuardCoeffs& coeffs, double side) noexcept
{
    constexpr double sideOnlyRatio = 0.1; // mid below a tenth of side: nothing mono-safe is left
    constexpr double closedGain = 0.000001;

    const auto midRms = std::sqrt (std::max (state.midPower, powerFloor));
    const auto sideRms = std::sqrt (std::max (state.sidePower, powerFloor));

    // 2LR / (L^2 + R^2) in mid/side terms: +1 identical, 0 side = mid, -1 opposite channels.
    const auto c = std::clamp (
        (state.midPower - state.sidePower) / std::max (state.midPower + state.sidePower, powerFloor), -1.0, 1.0);
    constexpr double riskSpan = 1.0 / 0.58; // from c = 0.08 down to c = -0.5
    const auto risk = std::clamp ((0.08 - c) * riskSpan, 0.0, 1.0);
    const auto nearNull = sideRms > 1e-8 && midRms < sideOnlyRatio * sideRms;

    const auto allowed = std::min (std::max (0.9 - 0.38 * risk, nearNull ? 0.0 : 0.18), 0.94);
    const auto limit = midRms * allowed;
    // At or below the limit the quotient is 1 or more, which the clamp turns into 1: the usual
    // case needs no division.
    const auto sideLevel = std::max (sideRms, 1e-9);
    const auto g = nearNull ? 0.0 : (limit >= sideLevel ? 1.0 : std::clamp (limit / sideLevel, 0.04, 1.0));

    state.sideGain += (g - state.sideGain) * pick (g < state.sideGain, coeffs.gainFall, coeffs.gainRise);
    side *= 1.0 + (state.sideGain - 1.0) * std::min (state.active, 1.0);

    if (nearNull && state.sideGain < closedGain)
        side = 0.0;
    return side;
}
} // namespace

void processPhaseGuard (PhaseGuardState& state, const PhaseGuardParams& params, const PhaseGuardCoeffs& coeffs,
                        double mid, double& side) noexcept
{
    if (!advanceEnable (state, params, coeffs))
        return;

    const auto mid2 = mid * mid;
    const auto side2 = side * side;
    state.midPower += (mid2 - state.midPower) * pick (mid2 > state.midPower, coeffs.powerRise, coeffs.powerFall);
    state.sidePower += (side2 - state.sidePower) * pick (side2 > state.sidePower, coeffs.powerRise, coeffs.powerFall);
    side = guardSide (state, coeffs, side);
}

void processPhaseGuardBlock (PhaseGuardState& state, const PhaseGuardParams& params, const PhaseGuardCoeffs& coeffs,
                             double* left, double* right, int n) noexcept
{
    using lanes::splat;

    auto s = state; // in registers: the pairs cannot alias it
    for (int k = 0; k < n; ++k)
    {
        // (l + r, l - r) x sqrt (1/2): subtracting is adding the negation, to the bit.
        const Lanes ms = (splat (left[k]) + Lanes{ right[k], -right[k] }) * splat (sqrtHalf);
        auto side = ms[1];
        if (advanceEnable (s, params, coeffs))
        {
            const Lanes ms2 = ms * ms;
            Lanes power{ s.midPower, s.sidePower };
            power += (ms2 - power) * (ms2 > power ? splat (coeffs.powerRise) : splat (coeffs.powerFall));
            s.midPower = power[0];
            s.sidePower = power[1];
            side = guardSide (s, coeffs, side);
        }
        lanes::store ((splat (ms[0]) + Lanes{ side, -side }) * splat (sqrtHalf), left, right, k);
    }
    state = s;
}
} // namespace zav::orvane
