#include "Catalogue.h"

#include "Assist.h"
#include "FileSafety.h"
#include "Jobs.h"
#include "Mastering.h"
#include "RowLock.h"

#include <filesystem>

namespace orvane::render
{
namespace
{
const char* const busyReason = "another run is rendering this row now (the same shard started twice?); left to it";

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
            "cannot write its record " + quoted (sidecarFile (r.output)) + "; the output will be redone";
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
        std::unique_ptr<RowLock> lock;
        bool busy = false; // another run holds the row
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
            if (! r.output.getParentDirectory().createDirectory())
                throw RowFailure { "cannot create folder " + quoted (r.output.getParentDirectory()) };
            w.lock = RowLock::acquire (r.output);
            w.busy = w.lock == nullptr;
            if (w.busy)
                throw RowFailure { busyReason };
            clearLeftovers (r.output);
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
            w.failure = "cannot replace " + quoted (w.row->row->output);
        w.job.temp.reset();

        const TrackMaster master { w.job.result.input, w.job.result.output, w.job.result.latencySamples };
        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - w.started) / 1000.0;
        reports.push_back (w.busy ? busyReport (*w.row)
                                  : finishRow (*w.row, w.failure, w.failure.isEmpty() ? &master : nullptr, seconds,
                                               w.inputBefore, nullptr));
        w.lock.reset(); // only once its record is written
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
    std::unique_ptr<RowLock> lock;
    try
    {
        if (! r.output.getParentDirectory().createDirectory())
            throw RowFailure { "cannot create folder " + quoted (r.output.getParentDirectory()) };
        lock = RowLock::acquire (r.output);
        if (lock == nullptr)
            return busyReport (row);
        clearLeftovers (r.output);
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
            proposal = zav::orvane::proposeMaster (analyseFiles ({ r.input }, quoted (r.input), false),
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
            failure = "cannot replace " + quoted (r.output);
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

RowReport Catalogue::busyReport (const Row& row) const
{
    // The other run owns the row's files, its record included: nothing of them is touched.
    RowReport report;
    report.line = row.row->line;
    report.input = row.row->input;
    report.output = row.row->output;
    report.status = RowReport::Status::failed;
    report.reason = busyReason;
    return report;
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
        std::cout << "manifest " << quoted (manifest.file) << ": " << rows.size() << " rows; shard "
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
