#pragma once

#include "Manifest.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace orvane::render
{
constexpr int exitRowsFailed = 4;      // the run finished, some rows failed (listed)
constexpr int exitManifestInvalid = 5; // nothing ran: the manifest has errors (each line named)

/** A manifest run as the command line asks for it: its options apply to every row, and a row's own
    cells override them (settings merge, the row's value winning for the same parameter). */
struct CatalogueOptions
{
    juce::File manifest, bundle;
    juce::String presetName;
    juce::File stateFile;
    juce::StringArray settings;
    juce::String bits;
    int blockSize = 512;
    bool latencyCompensation = true;
    std::optional<double> targetLufs, maxTruePeakDb;
    bool acceptTruncated = false;
    int jobs = 1;
    Shard shard;
    bool force = false, json = false;
};

/** Validates the whole manifest, then renders this shard's rows that are not already current, each
    output with its sidecar; returns the exit status. Throws nothing for a row: a row that fails is
    reported and the others go on. */
int runManifest (const CatalogueOptions& options);

/** Reads every row's sidecar and reports the whole catalogue (all shards): done, failed with the
    reason, stale or missing, with each track's loudness, true peak and gain reduction. */
int collectManifest (const CatalogueOptions& options);
} // namespace orvane::render
