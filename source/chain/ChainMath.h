#pragma once

#include "chain/FastMath.h"
#include "chain/FastTrig.h"

#include <algorithm>

// Constants and small conversions the stages share.
namespace zav::orvane
{
constexpr double pi = 3.141592653589793;
constexpr double sqrtHalf = 0.7071067811865476;
constexpr double decibelsPerNeper = 8.685889638065037;    // 20 / ln 10
constexpr double nepersPerDecibel = 0.11512925464970229; // ln 10 / 20

inline double unitClamp (double v) noexcept { return std::clamp (v, 0.0, 1.0); }

// 20 log10 through the natural logarithm, which is cheaper and differs only in the last bits;
// -90 at and below 1e-6.
inline double decibels (double v) noexcept { return v > 0.000001 ? decibelsPerNeper * fastLog (v) : -90.0; }

// 10^(dB / 20) through the exponential.
inline double decibelsToGain (double db) noexcept { return fastExp (db * nepersPerDecibel); }

// clamp (1 - exp (-dt / t), lo, hi). 1 - exp (-x) never exceeds x by more than rounding, so an x
// clearly below lo lands on lo and the exponential can be skipped; at high rates the slow
// followers sit on their floors most of the time.
inline double followerCoeff (double dt, double timeMs, double lo, double hi) noexcept
{
    const double x = dt / timeMs;

    if (x + 1e-15 < lo)
        return lo;

    return std::clamp (1.0 - fastExp (-x), lo, hi);
}
} // namespace zav::orvane
