#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace orvane::render
{
class HostedPlugin;
struct HostedParameter;

/** The drive a loudness target moves, spread over two controls: the limiter's input drive
    ("zav-lim-input-db") takes it first, over the part of its range the limiter honours (it clamps
    its drive to -12..+12 dB). Beyond that the dynamics stage's output trim ("zav-dyn-output-db"),
    which feeds the tube stage, Phase Guard and the limiter, adds the rest: a plain gain ahead of
    the limiter that touches no detector, so it keeps pushing the limiter in the same direction.
    The rider's target would be the other candidate, but it rides by at most 3 dB and reacts to
    the programme, which makes it a poor second knob. */
class DriveControls
{
public:
    static constexpr double limiterDriveLimitDb = 12.0;

    /** Reads the two parameters of a configured instance; nullopt and a reason when they are missing. */
    static std::optional<DriveControls> find (const HostedPlugin& plugin, juce::String& error);

    /** The total drive the instance's current settings amount to (where a search starts). */
    double currentDrive() const noexcept { return startDrive; }
    double lowest() const noexcept;
    double highest() const noexcept;

    /** How a total drive splits over the two controls. */
    struct Split
    {
        double limiterInputDb = 0.0;
        double dynamicsOutputDb = 0.0;
    };
    Split split (double totalDrive) const noexcept;

    /** Sets both controls of an instance configured like the one they were found in (on the
        message thread). */
    void apply (HostedPlugin& plugin, double totalDrive) const;

    static constexpr const char* limiterInputId = "zav-lim-input-db";
    static constexpr const char* dynamicsOutputId = "zav-dyn-output-db";

private:
    double baseDynamicsOutputDb = 0.0; // the user's own trim, which the search adds to
    double dynamicsMinimum = -12.0, dynamicsMaximum = 12.0;
    double startDrive = 0.0;
};

/** One rendering pass of the search and what it measured. */
struct DrivePass
{
    double drive = 0.0;
    double loudnessLufs = 0.0;
    double truePeakDb = 0.0;
    bool peakHeld = true; // the true peak stayed at or under the allowed maximum
    double seconds = 0.0;
};

/** The bracketing search for the drive that meets a loudness target. Loudness grows with drive
    only roughly (auto make-up backs off as limiting deepens, the rider and the compressor react to
    level), so the search never trusts a slope it has not bracketed: it keeps the narrowest pair of
    passes on either side of the target, steps by secant inside it (kept away from its ends) and
    bisects when a step would leave it or the loudness went the wrong way. Passes whose true peak
    broke the limit count as too far up. */
class DriveSearch
{
public:
    enum class Status
    {
        searching,
        reached,
        stoppedAtHighest, // the drive is at its upper end and the output is still too quiet
        stoppedAtLowest,  // the drive is at its lower end and the output is still too loud
        stoppedByPeak,    // more drive breaks the true-peak limit before the target is reached
        outOfPasses,      // no pass came close enough within the allowed number
        noLoudness        // the output is silent: there is nothing to measure
    };

    DriveSearch (double targetLufs, double toleranceLu, double lowestDrive, double highestDrive, double startDrive,
                 int maximumPasses);

    /** The drive for the next pass (rounded to 0.01 dB); meaningful while searching. */
    double nextDrive() const noexcept { return next; }
    void add (const DrivePass& pass);
    /** Ends the search for a reason found outside it (a silent input). */
    void giveUp (Status why) noexcept { status = why; }

    Status getStatus() const noexcept { return status; }
    const std::vector<DrivePass>& getPasses() const noexcept { return passes; }
    /** The pass to keep: within the true-peak limit and closest to the target; else the one
        that broke the limit least. -1 before any pass. */
    int bestPass() const noexcept;

    /** A sentence on why the search stopped short, for the user. */
    juce::String describeStop() const;

    static const char* statusName (Status s) noexcept;

private:
    void decide();
    void decideNext();
    double clampDrive (double d) const noexcept;
    bool isTried (double d) const noexcept;

    double target, tolerance, lowest, highest;
    int maximumPasses;
    std::vector<DrivePass> passes;
    Status status = Status::searching;
    double next;
};

juce::String formatDb (double value, int decimals = 2);
} // namespace orvane::render
