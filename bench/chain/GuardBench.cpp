#include "chain/TruePeakGuard.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

// The output guard at the host rate, in blocks of 512 host samples: ns per stereo host sample and
// the CPU it takes per second of 48 kHz stereo.
namespace zav::orvane
{
namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

// A second of music-like material; at level 1.4 its loudest peaks cross -0.95 dBTP.
std::vector<float> material (double level, bool right)
{
    constexpr double pi = 3.141592653589793;
    std::vector<float> x (static_cast<std::size_t> (rate));
    std::uint32_t seed = right ? 7u : 3u;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        const double t = static_cast<double> (i) / rate;
        const double beat = std::fmod (t, 0.5);
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double> (seed >> 8) / static_cast<double> (1u << 23) - 1.0;
        const double kick = std::exp (-beat * 30.0) * std::sin (2.0 * pi * 60.0 * beat);
        x[i] = static_cast<float> (level * (0.6 * kick + 0.3 * std::sin (2.0 * pi * 440.0 * t) + 0.15 * noise));
    }
    return x;
}

void guard (benchmark::State& st, double level, bool truePeak)
{
    const auto inL = material (level, false), inR = material (level, true);
    auto l = inL, r = inR;
    TruePeakGuardState state;
    prepareTruePeakGuard (state, rate);
    const auto coeffs = makeTruePeakGuardCoeffs (-0.95, truePeak, rate);
    std::size_t at = 0;
    for (auto _ : st)
    {
        if (at + block > l.size())
        {
            at = 0;
            l = inL;
            r = inR;
        }
        benchmark::DoNotOptimize (processTruePeakGuard (state, coeffs, l.data() + at, r.data() + at, block, true));
        at += block;
    }
    st.SetItemsProcessed (st.iterations() * block);
    // Seconds of 48 kHz stereo per second of CPU; 1000 / this is the cost in ms per second of audio.
    st.counters["x_realtime"] =
        benchmark::Counter (static_cast<double> (st.iterations()) * block / rate, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK_CAPTURE (guard, true_peak_quiet, 0.3, true);
BENCHMARK_CAPTURE (guard, true_peak_hot, 1.4, true);
BENCHMARK_CAPTURE (guard, sample_peak_hot, 1.4, false);
} // namespace zav::orvane
