#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <utility>

namespace
{
// Music-like material: a few tones with a slow envelope, a kick-like burst and some noise.
void fillMusic (juce::AudioBuffer<float>& buffer, double rate, std::int64_t& t)
{
    std::mt19937 rng (static_cast<unsigned> (t));
    std::normal_distribution<float> noise (0.0f, 0.02f);
    for (int i = 0; i < buffer.getNumSamples(); ++i, ++t)
    {
        const double s = static_cast<double> (t) / rate;
        const double env = 0.6 + 0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 0.5 * s);
        const double beat = std::fmod (s, 0.5);
        const double kick = std::exp (-beat * 30.0) * std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * beat);
        const double tones = 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * s)
                             + 0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 1320.0 * s);
        const float l = static_cast<float> (env * tones + 0.5 * kick) + noise (rng);
        const float r = static_cast<float> (env * tones * 0.9 + 0.5 * kick) + noise (rng);
        buffer.setSample (0, i, l);
        buffer.setSample (1, i, r);
    }
}

// One second of that material in host blocks.
std::vector<juce::AudioBuffer<float>> secondOfMusic (double rate, int block)
{
    std::vector<juce::AudioBuffer<float>> material;
    std::int64_t t = 0;
    for (int i = 0; i < static_cast<int> (rate) / block; ++i)
    {
        material.emplace_back (2, block);
        fillMusic (material.back(), rate, t);
    }
    return material;
}

void processBlock (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    const int block = static_cast<int> (state.range (1));
    const bool bypass = state.range (2) != 0;
    const bool allModules = state.range (3) != 0;

    juce::ScopedJuceInitialiser_GUI juce;
    OrvaneProcessor processor;
    processor.setPlayConfigDetails (2, 2, rate, block);
    processor.prepareToPlay (rate, block);
    if (bypass)
        processor.apvts.getParameter ("zav-bypass")->setValueNotifyingHost (1.0f);
    if (allModules)
    {
        // Every stage at work: preamp and EQ on, Radi-Dizodi II, the compressor driving the limiter.
        const std::pair<const char*, float> settings[] = {
            { "zav-preamp-enabled", 1.0f },   { "zav-preamp-drive-db", 6.0f }, { "zav-eq-enabled", 1.0f },
            { "zav-eq-hpf-hz", 40.0f },       { "zav-eq-lf-gain-db", 2.0f },   { "zav-eq-drive-db", 3.0f },
            { "zav-comp-architecture", 2.0f }, { "zav-lim-comp-link-amount", 0.5f },
        };
        for (const auto& [id, value] : settings)
        {
            auto* p = processor.apvts.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }
    }

    // Pre-generated, so the benchmark measures processing only.
    const auto material = secondOfMusic (rate, block);
    juce::AudioBuffer<float> work (2, block);
    juce::MidiBuffer midi;

    size_t next = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        work.makeCopyOf (material[next], true);
        next = (next + 1) % material.size();
        state.ResumeTiming();
        processor.processBlock (work, midi);
        benchmark::DoNotOptimize (work.getReadPointer (0));
    }
    // Seconds of audio per second of CPU: the real-time factor.
    state.counters["x_realtime"] = benchmark::Counter (static_cast<double> (block) / rate,
                                                        benchmark::Counter::kIsIterationInvariantRate);
}
// Loud music, then silence: decaying filter and envelope memories must not fall into denormals and
// make the silent part dearer. Compare x_realtime of phase 0 (music) with phase 1 (silence after it).
void musicThenSilence (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    const bool silence = state.range (0) != 0;

    juce::ScopedJuceInitialiser_GUI juce;
    OrvaneProcessor processor;
    processor.setPlayConfigDetails (2, 2, rate, block);
    processor.prepareToPlay (rate, block);
    processor.apvts.getParameter ("zav-preamp-enabled")->setValueNotifyingHost (1.0f);
    processor.apvts.getParameter ("zav-eq-enabled")->setValueNotifyingHost (1.0f);

    juce::AudioBuffer<float> work (2, block);
    juce::MidiBuffer midi;
    std::int64_t t = 0;
    // Ten seconds of loud material first, in both phases.
    for (int i = 0; i < static_cast<int> (10.0 * rate) / block; ++i)
    {
        fillMusic (work, rate, t);
        work.applyGain (2.0f);
        processor.processBlock (work, midi);
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        if (silence)
            work.clear();
        else
        {
            fillMusic (work, rate, t);
            work.applyGain (2.0f);
        }
        state.ResumeTiming();
        processor.processBlock (work, midi);
        benchmark::DoNotOptimize (work.getReadPointer (0));
    }
    state.counters["x_realtime"] = benchmark::Counter (static_cast<double> (block) / rate,
                                                        benchmark::Counter::kIsIterationInvariantRate);
}

// The output's loudness meter alone, on the same material and blocks as processBlock: its share of
// processBlock is the ratio of the two x_realtime figures (processBlock's / this one's).
void loudnessMeter (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    const int block = static_cast<int> (state.range (1));
    zav::orvane::LoudnessState meter;
    zav::orvane::prepareLoudness (meter, rate);

    const auto material = secondOfMusic (rate, block);
    size_t next = 0;
    for (auto _ : state)
    {
        const auto& b = material[next];
        next = (next + 1) % material.size();
        zav::orvane::measureLoudness (meter, b.getReadPointer (0), b.getReadPointer (1), block);
        benchmark::DoNotOptimize (meter.readings);
    }
    state.counters["x_realtime"] =
        benchmark::Counter (static_cast<double> (block) / rate, benchmark::Counter::kIsIterationInvariantRate);
}
} // namespace

BENCHMARK (loudnessMeter)
    ->ArgNames ({ "rate", "block" })
    ->Args ({ 44100, 512 })
    ->Args ({ 48000, 512 })
    ->Args ({ 96000, 512 })
    ->Unit (benchmark::kMicrosecond);

BENCHMARK (musicThenSilence)->ArgName ("silence")->Arg (0)->Arg (1)->MinTime (5.0)->Unit (benchmark::kMicrosecond);

BENCHMARK (processBlock)
    ->ArgNames ({ "rate", "block", "bypass", "all" })
    ->Args ({ 44100, 512, 0, 0 })
    ->Args ({ 48000, 512, 0, 0 })
    ->Args ({ 96000, 512, 0, 0 })
    ->Args ({ 48000, 512, 0, 1 })
    ->Args ({ 48000, 512, 1, 0 })
    ->Unit (benchmark::kMicrosecond);
