#include "chain/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace zav::orvane
{
namespace
{
// Distance in units in the last place of the reference, or the absolute distance divided by the
// smallest normal spacing near 1 when the reference is tiny (a logarithm next to x = 1).
double errorUlps (double value, double reference)
{
    const auto ulp = std::max (std::abs (std::nextafter (reference, 0.0) - reference), 0x1p-60);
    return std::abs (value - reference) / ulp;
}

TEST (FastMath, ExpStaysWithinTwoUlpsOfTheLibrary)
{
    std::mt19937_64 rng (7);
    std::uniform_real_distribution<double> wide (-708.0, 708.0), audio (-40.0, 40.0), small (-1e-6, 1e-6);
    double worst = 0.0;
    for (int i = 0; i < 400000; ++i)
        for (auto x : { wide (rng), audio (rng), small (rng) })
            worst = std::max (worst, errorUlps (fastExp (x), std::exp (x)));
    EXPECT_LE (worst, 2.0);
}

TEST (FastMath, LogStaysWithinTwoUlpsOfTheLibrary)
{
    std::mt19937_64 rng (11);
    std::uniform_real_distribution<double> exponent (-1020.0, 1020.0), nearOne (-0.01, 0.01), unit (0.0, 1.0);
    double worst = 0.0;
    for (int i = 0; i < 400000; ++i)
        for (auto x : { std::exp2 (exponent (rng)), 1.0 + nearOne (rng), unit (rng) })
            worst = std::max (worst, errorUlps (fastLog (x), std::log (x)));
    EXPECT_LE (worst, 2.0);
}

TEST (FastMath, EdgesAreTheLibrarys)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto denormal = std::numeric_limits<double>::denorm_min();

    for (auto x : { -708.0, 708.0, -1e-300, 1e-300 })
        EXPECT_LE (errorUlps (fastExp (x), std::exp (x)), 2.0) << x;
    for (auto x : { 708.5, -708.5, 709.9, 710.0, -745.0, -746.0, inf, -inf })
        EXPECT_EQ (fastExp (x), std::exp (x)) << x;
    EXPECT_EQ (fastExp (0.0), 1.0);
    EXPECT_TRUE (std::isnan (fastExp (nan)));

    // Unity is exactly 0 dB.
    EXPECT_EQ (fastLog (1.0), 0.0);
    for (auto x : { 2.0, 0.5, std::numeric_limits<double>::min(), std::numeric_limits<double>::max() })
        EXPECT_LE (errorUlps (fastLog (x), std::log (x)), 2.0) << x;
    for (auto x : { denormal, 1e-310, inf, 0.0, -0.0 })
        EXPECT_EQ (fastLog (x), std::log (x)) << x;
    for (auto x : { -1.0, -inf, nan, -denormal })
        EXPECT_TRUE (std::isnan (fastLog (x))) << x;
}
} // namespace
} // namespace zav::orvane
