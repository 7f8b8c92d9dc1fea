// The render tool's drive search against loudness curves of known shape, without rendering.

#include "LoudnessTarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace orvane::test
{
namespace
{
using render::DrivePass;
using render::DriveSearch;
using Status = DriveSearch::Status;

struct Curve
{
    std::function<double (double)> loudness;
    std::function<double (double)> truePeak = [] (double) { return -1.0; };
};

struct Outcome
{
    Status status;
    int passes;
    DrivePass kept;
};

Outcome runSearch (const Curve& curve, double target, double start = 0.0, double lowest = -24.0, double highest = 24.0)
{
    constexpr double peakLimit = -0.95;
    DriveSearch search (target, 0.25, lowest, highest, start, 8);
    while (search.getStatus() == Status::searching)
    {
        const double d = search.nextDrive();
        EXPECT_GE (d, lowest);
        EXPECT_LE (d, highest);
        DrivePass pass;
        pass.drive = d;
        pass.loudnessLufs = curve.loudness (d);
        pass.truePeakDb = curve.truePeak (d);
        pass.peakHeld = pass.truePeakDb <= peakLimit;
        search.add (pass);
    }
    return { search.getStatus(), static_cast<int> (search.getPasses().size()),
             search.getPasses()[static_cast<size_t> (search.bestPass())] };
}

// A limiter's loudness curve: one for one below the knee, then ever flatter toward a wall.
double saturating (double d)
{
    const double linear = -20.0 + d;
    return linear < -12.0 ? linear : -12.0 + 6.0 * std::tanh ((linear + 12.0) / 6.0);
}

TEST (DriveSearch, ReachesTargetsAlongTheWholeCurveInAFewPasses)
{
    const struct
    {
        const char* what;
        std::function<double (double)> loudness;
        double target;
    } cases[] = {
        { "straight, louder", [] (double d) { return -20.0 + d; }, -14.0 },
        { "straight, quieter", [] (double d) { return -20.0 + d; }, -31.0 },
        { "saturating, near the wall", saturating, -6.5 },
        { "saturating, in the knee", saturating, -11.0 },
        // Auto make-up backing off: the loudness falls for a while as the drive rises.
        { "dip in the middle", [] (double d) { return -20.0 + d - 3.0 * std::max (0.0, 1.0 - std::abs (d - 6.5) / 2.5); }, -14.0 },
        { "steps", [] (double d) { return -20.0 + std::floor (d / 1.5) * 1.5 + 0.7; }, -13.1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto outcome = runSearch ({ c.loudness }, c.target);
        EXPECT_EQ (outcome.status, Status::reached) << DriveSearch::statusName (outcome.status);
        EXPECT_NEAR (outcome.kept.loudnessLufs, c.target, 0.25);
        EXPECT_LE (outcome.passes, 6);
    }
}

TEST (DriveSearch, SaysWhichBoundStoppedIt)
{
    const struct
    {
        const char* what;
        Curve curve;
        double target;
        Status status;
        double keptDrive;
    } cases[] = {
        { "too quiet even at the top", { saturating }, -3.0, Status::stoppedAtHighest, 24.0 },
        { "too loud even at the bottom", { [] (double d) { return -5.0 + 0.1 * d; } }, -23.0, Status::stoppedAtLowest, -24.0 },
        // The true peak breaks the limit from +3 dB up, where the output is still too quiet.
        { "true peak first", { saturating, [] (double d) { return d > 3.0 ? 0.5 : -1.5; } }, -9.0, Status::stoppedByPeak, 3.0 },
        // Loudness that jumps across the target between two neighbouring drives.
        { "a jump", { [] (double d) { return d < 5.0 ? -20.0 : -10.0; } }, -15.0, Status::outOfPasses, std::nan ("") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto outcome = runSearch (c.curve, c.target);
        EXPECT_EQ (outcome.status, c.status) << DriveSearch::statusName (outcome.status);
        if (! std::isnan (c.keptDrive))
        {
            EXPECT_NEAR (outcome.kept.drive, c.keptDrive, 0.5);
        }
        EXPECT_TRUE (outcome.kept.peakHeld);
        EXPECT_LE (outcome.passes, 8);
    }
}

TEST (DriveSearch, KeepsThePassClosestToTheTargetWithinThePeakLimit)
{
    DriveSearch search (-14.0, 0.25, -24.0, 24.0, 0.0, 3);
    search.add ({ 0.0, -18.0, -3.0, true, 1.0 });
    search.add ({ 4.0, -14.1, 0.2, false, 1.0 }); // closest in loudness, but over the peak limit
    search.add ({ 2.0, -15.5, -1.2, true, 1.0 });
    EXPECT_EQ (search.getStatus(), Status::outOfPasses);
    EXPECT_EQ (search.bestPass(), 2);
}
} // namespace
} // namespace orvane::test
