#pragma once

#include "Album.h"

#include <atomic>

namespace orvane::render
{
constexpr double targetToleranceLu = 0.25; // inside the promised 0.3 LU, for other meters' rounding
constexpr double peakToleranceDb = 0.005;  // half the printed resolution

inline std::optional<double> plainValue (const HostedPlugin& plugin, const char* id)
{
    if (const auto* p = plugin.findParameter (id))
        return plugin.getPlainValue (*p);
    return std::nullopt;
}

// The hard ceiling the limiter holds: the smaller of the two ceiling settings, within the range
// the limiter accepts.
inline std::optional<double> effectiveCeiling (const HostedPlugin& plugin)
{
    const auto ceiling = plainValue (plugin, "zav-lim-ceiling-db");
    const auto hard = plainValue (plugin, "zav-lim-hard-ceiling-db");
    if (! ceiling || ! hard)
        return std::nullopt;
    return juce::jlimit (-3.0, -0.02, std::min (*ceiling, *hard));
}

inline juce::String quoted (const juce::File& f)
{
    return "'" + f.getFullPathName() + "'";
}

struct PassResult
{
    std::vector<std::unique_ptr<juce::TemporaryFile>> temps;
    std::vector<TrackMaster> tracks;
    LevelSummary albumInput, albumOutput;
    double seconds = 0.0;
};

/** The mastering run: one instance per track and pass, configured the same way. */
class Mastering
{
public:
    explicit Mastering (MasterRequest& r) : request (r) { request.render.stop = &stop; }

    MasterOutcome run();

private:
    void configure (HostedPlugin& plugin, std::optional<double> drive) const;
    LevelSummary analyseInputs();
    PassResult renderPass (std::optional<double> drive, const juce::String& label);
    /** Finds the drive controls and the true-peak limit the search works to. */
    void prepareTarget (MasterOutcome& outcome);
    /** Renders passes until the album's loudness meets the target or the search stops; returns the
        best pass. */
    std::optional<PassResult> searchTarget (MasterOutcome& outcome);
    void throwIfInterrupted() const;

    MasterRequest& request;
    std::atomic<bool> stop { false };
    std::unique_ptr<HostedPlugin> probe; // the first instance; renders track 1 of the first pass
    std::optional<DriveControls> controls;
    std::optional<double> ceilingOverride;
};
} // namespace orvane::render
