#pragma once

#include "chain/ChainParams.h"

namespace zav::orvane
{
struct PreampChannelState
{
    double dcIn = 0.0;   // previous saturator output
    double dcOut = 0.0;  // previous DC-blocker output
    double enable = 0.0; // smoothed enable, 0..1
    double mix = 0.0;    // smoothed mix, 0..1
};

// Everything of the stage that depends only on the block's parameters and rate.
struct PreampCoeffs
{
    double driveGain = 1.0;
    double outGain = 1.0;
    double shapeD = 0.038;
    double shapeI = 0.24;
    double dcPole = 1.0; // DC blocker pole, exp (-2 pi 7 / fs)
};

PreampCoeffs makePreampCoeffs (const PreampParams& params, double sampleRate) noexcept;

// Even-harmonic saturator with DC blocker, soft limit at +30 dBFS, trim and dry/wet blend.
// True when the stage is off and its ramps have settled: a sample would pass unchanged and leave
// the state as it is, so a run of samples may skip the stage altogether.
bool preampIsIdle (const PreampChannelState& state, const PreampParams& params, double smoothing) noexcept;

double preampProcess (double x, PreampChannelState& state, const PreampParams& params, double smoothing,
                      double sampleRate) noexcept;

// Same result, with the per-block constants computed once by makePreampCoeffs.
double preampProcess (double x, PreampChannelState& state, const PreampParams& params, double smoothing,
                      const PreampCoeffs& coeffs) noexcept;
} // namespace zav::orvane
