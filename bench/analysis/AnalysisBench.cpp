// Cost of listening to a mix: the whole analysis (loudness, spectra, stereo, faults) of stereo
// material fed in 512-sample blocks, then the figures read out. Read the "x realtime" counter: how
// many seconds of audio one core analyses per second.
#include "analysis/MixAnalyser.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
using namespace zav::orvane;

// Kick, bass, a chord and noisy hats, a little wider in the top than in the bass.
struct Material
{
    std::vector<float> left, right;

    Material (double rate, double seconds)
    {
        constexpr double pi = 3.141592653589793;
        const auto n = static_cast<std::size_t> (rate * seconds);
        left.resize (n);
        right.resize (n);
        std::uint32_t seed = 7;
        double hat = 0.0;
        for (std::size_t i = 0; i < n; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            const double noise = double (seed >> 8) / double (1u << 23) - 1.0;
            const double t = double (i) / rate;
            const double beat = std::fmod (t, 0.5);
            const double kick = std::exp (-beat * 30.0) * std::sin (2.0 * pi * (50.0 + 80.0 * std::exp (-beat * 40.0)) * beat);
            const double chord = 0.2 * (std::sin (2.0 * pi * 440.0 * t) + std::sin (2.0 * pi * 554.4 * t + 0.3));
            hat += (noise - hat) * 0.6;
            const double hats = (noise - hat) * 0.3 * std::exp (-std::fmod (t, 0.125) * 60.0);
            const double mono = 0.5 * (kick + 0.5 * std::sin (2.0 * pi * 55.0 * t) + chord);
            left[i] = float (mono + hats);
            right[i] = float (mono - 0.5 * hats);
        }
    }
};

void analyseFile (benchmark::State& state, double rate)
{
    constexpr double seconds = 30.0;
    constexpr int block = 512;
    const Material m (rate, seconds);
    auto a = std::make_unique<MixAnalyser>();
    prepareMixAnalyser (*a, rate);
    for (auto _ : state)
    {
        resetMixAnalyser (*a);
        for (std::size_t i = 0; i < m.left.size(); i += block)
            analyseMixBlock (*a, m.left.data() + i, m.right.data() + i,
                             static_cast<int> (std::min<std::size_t> (block, m.left.size() - i)));
        benchmark::DoNotOptimize (finishMixAnalysis (*a));
    }
    state.counters["x realtime"] =
        benchmark::Counter (seconds * static_cast<double> (state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Analyse48k (benchmark::State& state) { analyseFile (state, 48000.0); }
void BM_Analyse44k1 (benchmark::State& state) { analyseFile (state, 44100.0); }
void BM_Analyse384k (benchmark::State& state) { analyseFile (state, 384000.0); }
BENCHMARK (BM_Analyse48k)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Analyse44k1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Analyse384k)->Unit (benchmark::kMillisecond);
} // namespace
