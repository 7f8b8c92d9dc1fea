#pragma once

#include "processor/PluginProcessor.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace orvane::test
{
// A processor prepared as a host would, with helpers to set plain parameter values and to push
// whole signals through in host-sized blocks.
struct ProcessorHarness
{
    explicit ProcessorHarness (double rate = 48000.0, int maxBlock = 512)
    {
        prepare (rate, maxBlock);
    }

    void prepare (double rate, int maxBlock)
    {
        sampleRate = rate;
        blockSize = maxBlock;
        processor.setPlayConfigDetails (2, 2, rate, maxBlock);
        processor.prepareToPlay (rate, maxBlock);
    }

    void set (const char* id, float plainValue)
    {
        auto* p = processor.apvts.getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    /** Processes left/right in place, in blocks of `block` samples (the prepared size by default). */
    void process (std::vector<float>& left, std::vector<float>& right, int block = 0, bool hostBypass = false)
    {
        process (left, right, std::vector<int> { block > 0 ? block : blockSize }, hostBypass);
    }

    /** Processes left/right in place, in blocks of the given sizes, taken in turn and repeated. */
    void process (std::vector<float>& left, std::vector<float>& right, const std::vector<int>& blocks,
                  bool hostBypass = false)
    {
        juce::MidiBuffer midi;
        for (size_t start = 0, k = 0; start < left.size(); ++k)
        {
            const int n = (int) std::min ((size_t) blocks[k % blocks.size()], left.size() - start);
            float* channels[] = { left.data() + start, right.data() + start };
            juce::AudioBuffer<float> buffer (channels, 2, n);
            if (hostBypass)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);
            start += (size_t) n;
        }
    }

    OrvaneProcessor processor;
    double sampleRate = 48000.0;
    int blockSize = 512;
};

inline double peakOf (const std::vector<float>& x)
{
    double p = 0.0;
    for (float v : x)
        p = std::max (p, (double) std::abs (v));
    return p;
}

// Sample and true peak (linear) of a stereo host-rate signal from `from` on, as a BS.1770 meter
// (libebur128) reads them. The meter hears the stream from its start, so it does not read its own
// edge: the frames before `from` only fill its interpolator.
struct MeteredPeaks
{
    double sample = 0.0, truePeak = 0.0;
};

inline MeteredPeaks meterPeaks (const std::vector<float>& l, const std::vector<float>& r, size_t from, double rate)
{
    auto* meter = ebur128_init (2, (unsigned long) rate, EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_SAMPLE_PEAK);
    std::vector<float> interleaved (2 * l.size());
    for (size_t i = 0; i < l.size(); ++i)
    {
        interleaved[2 * i] = l[i];
        interleaved[2 * i + 1] = r[i];
    }
    // The "prev" peaks are those of the last call alone.
    ebur128_add_frames_float (meter, interleaved.data(), from);
    ebur128_add_frames_float (meter, interleaved.data() + 2 * from, l.size() - from);
    MeteredPeaks peaks;
    for (unsigned int c = 0; c < 2; ++c)
    {
        double tp = 0.0, sp = 0.0;
        ebur128_prev_true_peak (meter, c, &tp);
        ebur128_prev_sample_peak (meter, c, &sp);
        peaks.truePeak = std::max (peaks.truePeak, tp);
        peaks.sample = std::max (peaks.sample, sp);
    }
    ebur128_destroy (&meter);
    return peaks;
}
} // namespace orvane::test
