#pragma once

#include "PluginProcessor.h"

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
        if (block <= 0)
            block = blockSize;
        juce::MidiBuffer midi;
        for (size_t start = 0; start < left.size(); start += (size_t) block)
        {
            const int n = (int) std::min ((size_t) block, left.size() - start);
            float* channels[] = { left.data() + start, right.data() + start };
            juce::AudioBuffer<float> buffer (channels, 2, n);
            if (hostBypass)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);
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
} // namespace orvane::test
