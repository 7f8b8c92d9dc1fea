// The manifest checked whole before any audio: its rows with the command line folded in, their
// files, their settings resolved by the plug-in itself, and each row's digest.

#include "Catalogue.h"

#include "AudioFiles.h"
#include "FileSafety.h"
#include "Mastering.h"
#include "Presets.h"
#include "Sha256.h"

#include <filesystem>
#include <iostream>

namespace orvane::render
{
namespace
{
constexpr int exitUsage = 2;
constexpr double resolverSampleRate = 48000.0;

void printWarning (const juce::String& message) { std::cerr << "orvane-render: warning: " << message << std::endl; }

std::string canonicalKey (const juce::File& f)
{
    std::error_code ignored;
    const auto path = std::filesystem::u8path (f.getFullPathName().toRawUTF8());
    const auto canonical = std::filesystem::weakly_canonical (path, ignored);
    return (canonical.empty() ? path : canonical).u8string();
}

juce::String digestLine (const char* key, const juce::String& value) { return juce::String (key) + " " + value + "\n"; }
} // namespace

void Catalogue::checkStartingStates()
{
    auto load = [this] (const juce::File& file) -> juce::String
    {
        const auto path = file.getFullPathName();
        if (stateFiles.count (path) > 0)
            return {};
        juce::MemoryBlock data;
        if (! file.existsAsFile() || ! file.loadFileAsData (data) || data.isEmpty())
            return "cannot read state file " + quoted (file);
        Sha256 hash;
        hash.add (data.getData(), data.getSize());
        stateDigests[path] = hash.finish();
        stateFiles[path] = std::move (data);
        return {};
    };

    if (options.stateFile != juce::File())
        if (const auto problem = load (options.stateFile); problem.isNotEmpty())
            throw MasterError { problem };

    for (const auto& r : manifest.rows)
    {
        Row row;
        row.row = &r;
        row.preset = options.presetName;
        row.state = options.stateFile;
        if (r.preset.isNotEmpty() || r.state != juce::File())
        {
            row.preset = r.preset;
            row.state = r.state;
        }
        row.settings = options.settings;
        row.settings.addArray (r.settings);
        row.targetLufs = r.targetLufs ? r.targetLufs : options.targetLufs;

        if (r.preset.isNotEmpty() && ! factoryPresetExists (r.preset))
        {
            error (r.line, "preset: no factory preset '" + r.preset + "' (see --list-presets)");
            row.usable = false;
        }
        if (r.state != juce::File())
            if (const auto problem = load (r.state); problem.isNotEmpty())
            {
                error (r.line, "state: " + problem);
                row.usable = false;
            }
        rows.push_back (row);
    }
}

void Catalogue::configure (HostedPlugin& plugin, const Row& row) const
{
    juce::String problem;
    if (row.state != juce::File())
    {
        const auto found = stateFiles.find (row.state.getFullPathName());
        if (found == stateFiles.end() || ! plugin.loadPreset (found->second, problem))
            throw RowFailure { "state file " + quoted (row.state) + ": " + problem };
    }
    if (row.preset.isNotEmpty() && ! loadFactoryPreset (plugin, row.preset, problem))
        throw RowFailure { problem };
    for (const auto& setting : row.settings)
    {
        const auto id = setting.upToFirstOccurrenceOf ("=", false, false).trim();
        double value = 0.0;
        parseNumber (setting.fromFirstOccurrenceOf ("=", false, false), value);
        const auto* parameter = plugin.findParameter (id);
        if (parameter == nullptr)
            throw RowFailure { "unknown parameter '" + id + "' (see --list-params)" };
        plugin.setPlainValue (*parameter, value);
    }
}

std::unique_ptr<HostedPlugin> Catalogue::makePlugin (const Row& row, double sampleRate) const
{
    juce::String problem;
    auto plugin = HostedPlugin::load (options.bundle, sampleRate, options.blockSize, problem);
    if (plugin == nullptr)
        throw RowFailure { problem };
    configure (*plugin, row);
    return plugin;
}

// One instance checks every distinct starting state and setting list and reads back the values
// the plug-in really holds: those, not the text that asked for them, go into the digest.
void Catalogue::resolveSettings()
{
    juce::String problem;
    auto resolver = HostedPlugin::load (options.bundle, resolverSampleRate, options.blockSize, problem);
    if (resolver == nullptr)
        throw MasterError { problem };
    pluginVersion = resolver->getDescription().name + " " + resolver->getDescription().version;
    const auto binaryDigest = Sha256::ofFile (vst3ModuleBinary (options.bundle));
    if (binaryDigest.isEmpty())
        throw MasterError { "cannot read the plug-in's binary in " + quoted (options.bundle) };
    const auto defaults = resolver->savePreset();

    for (const auto& setting : options.settings)
        if (resolver->findParameter (setting.upToFirstOccurrenceOf ("=", false, false).trim()) == nullptr)
            throw MasterError { "unknown parameter '" + setting.upToFirstOccurrenceOf ("=", false, false).trim() +
                                   "' (see --list-params)",
                               exitUsage };

    struct Resolved
    {
        juce::String values, problem;
    };
    std::map<juce::String, Resolved> resolved;
    for (auto& row : rows)
    {
        if (interruptRequested())
            throw MasterError { "interrupted; nothing was rendered", exitInterrupted };
        if (! row.usable)
            continue;
        const auto key = row.preset + "\n" + row.state.getFullPathName() + "\n" + row.settings.joinIntoString ("\n");
        auto found = resolved.find (key);
        if (found == resolved.end())
        {
            Resolved r;
            try
            {
                if (! resolver->loadPreset (defaults, problem))
                    throw MasterError { "cannot reset the plug-in: " + problem };
                configure (*resolver, row);
                for (const auto& setting : row.settings)
                {
                    const auto id = setting.upToFirstOccurrenceOf ("=", false, false).trim();
                    double asked = 0.0;
                    parseNumber (setting.fromFirstOccurrenceOf ("=", false, false), asked);
                    const auto* p = resolver->findParameter (id);
                    if (asked < p->minimum || asked > p->maximum)
                        printWarning (manifest.file.getFileName() + ":" + juce::String (row.row->line) + ": " +
                                      setting + " is outside " + juce::String (p->minimum) + " to " +
                                      juce::String (p->maximum) + "; using " +
                                      juce::String (resolver->getPlainValue (*p)));
                }
                // The normalised value is what crosses the VST3 interface; its bits say it all.
                for (const auto& p : resolver->getParameters())
                {
                    const float value = p.parameter->getValue();
                    juce::uint32 bits = 0;
                    std::memcpy (&bits, &value, sizeof (bits));
                    r.values << p.id << "=" << juce::String::toHexString (static_cast<juce::int64> (bits)) << " ";
                }
            }
            catch (const RowFailure& failure)
            {
                r.problem = failure.message;
            }
            found = resolved.emplace (key, r).first;
        }
        if (found->second.problem.isNotEmpty())
        {
            error (row.row->line, found->second.problem);
            continue;
        }

        const auto stateDigest =
            row.state != juce::File() ? stateDigests[row.state.getFullPathName()] : juce::String ("-");
        Sha256 digest;
        digest.add (digestLine ("orvane-render", "manifest row 1"));
        digest.add (digestLine ("plugin", pluginVersion));
        digest.add (digestLine ("binary", binaryDigest));
        digest.add (digestLine ("preset", row.preset.isNotEmpty() ? row.preset.toLowerCase() : juce::String ("-")));
        digest.add (digestLine ("state", stateDigest));
        digest.add (digestLine ("values", found->second.values));
        digest.add (digestLine ("bits", options.bits.isNotEmpty() ? options.bits : juce::String ("input")));
        digest.add (digestLine ("block", juce::String (options.blockSize)));
        digest.add (digestLine ("latency", options.latencyCompensation ? "compensated" : "kept"));
        digest.add (digestLine ("truncated", options.acceptTruncated ? "accepted" : "refused"));
        digest.add (digestLine ("target", row.targetLufs ? juce::String (*row.targetLufs, 2) : juce::String ("-")));
        digest.add (digestLine ("true-peak", row.targetLufs && options.maxTruePeakDb
                                                 ? juce::String (*options.maxTruePeakDb, 2)
                                                 : juce::String ("-")));
        digest.add (digestLine ("format", row.row->output.getFileExtension().toLowerCase()));
        // The proposal comes from this tool's own analysis of the input.
        if (row.row->assist.isNotEmpty())
        {
            if (toolDigest.isEmpty())
                toolDigest = Sha256::ofFile (juce::File::getSpecialLocation (juce::File::currentExecutableFile));
            digest.add (digestLine ("assist", row.row->assist + " " + toolDigest));
        }
        row.digest = digest.finish();
    }
}

void Catalogue::checkFiles()
{
    AudioFiles files;
    std::map<std::string, int> outputs, inputs; // canonical path, line
    std::map<juce::String, juce::String> folderProblems;
    for (const auto& row : rows)
        inputs.emplace (canonicalKey (row.row->input), row.row->line);
    const auto manifestKey = canonicalKey (manifest.file);

    for (const auto& row : rows)
    {
        if (interruptRequested())
            throw MasterError { "interrupted; nothing was rendered", exitInterrupted };
        const auto& r = *row.row;
        juce::String problem;
        auto reader = files.openReader (r.input, problem);
        if (reader == nullptr)
            error (r.line, "input: " + problem);
        else if (reader->numChannels < 1 || reader->numChannels > 2)
            error (r.line, "input: " + quoted (r.input) + " has " + juce::String (reader->numChannels) +
                               " channels; only mono and stereo files can be rendered");

        auto* format = files.formatForOutput (r.output);
        if (format == nullptr)
            error (r.line, "output: " + quoted (r.output) + ": the name must end in .wav, .aif, .aiff or .flac");
        else if (reader != nullptr)
        {
            int bits = 0;
            juce::String warning;
            if (! chooseOutputBits (*format, static_cast<int> (reader->bitsPerSample), reader->usesFloatingPointData,
                                   options.bits, bits, problem, warning))
                error (r.line, "output: " + problem);
        }

        if (r.output.isDirectory())
            error (r.line, "output: " + quoted (r.output) + " is a folder");
        else
        {
            // The folder is made when the row runs; what exists of its path must allow that.
            auto folder = r.output.getParentDirectory();
            const auto folderKey = folder.getFullPathName();
            if (folderProblems.count (folderKey) == 0)
            {
                while (! folder.exists() && folder != folder.getParentDirectory())
                    folder = folder.getParentDirectory();
                juce::String folderProblem;
                if (! folder.isDirectory())
                    folderProblem = quoted (folder) + " is a file, not a folder";
                else if (! folder.hasWriteAccess())
                    folderProblem = "cannot write in " + quoted (folder);
                folderProblems[folderKey] = folderProblem;
            }
            if (const auto& p = folderProblems[folderKey]; p.isNotEmpty())
                error (r.line, "output: cannot write " + quoted (r.output) + ": " + p);
        }

        const auto key = canonicalKey (r.output);
        if (const auto [at, fresh] = outputs.emplace (key, r.line); ! fresh)
            error (r.line,
                   "output: " + quoted (r.output) + " is also the output of line " + juce::String (at->second));
        if (const auto in = inputs.find (key); in != inputs.end() || isSameFile (r.input, r.output))
            error (r.line, "output: " + quoted (r.output) + " is the input of line " +
                               juce::String (in != inputs.end() ? in->second : r.line) +
                               "; a manifest never writes over an input (a second run would master the master)");
        if (key == manifestKey || (row.state != juce::File() && key == canonicalKey (row.state)))
            error (r.line, "output: " + quoted (r.output) + " would replace the manifest or a state file");
    }
}

void Catalogue::prepare (bool withFiles)
{
    manifest = readManifest (options.manifest);
    errors = manifest.errors;
    if (! manifest.rows.empty())
    {
        checkStartingStates();
        resolveSettings();
        if (withFiles)
            checkFiles();
    }
    std::stable_sort (errors.begin(), errors.end(),
                      [] (const ManifestError& a, const ManifestError& b) { return a.line < b.line; });
}

bool Catalogue::printErrors() const
{
    if (errors.empty())
        return false;
    printManifestErrors (manifest.file, errors, options.json);
    return true;
}
} // namespace orvane::render
