#include "chain/Compressor.h"
#include "chain/Detector.h"
#include "chain/Equaliser.h"
#include "chain/Preamp.h"
#include "chain/Rider.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

// Per-stage cost in ns per oversampled stereo pair at 192 kHz, default parameters unless named,
// on a music-like stimulus. Blocks of 512 pairs (128 host samples) with per-block coefficients.
namespace zav::orvane
{
namespace
{
constexpr double fs = 192000.0;
constexpr double msPerSample = 1000.0 / fs;
constexpr std::size_t blockSize = 512;
constexpr std::int64_t ringDelay = 16000; // past the longest detector window
constexpr std::int32_t detectorWindow = 5808;

struct Stimulus
{
    std::vector<double> left, right;
    std::vector<float> ringL, ringR;
    std::size_t length = 0; // pairs that have ringDelay newer pairs after them

    Stimulus()
    {
        constexpr double pi = 3.141592653589793;
        const std::size_t n = std::size_t (2.0 * fs) + std::size_t (ringDelay);
        std::uint32_t seed = 1;
        double hat = 0.0;

        for (std::size_t i = 0; i < n; ++i)
        {
            const double t = double (i) / fs;
            const double beat = std::fmod (t, 0.5);
            const double kick = std::exp (-beat * 30.0) * std::sin (2.0 * pi * 60.0 * beat);
            const double tones = 0.5 * std::sin (2.0 * pi * 55.0 * t) + 0.2 * std::sin (2.0 * pi * 440.0 * t) +
                                 0.2 * std::sin (2.0 * pi * 659.3 * t);
            seed = seed * 1664525u + 1013904223u;
            const double noise = double (seed >> 8) / double (1u << 23) - 1.0;
            hat += (noise - hat) * 0.6;
            const double hats = (noise - hat) * 0.4 * std::exp (-std::fmod (t, 0.125) * 60.0);
            const double swell = 0.6 + 0.4 * std::sin (2.0 * pi * 0.7 * t);
            left.push_back (0.3 * swell * (kick + tones) + 0.3 * hats);
            right.push_back (0.27 * swell * (kick + tones) - 0.2 * hats);
        }

        ringL.assign (left.begin(), left.end());
        ringR.assign (right.begin(), right.end());
        length = n - std::size_t (ringDelay);
    }
};

const Stimulus& stimulus()
{
    static const Stimulus s;
    return s;
}

// Runs `pair (i)` over the stimulus in blocks, calling `block()` before each.
template <typename Block, typename Pair> void runBlocks (benchmark::State& st, Block&& block, Pair&& pair)
{
    const auto& s = stimulus();
    std::size_t i = 0;

    for (auto _ : st)
    {
        block();

        for (std::size_t k = 0; k < blockSize; ++k, ++i)
        {
            if (i == s.length)
                i = 0;

            pair (i);
        }
    }

    // An inverted rate is seconds per item; counting items in billions makes it nanoseconds.
    st.counters["ns/pair"] = benchmark::Counter (double (st.iterations() * blockSize) * 1e-9,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void preamp (benchmark::State& st, bool enabled)
{
    const auto& s = stimulus();
    PreampParams params;
    params.enabled = enabled;
    params.driveDb = enabled ? 6.0 : 0.0;
    const double smoothing = 1.0 - std::exp (-1.0 / (0.030 * fs));
    PreampChannelState left, right;
    PreampCoeffs coeffs;
    runBlocks (
        st, [&] { coeffs = makePreampCoeffs (params, fs); },
        [&] (std::size_t i)
        {
            benchmark::DoNotOptimize (preampProcess (s.left[i], left, params, smoothing, coeffs));
            benchmark::DoNotOptimize (preampProcess (s.right[i], right, params, smoothing, coeffs));
        });
}

void equaliser (benchmark::State& st, bool enabled)
{
    const auto& s = stimulus();
    EqParams params;
    params.enabled = enabled;

    if (enabled)
    {
        params.hpfHz = 30.0;
        params.lowGainDb = 2.0;
        params.midGainDb = -1.5;
        params.highGainDb = 1.0;
        params.driveDb = 3.0;
    }

    const double smoothing = 1.0 - std::exp (-1.0 / (0.025 * fs));
    EqCoeffSmoother smoothL, smoothR;
    EqChannelState left, right;
    EqCoeffSet setL, setR;
    runBlocks (
        st,
        [&]
        {
            setL = prepareEqCoefficients (smoothL, params, fs);
            setR = prepareEqCoefficients (smoothR, params, fs);
        },
        [&] (std::size_t i)
        {
            benchmark::DoNotOptimize (processEqSample (s.left[i], left, params, setL, smoothing));
            benchmark::DoNotOptimize (processEqSample (s.right[i], right, params, setR, smoothing));
        });
}

void detector (benchmark::State& st)
{
    const auto& s = stimulus();
    DetectorParams params;
    DetectorState state;
    DetectorCoeffs coeffs;
    runBlocks (
        st, [&] { coeffs = makeDetectorCoeffs (params, fs); },
        [&] (std::size_t i)
        {
            const auto pos = std::int64_t (i);
            benchmark::DoNotOptimize (processDetectorSample (state, params, coeffs, detectorWindow, s.left[i],
                                                             s.right[i], s.ringL.data(), s.ringR.data(),
                                                             pos + ringDelay + 1, pos));
        });
}

void rider (benchmark::State& st, bool adaptive)
{
    // Readings recorded from the detector once, so only the rider is timed.
    static const std::vector<DetectorReading> readings = []
    {
        const auto& s = stimulus();
        DetectorParams params;
        DetectorState state;
        std::vector<DetectorReading> r;

        for (std::size_t i = 0; i < s.length; ++i)
        {
            const auto pos = std::int64_t (i);
            r.push_back (processDetectorSample (state, params, fs, detectorWindow, s.left[i], s.right[i],
                                                s.ringL.data(), s.ringR.data(), pos + ringDelay + 1, pos));
        }

        return r;
    }();

    RiderParams params;
    params.adaptive = adaptive;
    RiderState state;
    runBlocks (
        st, [] {},
        [&] (std::size_t i)
        {
            const auto& r = readings[i];
            benchmark::DoNotOptimize (processRiderState (params, r.rmsDb, r.peakDb, r.crestDb, r.aheadDb,
                                                         r.aheadDeltaDb, msPerSample, state));
        });
}

void compressor (benchmark::State& st, std::int32_t architecture)
{
    const auto& s = stimulus();
    std::vector<double> levels;

    for (std::size_t i = 0; i < s.length; ++i)
        levels.push_back (20.0 * std::log10 (std::abs (s.left[i]) + 1e-3));

    CompParams params;
    params.architecture = architecture;
    CompDynamicsState state;
    CompCoeffs coeffs;
    double rms = -30.0;
    runBlocks (
        st, [&] { coeffs = makeCompCoeffs (params, msPerSample); },
        [&] (std::size_t i)
        {
            rms += (levels[i] - rms) * 0.001;
            benchmark::DoNotOptimize (architecture == 0
                                          ? processCleanCompressorState (params, rms, levels[i], coeffs, state)
                                          : processVariMotionCompressorState (params, rms, levels[i], coeffs, state));
        });
}

void dynamics (benchmark::State& st, bool perBlockCoeffs)
{
    const auto& s = stimulus();
    DynamicsChainParams params;
    DynamicsChainState state;
    DynamicsCoeffs coeffs;
    runBlocks (
        st, [&] { coeffs = makeDynamicsCoeffs (params, fs, msPerSample); },
        [&] (std::size_t i)
        {
            const auto pos = std::int64_t (i);

            if (perBlockCoeffs)
                benchmark::DoNotOptimize (processDynamicsChainSample (state, params, coeffs, detectorWindow, s.left[i],
                                                                      s.right[i], s.ringL.data(), s.ringR.data(),
                                                                      pos + ringDelay + 1, pos));
            else
                benchmark::DoNotOptimize (processDynamicsChainSample (state, params, fs, detectorWindow, s.left[i],
                                                                      s.right[i], s.ringL.data(), s.ringR.data(),
                                                                      pos + ringDelay + 1, pos, msPerSample));
        });
}

void lookaheadScan (benchmark::State& st)
{
    const auto& s = stimulus();
    std::int64_t pos = 0;

    for (auto _ : st)
    {
        pos = (pos + 32) % std::int64_t (s.length);
        benchmark::DoNotOptimize (lookaheadDb (s.ringL.data(), s.ringR.data(), pos + detectorWindow,
                                               pos + ringDelay + 1, false, true, false, 100.0, fs));
    }
}
} // namespace

BENCHMARK_CAPTURE (preamp, off_default, false);
BENCHMARK_CAPTURE (preamp, on_drive6, true);
BENCHMARK_CAPTURE (equaliser, off_default, false);
BENCHMARK_CAPTURE (equaliser, on_hpf_bands_drive, true);
BENCHMARK (detector);
BENCHMARK (lookaheadScan);
BENCHMARK_CAPTURE (rider, adaptive_default, true);
BENCHMARK_CAPTURE (rider, fixed_rate, false);
BENCHMARK_CAPTURE (compressor, radi_dizodi_default, 1);
BENCHMARK_CAPTURE (compressor, clean, 0);
BENCHMARK_CAPTURE (dynamics, per_block_coeffs, true);
BENCHMARK_CAPTURE (dynamics, coeffs_every_sample, false);
} // namespace zav::orvane
