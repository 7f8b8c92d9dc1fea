// What the assistant adds to the audio thread: the copy into the listening queue, and the
// level-matched compare (the dry path's own down-sampler and two K-weighted loudness followers).
// Compare x_realtime with processBlock's own at the same rate and block.

#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
void assistantProcessBlock (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    const int mode = static_cast<int> (state.range (0)); // 0 plain, 1 listening, 2 comparing

    juce::ScopedJuceInitialiser_GUI juce;
    OrvaneProcessor processor;
    processor.setPlayConfigDetails (2, 2, rate, block);
    processor.prepareToPlay (rate, block);
    if (mode == 1)
        processor.assistant.startListening();
    if (mode == 2)
        processor.setLevelMatchedCompare (true);

    // Ten seconds of tones and beats, pre-generated so only processing is measured.
    std::vector<juce::AudioBuffer<float>> material;
    for (int b = 0; b < static_cast<int> (10.0 * rate) / block; ++b)
    {
        material.emplace_back (2, block);
        for (int i = 0; i < block; ++i)
        {
            const double t = (b * block + i) / rate;
            const double beat = std::fmod (t, 0.5);
            const double s = 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)
                             + 0.5 * std::exp (-beat * 30.0) * std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * beat);
            material.back().setSample (0, i, static_cast<float> (s));
            material.back().setSample (1, i, static_cast<float> (0.9 * s));
        }
    }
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
    state.counters["x_realtime"] =
        benchmark::Counter (static_cast<double> (block) / rate, benchmark::Counter::kIsIterationInvariantRate);
    if (mode == 1)
        processor.assistant.stopListening();
}
} // namespace

BENCHMARK (assistantProcessBlock)->ArgName ("mode")->Arg (0)->Arg (1)->Arg (2)->MinTime (3.0)->Unit (benchmark::kMicrosecond);
