#pragma once

#include "MixFigures.h"

namespace zav::orvane
{
// The equaliser settings the assistant moves, in the parameters' own units.
struct EqShape
{
    double hpfHz = 0.0; // below 20 Hz the high-pass is out
    double lowGainDb = 0.0;
    double lowFreqHz = 300.0;
    double midGainDb = 0.0;
    double midFreqHz = 4000.0;
    double midQ = 1.2;
    double highGainDb = 0.0;
    double highFreqHz = 10000.0;
};

// The limits of a careful mastering move: broad shelves, one gentle bell.
struct EqLimits
{
    double shelfDb = 6.0;
    double bellDb = 4.5;
    double smallestMoveDb = 0.5; // a gain under this is left at 0
};

// The equaliser's response per band (power averaged over each band), dB, as the chain designs it at
// four times the host rate, the fixed top shelf included. Bands the host rate cannot hold read 0.
ToneCurve eqResponse (const EqShape& shape, double hostRate) noexcept;

struct EqFit
{
    EqShape shape;
    ToneCurve responseDb {};
    double beforeRmsDb = 0.0; // deviation RMS over the weighted bands, before and with the EQ
    double afterRmsDb = 0.0;
};

// The shelves and bell that best bend a deviation from the target back toward it (weighted least
// squares over a grid of corners, gains capped and rounded to 0.1 dB). The high-pass is taken as
// given in `start` (it answers rumble, not balance). Deterministic.
EqFit fitEq (const ToneCurve& deviationDb, const std::array<bool, toneBandCount>& counted, double hostRate,
             const EqShape& start, const EqLimits& limits = {});
} // namespace zav::orvane
