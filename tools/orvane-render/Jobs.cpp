#include "Jobs.h"

#include "AudioFiles.h"
#include "FileSafety.h"
#include "MessageLoop.h"

#include <thread>

namespace orvane::render
{
namespace
{
constexpr int messageLoopSliceMs = 20;
} // namespace

void runJobs (int count, int jobs, std::atomic<bool>& stop, const std::function<void (int)>& start,
              const std::function<void (int)>& work, const std::function<void (int)>& finish,
              const std::function<void()>& tick)
{
    struct Slot
    {
        std::thread thread;
        std::atomic<bool> done { false };
        bool finished = false;
    };
    std::vector<std::unique_ptr<Slot>> slots;
    for (int i = 0; i < count; ++i)
        slots.push_back (std::make_unique<Slot>());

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
        while (running > 0 || (started < count && ! stop.load()))
        {
            if (interruptRequested())
                stop.store (true);

            while (! stop.load() && running < jobs && started < count)
            {
                const int index = started;
                start (index);
                auto* slot = slots[static_cast<size_t> (index)].get();
                slot->thread = std::thread ([&work, slot, index]
                {
                    work (index);
                    slot->done.store (true);
                });
                ++started;
                ++running;
            }

            orvane::hosting::runMessageLoop (messageLoopSliceMs);
            if (tick != nullptr)
                tick();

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
        joinAll();
        throw;
    }
}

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
    stream.release(); // the writer owns it now

    juce::int64 position = 0;
    RenderIo io;
    io.read = [&] (juce::AudioBuffer<float>& block, int n)
    {
        const bool ok = reader->read (&block, 0, n, position, true, true);
        position += n;
        return ok;
    };
    io.write = [&] (const juce::AudioBuffer<float>& block, int start, int n)
    { return writer->writeFromAudioSampleBuffer (block, start, n); };
    io.progress = [&job] (juce::int64 done, juce::int64) { job.done.store (done); };

    job.result = job.session->run (io);
    writer.reset(); // completes the file's header
    if (! job.result.ok && ! job.result.interrupted)
        job.error = job.result.error;
}
} // namespace orvane::render
