#pragma once

#include "Render.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace orvane::render
{
/** What says a file is still the one that was read or written: its size and modification time. */
struct FileStamp
{
    juce::int64 size = -1; // -1: no such file
    juce::int64 modifiedMs = 0;

    static FileStamp of (const juce::File& file);
    bool exists() const noexcept { return size >= 0; }
    bool operator== (const FileStamp& other) const noexcept
    {
        return size == other.size && modifiedMs == other.modifiedMs;
    }
    bool operator!= (const FileStamp& other) const noexcept { return ! operator== (other); }
};

/** The record kept beside each output of a manifest row: what it was made from and with, and what
    it measured. A failed row keeps one too, with the reason and no output. */
struct Sidecar
{
    bool failed = false;
    juce::String reason; // why it failed
    juce::String digest; // of everything that decides the output's bytes
    juce::String inputPath;
    FileStamp input, output;
    juce::String pluginVersion;
    LevelSummary inputLevels, outputLevels;
    int latencySamples = 0;
    std::optional<double> targetLufs; // with a loudness target:
    bool targetReached = true;
    juce::var target; // the search's report
    double renderSeconds = 0.0;
    juce::String finished, host;
};

/** The sidecar's name: hidden beside the output (".NAME.orvane.json"), so a delivery folder lists
    only the masters. */
juce::File sidecarFile (const juce::File& output);

/** Writes the sidecar under a temporary name and renames it into place; false when that fails
    (nothing half-written is left). */
bool writeSidecar (const juce::File& output, const Sidecar& sidecar);

/** nullopt when there is none or it does not read as one. */
std::optional<Sidecar> readSidecar (const juce::File& output);

/** Where a row stands: its output current (made from this input with these settings), missing,
    stale (and why), or failed last time (and why). */
struct RowState
{
    enum class Kind
    {
        current,
        missing,
        stale,
        failed
    };
    Kind kind = Kind::missing;
    juce::String why;
    std::optional<Sidecar> sidecar;
};

/** The resume check: an output is current when it and its sidecar both exist, the sidecar's digest
    and input are these, and the output is the file the sidecar describes. */
RowState checkRow (const juce::File& input, const juce::File& output, const juce::String& digest);

/** How far the peak-to-loudness ratio shrank: the gain reduction the files themselves show. */
double plrReductionDb (const LevelSummary& in, const LevelSummary& out);
} // namespace orvane::render
