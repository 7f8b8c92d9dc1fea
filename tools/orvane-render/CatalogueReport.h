#pragma once

#include "Manifest.h"
#include "Sidecar.h"

#include <optional>
#include <vector>

namespace orvane::render
{
/** What became of one row: in a run (rendered, skipped as already done, failed, interrupted) or in
    a collection (current, missing, stale, failed). */
struct RowReport
{
    enum class Status
    {
        rendered,
        skipped,
        failed,
        interrupted,
        current,
        missing,
        stale
    };

    int line = 0;
    juce::File input, output;
    Status status = Status::missing;
    juce::String reason;
    std::optional<Sidecar> sidecar; // its figures
};

struct ReportCounts
{
    int rendered = 0, skipped = 0, failed = 0, current = 0, missing = 0, stale = 0, targetsMissed = 0;
};

/** Every error as FILE:LINE: message on stderr (at most a hundred, then how many more), or all of
    them as JSON on stdout. */
void printManifestErrors (const juce::File& manifest, const std::vector<ManifestError>& errors, bool json);

/** A row's line as it completes (nothing with JSON, which comes whole at the end). */
void printRowLine (const RowReport& report, const juce::File& folder, bool json);

/** The run's closing summary: counts, failures with their reasons, or the whole run as JSON. */
ReportCounts printRunSummary (const juce::File& manifest, const Shard& shard, int rowsInShard,
                              const std::vector<RowReport>& rows, double seconds, bool interrupted, bool json);

/** The catalogue as the sidecars tell it: a table of every row, then the counts; or JSON. */
ReportCounts printCollection (const juce::File& manifest, const std::vector<RowReport>& rows, bool json);
} // namespace orvane::render
