#pragma once

#include "chain/ChainParams.h"

namespace zav::orvane
{
// The design values after per-block smoothing, one per channel.
struct EqCoeffSmoother
{
    double hpfHz = 10.0;
    double lowGainDb = 0.0;
    double lowFreqHz = 300.0;
    double midGainDb = 0.0;
    double midFreqHz = 4000.0;
    double midQ = 1.2;
    double highGainDb = 0.0;
    double highFreqHz = 10000.0;
    double driveDb = 0.0;
};

// Normalised so that a0 = 1; the default passes the signal unchanged.
struct BiquadCoeffs
{
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

struct EqCoeffSet
{
    BiquadCoeffs hpf;
    BiquadCoeffs lowShelf;
    BiquadCoeffs mid;
    BiquadCoeffs highShelf;
    BiquadCoeffs topShelf;
    double hpfHz = 10.0;  // smoothed corner; below 20 Hz the high-pass is out
    double driveDb = 0.0; // smoothed drive

    // Boost compensation for the boost sum it was worked out from, so the per-sample path only
    // recomputes it when called with other gains than the set was prepared with.
    double boostSumDb = 0.0;
    double boostGain = 1.0;
};

struct EqChannelState
{
    double hpfS1 = 0.0;
    double hpfS2 = 0.0;
    double lowS1 = 0.0;
    double lowS2 = 0.0;
    double midS1 = 0.0;
    double midS2 = 0.0;
    double highS1 = 0.0;
    double highS2 = 0.0;
    double topS1 = 0.0;
    double topS2 = 0.0;
    double enable = 0.0; // smoothed enable, 0..1
};

// Advances the smoother one step, so call it exactly once per block and channel.
EqCoeffSet prepareEqCoefficients (EqCoeffSmoother& smoother, const EqParams& eq, double sampleRate) noexcept;

// True when the equaliser is off and its ramp has settled: a sample would pass unchanged and leave
// the state as it is, so a run of samples may skip the stage altogether.
bool eqIsIdle (const EqChannelState& state, const EqParams& eq, double smoothing) noexcept;

double processEqSample (double x, EqChannelState& state, const EqParams& eq, const EqCoeffSet& set,
                        double smoothing) noexcept;
} // namespace zav::orvane
