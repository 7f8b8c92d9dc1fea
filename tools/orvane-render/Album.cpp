/*
 * Masters one or more tracks through a hosted plug-in and reports the result. planTrack checks
 * each input and output and fixes the output bit depth and the frame count to render. master hands
 * the request to Mastering, which creates a probe instance to read the bypass and ceiling
 * settings. Without a loudness target it renders one pass. With a target it analyses all inputs as
 * one programme, then renders passes whose drive a DriveSearch chooses. Each track renders in its
 * own job on a worker thread into a hidden temporary file, while the message thread keeps its loop
 * running. Only the best pass's files replace the outputs, and only after no interruption is
 * pending; the describe, print and JSON functions then format the MasterOutcome.
 */
#include "Album.h"

#include "AudioFiles.h"
#include "FileSafety.h"
#include "MessageLoop.h"
#include "common/Terminal.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <thread>

namespace orvane::render
{
namespace
{
constexpr double lowestSampleRate = 8000.0;
constexpr double highestSampleRate = 384000.0;
constexpr double targetToleranceLu = 0.25; // inside the promised 0.3 LU, for other meters' rounding
constexpr double peakToleranceDb = 0.005;  // half the printed resolution
// The most passes the drive search may render before it stops.
constexpr int maximumPasses = 8;
// How long each round of runJobs spends running the message loop before checking on its jobs.
constexpr int messageLoopSliceMs = 20;

void warn (const juce::String& message)
{
    std::cerr << "orvane-render: warning: " << message << std::endl;
}

juce::String quoted (const juce::File& f)
{
    return "'" + f.getFullPathName() + "'";
}

juce::String seconds (juce::int64 frames, double rate)
{
    return juce::String (static_cast<double> (frames) / rate, 2) + " s";
}

juce::String jsonNumber (double value, int decimals)
{
    // JSON has no way to write infinity or NaN, so levels such as the loudness of silence become
    // null.
    return std::isfinite (value) ? juce::String (value, decimals) : juce::String ("null");
}

juce::String jsonString (const juce::String& text)
{
    return "\"" + juce::JSON::escapeString (text) + "\"";
}

//==============================================================================
/** One line on stderr, redrawn in place at most ten times a second, cut to the terminal's width. */
class ProgressLine
{
public:
    // The terminal width is looked up only when the line is shown, with 79 passed in for the
    // query.
    explicit ProgressLine (bool shouldShow) : show (shouldShow)
    {
        if (show)
            width = tools::redrawnLineWidth (stderr, width);
    }

    ~ProgressLine() { clear(); }

    // Due once 100 ms have passed since the last draw; lastDraw starts at 0, so the first call is
    // due.
    bool due() const { return show && juce::Time::getMillisecondCounterHiRes() - lastDraw >= 100.0; }

    void draw (juce::String text)
    {
        if (! show)
            return;
        lastDraw = juce::Time::getMillisecondCounterHiRes();
        // Cuts the text to width characters with a "~" last: at a width of 79, 100 characters
        // become 78 plus "~".
        if (text.length() > width)
            text = text.substring (0, width - 1) + "~";
        // Padding to the previous length overwrites what is left of a longer earlier line.
        std::cerr << "\r" << text.paddedRight (' ', drawnLength) << std::flush;
        drawnLength = text.length();
    }

    void clear()
    {
        // Blanks the drawn characters and returns to the start of the line. The destructor calls
        // this, so the line also disappears when an exception unwinds.
        if (drawnLength > 0)
            std::cerr << "\r" << juce::String::repeatedString (" ", drawnLength) << "\r" << std::flush;
        drawnLength = 0;
    }

private:
    bool show;
    int width = 79;
    int drawnLength = 0;
    double lastDraw = 0.0;
};

/** Runs count jobs, at most `jobs` at once: start and finish on this thread (the message thread,
    which keeps its loop running meanwhile so the hosted plug-ins' messages get through), work on a
    thread of its own. A start that throws stops everything already running before it propagates. */
void runJobs (int count, int jobs, std::atomic<bool>& stop, const std::function<void (int)>& start,
              const std::function<void (int)>& work, const std::function<void (int)>& finish,
              const std::function<void()>& tick)
{
    // done is set by the worker thread and finished only by this thread, so each finished slot is
    // joined and reported once.
    struct Slot
    {
        std::thread thread;
        std::atomic<bool> done { false };
        bool finished = false;
    };
    // Slots are held by pointer because the worker lambda keeps a pointer to its slot and an
    // atomic cannot be moved.
    std::vector<std::unique_ptr<Slot>> slots;
    for (int i = 0; i < count; ++i)
        slots.push_back (std::make_unique<Slot>());

    // Sets stop so that work which checks it can end early, then joins every thread started.
    auto joinAll = [&]
    {
        stop.store (true);
        for (auto& s : slots)
            if (s->thread.joinable())
                s->thread.join();
    };

    try
    {
        int started = 0, running = 0;
        // Goes on while any job runs. Once stop is set, no new job starts, but the running ones
        // are still waited for and finished.
        while (running > 0 || (started < count && ! stop.load()))
        {
            // An interrupt turns into the shared stop flag, which the render sessions and the
            // analysis loop read.
            if (interruptRequested())
                stop.store (true);

            // Starts jobs until `jobs` are running. Each start runs on this thread before its
            // worker thread exists.
            while (! stop.load() && running < jobs && started < count)
            {
                const int index = started;
                start (index);
                auto* slot = slots[static_cast<size_t> (index)].get();
                // work is captured by reference; that holds because runJobs does not return or
                // rethrow before every thread is joined.
                slot->thread = std::thread ([&work, slot, index]
                {
                    work (index);
                    slot->done.store (true);
                });
                ++started;
                ++running;
            }

            // Keeps the message thread serving the hosted plug-ins' messages for a time slice
            // between checks.
            orvane::hosting::runMessageLoop (messageLoopSliceMs);
            if (tick != nullptr)
                tick();

            // Finished jobs are joined and passed to finish on this thread, in index order within
            // each scan.
            for (int i = 0; i < started; ++i)
            {
                auto& slot = *slots[static_cast<size_t> (i)];
                if (! slot.finished && slot.done.load())
                {
                    slot.thread.join();
                    slot.finished = true;
                    --running;
                    finish (i);
                }
            }
        }
    }
    catch (...)
    {
        // A throwing start or finish stops and joins all threads before the exception continues,
        // since destroying a joinable std::thread would end the program.
        joinAll();
        throw;
    }
}

// Returns nothing when the plug-in has no parameter with this ID.
std::optional<double> plainValue (const HostedPlugin& plugin, const char* id)
{
    if (const auto* p = plugin.findParameter (id))
        return plugin.getPlainValue (*p);
    return std::nullopt;
}

// The hard ceiling the limiter holds: the smaller of the two ceiling settings, within the range
// the limiter accepts.
std::optional<double> effectiveCeiling (const HostedPlugin& plugin)
{
    // Both settings must exist. Ceilings of -1.0 and -0.1 give -1.0, a minimum of -5 is held at
    // -3.0, and 0 becomes -0.02.
    const auto ceiling = plainValue (plugin, "zav-lim-ceiling-db");
    const auto hard = plainValue (plugin, "zav-lim-hard-ceiling-db");
    if (! ceiling || ! hard)
        return std::nullopt;
    return juce::jlimit (-3.0, -0.02, std::min (*ceiling, *hard));
}

// done is written by the worker's progress callback and read by the progress tick. temp is the
// hidden file beside the output that this job writes.
struct Job
{
    const TrackPlan* plan = nullptr;
    std::unique_ptr<HostedPlugin> plugin;
    std::unique_ptr<RenderSession> session;
    std::unique_ptr<juce::TemporaryFile> temp;
    std::atomic<juce::int64> done { 0 };
    RenderResult result;
    juce::String error;
};

// Runs on a worker thread, so failures go into job.error rather than being thrown: an exception
// leaving the thread function would end the program. renderPass throws them later on the message
// thread.
void renderJob (Job& job)
{
    const auto& plan = *job.plan;
    AudioFiles files;
    juce::String error;
    auto reader = files.openReader (plan.input, error);
    if (reader == nullptr)
    {
        job.error = error;
        return;
    }

    auto* format = files.formatForOutput (plan.output);
    auto stream = job.temp->getFile().createOutputStream();
    // A missing format, a stream that cannot be made, or a stream that failed to open are all
    // reported as an unwritable folder.
    if (format == nullptr || stream == nullptr || stream->failedToOpen())
    {
        job.error = "cannot write in '" + plan.output.getParentDirectory().getFullPathName() + "'";
        return;
    }
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), plan.sampleRate, 2, plan.outBits, plan.metadata, 5));
    if (writer == nullptr)
    {
        job.error = "cannot write " + describeBits (plan.outBits, false) + " " + format->getFormatName() + " at "
                    + juce::String (plan.sampleRate) + " Hz";
        return;
    }
    // Until the writer exists, the unique_ptr still owns the stream and deletes it on the early
    // return.
    stream.release(); // the writer owns it now

    juce::int64 position = 0;
    RenderIo io;
    // The lambda keeps its own read position, so each call reads the next n frames of the file.
    io.read = [&] (juce::AudioBuffer<float>& block, int n)
    {
        const bool ok = reader->read (&block, 0, n, position, true, true);
        position += n;
        return ok;
    };
    io.write = [&] (const juce::AudioBuffer<float>& block, int start, int n)
    { return writer->writeFromAudioSampleBuffer (block, start, n); };
    // Only the number of frames done is stored; the progress tick sums these across jobs.
    io.progress = [&job] (juce::int64 done, juce::int64) { job.done.store (done); };

    job.result = job.session->run (io);
    writer.reset(); // completes the file's header
    // An interrupted run is not recorded as an error, because throwIfInterrupted reports it once
    // all jobs have stopped.
    if (! job.result.ok && ! job.result.interrupted)
        job.error = job.result.error;
}

struct PassResult
{
    // The pass owns its temporary files. When a PassResult is dropped, JUCE's TemporaryFile
    // deletes its file, so only the kept pass's files remain.
    std::vector<std::unique_ptr<juce::TemporaryFile>> temps;
    std::vector<TrackMaster> tracks;
    LevelSummary albumInput, albumOutput;
    double seconds = 0.0;
};

/** The mastering run: one instance per track and pass, configured the same way. */
class Mastering
{
public:
    // The render sessions read the same stop flag that runJobs sets, so an interrupt reaches a
    // render in progress.
    explicit Mastering (MasterRequest& r) : request (r) { request.render.stop = &stop; }

    MasterOutcome run();

private:
    void configure (HostedPlugin& plugin, std::optional<double> drive) const;
    LevelSummary analyseInputs();
    PassResult renderPass (std::optional<double> drive, const juce::String& label);
    void throwIfInterrupted() const;

    MasterRequest& request;
    std::atomic<bool> stop { false };
    std::unique_ptr<HostedPlugin> probe; // the first instance; renders track 1 of the first pass
    // Found only when a loudness target is given; configure applies a drive only when these exist.
    std::optional<DriveControls> controls;
    // Set only when the requested true-peak limit is stricter than the ceiling the plug-in holds.
    std::optional<double> ceilingOverride;
};

void Mastering::throwIfInterrupted() const
{
    if (interruptRequested())
        throw MasterError { "interrupted; no output was written", exitInterrupted };
}

// The ceiling override is applied first, then the drive. A missing parameter or missing controls
// leave the plug-in as it is.
void Mastering::configure (HostedPlugin& plugin, std::optional<double> drive) const
{
    if (ceilingOverride)
        if (const auto* p = plugin.findParameter ("zav-lim-ceiling-db"))
            plugin.setPlainValue (*p, *ceilingOverride);
    if (drive && controls)
        controls->apply (plugin, *drive);
}

// Reads every input in chunks of 65536 frames on the worker threads, each into its own
// LevelAnalyser. All tracks are combined into one album-wide summary. Read errors are collected
// per track and thrown after all jobs end, with the first failing track taking precedence.
LevelSummary Mastering::analyseInputs()
{
    const int count = static_cast<int> (request.tracks.size());
    std::vector<std::shared_ptr<LevelAnalyser>> meters (static_cast<size_t> (count));
    std::vector<std::atomic<juce::int64>> done (static_cast<size_t> (count));
    std::vector<juce::String> errors (static_cast<size_t> (count));
    ProgressLine line (request.showProgress);
    juce::int64 totalFrames = 0;
    for (const auto& t : request.tracks)
        totalFrames += t.frames;

    runJobs (
        count, request.jobs, stop, [] (int) {},
        [&] (int i)
        {
            const auto& plan = request.tracks[static_cast<size_t> (i)];
            constexpr int chunk = 65536;
            auto meter = std::make_shared<LevelAnalyser> (2, plan.sampleRate, chunk);
            AudioFiles files;
            juce::String error;
            auto reader = files.openReader (plan.input, error);
            if (reader == nullptr)
            {
                errors[static_cast<size_t> (i)] = error;
                return;
            }
            juce::AudioBuffer<float> buffer (2, chunk);
            // Checking stop in the loop ends the read early on an interrupt.
            for (juce::int64 pos = 0; pos < plan.frames && ! stop.load(); pos += chunk)
            {
                const int n = static_cast<int> (std::min<juce::int64> (chunk, plan.frames - pos));
                reader->read (&buffer, 0, n, pos, true, true);
                meter->add (buffer, 0, n);
                done[static_cast<size_t> (i)].store (pos + n);
            }
            meters[static_cast<size_t> (i)] = meter;
        },
        [] (int) {},
        [&]
        {
            if (! line.due())
                return;
            juce::int64 sum = 0;
            for (auto& d : done)
                sum += d.load();
            // Progress over all tracks: tracks totalling 300000 frames with 150000 read show 50 %.
            line.draw ("  analysing the input: " + juce::String (juce::roundToInt (100.0 * sum / std::max<juce::int64> (1, totalFrames)))
                       + " %");
        });
    line.clear();
    // An interrupt is reported before any read error, since interrupted reads leave partial
    // meters.
    throwIfInterrupted();
    for (int i = 0; i < count; ++i)
        if (errors[static_cast<size_t> (i)].isNotEmpty())
            throw MasterError { errors[static_cast<size_t> (i)] };

    std::vector<const LevelAnalyser*> parts;
    for (auto& m : meters)
        parts.push_back (m.get());
    return LevelAnalyser::combine (parts);
}

// Renders every track once with the given drive and collects each track's levels and the combined
// album levels. start creates and configures the plug-in, temporary file and session on the
// message thread. finish frees the session and plug-in as soon as a track is done, while its
// temporary file stays for the pass.
PassResult Mastering::renderPass (std::optional<double> drive, const juce::String& label)
{
    const int count = static_cast<int> (request.tracks.size());
    std::vector<std::unique_ptr<Job>> jobs;
    for (auto& plan : request.tracks)
    {
        jobs.push_back (std::make_unique<Job>());
        jobs.back()->plan = &plan;
    }

    ProgressLine line (request.showProgress);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    juce::int64 totalFrames = 0;
    for (const auto& t : request.tracks)
        totalFrames += t.frames;

    auto start = [&] (int i)
    {
        auto& job = *jobs[static_cast<size_t> (i)];
        const auto& plan = *job.plan;
        // The probe goes to track 0 of the first pass only; after the move it is null, so every
        // later instance is new.
        if (probe != nullptr && i == 0)
            job.plugin = std::move (probe); // fresh, never rendered: as good as a new one
        else
            job.plugin = request.makePlugin (plan.sampleRate);
        configure (*job.plugin, drive);
        job.temp = std::make_unique<juce::TemporaryFile> (plan.output, juce::TemporaryFile::useHiddenFile);
        job.session = std::make_unique<RenderSession> (*job.plugin, plan.sampleRate, plan.frames, request.render);
    };
    auto finish = [&] (int i)
    {
        auto& job = *jobs[static_cast<size_t> (i)];
        job.session.reset();
        job.plugin.reset();
    };
    auto tick = [&]
    {
        if (! line.due())
            return;
        juce::int64 sum = 0;
        int complete = 0;
        juce::StringArray active;
        double seconds = 0.0;
        for (auto& j : jobs)
        {
            const auto d = j->done.load();
            sum += d;
            seconds += static_cast<double> (d) / j->plan->sampleRate;
            // A track counts as complete once all its frames are done and finish has freed its
            // plug-in; tracks whose session still exists are listed with their percentage.
            if (d >= j->plan->frames && j->plugin == nullptr && j->temp != nullptr)
                ++complete;
            else if (j->session != nullptr)
                active.add (j->plan->input.getFileName() + " "
                            + juce::String (juce::roundToInt (100.0 * d / std::max<juce::int64> (1, j->plan->frames))) + " %");
        }
        const double elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
        constexpr int barWidth = 20;
        const double fraction = static_cast<double> (sum) / static_cast<double> (std::max<juce::int64> (1, totalFrames));
        // The bar is 20 characters wide: a fraction of 0.37 fills 7 and shows 37 %.
        const int filled = juce::jlimit (0, barWidth, static_cast<int> (fraction * barWidth));
        juce::String text = "  " + label + " [" + juce::String::repeatedString ("#", filled)
                            + juce::String::repeatedString ("-", barWidth - filled) + "] "
                            + juce::String (juce::roundToInt (100.0 * fraction)) + " %";
        if (count > 1)
            text << " | " << complete << "/" << count << " files done | " << active.joinIntoString (" | ");
        // Speed is the audio rendered across all jobs divided by the wall time: 30 s of audio in
        // 10 s shows 3.0x. It is shown once half a second has passed.
        if (elapsed > 0.5)
            text << " | " << juce::String (seconds / elapsed, 1) << "x real time";
        line.draw (text);
    };

    runJobs (count, request.jobs, stop, start, [&] (int i) { renderJob (*jobs[static_cast<size_t> (i)]); }, finish, tick);
    line.clear();
    throwIfInterrupted();

    // Errors are checked in track order, so the first failing track is the one named.
    PassResult pass;
    pass.seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    std::vector<const LevelAnalyser*> inputs, outputs;
    for (auto& job : jobs)
    {
        if (job->error.isNotEmpty())
            throw MasterError { "render of " + quoted (job->plan->input) + " failed: " + job->error };
        pass.tracks.push_back ({ job->result.input, job->result.output, job->result.latencySamples });
        inputs.push_back (job->result.inputMeter.get());
        outputs.push_back (job->result.outputMeter.get());
        pass.temps.push_back (std::move (job->temp));
    }
    pass.albumInput = LevelAnalyser::combine (inputs);
    pass.albumOutput = LevelAnalyser::combine (outputs);
    return pass;
}

MasterOutcome Mastering::run()
{
    MasterOutcome outcome;
    if (request.tracks.empty())
        throw MasterError { "nothing to render" };
    // Jobs are held between 1 and the track count: 8 jobs for 3 tracks become 3, and 0 becomes 1.
    request.jobs = std::max (1, std::min (request.jobs, static_cast<int> (request.tracks.size())));

    // The probe is made at the first track's rate, which is the track it later renders.
    probe = request.makePlugin (request.tracks.front().sampleRate);
    // A missing bypass parameter reads as 0, meaning not bypassed.
    outcome.bypassed = plainValue (*probe, "zav-bypass").value_or (0.0) >= 0.5;
    outcome.ceilingDb = effectiveCeiling (*probe);

    if (request.targetLufs)
    {
        juce::String error;
        controls = DriveControls::find (*probe, error);
        if (! controls)
            throw MasterError { error };
        // Without a ceiling to read, the true-peak limit must come from the request; exit code 2
        // marks this as a usage error.
        if (! outcome.ceilingDb && ! request.maxTruePeakDb)
            throw MasterError { "the plug-in has no ceiling to read; give the true-peak limit with --max-true-peak", 2 };

        // A stricter limit than the ceiling in force becomes the limiter's ceiling, so the limiter
        // itself holds it rather than the search backing off the drive.
        if (request.maxTruePeakDb && outcome.ceilingDb && *request.maxTruePeakDb < *outcome.ceilingDb)
            if (const auto* p = probe->findParameter ("zav-lim-ceiling-db"))
            {
                // The override is kept within the parameter's range. Configuring the probe and
                // reading the ceiling again makes ceilingDb the value now in force; for example, a
                // ceiling of -1.0 with --max-true-peak -1.5 gives an override of -1.5.
                ceilingOverride = juce::jlimit (p->minimum, p->maximum, *request.maxTruePeakDb);
                configure (*probe, std::nullopt);
                outcome.ceilingDb = effectiveCeiling (*probe);
            }

        outcome.targetLufs = request.targetLufs;
        // The limit the passes are judged by is the request's own limit, otherwise the ceiling,
        // otherwise 0 dBTP.
        outcome.maxTruePeakDb = request.maxTruePeakDb.value_or (outcome.ceilingDb.value_or (0.0));
    }

    std::optional<PassResult> kept;
    const auto wallStart = juce::Time::getMillisecondCounterHiRes();

    // With no target there is a single pass without drive, and the plug-in keeps its own settings.
    if (! request.targetLufs)
    {
        kept = renderPass (std::nullopt, "rendering");
        outcome.passCount = 1;
    }
    else
    {
        const auto input = analyseInputs();
        if (request.printPasses)
            std::cout << "input   " << formatDb (input.integratedLufs) << " LUFS, true peak " << formatDb (input.truePeakDb)
                      << " dBTP" << (request.tracks.size() > 1 ? " (all tracks as one programme)" : "") << "\n"
                      << "target  " << formatDb (*request.targetLufs) << " LUFS within " << juce::String (targetToleranceLu, 2)
                      << " LU, true peak at most " << formatDb (outcome.maxTruePeakDb) << " dBTP; drive range "
                      << formatDb (controls->lowest()) << " to " << formatDb (controls->highest()) << " dB" << std::endl;

        // The search starts from the drive the plug-in currently has and stays between the
        // controls' lowest and highest drive, for at most maximumPasses passes.
        outcome.search.emplace (*request.targetLufs, targetToleranceLu, controls->lowest(), controls->highest(),
                                controls->currentDrive(), maximumPasses);
        auto& search = *outcome.search;
        // Input with no measurable loudness makes the search give up after its first pass, since
        // no drive can reach a target.
        const bool silent = ! std::isfinite (input.integratedLufs);

        while (search.getStatus() == DriveSearch::Status::searching)
        {
            const double drive = search.nextDrive();
            const int index = static_cast<int> (search.getPasses().size());
            auto pass = renderPass (drive, "pass " + juce::String (index + 1) + " (drive " + formatDb (drive) + " dB)");

            DrivePass measured;
            measured.drive = drive;
            measured.loudnessLufs = pass.albumOutput.integratedLufs;
            measured.truePeakDb = pass.albumOutput.truePeakDb;
            // Written as a negated comparison, so a silent output whose true peak is minus
            // infinity counts as held; peaks up to 0.005 dB over the limit also count as held.
            measured.peakHeld = ! (pass.albumOutput.truePeakDb > outcome.maxTruePeakDb + peakToleranceDb);
            measured.seconds = pass.seconds;
            search.add (measured);
            if (silent)
                search.giveUp (DriveSearch::Status::noLoudness);

            if (request.printPasses)
            {
                const auto s = controls->split (drive);
                std::cout << "pass " << (index + 1) << "  drive " << formatDb (drive).paddedLeft (' ', 6) << " dB (limiter input "
                          << formatDb (s.limiterInputDb) << ", dynamics output " << formatDb (s.dynamicsOutputDb) << ")  "
                          << formatDb (measured.loudnessLufs).paddedLeft (' ', 6) << " LUFS  "
                          << formatDb (measured.truePeakDb).paddedLeft (' ', 6) << " dBTP"
                          << (measured.peakHeld ? "" : " (over the limit)") << "  " << juce::String (pass.seconds, 1) << " s"
                          << std::endl;
            }

            // Only the pass that is currently best is kept. Replacing an earlier kept pass drops
            // its temporary files.
            if (search.bestPass() == index)
                kept = std::move (pass);
        }

        outcome.passCount = static_cast<int> (search.getPasses().size());
        outcome.reached = search.getStatus() == DriveSearch::Status::reached;
        // The reported drive is the best pass's drive, which is not necessarily that of the last
        // pass rendered.
        outcome.totalDrive = search.getPasses()[static_cast<size_t> (search.bestPass())].drive;
        outcome.drive = controls->split (outcome.totalDrive);
    }
    outcome.renderSeconds = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
    // Checked before any output is renamed, so an interrupt late in the run still leaves the
    // outputs untouched.
    throwIfInterrupted();

    // Every output is complete: only now do they take their names.
    for (size_t i = 0; i < request.tracks.size(); ++i)
        if (! kept->temps[i]->overwriteTargetFileWithTemporary())
            throw MasterError { "cannot replace " + quoted (request.tracks[i].output) };

    outcome.tracks = kept->tracks;
    outcome.albumInput = kept->albumInput;
    outcome.albumOutput = kept->albumOutput;

    // The settings instance is the probe if it was never rendered, otherwise a new one. It is
    // configured with the kept drive so the reported settings match the files written.
    outcome.settings = probe != nullptr ? std::move (probe) : request.makePlugin (request.tracks.front().sampleRate);
    configure (*outcome.settings, outcome.drive ? std::optional<double> (outcome.totalDrive) : std::nullopt);
    return outcome;
}
} // namespace

//==============================================================================
TrackPlan planTrack (const juce::File& input, const juce::File& output, const PlanOptions& options)
{
    // The checks run in order and the first failure throws. Exit code 2 marks errors in how the
    // tool was called.
    AudioFiles files;
    juce::String error, warning;
    auto reader = files.openReader (input, error);
    if (reader == nullptr)
        throw MasterError { error };

    const auto inName = quoted (input);
    if (reader->numChannels < 1 || reader->numChannels > 2)
        throw MasterError { inName + " has " + juce::String (reader->numChannels)
                            + " channels; only mono and stereo files can be rendered" };
    // Written as a negated range so that a NaN rate is rejected as well.
    if (! (reader->sampleRate >= lowestSampleRate && reader->sampleRate <= highestSampleRate))
        throw MasterError { inName + " has a sample rate of " + juce::String (reader->sampleRate)
                            + " Hz; 8 kHz to 384 kHz can be rendered" };

    if (output.isDirectory())
        throw MasterError { "cannot write " + quoted (output) + ": it is a folder" };
    auto* outFormat = files.formatForOutput (output);
    if (outFormat == nullptr)
        throw MasterError { "cannot write " + quoted (output) + ": the name must end in .wav, .aif, .aiff or .flac", 2 };
    if (! output.getParentDirectory().isDirectory())
        throw MasterError { "cannot write " + quoted (output) + ": no such folder" };
    // Choosing the input as the output works with --in-place because each output is written to a
    // temporary file and only replaced at the end.
    if (! options.inPlace && isSameFile (input, output))
        throw MasterError { "the output " + quoted (output) + " is the input file itself; the master would replace the "
                            "original (pass --in-place to do that on purpose)", 2 };

    TrackPlan plan;
    // Sets plan.outBits from the output format, the source bit depth and float flag, and the
    // requested bits. A warning is printed and the run goes on; an error stops it.
    if (! chooseOutputBits (*outFormat, static_cast<int> (reader->bitsPerSample), reader->usesFloatingPointData, options.bits,
                            plan.outBits, error, warning))
        throw MasterError { error, 2 };
    if (warning.isNotEmpty())
        warn (warning);

    plan.input = input;
    plan.output = output;
    plan.sampleRate = reader->sampleRate;
    plan.channels = static_cast<int> (reader->numChannels);
    plan.bits = static_cast<int> (reader->bitsPerSample);
    plan.isFloat = reader->usesFloatingPointData;
    plan.declaredFrames = plan.frames = reader->lengthInSamples;
    plan.inputFormat = reader->getFormatName();
    // Metadata is copied only when the output format has the same name as the input's.
    if (outFormat->getFormatName() == plan.inputFormat)
        plan.metadata = reader->metadataValues;

    // The framework's readers pad a file cut short with silence; a master of that must not pass
    // for a clean one.
    const auto present = framesPresentInFile (input, plan.declaredFrames);
    // A negative count means the frames present could not be told, so no check is made. A header
    // of 441000 frames with 220500 present throws unless truncated files are accepted; if they
    // are, 220500 frames are rendered.
    if (present >= 0 && present < plan.declaredFrames)
    {
        const auto what = inName + " is truncated: its header promises " + juce::String (plan.declaredFrames) + " frames ("
                          + seconds (plan.declaredFrames, plan.sampleRate) + ") but the file holds " + juce::String (present)
                          + " (" + seconds (present, plan.sampleRate) + ")";
        if (! options.acceptTruncated)
            throw MasterError { what + "; pass --accept-truncated to master what is there" };
        warn (what + "; mastering the frames it holds");
        plan.frames = present;
    }
    return plan;
}

MasterOutcome master (MasterRequest& request)
{
    Mastering mastering (request);
    return mastering.run();
}

// Empty when no ceiling was read. Bypass is reported before any comparison, and up to 0.005 dB
// over still counts as held: with a ceiling of -1.00, -0.996 is held and -0.98 is OVER by 0.02.
juce::String describeCeiling (const MasterOutcome& outcome, double outputTruePeakDb)
{
    if (! outcome.ceilingDb)
        return {};
    juce::String text = "ceiling " + formatDb (*outcome.ceilingDb) + " dBTP in force, output true peak "
                        + formatDb (outputTruePeakDb) + " dBTP: ";
    if (outcome.bypassed)
        return text + "the plug-in is bypassed";
    if (! (outputTruePeakDb > *outcome.ceilingDb + peakToleranceDb))
        return text + "held";
    return text + "OVER by " + juce::String (outputTruePeakDb - *outcome.ceilingDb, 2) + " dB";
}

// Same rule as describeCeiling, but bypass is not considered here.
juce::String ceilingJson (const MasterOutcome& outcome, double outputTruePeakDb)
{
    if (! outcome.ceilingDb)
        return "\"ceilingDbtp\": null, \"truePeakHeld\": null";
    return "\"ceilingDbtp\": " + jsonNumber (*outcome.ceilingDb, 2) + ", \"truePeakHeld\": "
           + (outputTruePeakDb > *outcome.ceilingDb + peakToleranceDb ? "false" : "true");
}

// Empty without a search. Otherwise it reports the best pass, whose drive split was set from the
// same search.
juce::String describeTarget (const MasterOutcome& outcome)
{
    if (! outcome.search)
        return {};
    const auto& search = *outcome.search;
    const auto& best = search.getPasses()[static_cast<size_t> (search.bestPass())];
    juce::String text;
    text << "drive   " << formatDb (outcome.totalDrive) << " dB (limiter input " << formatDb (outcome.drive->limiterInputDb)
         << " dB, dynamics output " << formatDb (outcome.drive->dynamicsOutputDb) << " dB), pass "
         << (search.bestPass() + 1) << " of " << outcome.passCount << "\n";
    text << "result  " << formatDb (best.loudnessLufs) << " LUFS (target " << formatDb (*outcome.targetLufs) << ", "
         << (outcome.reached ? "reached" : "NOT reached") << "), true peak " << formatDb (best.truePeakDb) << " dBTP (limit "
         << formatDb (outcome.maxTruePeakDb) << ")\n";
    return text;
}

// Lists every pass rendered; stoppedBy and message are null when the target was reached.
juce::String targetJson (const MasterOutcome& outcome, const juce::String& indent)
{
    if (! outcome.search)
        return "null";
    const auto& search = *outcome.search;
    juce::String passes;
    for (const auto& p : search.getPasses())
        passes << (passes.isEmpty() ? "" : ", ") << "{ \"drive\": " << jsonNumber (p.drive, 2)
               << ", \"integratedLufs\": " << jsonNumber (p.loudnessLufs, 2) << ", \"truePeakDbtp\": " << jsonNumber (p.truePeakDb, 2)
               << ", \"truePeakHeld\": " << (p.peakHeld ? "true" : "false") << ", \"seconds\": " << jsonNumber (p.seconds, 2) << " }";

    const auto& best = search.getPasses()[static_cast<size_t> (search.bestPass())];
    juce::String text;
    text << "{\n"
         << indent << "  \"lufs\": " << jsonNumber (*outcome.targetLufs, 2) << ",\n"
         << indent << "  \"toleranceLu\": " << jsonNumber (targetToleranceLu, 2) << ",\n"
         << indent << "  \"maxTruePeakDbtp\": " << jsonNumber (outcome.maxTruePeakDb, 2) << ",\n"
         << indent << "  \"reached\": " << (outcome.reached ? "true" : "false") << ",\n"
         << indent << "  \"stoppedBy\": " << (outcome.reached ? juce::String ("null") : jsonString (DriveSearch::statusName (search.getStatus())))
         << ",\n"
         << indent << "  \"message\": " << (outcome.reached ? juce::String ("null") : jsonString (search.describeStop())) << ",\n"
         << indent << "  \"drive\": " << jsonNumber (outcome.totalDrive, 2) << ",\n"
         << indent << "  \"limiterInputDb\": " << jsonNumber (outcome.drive->limiterInputDb, 2) << ",\n"
         << indent << "  \"dynamicsOutputDb\": " << jsonNumber (outcome.drive->dynamicsOutputDb, 2) << ",\n"
         << indent << "  \"integratedLufs\": " << jsonNumber (best.loudnessLufs, 2) << ",\n"
         << indent << "  \"truePeakDbtp\": " << jsonNumber (best.truePeakDb, 2) << ",\n"
         << indent << "  \"keptPass\": " << (search.bestPass() + 1) << ",\n"
         << indent << "  \"passes\": [ " << passes << " ]\n"
         << indent << "}";
    return text;
}

namespace
{
// How much the chain narrowed the gap between true peak and loudness: the gain reduction that
// shows in the files themselves (the plug-in's own meters do not cross the VST3 interface).
double plrReduction (const LevelSummary& in, const LevelSummary& out)
{
    // For example, an input with a true peak of -1 and -14 LUFS has a peak-to-loudness ratio of
    // 13, and an output with -1 and -9 has 8, giving 5 dB.
    return (in.truePeakDb - in.integratedLufs) - (out.truePeakDb - out.integratedLufs);
}

juce::String cell (double value, int width, int decimals = 1)
{
    // Values that are not finite, such as the loudness of silence, print as "-".
    return (std::isfinite (value) ? juce::String (value, decimals) : juce::String ("-")).paddedLeft (' ', width);
}

juce::String levelsJson (const LevelSummary& s)
{
    return "{ \"integratedLufs\": " + jsonNumber (s.integratedLufs, 2) + ", \"loudnessRangeLu\": " + jsonNumber (s.loudnessRangeLu, 2)
           + ", \"truePeakDbtp\": " + jsonNumber (s.truePeakDb, 2) + ", \"samplePeakDbfs\": " + jsonNumber (s.samplePeakDb, 2) + " }";
}
} // namespace

void printAlbumSummary (const MasterRequest& request, const MasterOutcome& outcome, const juce::String& pluginLine)
{
    // The name column is at least as wide as the "track" heading.
    int nameWidth = 5;
    for (const auto& t : request.tracks)
        nameWidth = std::max (nameWidth, t.input.getFileName().length());

    std::cout << pluginLine << "\n";
    std::cout << juce::String ("track").paddedRight (' ', nameWidth) << "  in LUFS  out LUFS    LRA   dBTP  GR (PLR)\n";
    auto row = [&] (const juce::String& name, const LevelSummary& in, const LevelSummary& out)
    {
        std::cout << name.paddedRight (' ', nameWidth) << "  " << cell (in.integratedLufs, 7) << "  " << cell (out.integratedLufs, 8)
                  << "  " << cell (out.loudnessRangeLu, 5) << "  " << cell (out.truePeakDb, 5, 2) << "  " << cell (plrReduction (in, out), 8)
                  << "\n";
    };
    for (size_t i = 0; i < request.tracks.size(); ++i)
        row (request.tracks[i].input.getFileName(), outcome.tracks[i].input, outcome.tracks[i].output);
    row ("album", outcome.albumInput, outcome.albumOutput);
    std::cout << "(LRA: loudness range of the output, LU; GR (PLR): how far the peak-to-loudness ratio shrank, dB)\n";
    // The ceiling is judged against the album output's true peak, the highest over all tracks.
    if (const auto ceiling = describeCeiling (outcome, outcome.albumOutput.truePeakDb); ceiling.isNotEmpty())
        std::cout << ceiling << "\n";
    std::cout << describeTarget (outcome);
    // The folder named is the first output's; the other tracks may be written elsewhere.
    std::cout << "rendered " << request.tracks.size() << " files into '" << request.tracks.front().output.getParentDirectory().getFullPathName()
              << "' in " << juce::String (outcome.renderSeconds, 2) << " s (" << outcome.passCount
              << (outcome.passCount == 1 ? " pass" : " passes") << ", " << request.jobs << (request.jobs == 1 ? " job" : " jobs") << ")\n";
}

void printAlbumJson (const MasterRequest& request, const MasterOutcome& outcome, const juce::String& pluginJson)
{
    // The JSON is built by hand, and pluginJson is inserted as given.
    std::cout << "{\n  \"plugin\": " << pluginJson << ",\n  \"tracks\": [\n";
    for (size_t i = 0; i < request.tracks.size(); ++i)
    {
        const auto& t = outcome.tracks[i];
        std::cout << "    { \"input\": " << jsonString (request.tracks[i].input.getFullPathName())
                  << ", \"output\": " << jsonString (request.tracks[i].output.getFullPathName())
                  << ", \"samples\": " << request.tracks[i].frames << ",\n      \"inputLevels\": " << levelsJson (t.input)
                  << ",\n      \"outputLevels\": " << levelsJson (t.output)
                  << ",\n      \"plrReductionDb\": " << jsonNumber (plrReduction (t.input, t.output), 2) << " }"
                  << (i + 1 < request.tracks.size() ? "," : "") << "\n";
    }
    std::cout << "  ],\n  \"album\": { \"inputLevels\": " << levelsJson (outcome.albumInput)
              << ", \"outputLevels\": " << levelsJson (outcome.albumOutput)
              << ", \"plrReductionDb\": " << jsonNumber (plrReduction (outcome.albumInput, outcome.albumOutput), 2) << " },\n"
              << "  " << ceilingJson (outcome, outcome.albumOutput.truePeakDb) << ",\n"
              << "  \"target\": " << targetJson (outcome, "  ") << ",\n"
              << "  \"jobs\": " << request.jobs << ",\n"
              << "  \"renderSeconds\": " << jsonNumber (outcome.renderSeconds, 3) << "\n}\n";
}
} // namespace orvane::render
