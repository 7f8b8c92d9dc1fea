#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <random>

// The 4x resampler alone, up and back down for one 512-sample stereo block: the plug-in's own
// against the framework's, which gives the same samples. ns_per_sample is per host-rate sample.
namespace
{
constexpr int block = 512;

void fillNoise (std::vector<float>& l, std::vector<float>& r)
{
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> level (-0.5f, 0.5f);
    for (size_t i = 0; i < l.size(); ++i)
    {
        l[i] = level (rng);
        r[i] = level (rng);
    }
}

void setCounters (benchmark::State& state)
{
    state.counters["ns_per_sample"] = benchmark::Counter (
        static_cast<double> (block), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void resamplerOurs (benchmark::State& state)
{
    zav::orvane::Oversampler os;
    zav::orvane::prepareOversampler (os, OrvaneProcessor::oversamplerTaps(), block);
    std::vector<float> l (block), r (block);
    fillNoise (l, r);
    for (auto _ : state)
    {
        zav::orvane::oversampleUp (os, l.data(), r.data(), block);
        zav::orvane::oversampleDown (os, l.data(), r.data(), block);
        benchmark::DoNotOptimize (l.data());
    }
    setCounters (state);
}

void resamplerFramework (benchmark::State& state)
{
    juce::dsp::Oversampling<float> os (2, 2, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
    os.initProcessing (block);
    std::vector<float> l (block), r (block);
    fillNoise (l, r);
    float* channels[] = { l.data(), r.data() };
    juce::dsp::AudioBlock<float> audio (channels, 2, block);
    for (auto _ : state)
    {
        os.processSamplesUp (audio);
        os.processSamplesDown (audio);
        benchmark::DoNotOptimize (l.data());
    }
    setCounters (state);
}
} // namespace

BENCHMARK (resamplerOurs)->Unit (benchmark::kMicrosecond);
BENCHMARK (resamplerFramework)->Unit (benchmark::kMicrosecond);
