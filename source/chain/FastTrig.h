#pragma once

#include "chain/FastMath.h"

#include <cmath>
#include <cstdint>

// Sine and cosine for coefficient design (filter corners, window and sinc tables), from IEEE
// arithmetic only, so every platform designs the same filters. Within one unit in the last place
// for |x| up to 2^20; beyond that the argument is taken modulo the double nearest 2 pi (exact, but
// no longer the true angle), and infinities and NaN give NaN.
namespace zav::orvane
{
struct SinCos
{
    double sin;
    double cos;
};

namespace fastmath
{
constexpr double twoOverPi = 0x1.45f306dc9c883p-1;
// pi / 2 in three parts; the first two end in zeros, so k x part is exact for |k| < 2^20.
constexpr double piOver2Hi = 0x1.921fb544p+0;
constexpr double piOver2Mid = 0x1.0b4611a6p-34;
constexpr double piOver2Lo = 0x1.3198a2e037073p-69;
constexpr double twoPiDouble = 0x1.921fb54442d18p+2;
constexpr double trigReducesBelow = 0x1p20;

// Taylor series on |r| <= pi / 4 (plus rounding): the first term left out is below 1e-19.
inline double sinKernel (double r) noexcept
{
    const double z = r * r;
    const double p =
        -1.0 / 6.0
        + z * (1.0 / 120.0
               + z * (-1.0 / 5040.0
                      + z * (1.0 / 362880.0
                             + z * (-1.0 / 39916800.0
                                    + z * (1.0 / 6227020800.0
                                           + z * (-1.0 / 1307674368000.0 + z * (1.0 / 355687428096000.0)))))));
    // The sign is r's in any case; copying it keeps sin (-0) at -0.
    return std::copysign (r + r * z * p, r);
}

inline double cosKernel (double r) noexcept
{
    const double z = r * r;
    const double p =
        1.0 / 24.0
        + z * (-1.0 / 720.0
               + z * (1.0 / 40320.0
                      + z * (-1.0 / 3628800.0
                             + z * (1.0 / 479001600.0 + z * (-1.0 / 87178291200.0 + z * (1.0 / 20922789888000.0))))));
    // 1 - z/2 split so that its rounding error is carried into the small terms.
    const double half = 0.5 * z;
    const double w = 1.0 - half;
    return w + (((1.0 - w) - half) + z * z * p);
}
} // namespace fastmath

inline SinCos fastSinCos (double x) noexcept
{
    using namespace fastmath;

    if (!(std::abs (x) <= trigReducesBelow))
        x = std::isfinite (x) ? std::fmod (x, twoPiDouble) : x - x;

    // x = k pi / 2 + r, |r| <= pi / 4; k's low bits are those of the shifted sum.
    constexpr double shift = 0x1.8p52;
    const double shifted = x * twoOverPi + shift;
    const double k = shifted - shift;
    const double r = ((x - k * piOver2Hi) - k * piOver2Mid) - k * piOver2Lo;
    const auto quadrant = bitsOf (shifted) & 3;

    const double s = sinKernel (r), c = cosKernel (r);
    switch (quadrant)
    {
        case 0: return { s, c };
        case 1: return { c, -s };
        case 2: return { -s, -c };
        default: return { -c, s };
    }
}

inline double fastSin (double x) noexcept { return fastSinCos (x).sin; }
inline double fastCos (double x) noexcept { return fastSinCos (x).cos; }
} // namespace zav::orvane
