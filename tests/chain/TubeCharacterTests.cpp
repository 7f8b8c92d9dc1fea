#include "chain/TubeCharacter.h"

#include "chain/ChainMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace zav::orvane
{
namespace
{
constexpr double fs = 192000.0;

// The stage's formulas written out once more, plainly, for one sample on a fresh state.
double expectedFirstSample (const TubeCharacterParams& p, double grDb, double programMemory, double grMemory, double x,
                            double evenOffset)
{
    const auto m = p.architecture == 2 ? 1.18 : p.architecture == 3 ? 0.82 : 1.0;
    const auto tubeE = std::clamp (p.tubeDna * m, 0.0, 1.0);
    const auto ironE = std::clamp (p.iron * m, 0.0, 1.0);
    const auto motionE = std::clamp (p.motion * m, 0.0, 1.0);
    const auto grN = std::min (std::abs (grDb) / 12.0, 1.0);
    const auto cFast = 1.0 - std::exp (-1.0 / (0.018 * fs));
    const auto cSlow = 1.0 - std::exp (-1.0 / (0.24 * fs));
    const auto amt = std::clamp (0.0025 + 0.01 * tubeE + 0.005 * ironE + 0.006 * grN * motionE, 0.0, 0.024);
    const auto thd = std::clamp (p.thdMix, 0.0, 1.0);
    const auto s = 1.0 - 0.006 * std::min (std::max (grMemory, 0.0), 1.0);
    const auto even = 0.58 + 0.18 * std::clamp (programMemory, 0.0, 1.0) + evenOffset;
    const auto odd = 0.35 + 0.3 * ironE;
    const auto power = x * x * cSlow;
    const auto low = x * cFast;
    const auto y =
        s * (x + thd * amt * (even * (x * x - power) - odd * x * x * x) + amt * 0.35 * grN * motionE * (x - low));
    return std::clamp (y, -1.05, 1.05);
}

TEST (TubeCharacter, FirstSampleMatchesTheFormulasAcrossSettings)
{
    struct Row
    {
        const char* name;
        TubeCharacterParams params;
        double grDb, programMemory, grMemory, x;
    };
    const Row rows[] = {
        { "defaults, no reduction", {}, 0.0, 0.0, 0.0, 0.5 },
        { "defaults, 6 dB reduction, memories", {}, -6.0, 0.4, 0.2, -0.7 },
        { "Radi-Dizodi II at maximum, 20 dB reduction", { 2, 1.0, 1.0, 1.0, 1.0 }, -20.0, 1.0, 0.46, 0.9 },
        { "Radi-Dizodi III", { 3, 0.8, 0.5, 0.9, 0.7 }, -3.0, 0.2, 0.1, 0.3 },
        { "memories outside their ranges", {}, -3.0, 2.5, 7.0, 0.4 },
        { "THD mix above 1 acts as 1", { 1, 0.5, 0.5, 0.5, 3.0 }, -2.0, 0.5, 0.1, 0.8 },
        { "over-range input is limited", {}, 0.0, 0.0, 0.0, 1.2 },
        { "over-range negative input is limited", {}, -12.0, 0.0, 0.0, -1.3 },
    };

    for (const auto& row : rows)
    {
        TubeCharacterState state;
        auto l = row.x, r = row.x;
        applyVariMotionTubeCharacter (state, row.params, row.grDb, row.programMemory, row.grMemory, fs, l, r);
        EXPECT_NEAR (l, expectedFirstSample (row.params, row.grDb, row.programMemory, row.grMemory, row.x, -0.025),
                     1e-12)
            << row.name;
        EXPECT_NEAR (r, expectedFirstSample (row.params, row.grDb, row.programMemory, row.grMemory, row.x, +0.025),
                     1e-12)
            << row.name;
        EXPECT_LE (std::abs (l), 1.05) << row.name;
        EXPECT_LE (std::abs (r), 1.05) << row.name;
    }
}

TEST (TubeCharacter, ThdMixZeroWithoutReductionOnlyAppliesTheSag)
{
    for (const auto grMemory : { 0.0, 0.23, 0.46, 3.0 })
    {
        TubeCharacterParams p;
        p.thdMix = 0.0;
        TubeCharacterState state;
        const auto sag = 1.0 - 0.006 * std::min (grMemory, 1.0);
        for (int i = 0; i < 2000; ++i)
        {
            const auto x = 0.8 * std::sin (0.01 * i);
            auto l = x, r = -x;
            applyVariMotionTubeCharacter (state, p, 0.0, 0.7, grMemory, fs, l, r);
            ASSERT_NEAR (l, sag * x, 1e-15) << "grMemory " << grMemory << " sample " << i;
            ASSERT_NEAR (r, -sag * x, 1e-15) << "grMemory " << grMemory << " sample " << i;
        }
    }
}

TEST (TubeCharacter, DepthNeverExceedsItsCap)
{
    // With THD mix 1 and no memories, a small input isolates amt in the even term:
    // y - x = amt ((even - 0.025) (x^2 - power) - odd x^3) + motion term; compare against the cap.
    TubeCharacterParams p{ 2, 1.0, 1.0, 1.0, 1.0 };
    TubeCharacterState state;
    const auto x = 0.5;
    auto l = x, r = x;
    applyVariMotionTubeCharacter (state, p, -24.0, 0.0, 0.0, fs, l, r);

    const auto cSlow = 1.0 - std::exp (-1.0 / (0.24 * fs));
    const auto cFast = 1.0 - std::exp (-1.0 / (0.018 * fs));
    const auto colour = (0.58 - 0.025) * (x * x - x * x * cSlow) - 0.65 * x * x * x;
    const auto motion = 0.35 * (x - x * cFast);
    const auto amt = (l - x) / (colour + motion);
    EXPECT_NEAR (amt, 0.0235, 1e-12); // every term at its maximum still sits below 0.024
    EXPECT_LE (amt, 0.024);
}

TEST (TubeCharacter, IdenticalChannelsComeOutSlightlyDifferent)
{
    TubeCharacterParams p;
    TubeCharacterState state;
    double largestDifference = 0.0;
    for (int i = 0; i < 4000; ++i)
    {
        const auto x = 0.9 * std::sin (2.0 * pi * 1000.0 * i / fs);
        auto l = x, r = x;
        applyVariMotionTubeCharacter (state, p, -4.0, 0.3, 0.1, fs, l, r);
        largestDifference = std::max (largestDifference, std::abs (l - r));
    }
    // 0.05 x amt x x^2 at the peaks: audible as a slight width, far below the signal.
    EXPECT_GT (largestDifference, 1e-4);
    EXPECT_LT (largestDifference, 1e-3);
}
} // namespace
} // namespace zav::orvane
