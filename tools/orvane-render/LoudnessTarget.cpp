#include "LoudnessTarget.h"

#include "HostedPlugin.h"

#include <algorithm>
#include <cmath>

namespace orvane::render
{
namespace
{
constexpr double driveResolutionDb = 0.01;  // what a pass's drive is rounded to, and printed as
constexpr double narrowestBracketDb = 0.04; // below this a bracket says the loudness jumps
constexpr double peakBoundaryResolutionDb = 0.5;
constexpr double silenceLufs = -200.0;      // stands in for "no loudness" when comparing
constexpr double smallestStepDb = 0.25, largestStepDb = 12.0;
constexpr double flattestSlope = 0.25; // loudness per dB of drive assumed at the least

double roundDrive (double d)
{
    return std::round (d / driveResolutionDb) * driveResolutionDb;
}

double loudnessOf (const DrivePass& p)
{
    return std::isfinite (p.loudnessLufs) ? p.loudnessLufs : silenceLufs;
}
} // namespace

juce::String formatDb (double value, int decimals)
{
    if (! std::isfinite (value))
        return value < 0 ? "-inf" : "nan";
    const auto rounded = juce::String (value, decimals);
    return (value > 0.0 && rounded.getDoubleValue() != 0.0 ? "+" : "") + rounded;
}

//==============================================================================
std::optional<DriveControls> DriveControls::find (const HostedPlugin& plugin, juce::String& error)
{
    DriveControls controls;
    const auto* limiterInput = plugin.findParameter (limiterInputId);
    const auto* dynamicsOutput = plugin.findParameter (dynamicsOutputId);
    if (limiterInput == nullptr || dynamicsOutput == nullptr)
    {
        error = juce::String ("the plug-in has no '") + limiterInputId + "' and '" + dynamicsOutputId
                + "' to drive toward a loudness target";
        return std::nullopt;
    }

    controls.baseDynamicsOutputDb = plugin.getPlainValue (*dynamicsOutput);
    controls.dynamicsMinimum = dynamicsOutput->minimum;
    controls.dynamicsMaximum = dynamicsOutput->maximum;
    controls.startDrive = roundDrive (juce::jlimit (-limiterDriveLimitDb, limiterDriveLimitDb,
                                                    plugin.getPlainValue (*limiterInput)));
    return controls;
}

double DriveControls::lowest() const noexcept
{
    return -limiterDriveLimitDb + std::min (0.0, dynamicsMinimum - baseDynamicsOutputDb);
}

double DriveControls::highest() const noexcept
{
    return limiterDriveLimitDb + std::max (0.0, dynamicsMaximum - baseDynamicsOutputDb);
}

DriveControls::Split DriveControls::split (double totalDrive) const noexcept
{
    Split s;
    s.limiterInputDb = juce::jlimit (-limiterDriveLimitDb, limiterDriveLimitDb, totalDrive);
    s.dynamicsOutputDb = juce::jlimit (dynamicsMinimum, dynamicsMaximum,
                                       baseDynamicsOutputDb + (totalDrive - s.limiterInputDb));
    return s;
}

void DriveControls::apply (HostedPlugin& plugin, double totalDrive) const
{
    const auto s = split (totalDrive);
    if (const auto* p = plugin.findParameter (limiterInputId))
        plugin.setPlainValue (*p, s.limiterInputDb);
    if (const auto* p = plugin.findParameter (dynamicsOutputId))
        plugin.setPlainValue (*p, s.dynamicsOutputDb);
}

//==============================================================================
DriveSearch::DriveSearch (double targetLufs, double toleranceLu, double lowestDrive, double highestDrive, double startDrive,
                          int maximumPassCount)
    : target (targetLufs), tolerance (toleranceLu), lowest (lowestDrive), highest (highestDrive),
      maximumPasses (std::max (1, maximumPassCount)), next (0.0)
{
    next = clampDrive (startDrive);
}

double DriveSearch::clampDrive (double d) const noexcept
{
    return roundDrive (juce::jlimit (lowest, highest, d));
}

bool DriveSearch::isTried (double d) const noexcept
{
    return std::any_of (passes.begin(), passes.end(),
                        [d] (const DrivePass& p) { return std::abs (p.drive - d) < driveResolutionDb / 2; });
}

int DriveSearch::bestPass() const noexcept
{
    int best = -1;
    for (int i = 0; i < static_cast<int> (passes.size()); ++i)
    {
        const auto& p = passes[static_cast<size_t> (i)];
        if (best < 0)
        {
            best = i;
            continue;
        }
        const auto& b = passes[static_cast<size_t> (best)];
        if (p.peakHeld != b.peakHeld)
        {
            if (p.peakHeld)
                best = i;
            continue;
        }
        const bool closer = p.peakHeld ? std::abs (loudnessOf (p) - target) < std::abs (loudnessOf (b) - target)
                                       : p.truePeakDb < b.truePeakDb;
        if (closer)
            best = i;
    }
    return best;
}

void DriveSearch::add (const DrivePass& pass)
{
    if (status != Status::searching)
        return;
    passes.push_back (pass);
    passes.back().drive = roundDrive (pass.drive);
    decide();
}

void DriveSearch::decide()
{
    const int best = bestPass();
    const auto& closest = passes[static_cast<size_t> (best)];
    if (closest.peakHeld && std::abs (loudnessOf (closest) - target) <= tolerance)
    {
        status = Status::reached;
        return;
    }
    if (std::none_of (passes.begin(), passes.end(), [] (const DrivePass& p) { return std::isfinite (p.loudnessLufs); })
        && isTried (highest))
    {
        status = Status::noLoudness;
        return;
    }
    decideNext();
    if (status == Status::searching && static_cast<int> (passes.size()) >= maximumPasses)
        status = Status::outOfPasses;
}

void DriveSearch::decideNext()
{
    // A pass that broke the true-peak limit counts as too far up, whatever its loudness.
    auto tooLoud = [this] (const DrivePass& p) { return ! p.peakHeld || loudnessOf (p) > target; };

    std::vector<const DrivePass*> byDrive;
    for (const auto& p : passes)
        byDrive.push_back (&p);
    std::sort (byDrive.begin(), byDrive.end(), [] (auto* a, auto* b) { return a->drive < b->drive; });

    // The lowest-drive crossing: less drive is the gentler master. A crossing the wrong way round
    // (louder below than above) only counts when nothing else brackets the target.
    const DrivePass* below = nullptr;
    const DrivePass* above = nullptr;
    for (size_t i = 0; i + 1 < byDrive.size() && below == nullptr; ++i)
        if (! tooLoud (*byDrive[i]) && tooLoud (*byDrive[i + 1]))
            below = byDrive[i], above = byDrive[i + 1];
    for (size_t i = 0; i + 1 < byDrive.size() && below == nullptr; ++i)
        if (byDrive[i]->peakHeld && byDrive[i + 1]->peakHeld && tooLoud (*byDrive[i]) && ! tooLoud (*byDrive[i + 1]))
            below = byDrive[i], above = byDrive[i + 1];

    double d = 0.0;
    if (below != nullptr)
    {
        const double width = above->drive - below->drive;
        // Above the bracket the peak limit breaks while the output is still too quiet: the target
        // is out of reach, and only the highest drive within the limit is still worth finding.
        const bool peakBound = ! above->peakHeld && loudnessOf (*above) <= target;
        if ((peakBound && width <= peakBoundaryResolutionDb) || width <= narrowestBracketDb)
        {
            // (or the loudness jumps across the target between two drives a hair apart)
            status = ! above->peakHeld ? Status::stoppedByPeak : Status::outOfPasses;
            return;
        }

        const double la = loudnessOf (*below), lb = loudnessOf (*above);
        d = below->drive + width / 2.0;
        if (lb != la && ! peakBound)
        {
            const double secant = below->drive + (target - la) * width / (lb - la);
            if (std::isfinite (secant))
                d = juce::jlimit (below->drive + 0.15 * width, above->drive - 0.15 * width, secant);
        }
        d = roundDrive (d);
        if (isTried (d))
            d = roundDrive (below->drive + width / 2.0);
    }
    else
    {
        // Every pass on one side: step outward from the outermost, by the slope the two outermost
        // passes show (never flatter than assumed, and one when there is only one pass).
        const bool allQuiet = std::none_of (passes.begin(), passes.end(), tooLoud);
        std::vector<const DrivePass*> held;
        for (auto* p : byDrive)
            if (p->peakHeld)
                held.push_back (p);

        if (held.empty())
        {
            const auto* bottom = byDrive.front();
            if (bottom->drive <= lowest + driveResolutionDb / 2 || loudnessOf (*bottom) <= target)
            {
                status = Status::stoppedByPeak;
                return;
            }
            d = bottom->drive - std::clamp (loudnessOf (*bottom) - target, 1.0, largestStepDb);
        }
        else
        {
            const auto* edge = allQuiet ? held.back() : held.front();
            if (allQuiet && edge->drive >= highest - driveResolutionDb / 2)
            {
                status = Status::stoppedAtHighest;
                return;
            }
            if (! allQuiet && edge->drive <= lowest + driveResolutionDb / 2)
            {
                status = Status::stoppedAtLowest;
                return;
            }

            double slope = 1.0;
            if (held.size() >= 2)
            {
                const auto* inner = allQuiet ? held[held.size() - 2] : held[1];
                slope = (loudnessOf (*edge) - loudnessOf (*inner)) / (edge->drive - inner->drive);
            }
            const double error = std::abs (loudnessOf (*edge) - target);
            // Loudness that fell as the drive rose is not to be extrapolated: take a firm step.
            const double step = slope > 0.0 ? error / std::max (slope, flattestSlope) : std::max (error, 2.0);
            d = edge->drive + (allQuiet ? 1.0 : -1.0) * std::clamp (step, smallestStepDb, largestStepDb);
        }
        d = clampDrive (d);
        if (isTried (d))
        {
            status = allQuiet ? Status::stoppedAtHighest : Status::stoppedAtLowest;
            return;
        }
    }

    next = clampDrive (d);
    if (isTried (next))
        status = Status::outOfPasses;
}

const char* DriveSearch::statusName (Status s) noexcept
{
    switch (s)
    {
        case Status::searching: return "searching";
        case Status::reached: return "reached";
        case Status::stoppedAtHighest: return "highest-drive";
        case Status::stoppedAtLowest: return "lowest-drive";
        case Status::stoppedByPeak: return "true-peak-limit";
        case Status::outOfPasses: return "passes";
        case Status::noLoudness: return "silence";
    }
    return "";
}

juce::String DriveSearch::describeStop() const
{
    const int best = bestPass();
    const auto closest = best >= 0 ? formatDb (passes[static_cast<size_t> (best)].loudnessLufs) + " LUFS" : juce::String ("nothing");
    switch (status)
    {
        case Status::stoppedAtHighest:
            return "stopped by the upper end of the drive range (" + formatDb (highest) + " dB: limiter input +12 dB, the most the "
                   "limiter takes, and the rest from the dynamics output); the output is still too quiet, at " + closest;
        case Status::stoppedAtLowest:
            return "stopped by the lower end of the drive range (" + formatDb (lowest) + " dB: limiter input -12 dB and the rest "
                   "from the dynamics output); the output is still too loud, at " + closest;
        case Status::stoppedByPeak:
            return "stopped by the true-peak limit: more drive takes the true peak over it before the loudness gets there; "
                   "the loudest render within it reaches " + closest;
        case Status::outOfPasses:
            return "no drive brought the loudness within " + juce::String (tolerance, 2) + " LU in " + juce::String (passes.size())
                   + " passes (it does not grow steadily with the drive here); the closest render reaches " + closest;
        case Status::noLoudness:
            return "the input is silent (below the -70 LUFS loudness gate): there is no loudness to bring to a target";
        case Status::searching:
        case Status::reached:
            break;
    }
    return {};
}
} // namespace orvane::render
