#include "chain/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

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

TEST (FastMath, TwoLaneFormsGiveTheScalarResultsBitForBit)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> xs = { 0.0,     -0.0, 1.0,  -1.0,   708.0, -708.0, 708.5, -745.0, 710.0, inf, -inf, nan,
                               1e-310, -1e-310, 2.0, 0.5, std::numeric_limits<double>::min(),
                               std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min() };
    std::mt19937_64 rng (3);
    std::uniform_real_distribution<double> exponent (-1020.0, 1020.0), audio (-60.0, 60.0), sign (-1.0, 1.0);
    for (int i = 0; i < 200000; ++i)
    {
        xs.push_back (std::exp2 (exponent (rng)));
        xs.push_back (audio (rng));
        xs.push_back (1.0 + sign (rng) * 0.001);
    }

    const auto same = [] (double a, double b)
    { return std::memcmp (&a, &b, sizeof a) == 0 || (std::isnan (a) && std::isnan (b)); };
    // Every value in each lane, next to every kind of neighbour in the other.
    for (std::size_t i = 0; i < xs.size(); ++i)
    {
        const auto other = xs[(i * 7919) % xs.size()];
        for (const Lanes x : { Lanes{ xs[i], other }, Lanes{ other, xs[i] } })
        {
            const auto e = fastExp (x), l = fastLog (x);
            for (int lane = 0; lane < 2; ++lane)
            {
                ASSERT_TRUE (same (e[lane], fastExp (x[lane]))) << "exp " << x[lane];
                ASSERT_TRUE (same (l[lane], fastLog (x[lane]))) << "log " << x[lane];
            }
        }
    }
}
} // namespace
} // namespace zav::orvane
