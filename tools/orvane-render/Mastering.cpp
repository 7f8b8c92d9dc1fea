#include "Mastering.h"

#include "AudioFiles.h"
#include "FileSafety.h"
#include "Jobs.h"
#include "ProgressLine.h"

#include <cmath>

namespace orvane::render
{
void Mastering::throwIfInterrupted() const
{
    if (interruptRequested())
        throw MasterError { "interrupted; no output was written", exitInterrupted };
}

void Mastering::configure (HostedPlugin& plugin, std::optional<double> drive) const
{
    if (ceilingOverride)
        if (const auto* p = plugin.findParameter ("zav-lim-ceiling-db"))
            plugin.setPlainValue (*p, *ceilingOverride);
    if (drive && controls)
        controls->apply (plugin, *drive);
}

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
            line.draw ("  analysing the input: " + juce::String (juce::roundToInt (100.0 * (double) sum / (double) std::max<juce::int64> (1, totalFrames)))
                       + " %");
        });
    line.clear();
    throwIfInterrupted();
    for (int i = 0; i < count; ++i)
        if (errors[static_cast<size_t> (i)].isNotEmpty())
            throw MasterError { errors[static_cast<size_t> (i)] };

    std::vector<const LevelAnalyser*> parts;
    for (auto& m : meters)
        parts.push_back (m.get());
    return LevelAnalyser::combine (parts);
}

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
            if (d >= j->plan->frames && j->plugin == nullptr && j->temp != nullptr)
                ++complete;
            else if (j->session != nullptr)
                active.add (j->plan->input.getFileName() + " "
                            + juce::String (juce::roundToInt (100.0 * (double) d / (double) std::max<juce::int64> (1, j->plan->frames))) + " %");
        }
        const double elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
        constexpr int barWidth = 20;
        const double fraction = static_cast<double> (sum) / static_cast<double> (std::max<juce::int64> (1, totalFrames));
        const int filled = juce::jlimit (0, barWidth, static_cast<int> (fraction * barWidth));
        juce::String text = "  " + label + " [" + juce::String::repeatedString ("#", filled)
                            + juce::String::repeatedString ("-", barWidth - filled) + "] "
                            + juce::String (juce::roundToInt (100.0 * fraction)) + " %";
        if (count > 1)
            text << " | " << complete << "/" << count << " files done | " << active.joinIntoString (" | ");
        if (elapsed > 0.5)
            text << " | " << juce::String (seconds / elapsed, 1) << "x real time";
        line.draw (text);
    };

    runJobs (count, request.jobs, stop, start, [&] (int i) { renderJob (*jobs[static_cast<size_t> (i)]); }, finish, tick);
    line.clear();
    throwIfInterrupted();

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
    request.jobs = std::max (1, std::min (request.jobs, static_cast<int> (request.tracks.size())));

    probe = request.makePlugin (request.tracks.front().sampleRate);
    outcome.bypassed = plainValue (*probe, "zav-bypass").value_or (0.0) >= 0.5;
    outcome.ceilingDb = effectiveCeiling (*probe);

    if (request.targetLufs)
        prepareTarget (outcome);

    std::optional<PassResult> kept;
    const auto wallStart = juce::Time::getMillisecondCounterHiRes();

    if (! request.targetLufs)
    {
        kept = renderPass (std::nullopt, "rendering");
        outcome.passCount = 1;
    }
    else
        kept = searchTarget (outcome);
    outcome.renderSeconds = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
    throwIfInterrupted();

    // Every output is complete: only now do they take their names.
    for (size_t i = 0; i < request.tracks.size(); ++i)
        if (! kept->temps[i]->overwriteTargetFileWithTemporary())
            throw MasterError { "cannot replace " + quoted (request.tracks[i].output) };

    outcome.tracks = kept->tracks;
    outcome.albumInput = kept->albumInput;
    outcome.albumOutput = kept->albumOutput;

    outcome.settings = probe != nullptr ? std::move (probe) : request.makePlugin (request.tracks.front().sampleRate);
    configure (*outcome.settings, outcome.drive ? std::optional<double> (outcome.totalDrive) : std::nullopt);
    return outcome;
}

MasterOutcome master (MasterRequest& request)
{
    Mastering mastering (request);
    return mastering.run();
}
} // namespace orvane::render
