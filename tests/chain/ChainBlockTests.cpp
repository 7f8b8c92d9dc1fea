// The block path (processChainBlock, what the processor runs) against the pair-by-pair path
// (processChainSample), which keeps the limiter's reference arithmetic. The block path may round
// differently, so it is judged by how far the reference itself moves when its input moves by one
// unit in the last place: a difference no larger than that is a difference the design cannot tell
// from its own rounding.

#include "ChainConfigurations.h"
#include "ChainTestSignals.h"
#include "GoldenSignals.h"
#include "chain/Chain.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace zav::orvane
{
namespace
{
using namespace zav::orvane::test;

std::int64_t ringDelayAt (double fs) { return std::int64_t (fs * 0.072) + 2048; }

constexpr std::size_t coeffBlock = 2048; // 512 host samples, oversampled

struct Material
{
    std::string name;
    double fs;
    ChainParams params;
    StereoSignal in;
    std::vector<float> ringL, ringR;                              // the input, with room to look ringDelay past its end
    void (*perBlock) (ChainParams&, std::size_t block) = nullptr; // settings that move between blocks

    Material (std::string n, double rate, const ChainParams& p, StereoSignal s)
        : name (std::move (n)), fs (rate), params (p), in (std::move (s))
    {
        ringL = toFloat (in.left);
        ringR = toFloat (in.right);
        ringL.resize (in.left.size() + std::size_t (ringDelayAt (fs)) + 1, 0.0f);
        ringR.resize (ringL.size(), 0.0f);
    }
};

// The chain suite's configurations on its loud music, and the golden settings at both golden rates.
std::vector<Material> judgedMaterial()
{
    std::vector<Material> all;
    for (const auto& row : chainConfigurations)
    {
        ChainParams p;
        row.apply (p);
        all.emplace_back (row.name, fs192k, p, musicLike (std::size_t (0.4 * fs192k), fs192k, 0.7));
    }
    // The release settings moving under a driven limiter: what the block path carries along with
    // the reduction must start again whenever they change.
    ChainParams driven;
    driven.limiter.inputDb = 9.0;
    auto& moving = all.emplace_back ("limiter release time and adaptation changing between blocks", fs192k, driven,
                                     musicLike (std::size_t (0.4 * fs192k), fs192k, 0.7));
    moving.perBlock = [] (ChainParams& p, std::size_t block)
    {
        p.limiter.releaseMs = block % 2 == 0 ? 120.0 : 40.0;
        p.limiter.releaseAdaptEnabled = block % 3 != 1;
        p.limiter.releaseAdaptMaxMult = block % 5 == 0 ? 4.0 : 2.5;
    };

    for (const double hostRate : { 44100.0, 48000.0 })
        for (const auto& setting : goldenSettings)
        {
            ChainParams p;
            setting.apply (p);
            const auto g = golden::programme (4.0 * hostRate, 0.4, setting.level, setting.side);
            all.emplace_back (std::string ("golden: ") + setting.name + (hostRate == 44100.0 ? " (44.1k)" : " (48k)"),
                              4.0 * hostRate, p, StereoSignal{ g.left, g.right });
        }
    return all;
}

// Every sample one unit in the last place up or down, by a fixed pattern.
StereoSignal nudged (const StereoSignal& s)
{
    Noise pattern (12345);
    auto out = s;
    for (auto* channel : { &out.left, &out.right })
        for (auto& x : *channel)
            x = std::nextafter (x, pattern.next() < 0.0 ? -1e300 : 1e300);
    return out;
}

// What each run records per pair: the output, the limiter's reduction and its stage gains, and
// its decisions (hold counters, attack or release) so that flipped decisions can be told apart.
struct Trace
{
    std::vector<double> left, right, grDb;
    std::vector<std::array<double, 6>> stageDb;
    std::vector<std::array<std::int32_t, 12>> decisions;
};

void record (Trace& t, const ChainState& s, const ChainBlockCoeffs& c, double l, double r)
{
    const auto& lim = s.limiter;
    const AdvLimiterStageState* stages[] = { &lim.stage1, &lim.stage2, &lim.stage3 };
    const double attacks[] = { c.limiter.attack1, c.limiter.attack2, c.limiter.attack3 };
    std::array<double, 6> gains{};
    std::array<std::int32_t, 12> decisions{};
    for (int i = 0; i < 3; ++i)
    {
        gains[std::size_t (2 * i)] = stages[i]->left.gainDb;
        gains[std::size_t (2 * i + 1)] = stages[i]->right.gainDb;
        decisions[std::size_t (4 * i)] = stages[i]->left.holdRemaining;
        decisions[std::size_t (4 * i + 1)] = stages[i]->right.holdRemaining;
        decisions[std::size_t (4 * i + 2)] = stages[i]->left.rate == attacks[i];
        decisions[std::size_t (4 * i + 3)] = stages[i]->right.rate == attacks[i];
    }
    t.left.push_back (l);
    t.right.push_back (r);
    t.grDb.push_back (lim.grDb);
    t.stageDb.push_back (gains);
    t.decisions.push_back (decisions);
}

// One pair at a time through either path, coefficients once per host block of 512.
Trace runPairs (const Material& m, const StereoSignal& in, bool blockPath)
{
    const auto n = in.left.size();
    const auto ringDelay = ringDelayAt (m.fs);
    ChainState state;
    state.reset();
    state.reserve (m.fs);
    Trace t;
    for (std::size_t start = 0; start < n; start += coeffBlock)
    {
        auto params = m.params;
        if (m.perBlock != nullptr)
            m.perBlock (params, start / coeffBlock);
        const auto coeffs = makeChainBlockCoeffs (state, params, m.fs);
        for (auto i = start; i < std::min (n, start + coeffBlock); ++i)
        {
            const auto at = std::int64_t (i);
            double l = in.left[i], r = in.right[i];
            if (blockPath)
            {
                processChainBlock (state, params, coeffs, &l, &r, 1, m.ringL.data(), m.ringR.data(), at + ringDelay + 1,
                                   at);
            }
            else
            {
                const auto out = processChainSample (state, params, coeffs, m.fs, 1000.0 / m.fs, l, r, m.ringL.data(),
                                                     m.ringR.data(), at + ringDelay + 1, at);
                l = out.outL;
                r = out.outR;
            }
            record (t, state, coeffs, l, r);
        }
    }
    return t;
}

double largestDifference (const Trace& a, const Trace& b)
{
    double worst = 0.0;
    for (std::size_t i = 0; i < a.left.size(); ++i)
        worst = std::max ({ worst, std::abs (a.left[i] - b.left[i]), std::abs (a.right[i] - b.right[i]) });
    return worst;
}

TEST (ChainBlock, StaysWithinTheExactPathsOwnSensitivity)
{
    constexpr double floorBound = 1e-6; // what any difference may be where the design is not sensitive
    constexpr double rmsBound = 1e-6;   // -120 dBFS
    constexpr double gainBoundDb = 0.001;

    std::printf ("%-88s %12s %12s %12s %8s %10s\n", "configuration", "sensitivity", "largest diff", "diff RMS dB",
                 "flipped", "GR diff dB");
    for (const auto& m : judgedMaterial())
    {
        const auto exact = runPairs (m, m.in, false);
        const auto sensitivity = largestDifference (exact, runPairs (m, nudged (m.in), false));
        const auto fast = runPairs (m, m.in, true);

        const auto n = exact.left.size();
        double worst = 0.0, sumSquares = 0.0, worstGainDb = 0.0;
        std::size_t worstAt = 0, flipped = 0;
        for (std::size_t i = 0; i < n; ++i)
        {
            const auto dl = std::abs (fast.left[i] - exact.left[i]), dr = std::abs (fast.right[i] - exact.right[i]);
            if (std::max (dl, dr) > worst)
            {
                worst = std::max (dl, dr);
                worstAt = i;
            }
            sumSquares += dl * dl + dr * dr;

            // Where a hold or an attack/release decision went the other way, the gains part for a
            // while by design; everywhere else they must agree.
            if (fast.decisions[i] != exact.decisions[i])
            {
                ++flipped;
                continue;
            }
            worstGainDb = std::max (worstGainDb, std::abs (fast.grDb[i] - exact.grDb[i]));
            for (std::size_t s = 0; s < 6; ++s)
                worstGainDb = std::max (worstGainDb, std::abs (fast.stageDb[i][s] - exact.stageDb[i][s]));
        }
        const auto rms = std::sqrt (sumSquares / double (2 * n));
        std::printf ("%-88s %12.3g %12.3g %12.1f %8zu %10.2g\n", m.name.c_str(), sensitivity, worst,
                     rms > 0.0 ? 20.0 * std::log10 (rms) : -999.0, flipped, worstGainDb);

        EXPECT_LE (worst, std::max (floorBound, sensitivity)) << m.name << ", pair " << worstAt;
        EXPECT_LE (rms, rmsBound) << m.name;
        EXPECT_LE (worstGainDb, gainBoundDb) << m.name;
    }
}

// Where a run of the block path ends must not matter, to the last bit: the processor cuts its runs
// where the lookahead ring compacts, and a host picks its block sizes.
TEST (ChainBlock, CutsAnywhereGiveTheSameBits)
{
    const int runs[] = { 1, 7, 256, 300, 2048, 513, 31 };
    auto in = musicLike (std::size_t (0.25 * fs192k), fs192k, 0.7);
    // A NaN and a burst of +-1e300 inside, which the chain must come through the same way.
    in.left[9000] = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t i = 20000; i < 20010; ++i)
        in.right[i] = (i % 2 == 0 ? 1e300 : -1e300);

    for (const auto& row : chainConfigurations)
    {
        ChainParams params;
        row.apply (params);
        const Material m (row.name, fs192k, params, in);
        const auto n = in.left.size();
        const auto ringDelay = ringDelayAt (m.fs);

        // Whole coefficient blocks, then the same blocks cut into uneven runs.
        std::vector<ChainSampleResult> lastResults[2];
        std::vector<double> outL[2], outR[2];
        for (int cut = 0; cut < 2; ++cut)
        {
            ChainState state;
            state.reserve (m.fs);
            outL[cut] = in.left;
            outR[cut] = in.right;
            int b = 0;
            for (std::size_t start = 0; start < n; start += coeffBlock)
            {
                const auto coeffs = makeChainBlockCoeffs (state, params, m.fs);
                const auto end = std::min (n, start + coeffBlock);
                for (auto i = start; i < end;)
                {
                    const auto count =
                        cut == 0 ? end - i : std::min<std::size_t> (std::size_t (runs[b++ % 7]), end - i);
                    const auto last = processChainBlock (
                        state, params, coeffs, outL[cut].data() + i, outR[cut].data() + i, int (count), m.ringL.data(),
                        m.ringR.data(), std::int64_t (i) + ringDelay + 1, std::int64_t (i));
                    i += count;
                    if (i == end)
                        lastResults[cut].push_back (last);
                }
            }
        }

        for (std::size_t i = 0; i < n; ++i)
        {
            ASSERT_EQ (outL[0][i], outL[1][i]) << row.name << " pair " << i;
            ASSERT_EQ (outR[0][i], outR[1][i]) << row.name << " pair " << i;
        }
        for (std::size_t b = 0; b < lastResults[0].size(); ++b)
        {
            const auto &x = lastResults[0][b], &y = lastResults[1][b];
            ASSERT_EQ (x.riderGainDb, y.riderGainDb) << row.name;
            ASSERT_EQ (x.compGainDb, y.compGainDb) << row.name;
            ASSERT_EQ (x.makeupDb, y.makeupDb) << row.name;
            ASSERT_EQ (x.dynamicsGainDb, y.dynamicsGainDb) << row.name;
        }
    }
}
} // namespace
} // namespace zav::orvane
