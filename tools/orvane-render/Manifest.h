#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace orvane::render
{
/** A problem with a manifest and the line it is on (the header is line 1). */
struct ManifestError
{
    int line = 0;
    juce::String message;
};

/** One row as the manifest writes it, its paths taken from the manifest's folder. An empty cell
    leaves the command line's option in force. */
struct ManifestRow
{
    int line = 0;  // where the row starts in the file
    int index = 0; // its place among the rows, from 0: what shards divide
    juce::File input, output;
    juce::String preset;
    juce::File state;           // none when the cell is empty
    juce::StringArray settings; // "ID=VALUE", in the order written
    std::optional<double> targetLufs;
    juce::String assist; // an intent name, or empty
};

struct Manifest
{
    juce::File file;
    std::vector<ManifestRow> rows;
    std::vector<ManifestError> errors; // sorted by line; empty when every line reads cleanly
};

/** The columns a manifest may name; `input` and `output` are required. */
extern const char* const manifestColumns[7];

/** Reads a CSV manifest: a header row naming its columns, then a row per track. Cells follow RFC
    4180 (a cell in double quotes may hold commas, line breaks and doubled quotes); space around an
    unquoted cell is dropped; blank lines are skipped; UTF-8 with or without a byte-order mark, LF or
    CRLF. Checks everything the text alone can tell (columns, numbers, intents, the form of every
    setting); the files it names are the caller's to check. */
Manifest readManifest (const juce::File& file);
Manifest parseManifest (const juce::String& text, const juce::File& folder);

/** This process's share of the rows: row i belongs to shard i mod count. The same on every machine
    for the same manifest, so `count` processes cover every row exactly once. */
struct Shard
{
    int index = 0, count = 1;
    bool contains (int rowIndex) const noexcept { return rowIndex % count == index; }
};

/** "I/N" with 0 <= I < N; nullopt for anything else. */
std::optional<Shard> parseShard (const juce::String& text);
} // namespace orvane::render
