#pragma once

#include "LoudnessTarget.h"
#include "Render.h"

#include <functional>
#include <optional>

namespace orvane::render
{
/** A failure of a mastering run: a one-line message and the exit code it stands for. */
struct MasterError
{
    juce::String message;
    int exitCode = 1;
};

constexpr int exitTargetMissed = 3; // rendered, but the loudness target is out of reach

/** One input and where its master goes, with everything checked before any render starts. */
struct TrackPlan
{
    juce::File input, output;
    double sampleRate = 0.0;
    int channels = 0, bits = 0;
    bool isFloat = false;
    juce::int64 declaredFrames = 0; // what the header promises
    juce::int64 frames = 0;         // what is rendered: what the file holds
    juce::String inputFormat;
    juce::StringPairArray metadata; // travels when the container stays the same
    int outBits = 0;
};

struct PlanOptions
{
    juce::String bits;     // --bits, or empty for the input's
    bool acceptTruncated = false;
    bool inPlace = false;
};

/** Opens and checks IN, checks OUT (format, folder, depth, not the input itself unless in-place
    work was asked for); throws MasterError with the reason otherwise. Warnings go to stderr. */
TrackPlan planTrack (const juce::File& input, const juce::File& output, const PlanOptions& options);

struct MasterRequest
{
    std::vector<TrackPlan> tracks;
    RenderSettings render;
    int jobs = 1;
    bool showProgress = false;
    bool printPasses = false; // a line per pass on stdout as it completes
    std::optional<double> targetLufs;
    std::optional<double> maxTruePeakDb; // unset: the ceiling in force
    /** A configured instance (state, settings) for a sample rate; called on this thread only. */
    std::function<std::unique_ptr<HostedPlugin> (double sampleRate)> makePlugin;
};

struct TrackMaster
{
    LevelSummary input, output;
    int latencySamples = 0;
};

struct MasterOutcome
{
    std::vector<TrackMaster> tracks;
    LevelSummary albumInput, albumOutput; // all tracks measured as one programme
    double renderSeconds = 0.0;           // wall time of all passes
    int passCount = 0;

    /** The effective hard ceiling of the instance's settings, and whether the plug-in is bypassed. */
    std::optional<double> ceilingDb;
    bool bypassed = false;

    // With a loudness target:
    std::optional<double> targetLufs;
    double maxTruePeakDb = 0.0;
    std::optional<DriveSearch> search;
    std::optional<DriveControls::Split> drive;
    double totalDrive = 0.0;
    bool reached = true;

    /** An instance with the settings of the kept render (for --save-state). */
    std::unique_ptr<HostedPlugin> settings;
};

/** Renders every track through its own instance with the same settings, up to `jobs` at once,
    and keeps the outputs only when all are complete. With a target, repeats with one drive for
    all tracks until their loudness as one programme meets it. Throws MasterError; on an
    interrupt nothing of the outputs is left behind. */
MasterOutcome master (MasterRequest& request);

/** The ceiling line of a summary ("ceiling -0.95 dBTP in force, output true peak -1.20 dBTP: held"). */
juce::String describeCeiling (const MasterOutcome& outcome, double outputTruePeakDb);
/** The target's report in text (several lines), empty without a target. */
juce::String describeTarget (const MasterOutcome& outcome);
/** The target's report as a JSON object, or null without a target. */
juce::var targetJson (const MasterOutcome& outcome);
/** The ceiling in force and whether the output held it; both null when the plug-in shows none. */
struct CeilingJson
{
    juce::var ceilingDbtp, truePeakHeld;
};
CeilingJson ceilingJson (const MasterOutcome& outcome, double outputTruePeakDb);

/** Album summary: a table per track and the album's line, or JSON. */
void printAlbumSummary (const MasterRequest& request, const MasterOutcome& outcome, const juce::String& pluginLine);
void printAlbumJson (const MasterRequest& request, const MasterOutcome& outcome, const juce::var& plugin);
} // namespace orvane::render
