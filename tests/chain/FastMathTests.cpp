#include "chain/ChainMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace zav::orvane
{
namespace
{
using Reference = long double;
constexpr auto inf = std::numeric_limits<double>::infinity();
constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
constexpr auto denormMin = std::numeric_limits<double>::denorm_min();

// Where long double is no wider than double the reference itself is off by up to half a unit.
constexpr double referenceSlack = sizeof (Reference) > sizeof (double) ? 0.0 : 1.0;

// Distance from the (wider) reference in units in the last place of the double nearest it;
// a subnormal's unit is the smallest subnormal. Where the result is near 0 through cancellation
// (a logarithm next to 1), the unit is taken no smaller than `floor`.
double errorUlps (double value, Reference reference, double floor = denormMin)
{
    const auto nearest = std::abs (static_cast<double> (reference));
    const auto ulp = std::max (std::nextafter (nearest, inf) - nearest, floor);
    return static_cast<double> (std::abs (static_cast<Reference> (value) - reference) / ulp);
}

// Sine and cosine in long double from the arguments' own reduction by pi/2 and Taylor series on
// [-pi/4, pi/4]. Some C libraries' long-double sine is the x87 instruction, which reduces by a
// 66-bit pi and is off by some 20 ulp of a double next to multiples of pi (MinGW's is). Where long
// double is double, the C library's own is the better reference.
struct Reduced
{
    Reference r;
    int quadrant;
};

Reduced reduceByHalfPi (Reference x)
{
    // pi/2 in three pieces; the first two are short enough that k times them is exact for
    // |k| < 2^14, so x - k pi/2 keeps its bits even where it nearly cancels.
    constexpr Reference halfPi1 = 0x1.921fb54442d1p+0L;
    constexpr Reference halfPi2 = 0x8469898cc517p-96L;
    constexpr Reference halfPi3 = 0x1.b839a252049c1114cf98p-104L;
    constexpr Reference twoOverPi = 0.636619772367581343075535053490057448L;
    const auto k = std::floor (x * twoOverPi + 0.5L);
    return { ((x - k * halfPi1) - k * halfPi2) - k * halfPi3, static_cast<int> (static_cast<long long> (k) & 3) };
}

// Horner form, smallest terms first; 12 terms reach past long double's precision at pi/4.
Reference taylorSin (Reference r)
{
    const auto r2 = r * r;
    Reference t = 1.0L;
    for (int n = 12; n >= 1; --n)
        t = 1.0L - r2 / ((2.0L * n) * (2.0L * n + 1.0L)) * t;
    return r * t;
}

Reference taylorCos (Reference r)
{
    const auto r2 = r * r;
    Reference t = 1.0L;
    for (int n = 12; n >= 1; --n)
        t = 1.0L - r2 / ((2.0L * n - 1.0L) * (2.0L * n)) * t;
    return t;
}

Reference referenceSin (Reference x)
{
    if (sizeof (Reference) == sizeof (double))
        return std::sin (x);
    const auto [r, quadrant] = reduceByHalfPi (x);
    const Reference values[] = { taylorSin (r), taylorCos (r), -taylorSin (r), -taylorCos (r) };
    return values[quadrant];
}

Reference referenceCos (Reference x)
{
    if (sizeof (Reference) == sizeof (double))
        return std::cos (x);
    const auto [r, quadrant] = reduceByHalfPi (x);
    const Reference values[] = { taylorCos (r), -taylorSin (r), -taylorCos (r), taylorSin (r) };
    return values[quadrant];
}

bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0 || (std::isnan (a) && std::isnan (b)); }

// Points spread evenly over [lo, hi], and for domains that span decades, spread evenly in log
// over [lo, hi] (lo > 0) with both signs when asked.
std::vector<double> linearSweep (double lo, double hi, int n)
{
    std::vector<double> xs;
    for (int i = 0; i <= n; ++i)
        xs.push_back (lo + (hi - lo) * i / n);
    return xs;
}

std::vector<double> logSweep (double lo, double hi, int n, bool bothSigns)
{
    std::vector<double> xs;
    const Reference step = std::pow (static_cast<Reference> (hi) / lo, 1.0L / n);
    Reference x = lo;
    for (int i = 0; i <= n; ++i, x *= step)
    {
        x = std::min (x, static_cast<Reference> (hi));
        xs.push_back (static_cast<double> (x));
        if (bothSigns)
            xs.push_back (-static_cast<double> (x));
    }
    return xs;
}

struct ErrorCase
{
    const char* name;
    std::function<double (double)> f;
    std::function<Reference (Reference)> reference;
    std::vector<double> domain;
    double boundUlps;
    double ulpFloor = denormMin;
};

// Each function against a wider reference over the whole domain the chain and the processor use
// it on (and beyond): exp on followers, gains and dB conversions of any size, log on any positive
// level, tanh on any drive, sin and cos on filter corners, windows and sinc taps.
TEST (FastMath, EachFunctionStaysWithinItsErrorBoundOverItsDomain)
{
    // The sine and cosine references first, where the reduction is hardest (values to 22 digits).
    if (sizeof (Reference) > sizeof (double))
    {
        struct Row
        {
            double x;
            Reference sin, cos;
        };
        const Row rows[] = {
            { 3.141592653589793, 1.224646799147353177226e-16L, -1.0L },
            { 40.840704496667314, -1.960672839908941798962e-15L, -1.0L },
            { 62.83185307179586, -2.449293598294706354452e-15L, 1.0L },
            { -59.69024, -2.041820606726078863358e-5L, -9.999999997915484304757e-1L },
            { -14.137173333333337, -9.999999999795700221085e-1L, -6.392179267083366965469e-6L },
        };
        for (const auto& row : rows)
        {
            EXPECT_LE (std::abs (referenceSin (row.x) - row.sin), 0x1p-60L * std::abs (row.sin)) << row.x;
            EXPECT_LE (std::abs (referenceCos (row.x) - row.cos), 0x1p-60L * std::abs (row.cos)) << row.x;
        }
    }

    const ErrorCase cases[] = {
        { "exp, the whole normal range", [] (double x) { return fastExp (x); }, [] (Reference x) { return std::exp (x); },
          linearSweep (-708.0, 708.0, 600000), 2.0 },
        { "exp, tiny arguments", [] (double x) { return fastExp (x); }, [] (Reference x) { return std::exp (x); },
          logSweep (1e-300, 1.0, 100000, true), 2.0 },
        { "exp, results near the double range's ends", [] (double x) { return fastExp (x); },
          [] (Reference x) { return std::exp (x); }, linearSweep (-745.13, -708.0, 100000), 2.0 },
        { "exp, up to overflow", [] (double x) { return fastExp (x); }, [] (Reference x) { return std::exp (x); },
          linearSweep (708.0, 709.78, 20000), 2.0 },
        { "log, every positive double", [] (double x) { return fastLog (x); }, [] (Reference x) { return std::log (x); },
          logSweep (denormMin, std::numeric_limits<double>::max(), 600000, false), 2.0 },
        // Next to 1 the table's log (c) and r nearly cancel: the bound is absolute there, 2^-59.
        { "log, next to 1", [] (double x) { return fastLog (x); }, [] (Reference x) { return std::log (x); },
          linearSweep (0.99, 1.01, 200001), 2.0, 0x1p-60 },
        { "tanh, every magnitude", [] (double x) { return fastTanh (x); }, [] (Reference x) { return std::tanh (x); },
          logSweep (1e-300, 40.0, 200000, true), 2.0 },
        { "tanh, around the change of form", [] (double x) { return fastTanh (x); },
          [] (Reference x) { return std::tanh (x); }, linearSweep (-1.0, 1.0, 200000), 2.0 },
        { "sin", [] (double x) { return fastSin (x); }, referenceSin,
          linearSweep (-64.0, 64.0, 300000), 2.0 },
        { "cos", [] (double x) { return fastCos (x); }, referenceCos,
          linearSweep (-64.0, 64.0, 300000), 2.0 },
        { "sin, tiny arguments", [] (double x) { return fastSin (x); }, referenceSin,
          logSweep (1e-300, 1.0, 100000, true), 2.0 },
        // The rounding of dB x ln 10 / 20 grows with the level: a relative 1.5e-16 per 10 dB.
        { "10^(dB / 20) from -24 to +24 dB", [] (double x) { return decibelsToGain (x); },
          [] (Reference x) { return std::pow (10.0L, x / 20.0L); }, linearSweep (-24.0, 24.0, 200000), 6.0 },
        { "10^(dB / 20) from -240 to -24 dB", [] (double x) { return decibelsToGain (x); },
          [] (Reference x) { return std::pow (10.0L, x / 20.0L); }, linearSweep (-240.0, -24.0, 200000), 40.0 },
    };

    for (const auto& c : cases)
    {
        double worst = 0.0, worstAt = 0.0;
        for (const double x : c.domain)
        {
            const auto e = errorUlps (c.f (x), c.reference (x), c.ulpFloor);
            if (!(e <= worst))
            {
                worst = e;
                worstAt = x;
            }
        }
        EXPECT_LE (worst, c.boundUlps + referenceSlack) << c.name << ", worst at " << worstAt;
        std::printf ("  %-45s worst %.3f ulp\n", c.name, worst);
    }
}

// A level in dB carries its error in dB, not relative to itself: near 0 dB the log is tiny.
TEST (FastMath, DecibelsAreWithinATinyFractionOfADecibel)
{
    double worst = 0.0;
    for (const double x : logSweep (1.0000001e-6, 1e6, 400000, false))
        worst = std::max (worst, static_cast<double> (std::abs (decibels (x) - 20.0L * std::log10 (static_cast<Reference> (x)))));
    EXPECT_LE (worst, 1e-13);
    EXPECT_EQ (decibels (1.0), 0.0);
    EXPECT_EQ (decibels (1e-6), -90.0);
}

TEST (FastMath, EdgesHaveDefinedResults)
{
    const double largest = std::numeric_limits<double>::max();
    struct Row
    {
        const char* name;
        double value, expected;
    };
    const Row rows[] = {
        { "exp (0)", fastExp (0.0), 1.0 },
        { "exp (-0)", fastExp (-0.0), 1.0 },
        { "exp (inf)", fastExp (inf), inf },
        { "exp (-inf)", fastExp (-inf), 0.0 },
        { "exp past overflow", fastExp (709.8), inf },
        { "exp past underflow", fastExp (-745.2), 0.0 },
        { "exp down to the smallest subnormal", fastExp (-745.0), denormMin },
        { "log (1)", fastLog (1.0), 0.0 },
        { "log (0)", fastLog (0.0), -inf },
        { "log (-0)", fastLog (-0.0), -inf },
        { "log (inf)", fastLog (inf), inf },
        { "tanh (inf)", fastTanh (inf), 1.0 },
        { "tanh (-inf)", fastTanh (-inf), -1.0 },
        { "tanh (20)", fastTanh (20.0), 1.0 },
        { "tanh (-1e300)", fastTanh (-1e300), -1.0 },
        { "tanh (-0)", fastTanh (-0.0), -0.0 },
        { "sin (0)", fastSin (0.0), 0.0 },
        { "sin (-0)", fastSin (-0.0), -0.0 },
        { "cos (0)", fastCos (0.0), 1.0 },
    };
    for (const auto& row : rows)
        EXPECT_TRUE (sameBits (row.value, row.expected)) << row.name << " gave " << row.value;

    EXPECT_LE (errorUlps (fastExp (709.78), std::exp (static_cast<Reference> (709.78))), 2.0);
    EXPECT_LE (errorUlps (fastLog (largest), std::log (static_cast<Reference> (largest))), 2.0);
    EXPECT_LE (errorUlps (fastLog (denormMin), std::log (static_cast<Reference> (denormMin))), 2.0);

    for (const double x : { nan, -nan })
        for (const double y : { fastExp (x), fastLog (x), fastTanh (x), fastSin (x), fastCos (x) })
            EXPECT_TRUE (std::isnan (y));
    for (const double x : { -1.0, -inf, -denormMin })
        EXPECT_TRUE (std::isnan (fastLog (x))) << x;
    for (const double x : { inf, -inf })
        EXPECT_TRUE (std::isnan (fastSin (x)) && std::isnan (fastCos (x))) << x;
    // Out of the reduced range: no longer the true angle, but a bounded value, the same every time.
    for (const double x : { 1e300, -3e7, largest })
    {
        const auto sc = fastSinCos (x);
        EXPECT_LE (std::abs (sc.sin), 1.0) << x;
        EXPECT_LE (std::abs (sc.cos), 1.0) << x;
    }
}

TEST (FastMath, TwoLaneFormsGiveTheScalarResultsBitForBit)
{
    std::vector<double> xs = { 0.0,    -0.0,   1.0,   -1.0, 708.0,  -708.0, 708.5,   -745.0, 710.0,
                               inf,    -inf,   nan,   1e-310, -1e-310, 2.0,   0.5,    0.625,  -0.625,
                               22.0,   -22.0,  30.0,  std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
                               denormMin };
    std::mt19937_64 rng (3);
    std::uniform_real_distribution<double> exponent (-1020.0, 1020.0), audio (-60.0, 60.0), sign (-1.0, 1.0);
    for (int i = 0; i < 200000; ++i)
    {
        xs.push_back (std::exp2 (exponent (rng)));
        xs.push_back (audio (rng));
        xs.push_back (1.0 + sign (rng) * 0.001);
        xs.push_back (sign (rng));
    }

    // Every value in each lane, next to every kind of neighbour in the other.
    for (std::size_t i = 0; i < xs.size(); ++i)
    {
        const auto other = xs[(i * 7919) % xs.size()];
        for (const Lanes x : { Lanes{ xs[i], other }, Lanes{ other, xs[i] } })
        {
            const auto e = fastExp (x), l = fastLog (x), t = fastTanh (x);
            for (int lane = 0; lane < 2; ++lane)
            {
                ASSERT_TRUE (sameBits (e[lane], fastExp (x[lane]))) << "exp " << x[lane];
                ASSERT_TRUE (sameBits (l[lane], fastLog (x[lane]))) << "log " << x[lane];
                ASSERT_TRUE (sameBits (t[lane], fastTanh (x[lane]))) << "tanh " << x[lane];
            }
        }
    }
}
} // namespace
} // namespace zav::orvane
