#pragma once

#include "Album.h"
#include "CatalogueReport.h"
#include "Manifest.h"
#include "Sidecar.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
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

/** A row that cannot be rendered; the others go on. */
struct RowFailure
{
    juce::String message;
};

/** The manifest with the command line folded into every row, checked, with each row's digest. */
class Catalogue
{
public:
    explicit Catalogue (const CatalogueOptions& o) : options (o) {}

    /** Reads and checks the manifest; with checkFiles, also every input and output. Throws
        MasterError when the plug-in or the command line's own state cannot be used. */
    void prepare (bool checkFiles);
    bool printErrors() const;

    int run();
    int collect();

private:
    struct Row
    {
        const ManifestRow* row = nullptr;
        juce::String preset;
        juce::File state;
        juce::StringArray settings; // the command line's, then the row's
        std::optional<double> targetLufs;
        juce::String digest;
        bool usable = true; // false once its preset or state file is known to be missing
    };

    void checkStartingStates();
    void resolveSettings();
    void checkFiles();
    std::unique_ptr<HostedPlugin> makePlugin (const Row& row, double sampleRate) const;
    void configure (HostedPlugin& plugin, const Row& row) const;
    void error (int line, const juce::String& message) { errors.push_back ({ line, message }); }

    void clearLeftovers (const juce::File& output);
    RowReport renderTargetRow (const Row& row);
    void renderRows (const std::vector<const Row*>& rows, std::vector<RowReport>& reports);
    RowReport finishRow (const Row& row, const juce::String& failure, const TrackMaster* result, double seconds,
                         const FileStamp& inputBefore, const MasterOutcome* outcome);
    RowReport reportFor (const Row& row, const RowState& state) const;
    RowReport busyReport (const Row& row) const;

    const CatalogueOptions& options;
    Manifest manifest;
    std::vector<Row> rows;
    std::vector<ManifestError> errors;
    std::map<juce::String, juce::MemoryBlock> stateFiles; // by full path
    std::map<juce::String, juce::String> stateDigests;
    juce::String pluginVersion, toolDigest;
    std::map<juce::String, std::vector<juce::String>> leftoversByFolder;
    std::atomic<bool> stop { false };
};

/** Validates the whole manifest, then renders this shard's rows that are not already current, each
    output with its sidecar; returns the exit status. Throws nothing for a row: a row that fails is
    reported and the others go on. */
int runManifest (const CatalogueOptions& options);

/** Reads every row's sidecar and reports the whole catalogue (all shards): done, failed with the
    reason, stale or missing, with each track's loudness, true peak and gain reduction. */
int collectManifest (const CatalogueOptions& options);
} // namespace orvane::render
