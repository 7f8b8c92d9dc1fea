#pragma once

#include "chain/ChainParams.h"

namespace zav::orvane
{
// One-pole coefficients at the oversampled rate, built once per block.
struct PhaseGuardCoeffs
{
    double powerRise = 1.0;  // 60 ms
    double powerFall = 1.0;  // 240 ms
    double gainFall = 1.0;   // 6 ms
    double gainRise = 1.0;   // 180 ms
    double enableRise = 1.0; // 160 ms
    double enableFall = 1.0; // 260 ms
};

struct PhaseGuardState
{
    double sideGain = 1.0;
    double midPower = 1e-12;
    double sidePower = 1e-12;
    double active = 0.0; // smoothed enable
};

PhaseGuardCoeffs makePhaseGuardCoeffs (double sampleRate) noexcept;

// Mono safety: keeps the side below a share of the mid that shrinks as side energy dominates.
void processPhaseGuard (PhaseGuardState& state, const PhaseGuardParams& params, const PhaseGuardCoeffs& coeffs,
                        double mid, double& side) noexcept;

// Left/right to mid/side, the guard, and back, on n consecutive pairs in place with (mid, side) in
// one vector: the same results to the last bit as rotating around processPhaseGuard pair by pair.
void processPhaseGuardBlock (PhaseGuardState& state, const PhaseGuardParams& params, const PhaseGuardCoeffs& coeffs,
                             double* left, double* right, int n) noexcept;
} // namespace zav::orvane
