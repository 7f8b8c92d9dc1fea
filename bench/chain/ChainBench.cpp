// Cost per oversampled pair of the tube character, Phase Guard, limiter and the whole chain (pair by
// pair, and in blocks as the processor runs it), and of the stages' two-lane block forms, at
// 4 x 48 kHz on music-like material. Read the "ns/pair" counter.
#include "chain/Chain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
 #include <xmmintrin.h>
#endif

namespace
{
using namespace zav::orvane;

constexpr double fs = 192000.0;
constexpr int blockPairs = 2048; // one 512-sample host block, oversampled
constexpr std::int64_t ringDelay = std::int64_t (fs * 0.072) + 2048;

// Kick, bass, chord and noisy hats with a slow swell, around -12 dBFS with peaks near 0 dBFS.
struct Material
{
    std::vector<double> left, right;
    std::vector<float> ringL, ringR;

    explicit Material (std::size_t n) : left (n), right (n)
    {
        constexpr double pi = 3.141592653589793;
        std::uint32_t seed = 7;
        auto noise = [&seed]
        {
            seed = seed * 1664525u + 1013904223u;
            return double (seed >> 8) / double (1u << 23) - 1.0;
        };
        double hat = 0.0;
        for (std::size_t i = 0; i < n; ++i)
        {
            const auto t = double (i) / fs;
            const auto beat = std::fmod (t, 0.5);
            const auto kick =
                std::exp (-beat * 30.0) * std::sin (2.0 * pi * (50.0 + 80.0 * std::exp (-beat * 40.0)) * beat);
            const auto chord = 0.2 * (std::sin (2.0 * pi * 440.0 * t) + std::sin (2.0 * pi * 554.4 * t + 0.3));
            const auto n1 = noise();
            hat += (n1 - hat) * 0.6;
            const auto hats = (n1 - hat) * 0.4 * std::exp (-std::fmod (t, 0.125) * 60.0);
            const auto mono = 0.7 * (0.6 + 0.4 * std::sin (2.0 * pi * 0.7 * t)) *
                              (kick + 0.5 * std::sin (2.0 * pi * 55.0 * t) + chord);
            left[i] = mono + 0.7 * hats;
            right[i] = 0.9 * mono - 0.4 * hats;
        }
        ringL.assign (left.begin(), left.end());
        ringR.assign (right.begin(), right.end());
    }
};

const Material& material()
{
    static const Material m{ std::size_t (fs) }; // one second
    return m;
}

void setPairCounter (benchmark::State& st)
{
    // Seconds per (pairs x 1e-9): nanoseconds per pair.
    st.counters["ns/pair"] = benchmark::Counter (double (st.iterations()) * blockPairs * 1e-9,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One block of the material from pair s into buffers the block forms process in place.
void copyBlock (const Material& m, std::size_t s, std::vector<double>& left, std::vector<double>& right)
{
    std::copy_n (m.left.begin() + std::ptrdiff_t (s), blockPairs, left.begin());
    std::copy_n (m.right.begin() + std::ptrdiff_t (s), blockPairs, right.begin());
}

// Walks the material block by block, wrapping at its end.
struct Cursor
{
    std::size_t start = 0;
    std::size_t next()
    {
        const auto s = start;
        start += blockPairs;
        if (start + blockPairs > material().left.size())
            start = 0;
        return s;
    }
};

void tubeCharacter (benchmark::State& st)
{
    const auto& m = material();
    TubeCharacterState state;
    TubeCharacterParams params;
    Cursor cursor;
    for (auto _ : st)
    {
        const auto coeffs = makeTubeCharacterCoeffs (params, fs);
        const auto s = cursor.next();
        double sink = 0.0;
        for (auto i = s; i < s + blockPairs; ++i)
        {
            auto l = m.left[i], r = m.right[i];
            applyVariMotionTubeCharacter (state, coeffs, -4.0, 0.4, 0.1, l, r);
            sink += l + r;
        }
        benchmark::DoNotOptimize (sink);
    }
    setPairCounter (st);
}
BENCHMARK (tubeCharacter);

void phaseGuard (benchmark::State& st)
{
    const auto& m = material();
    PhaseGuardState state;
    PhaseGuardParams params;
    Cursor cursor;
    for (auto _ : st)
    {
        const auto coeffs = makePhaseGuardCoeffs (fs);
        const auto s = cursor.next();
        double sink = 0.0;
        for (auto i = s; i < s + blockPairs; ++i)
        {
            const auto mid = (m.left[i] + m.right[i]) * 0.7071067811865476;
            auto side = (m.left[i] - m.right[i]) * 0.7071067811865476;
            processPhaseGuard (state, params, coeffs, mid, side);
            sink += side;
        }
        benchmark::DoNotOptimize (sink);
    }
    setPairCounter (st);
}
BENCHMARK (phaseGuard);

// Argument: lookahead in ms. Driven 6 dB into the ceiling so every stage works.
void limiter (benchmark::State& st)
{
    const auto& m = material();
    AdvLimiterState state;
    reserveAdvLimiterLookahead (state, 4.0 * 384000.0);
    AdvLimiterParams params;
    params.lookaheadMs = double (st.range (0));
    params.inputDb = 6.0;
    Cursor cursor;
    for (auto _ : st)
    {
        const auto coeffs = makeAdvLimiterCoeffs (params, fs);
        const auto s = cursor.next();
        double sink = 0.0;
        for (auto i = s; i < s + blockPairs; ++i)
        {
            auto l = m.left[i], r = m.right[i];
            processAdvancedLimiterSample (state, params, coeffs, coeffs.inputGain, l, r);
            sink += l + r;
        }
        benchmark::DoNotOptimize (sink);
    }
    st.counters["reduction dB"] = state.grDb;
    setPairCounter (st);
}
BENCHMARK (limiter)->Arg (2)->Arg (20);

// The block forms the chain runs, left and right (or mid and side) in one vector, in runs of 128
// pairs.
constexpr int run = 128;

void tubeCharacterBlock (benchmark::State& st)
{
    const auto& m = material();
    TubeCharacterState state;
    TubeCharacterParams params;
    std::vector<double> left (blockPairs), right (blockPairs);
    const std::vector<double> gain (run, -4.0), memory (run, 0.4), grMemory (run, 0.1);
    Cursor cursor;
    for (auto _ : st)
    {
        const auto coeffs = makeTubeCharacterCoeffs (params, fs);
        const auto s = cursor.next();
        copyBlock (m, s, left, right);
        for (int k = 0; k < blockPairs; k += run)
            applyVariMotionTubeCharacterBlock (state, coeffs, gain.data(), memory.data(), grMemory.data(),
                                               left.data() + k, right.data() + k, run);
        benchmark::DoNotOptimize (left.data());
    }
    setPairCounter (st);
}
BENCHMARK (tubeCharacterBlock);

// Includes the rotation to mid/side and back, which the pair-by-pair benchmark leaves out.
void phaseGuardBlock (benchmark::State& st)
{
    const auto& m = material();
    PhaseGuardState state;
    PhaseGuardParams params;
    std::vector<double> left (blockPairs), right (blockPairs);
    Cursor cursor;
    for (auto _ : st)
    {
        const auto coeffs = makePhaseGuardCoeffs (fs);
        const auto s = cursor.next();
        copyBlock (m, s, left, right);
        for (int k = 0; k < blockPairs; k += run)
            processPhaseGuardBlock (state, params, coeffs, left.data() + k, right.data() + k, run);
        benchmark::DoNotOptimize (left.data());
    }
    setPairCounter (st);
}
BENCHMARK (phaseGuardBlock);

// Argument: lookahead in ms, as for the pair-by-pair limiter. Detection and gain stages in blocks,
// as the chain runs them.
void limiterBlock (benchmark::State& st)
{
    const auto& m = material();
    AdvLimiterState state;
    reserveAdvLimiterLookahead (state, 4.0 * 384000.0);
    AdvLimiterParams params;
    params.lookaheadMs = double (st.range (0));
    params.inputDb = 6.0;
    std::vector<double> left (blockPairs), right (blockPairs);
    std::vector<AdvLimiterDetection> detections (run);
    Cursor cursor;
    for (auto _ : st)
    {
        const auto coeffs = makeAdvLimiterCoeffs (params, fs);
        const std::vector<double> gain (run, coeffs.inputGain);
        const auto s = cursor.next();
        copyBlock (m, s, left, right);
        for (int k = 0; k < blockPairs; k += run)
        {
            advLimiterDetectBlock (state, params, coeffs, gain.data(), left.data() + k, right.data() + k, run,
                                   detections.data());
            advLimiterApplyGainBlock (state, params, coeffs, detections.data(), left.data() + k, right.data() + k,
                                      run);
        }
        benchmark::DoNotOptimize (left.data());
    }
    st.counters["reduction dB"] = state.grDb;
    setPairCounter (st);
}
BENCHMARK (limiterBlock)->Arg (2)->Arg (20);

// The limiter's gain stages alone, on the same detections: pair by pair (advLimiterApplyGain, A)
// and the block form the chain runs (advLimiterApplyGainBlock, B), in turns and in alternating
// order so that both meet the same load. Counters: each one's median ns per pair and the median
// ratio B / A. Argument: the limiter's input drive in dB.
void limiterGainStagesPaired (benchmark::State& st)
{
#if defined(__SSE2__)
    // Denormals flushed, as in the processor: light limiting leaves the followers' decays in
    // the subnormal range for long stretches, which would time the hardware's slow path instead.
    const auto csr = _mm_getcsr();
    _mm_setcsr (csr | 0x8040); // flush to zero, denormals are zero
#endif
    const auto& m = material();
    AdvLimiterParams params;
    params.inputDb = double (st.range (0));
    AdvLimiterState detector, a, b;
    for (auto* s : { &detector, &a, &b })
        reserveAdvLimiterLookahead (*s, 4.0 * 384000.0);
    const auto coeffs = makeAdvLimiterCoeffs (params, fs);
    const std::vector<double> gain (run, coeffs.inputGain);
    std::vector<AdvLimiterDetection> detections (blockPairs);
    std::vector<double> outL (blockPairs), outR (blockPairs);
    std::vector<double> ratios, timesA, timesB;
    Cursor cursor;
    bool aFirst = true;
    for (auto _ : st)
    {
        const auto s = cursor.next();
        for (int k = 0; k < blockPairs; k += run)
            advLimiterDetectBlock (detector, params, coeffs, gain.data(), m.left.data() + s + std::size_t (k),
                                   m.right.data() + s + std::size_t (k), run, detections.data() + k);
        const auto timeA = [&]
        {
            const auto t0 = std::chrono::steady_clock::now();
            for (int k = 0; k < blockPairs; ++k)
                advLimiterApplyGain (a, params, coeffs, detections[std::size_t (k)], outL[std::size_t (k)],
                                     outR[std::size_t (k)]);
            benchmark::DoNotOptimize (outL.data());
            return std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
        };
        const auto timeB = [&]
        {
            const auto t0 = std::chrono::steady_clock::now();
            for (int k = 0; k < blockPairs; k += run)
                advLimiterApplyGainBlock (b, params, coeffs, detections.data() + k, outL.data() + k, outR.data() + k,
                                          run);
            benchmark::DoNotOptimize (outL.data());
            return std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
        };
        double tA, tB;
        if (aFirst)
        {
            tA = timeA();
            tB = timeB();
        }
        else
        {
            tB = timeB();
            tA = timeA();
        }
        aFirst = !aFirst;
        ratios.push_back (tB / tA);
        timesA.push_back (tA);
        timesB.push_back (tB);
    }
    const auto median = [] (std::vector<double> v)
    {
        std::nth_element (v.begin(), v.begin() + std::ptrdiff_t (v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    st.counters["ratio"] = median (ratios);
    st.counters["A ns/pair"] = median (timesA) * 1e9 / blockPairs;
    st.counters["B ns/pair"] = median (timesB) * 1e9 / blockPairs;
    st.counters["reduction dB"] = b.grDb;
#if defined(__SSE2__)
    _mm_setcsr (csr);
#endif
}
BENCHMARK (limiterGainStagesPaired)->Arg (0)->Arg (6)->Arg (12)->MinTime (1.0)->UseRealTime();

// Argument of the whole-chain benchmarks: 1 for every module on (preamp, EQ, Radi-Dizodi II, comp
// link), 0 for the defaults.
ChainParams chainParams (std::int64_t variant)
{
    ChainParams params;
    if (variant == 1)
    {
        params.preamp.enabled = params.eq.enabled = true;
        params.preamp.driveDb = 6.0;
        params.eq.hpfHz = 40.0;
        params.eq.lowGainDb = 2.0;
        params.eq.driveDb = 3.0;
        params.dynamics.comp.architecture = params.tube.architecture = 2;
        params.limiter.compLinkAmount = 0.5;
    }
    return params;
}

void wholeChain (benchmark::State& st)
{
    const auto& m = material();
    ChainState state;
    state.reserve (4.0 * 384000.0);
    const auto params = chainParams (st.range (0));
    const auto n = std::int64_t (m.left.size());
    Cursor cursor;
    for (auto _ : st)
    {
        const auto coeffs = makeChainBlockCoeffs (state, params, fs);
        const auto s = cursor.next();
        double sink = 0.0;
        for (auto i = std::int64_t (s); i < std::int64_t (s) + blockPairs; ++i)
        {
            const auto end = std::min (i + ringDelay + 1, n);
            const auto r = processChainSample (state, params, coeffs, fs, 1000.0 / fs, m.left[std::size_t (i)],
                                               m.right[std::size_t (i)], m.ringL.data(), m.ringR.data(), end, i);
            sink += r.outL + r.outR;
        }
        benchmark::DoNotOptimize (sink);
    }
    setPairCounter (st);
}
BENCHMARK (wholeChain)->Arg (0)->Arg (1);

// The same chain as the processor runs it: a block of pairs per call, stage by stage.
void wholeChainBlock (benchmark::State& st)
{
    const auto& m = material();
    ChainState state;
    state.reserve (4.0 * 384000.0);
    const auto params = chainParams (st.range (0));
    // The ring runs ringDelay past the material's end, so every pair may look fully ahead.
    std::vector<float> ringL (m.ringL), ringR (m.ringR);
    ringL.resize (ringL.size() + std::size_t (ringDelay) + 1, 0.0f);
    ringR.resize (ringL.size(), 0.0f);
    std::vector<double> left (blockPairs), right (blockPairs);
    Cursor cursor;
    for (auto _ : st)
    {
        const auto coeffs = makeChainBlockCoeffs (state, params, fs);
        const auto s = cursor.next();
        copyBlock (m, s, left, right);
        const auto last = processChainBlock (state, params, coeffs, left.data(), right.data(), blockPairs, ringL.data(),
                                             ringR.data(), std::int64_t (s) + ringDelay + 1, std::int64_t (s));
        benchmark::DoNotOptimize (last);
    }
    setPairCounter (st);
}
BENCHMARK (wholeChainBlock)->Arg (0)->Arg (1);
} // namespace

namespace
{
// One chain set-up walking the material block by block, as wholeChainBlock and wholeChain run it.
struct ChainRunner
{
    ChainState state;
    ChainParams params;
    bool pairByPair = false;
    std::vector<float> ringL, ringR;
    std::vector<double> left = std::vector<double> (blockPairs), right = std::vector<double> (blockPairs);
    Cursor cursor;

    ChainRunner (const ChainParams& p, bool pairs) : params (p), pairByPair (pairs)
    {
        const auto& m = material();
        state.reserve (4.0 * 384000.0);
        ringL = m.ringL;
        ringR = m.ringR;
        ringL.resize (ringL.size() + std::size_t (ringDelay) + 1, 0.0f);
        ringR.resize (ringL.size(), 0.0f);
    }

    // Seconds for one block.
    double block()
    {
        const auto& m = material();
        const auto s = cursor.next();
        copyBlock (m, s, left, right);
        const auto start = std::chrono::steady_clock::now();
        const auto coeffs = makeChainBlockCoeffs (state, params, fs);
        const auto at = std::int64_t (s);
        if (pairByPair)
        {
            for (int k = 0; k < blockPairs; ++k)
            {
                const auto r = processChainSample (state, params, coeffs, fs, 1000.0 / fs, left[std::size_t (k)],
                                                   right[std::size_t (k)], ringL.data(), ringR.data(),
                                                   at + k + ringDelay + 1, at + k);
                left[std::size_t (k)] = r.outL;
                right[std::size_t (k)] = r.outR;
            }
        }
        else
        {
            processChainBlock (state, params, coeffs, left.data(), right.data(), blockPairs, ringL.data(), ringR.data(),
                               at + ringDelay + 1, at);
        }
        benchmark::DoNotOptimize (left.data());
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
};

double median (std::vector<double> v)
{
    std::nth_element (v.begin(), v.begin() + std::ptrdiff_t (v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Paired comparison on a shared, loaded machine: the chain at the defaults in blocks (A) and a
// variant (B) process the same blocks in turn, in alternating order, so both meet the same load.
// "ratio" is the median of B's time over A's, block by block: it holds to about 2 % where the
// plain benchmarks above drift by tens of percent. Arguments: 0 the same set-up again (the noise
// floor), 1 every module on, 2 pair by pair (processChainSample), 3 lookahead 20 ms, 4 Clean.
void pairedChain (benchmark::State& st)
{
    auto variant = chainParams (st.range (0) == 1 ? 1 : 0);
    if (st.range (0) == 3)
        variant.limiter.lookaheadMs = 20.0;
    if (st.range (0) == 4)
        variant.dynamics.comp.architecture = 0;
    ChainRunner a (chainParams (0), false), b (variant, st.range (0) == 2);

    std::vector<double> ratios, timesA, timesB;
    bool aFirst = true;
    for (auto _ : st)
    {
        const auto tA = aFirst ? a.block() : 0.0;
        const auto tB = b.block();
        const auto tA2 = aFirst ? tA : a.block();
        aFirst = !aFirst;
        ratios.push_back (tB / tA2);
        timesA.push_back (tA2);
        timesB.push_back (tB);
    }
    st.counters["ratio"] = median (ratios);
    st.counters["A ns/pair"] = median (timesA) * 1e9 / blockPairs;
    st.counters["B ns/pair"] = median (timesB) * 1e9 / blockPairs;
}
BENCHMARK (pairedChain)->DenseRange (0, 4)->MinTime (1.0)->UseRealTime();
} // namespace
