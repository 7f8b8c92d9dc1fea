#include "Catalogue.h"

#include "Assist.h"
#include "AudioFiles.h"
#include "CatalogueReport.h"
#include "FileSafety.h"
#include "Jobs.h"
#include "Mastering.h"
#include "Presets.h"
#include "Sha256.h"
#include "Sidecar.h"

#include <filesystem>
#include <iostream>
#include <map>
#include <set>

namespace orvane::render
{
namespace
{
constexpr int exitUsage = 2;
constexpr double resolverSampleRate = 48000.0;

/** A row that cannot be rendered; the others go on. */
struct RowFailure
{
    juce::String message;
};

void printWarning (const juce::String& message) { std::cerr << "orvane-render: warning: " << message << std::endl; }

juce::String quotedPath (const juce::File& f) { return "'" + f.getFullPathName() + "'"; }

std::string canonicalKey (const juce::File& f)
{
    std::error_code ignored;
    const auto path = std::filesystem::u8path (f.getFullPathName().toRawUTF8());
    const auto canonical = std::filesystem::weakly_canonical (path, ignored);
    return (canonical.empty() ? path : canonical).u8string();
}

// Where a row's output is written until it is complete: hidden beside it, named after it, so a
// later run finds what a killed one left and no other row's file is ever mistaken for it.
juce::File partialFile (const juce::File& output)
{
    return output.getSiblingFile ("." + output.getFileName() + ".orvane-part" + output.getFileExtension());
}

// The framework's own temporary name for a file written beside `target` (a loudness search writes
// its passes so): "." + stem + "_temp" + hex + extension.
bool isTemporaryOf (const juce::String& name, const juce::File& target)
{
    const auto prefix = "." + target.getFileNameWithoutExtension() + "_temp";
    const auto ext = target.getFileExtension();
    if (! name.startsWith (prefix) || ! name.endsWith (ext))
        return false;
    const auto middle = name.substring (prefix.length(), name.length() - ext.length());
    return middle.isNotEmpty() && middle.containsOnly ("0123456789abcdefABCDEF");
}

juce::String digestLine (const char* key, const juce::String& value) { return juce::String (key) + " " + value + "\n"; }

// As the assistant's own command does: the proposal on top of the row's starting state, the
// settings the row or the command line gave by hand on top of the proposal.
void applyProposal (HostedPlugin& plugin, const zav::orvane::Proposal& proposal, const juce::StringArray& settings)
{
    juce::StringArray byHand;
    for (const auto& setting : settings)
        byHand.add (setting.upToFirstOccurrenceOf ("=", false, false).trim());
    bool setsDrive = false;
    for (const auto& setting : proposal.settings)
    {
        const juce::String id (setting.id);
        setsDrive = setsDrive || id == DriveControls::limiterInputId;
        if (byHand.contains (id))
            continue;
        const auto* parameter = plugin.findParameter (id);
        if (parameter == nullptr)
            throw RowFailure { "the plug-in has no parameter '" + id + "', which the assistant's proposal sets" };
        plugin.setPlainValue (*parameter, setting.value);
    }
    if (! setsDrive && ! byHand.contains (DriveControls::limiterInputId))
        if (const auto* p = plugin.findParameter (DriveControls::limiterInputId))
            plugin.setPlainValue (*p, juce::jlimit (-DriveControls::limiterDriveLimitDb, DriveControls::limiterDriveLimitDb,
                                                    proposal.driveDb));
}
} // namespace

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

void Catalogue::checkStartingStates()
{
    auto load = [this] (const juce::File& file) -> juce::String
    {
        const auto path = file.getFullPathName();
        if (stateFiles.count (path) > 0)
            return {};
        juce::MemoryBlock data;
        if (! file.existsAsFile() || ! file.loadFileAsData (data) || data.isEmpty())
            return "cannot read state file " + quotedPath (file);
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
            throw RowFailure { "state file " + quotedPath (row.state) + ": " + problem };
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
        throw MasterError { "cannot read the plug-in's binary in " + quotedPath (options.bundle) };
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
            error (r.line, "input: " + quotedPath (r.input) + " has " + juce::String (reader->numChannels) +
                               " channels; only mono and stereo files can be rendered");

        auto* format = files.formatForOutput (r.output);
        if (format == nullptr)
            error (r.line, "output: " + quotedPath (r.output) + ": the name must end in .wav, .aif, .aiff or .flac");
        else if (reader != nullptr)
        {
            int bits = 0;
            juce::String warning;
            if (! chooseOutputBits (*format, static_cast<int> (reader->bitsPerSample), reader->usesFloatingPointData,
                                   options.bits, bits, problem, warning))
                error (r.line, "output: " + problem);
        }

        if (r.output.isDirectory())
            error (r.line, "output: " + quotedPath (r.output) + " is a folder");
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
                    folderProblem = quotedPath (folder) + " is a file, not a folder";
                else if (! folder.hasWriteAccess())
                    folderProblem = "cannot write in " + quotedPath (folder);
                folderProblems[folderKey] = folderProblem;
            }
            if (const auto& p = folderProblems[folderKey]; p.isNotEmpty())
                error (r.line, "output: cannot write " + quotedPath (r.output) + ": " + p);
        }

        const auto key = canonicalKey (r.output);
        if (const auto [at, fresh] = outputs.emplace (key, r.line); ! fresh)
            error (r.line,
                   "output: " + quotedPath (r.output) + " is also the output of line " + juce::String (at->second));
        if (const auto in = inputs.find (key); in != inputs.end() || isSameFile (r.input, r.output))
            error (r.line, "output: " + quotedPath (r.output) + " is the input of line " +
                               juce::String (in != inputs.end() ? in->second : r.line) +
                               "; a manifest never writes over an input (a second run would master the master)");
        if (key == manifestKey || (row.state != juce::File() && key == canonicalKey (row.state)))
            error (r.line, "output: " + quotedPath (r.output) + " would replace the manifest or a state file");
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

void Catalogue::clearLeftovers (const juce::File& output)
{
    // A killed run leaves its partial files; list each folder once, then take only this row's.
    const auto folder = output.getParentDirectory();
    auto [found, fresh] = leftoversByFolder.try_emplace (folder.getFullPathName());
    if (fresh)
    {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator (
                 std::filesystem::u8path (folder.getFullPathName().toRawUTF8()), ignored))
        {
            const auto name = juce::String::fromUTF8 (entry.path().filename().u8string().c_str());
            if (name.startsWith (".") && name.contains (".orvane-part"))
                found->second.push_back (name);
        }
    }
    const auto partial = partialFile (output);
    for (const auto& name : found->second)
        if (name == partial.getFileName() || isTemporaryOf (name, partial))
            folder.getChildFile (name).deleteFile();
    const auto sidecar = sidecarFile (output);
    sidecar.getSiblingFile (sidecar.getFileName() + ".part").deleteFile();
    sidecar.deleteFile(); // the old record no longer describes what is coming
}

RowReport Catalogue::finishRow (const Row& row, const juce::String& failure, const TrackMaster* result, double seconds,
                                const FileStamp& inputBefore, const MasterOutcome* outcome)
{
    const auto& r = *row.row;
    Sidecar sidecar;
    sidecar.digest = row.digest;
    sidecar.pluginVersion = pluginVersion;
    sidecar.inputPath = r.input.getFullPathName();
    sidecar.input = inputBefore;
    sidecar.renderSeconds = seconds;
    sidecar.finished = juce::Time::getCurrentTime().toISO8601 (true);
    sidecar.host = juce::SystemStats::getComputerName();
    sidecar.failed = failure.isNotEmpty();
    sidecar.reason = failure;
    if (result != nullptr)
    {
        sidecar.inputLevels = result->input;
        sidecar.outputLevels = result->output;
        sidecar.latencySamples = result->latencySamples;
        sidecar.output = FileStamp::of (r.output);
    }
    if (outcome != nullptr && outcome->targetLufs)
    {
        sidecar.targetLufs = outcome->targetLufs;
        sidecar.targetReached = outcome->reached;
        sidecar.target = targetJson (*outcome);
    }

    RowReport report;
    report.line = r.line;
    report.input = r.input;
    report.output = r.output;
    report.status = sidecar.failed ? RowReport::Status::failed : RowReport::Status::rendered;
    report.reason = failure;
    if (! writeSidecar (r.output, sidecar) && ! sidecar.failed)
    {
        report.status = RowReport::Status::failed;
        report.reason =
            "cannot write its record " + quotedPath (sidecarFile (r.output)) + "; the output will be redone";
    }
    report.sidecar = sidecar;
    return report;
}

void Catalogue::renderRows (const std::vector<const Row*>& selected, std::vector<RowReport>& reports)
{
    struct Work
    {
        const Row* row = nullptr;
        TrackPlan track;
        Job job;
        FileStamp inputBefore;
        juce::String failure;
        double started = 0.0;
    };
    std::vector<std::unique_ptr<Work>> works;
    for (const auto* row : selected)
    {
        works.push_back (std::make_unique<Work>());
        works.back()->row = row;
    }

    RenderSettings settings;
    settings.blockSize = options.blockSize;
    settings.compensateLatency = options.latencyCompensation;
    settings.stop = &stop;
    const PlanOptions planOptions { options.bits, options.acceptTruncated, false };

    auto start = [&] (int i)
    {
        auto& w = *works[static_cast<size_t> (i)];
        const auto& r = *w.row->row;
        w.started = juce::Time::getMillisecondCounterHiRes();
        try
        {
            clearLeftovers (r.output);
            if (! r.output.getParentDirectory().createDirectory())
                throw RowFailure { "cannot create folder " + quotedPath (r.output.getParentDirectory()) };
            w.inputBefore = FileStamp::of (r.input);
            w.track = planTrack (r.input, r.output, planOptions);
            w.job.plan = &w.track;
            w.job.plugin = makePlugin (*w.row, w.track.sampleRate);
            w.job.temp = std::make_unique<juce::TemporaryFile> (r.output, partialFile (r.output));
            w.job.session =
                std::make_unique<RenderSession> (*w.job.plugin, w.track.sampleRate, w.track.frames, settings);
        }
        catch (const MasterError& e)
        {
            w.failure = e.message;
        }
        catch (const RowFailure& e)
        {
            w.failure = e.message;
        }
    };
    auto work = [&] (int i)
    {
        auto& w = *works[static_cast<size_t> (i)];
        if (w.failure.isEmpty())
            renderJob (w.job);
    };
    auto finish = [&] (int i)
    {
        auto& w = *works[static_cast<size_t> (i)];
        w.job.session.reset();
        w.job.plugin.reset();
        if (w.failure.isEmpty() && w.job.result.interrupted)
        {
            w.job.temp.reset(); // removes the partial file
            return;
        }
        if (w.failure.isEmpty() && ! w.job.result.ok)
            w.failure = w.job.error.isNotEmpty() ? w.job.error : w.job.result.error;
        if (w.failure.isEmpty() && FileStamp::of (w.row->row->input) != w.inputBefore)
            w.failure = "the input changed while it was rendered";
        if (w.failure.isEmpty() && ! w.job.temp->overwriteTargetFileWithTemporary())
            w.failure = "cannot replace " + quotedPath (w.row->row->output);
        w.job.temp.reset();

        const TrackMaster master { w.job.result.input, w.job.result.output, w.job.result.latencySamples };
        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - w.started) / 1000.0;
        reports.push_back (
            finishRow (*w.row, w.failure, w.failure.isEmpty() ? &master : nullptr, seconds, w.inputBefore, nullptr));
        printRowLine (reports.back(), manifest.file.getParentDirectory(), options.json);
    };

    runJobs (static_cast<int> (works.size()), std::max (1, options.jobs), stop, start, work, finish, nullptr);
}

RowReport Catalogue::renderTargetRow (const Row& row)
{
    const auto& r = *row.row;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    FileStamp inputBefore;
    juce::String failure;
    std::optional<MasterOutcome> outcome;
    std::optional<zav::orvane::Proposal> proposal;
    const auto staging = partialFile (r.output);
    try
    {
        clearLeftovers (r.output);
        if (! r.output.getParentDirectory().createDirectory())
            throw RowFailure { "cannot create folder " + quotedPath (r.output.getParentDirectory()) };
        inputBefore = FileStamp::of (r.input);
        auto track = planTrack (r.input, r.output, { options.bits, options.acceptTruncated, false });
        track.output = staging; // the search's passes take their names beside it; the kept one becomes it

        MasterRequest request;
        request.tracks.push_back (track);
        request.render.blockSize = options.blockSize;
        request.render.compensateLatency = options.latencyCompensation;
        request.jobs = 1;
        request.targetLufs = row.targetLufs;
        request.maxTruePeakDb = options.maxTruePeakDb;
        request.makePlugin = [this, &row] (double rate) { return makePlugin (row, rate); };
        if (r.assist.isNotEmpty())
        {
            // The intent's figures stand unless the row or the command line gave their own.
            proposal = zav::orvane::proposeMaster (analyseFiles ({ r.input }, quotedPath (r.input), false),
                                                   *zav::orvane::intentFromName (r.assist.toStdString()));
            if (! request.targetLufs)
                request.targetLufs = proposal->targetLufs;
            if (! request.maxTruePeakDb)
                request.maxTruePeakDb = proposal->ceilingDb;
            request.makePlugin = [this, &row, &proposal] (double rate)
            {
                auto plugin = makePlugin (row, rate);
                applyProposal (*plugin, *proposal, row.settings);
                return plugin;
            };
        }
        outcome = master (request);
        if (FileStamp::of (r.input) != inputBefore)
            failure = "the input changed while it was rendered";
        else if (! staging.replaceFileIn (r.output))
            failure = "cannot replace " + quotedPath (r.output);
    }
    catch (const MasterError& e)
    {
        if (e.exitCode == exitInterrupted)
        {
            RowReport interrupted;
            interrupted.status = RowReport::Status::interrupted;
            return interrupted;
        }
        failure = e.message;
    }
    catch (const RowFailure& e)
    {
        failure = e.message;
    }
    staging.deleteFile();

    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    const auto* result = failure.isEmpty() && outcome ? &outcome->tracks.front() : nullptr;
    return finishRow (row, failure, result, seconds, inputBefore, outcome ? &*outcome : nullptr);
}

RowReport Catalogue::reportFor (const Row& row, const RowState& state) const
{
    RowReport report;
    report.line = row.row->line;
    report.input = row.row->input;
    report.output = row.row->output;
    report.sidecar = state.sidecar;
    report.reason = state.why;
    switch (state.kind)
    {
        case RowState::Kind::current:
            report.status = RowReport::Status::current;
            break;
        case RowState::Kind::missing:
            report.status = RowReport::Status::missing;
            break;
        case RowState::Kind::stale:
            report.status = RowReport::Status::stale;
            break;
        case RowState::Kind::failed:
            report.status = RowReport::Status::failed;
            break;
    }
    return report;
}

int Catalogue::run()
{
    prepare (true);
    if (printErrors())
        return exitManifestInvalid;

    const auto started = juce::Time::getMillisecondCounterHiRes();
    std::vector<RowReport> reports;
    std::vector<const Row*> plain, targeted;
    int inShard = 0;
    for (const auto& row : rows)
    {
        if (! options.shard.contains (row.row->index))
            continue;
        ++inShard;
        if (! options.force)
            if (const auto state = checkRow (row.row->input, row.row->output, row.digest);
                state.kind == RowState::Kind::current)
            {
                reports.push_back (reportFor (row, state));
                reports.back().status = RowReport::Status::skipped;
                continue;
            }
        (row.targetLufs || row.row->assist.isNotEmpty() ? targeted : plain).push_back (&row);
    }

    if (! options.json)
        std::cout << "manifest " << quotedPath (manifest.file) << ": " << rows.size() << " rows; shard "
                  << options.shard.index << "/" << options.shard.count << " takes " << inShard << ", "
                  << (inShard - static_cast<int> (plain.size() + targeted.size())) << " already done, "
                  << (plain.size() + targeted.size()) << " to render" << std::endl;

    if (! plain.empty())
        renderRows (plain, reports);
    for (const auto* row : targeted)
    {
        if (interruptRequested())
            break;
        auto report = renderTargetRow (*row);
        if (report.status == RowReport::Status::interrupted)
            break;
        reports.push_back (report);
        printRowLine (reports.back(), manifest.file.getParentDirectory(), options.json);
    }

    const bool interrupted = interruptRequested();
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    std::sort (reports.begin(), reports.end(), [] (const RowReport& a, const RowReport& b) { return a.line < b.line; });
    const auto counts =
        printRunSummary (manifest.file, options.shard, inShard, reports, seconds, interrupted, options.json);

    if (interrupted)
        return exitInterrupted;
    if (counts.failed > 0)
        return exitRowsFailed;
    return counts.targetsMissed > 0 ? exitTargetMissed : 0;
}

int Catalogue::collect()
{
    prepare (false);
    if (printErrors())
        return exitManifestInvalid;

    std::vector<RowReport> reports;
    for (const auto& row : rows)
        if (options.shard.contains (row.row->index))
            reports.push_back (reportFor (row, checkRow (row.row->input, row.row->output, row.digest)));
    const auto counts = printCollection (manifest.file, reports, options.json);
    if (counts.failed + counts.missing + counts.stale > 0)
        return exitRowsFailed;
    return counts.targetsMissed > 0 ? exitTargetMissed : 0;
}

int runManifest (const CatalogueOptions& options)
{
    Catalogue catalogue (options);
    return catalogue.run();
}

int collectManifest (const CatalogueOptions& options)
{
    Catalogue catalogue (options);
    return catalogue.collect();
}
} // namespace orvane::render
