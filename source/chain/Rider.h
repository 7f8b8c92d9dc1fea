#pragma once

#include "chain/ChainParams.h"

namespace zav::orvane
{
struct RiderState
{
    double levelDb = -90.0; // the rider's own smoothed level estimate
    double gainDb = 0.0;    // current rider gain, the output
    double holdMs = 0.0;    // remaining release-delay hold
};

// Rides the detected level toward the target; returns the new gain in dB.
double processRiderState (const RiderParams& params, double rmsDb, double peakDb, double crestDb, double aheadDb,
                          double aheadDeltaDb, double msPerSample, RiderState& state) noexcept;
} // namespace zav::orvane
