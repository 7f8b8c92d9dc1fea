// Renders a long stretch of stereo audio through the processor with random automation and samples
// the resident memory along the way; memory must stay flat once warmed up.
//   orvane-soak [--minutes N] [--rate HZ] [--block N]
#include "PluginProcessor.h"
#include "common/ResidentMemory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int exitFailed = 1;

// A memory check that cannot measure must not pass: without a figure the run stops and fails.
std::optional<double> residentMiB()
{
    const auto resident = orvane::tools::residentMemory();
    if (! resident.bytes)
    {
        std::printf ("FAIL: cannot measure resident memory: %s\n", resident.error.c_str());
        return std::nullopt;
    }
    return static_cast<double> (*resident.bytes) / (1024.0 * 1024.0);
}
} // namespace

int main (int argc, char** argv)
{
    double minutes = 60.0, rate = 48000.0;
    int block = 512;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp (argv[i], "--minutes") == 0)
            minutes = std::atof (argv[i + 1]);
        else if (std::strcmp (argv[i], "--rate") == 0)
            rate = std::atof (argv[i + 1]);
        else if (std::strcmp (argv[i], "--block") == 0)
            block = std::atoi (argv[i + 1]);
        else
        {
            std::fprintf (stderr, "usage: orvane-soak [--minutes N] [--rate HZ] [--block N]\n");
            return 2;
        }
    }
    if (minutes <= 0.0 || rate < 8000.0 || block < 1)
    {
        std::fprintf (stderr, "orvane-soak: bad arguments\n");
        return 2;
    }

    if (! residentMiB()) // before an hour of audio, not after
        return exitFailed;

    juce::ScopedJuceInitialiser_GUI juce;
    OrvaneProcessor processor;
    processor.setPlayConfigDetails (2, 2, rate, block);
    processor.prepareToPlay (rate, block);

    std::mt19937 rng (2026);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::normal_distribution<float> noise (0.0f, 0.05f);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    const auto& params = processor.getParameters();
    const int bypassIndex = 0;

    // At least one block, and a sample at least every block, however short the run or long the block.
    const auto totalBlocks = std::max<std::int64_t> (1, static_cast<std::int64_t> (minutes * 60.0 * rate / block));
    const auto blocksPerMinute = std::max<std::int64_t> (1, static_cast<std::int64_t> (60.0 * rate / block));
    double startMiB = 0.0, warmMiB = 0.0, peakMiB = 0.0, endMiB = 0.0;
    std::int64_t t = 0;
    bool finite = true, unmeasured = false;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    std::printf ("minute  resident MiB\n");
    for (std::int64_t b = 0; b < totalBlocks; ++b)
    {
        // A few automation moves per block, as a busy host would send; bypass stays mostly off.
        for (int k = 0; k < 2; ++k)
        {
            const int index = static_cast<int> (rng() % static_cast<unsigned> (params.size()));
            if (index != bypassIndex || unit (rng) < 0.01f)
                params[index]->setValueNotifyingHost (unit (rng));
        }
        for (int i = 0; i < block; ++i, ++t)
        {
            const double s = static_cast<double> (t) / rate;
            const double env = 0.5 + 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 0.1 * s);
            const float x = static_cast<float> (env * 0.7 * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * s)) + noise (rng);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, 0.9f * x + noise (rng));
        }
        processor.processBlock (buffer, midi);
        for (int i = 0; i < block; ++i)
            finite = finite && std::isfinite (buffer.getSample (0, i)) && std::isfinite (buffer.getSample (1, i));

        if (b % blocksPerMinute == 0 || b == totalBlocks - 1)
        {
            const auto measured = residentMiB();
            if (! measured)
            {
                unmeasured = true;
                break;
            }
            const double mib = *measured;
            if (b == 0)
                startMiB = mib;
            if (b == blocksPerMinute)
                warmMiB = mib;
            peakMiB = std::max (peakMiB, mib);
            endMiB = mib;
            std::printf ("%6lld  %.1f\n", static_cast<long long> (b / blocksPerMinute), mib);
            std::fflush (stdout);
        }
    }
    if (unmeasured)
        return exitFailed;
    if (warmMiB == 0.0)
        warmMiB = startMiB;

    const double seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    std::printf ("audio %.1f min in %.1f s (%.1fx real time); resident start %.1f, after warm-up %.1f, peak %.1f, end %.1f MiB\n",
                 minutes, seconds, minutes * 60.0 / seconds, startMiB, warmMiB, peakMiB, endMiB);

    // Growth after warm-up beyond allocator noise means something accumulates per block.
    const bool flat = endMiB - warmMiB < 4.0;
    if (! finite)
        std::printf ("FAIL: non-finite output\n");
    if (! flat)
        std::printf ("FAIL: resident memory grew by %.1f MiB after warm-up\n", endMiB - warmMiB);
    return finite && flat ? 0 : exitFailed;
}
