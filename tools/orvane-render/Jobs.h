#pragma once

#include "Album.h"

#include <atomic>
#include <functional>
#include <memory>

namespace orvane::render
{
/** Runs count jobs, at most `jobs` at once: start and finish on this thread (the message thread,
    which keeps its loop running meanwhile so the hosted plug-ins' messages get through), work on a
    thread of its own. A start that throws stops everything already running before it propagates. */
void runJobs (int count, int jobs, std::atomic<bool>& stop, const std::function<void (int)>& start,
              const std::function<void (int)>& work, const std::function<void (int)>& finish,
              const std::function<void()>& tick);

/** One track's render in one pass: its instance, its session and the temporary file it writes. */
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

/** Reads the track, plays it through the job's session and writes the temporary file; a failure
    lands in job.error. Runs on a worker thread. */
void renderJob (Job& job);
} // namespace orvane::render
