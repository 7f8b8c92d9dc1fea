#include "ChainConfigurations.h"
#include "ChainTestSignals.h"
#include "chain/Chain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace zav::orvane
{
namespace
{
using namespace zav::orvane::test;

constexpr double fs = fs192k;
constexpr int blockSize = 2048;                                      // 512 host samples, oversampled
constexpr std::int64_t ringDelay = std::int64_t (fs * 0.072) + 2048; // what the processor keeps ahead

// Feeds a whole stereo signal through a chain the way the processor does: coefficients once per
// block, the signal itself as the lookahead ring.
struct ChainRun
{
    StereoSignal in; // fed in double precision, as the processor widens the ring's floats
    std::vector<float> ringL, ringR;
    std::vector<double> outL, outR, riderDb, compDb, makeupDb, dynamicsDb;
    bool blockPath = false; // processChainBlock, one pair per call, instead of processChainSample

    ChainRun (const StereoSignal& input) : in (input), ringL (toFloat (input.left)), ringR (toFloat (input.right)) {}

    void run (ChainState& state, const std::function<void (ChainParams&, std::size_t)>& paramsAt,
              const std::function<void (ChainState&, std::size_t)>& beforeBlock = {})
    {
        const auto n = ringL.size();
        for (auto* v : { &outL, &outR, &riderDb, &compDb, &makeupDb, &dynamicsDb })
            v->assign (n, 0.0);

        for (std::size_t start = 0; start < n; start += blockSize)
        {
            ChainParams params;
            paramsAt (params, start);
            if (beforeBlock)
                beforeBlock (state, start);
            const auto coeffs = makeChainBlockCoeffs (state, params, fs);
            for (auto i = start; i < std::min (n, start + blockSize); ++i)
            {
                const auto end = std::min<std::int64_t> (std::int64_t (i) + ringDelay + 1, std::int64_t (n));
                double l = in.left[i], rr = in.right[i];
                const auto r = blockPath ? processChainBlock (state, params, coeffs, &l, &rr, 1, ringL.data(),
                                                              ringR.data(), end, std::int64_t (i))
                                         : processChainSample (state, params, coeffs, fs, 1000.0 / fs, l, rr,
                                                               ringL.data(), ringR.data(), end, std::int64_t (i));
                outL[i] = r.outL;
                outR[i] = r.outR;
                riderDb[i] = r.riderGainDb;
                compDb[i] = r.compGainDb;
                makeupDb[i] = r.makeupDb;
                dynamicsDb[i] = r.dynamicsGainDb;
            }
        }
    }
};

// The stages composed in the documented order from their plain, per-sample forms: what the chain's
// precomputed path must reproduce.
struct ReferenceChain
{
    ChainState state;

    void run (ChainRun& io, const std::function<void (ChainParams&, std::size_t)>& paramsAt, double& worst,
              ChainRun& got)
    {
        constexpr double k = 0.7071067811865476;
        const auto n = io.ringL.size();
        for (std::size_t start = 0; start < n; start += blockSize)
        {
            ChainParams p;
            paramsAt (p, start);
            const auto preampSmoothing = 1.0 - std::exp (-1.0 / (0.030 * fs));
            const auto eqSmoothing = 1.0 - std::exp (-1.0 / (0.025 * fs));
            const auto eqL = prepareEqCoefficients (state.left.eqSmoother, p.eq, fs);
            const auto eqR = prepareEqCoefficients (state.right.eqSmoother, p.eq, fs);
            const auto guard = makePhaseGuardCoeffs (fs);
            const auto window =
                std::int32_t (fs * std::clamp (18.0 + 0.035 * p.dynamics.rider.averageMs, 18.0, 72.0) / 1000.0);

            for (auto i = start; i < std::min (n, start + blockSize); ++i)
            {
                const auto end = std::min<std::int64_t> (std::int64_t (i) + ringDelay + 1, std::int64_t (n));
                double L = io.in.left[i], R = io.in.right[i];
                auto preamp = [&]
                {
                    L = preampProcess (L, state.left.preamp, p.preamp, preampSmoothing, fs);
                    R = preampProcess (R, state.right.preamp, p.preamp, preampSmoothing, fs);
                };
                auto eq = [&]
                {
                    L = processEqSample (L, state.left.eq, p.eq, eqL, eqSmoothing);
                    R = processEqSample (R, state.right.eq, p.eq, eqR, eqSmoothing);
                };
                if (!p.preampPostComp)
                    preamp();
                if (!p.eqPostComp)
                    eq();
                const auto d =
                    processDynamicsChainSample (state.dynamics, p.dynamics, fs, window, L, R, io.ringL.data(),
                                                io.ringR.data(), end, std::int64_t (i), 1000.0 / fs);
                L = d.outL;
                R = d.outR;
                if (p.preampPostComp)
                    preamp();
                if (p.eqPostComp)
                    eq();
                const auto& c = state.dynamics.comp;
                if (p.tube.architecture >= 1 && p.tube.tubeDna > 0.0001)
                    applyVariMotionTubeCharacter (state.tube, p.tube, c.gainDb, c.programMemory, c.grMemory, fs, L, R);
                const auto M = (L + R) * k;
                auto S = (L - R) * k;
                processPhaseGuard (state.phaseGuard, p.phaseGuard, guard, M, S);
                L = (M + S) * k;
                R = (M - S) * k;
                auto lim = p.limiter;
                if (lim.compLinkAmount > 0.0)
                    lim.inputDb += lim.compLinkAmount * std::max (-c.gainDb, 0.0);
                processAdvancedLimiterSample (state.limiter, lim, fs, L, R);
                L = std::clamp (L, -1.02, 1.02);
                R = std::clamp (R, -1.02, 1.02);

                worst = std::max ({ worst, std::abs (L - got.outL[i]), std::abs (R - got.outR[i]),
                                    std::abs (d.riderGainDb - got.riderDb[i]), std::abs (d.compGainDb - got.compDb[i]),
                                    std::abs (d.makeupDb - got.makeupDb[i]),
                                    std::abs (d.dynamicsGainDb - got.dynamicsDb[i]) });
            }
        }
    }
};

StereoSignal loudMusic (double seconds, double level = 0.7)
{
    return musicLike (std::size_t (seconds * fs), fs, level);
}

TEST (Chain, MatchesTheStagesComposedInOrder)
{
    const auto in = loudMusic (0.4);
    for (const auto& row : chainConfigurations)
    {
        auto paramsAt = [&row] (ChainParams& p, std::size_t) { row.apply (p); };
        ChainState state;
        ChainRun got (in);
        got.run (state, paramsAt);

        ReferenceChain reference;
        ChainRun io (in);
        double worst = 0.0;
        reference.run (io, paramsAt, worst, got);
        EXPECT_LT (worst, 1e-9) << row.name;
    }
}

TEST (Chain, CompressorDetectsTheRawInputWhenToneStagesFollowIt)
{
    const auto in = loudMusic (0.3);
    auto toneOff = [] (ChainParams&, std::size_t) {};
    ChainState plainState;
    ChainRun plain (in);
    plain.run (plainState, toneOff);

    const struct
    {
        const char* name;
        bool post;
        bool sameDynamics;
    } rows[] = {
        { "tone stages before", false, false },
        { "tone stages after", true, true },
    };
    for (const auto& row : rows)
    {
        auto toneOn = [&row] (ChainParams& p, std::size_t)
        {
            p.preamp.enabled = p.eq.enabled = true;
            p.preamp.driveDb = 18.0;
            p.eq.lowGainDb = 12.0;
            p.preampPostComp = p.eqPostComp = row.post;
        };
        ChainState state;
        ChainRun coloured (in);
        coloured.run (state, toneOn);
        EXPECT_EQ (coloured.compDb == plain.compDb && coloured.riderDb == plain.riderDb, row.sameDynamics) << row.name;
        EXPECT_NE (coloured.outL, plain.outL) << row.name;
    }
}

TEST (Chain, TubeCharacterRunsOnlyForRadiDizodiWithTubeDna)
{
    const struct
    {
        int architecture;
        double tubeDna;
        bool runs;
    } rows[] = {
        { 0, 1.0, false },   { 1, 0.0, false }, { 1, 0.0001, false },
        { 1, 0.0002, true }, { 2, 0.34, true }, { 3, 0.34, true },
    };
    const auto in = loudMusic (0.05);
    for (const auto& row : rows)
    {
        ChainState state;
        ChainRun r (in);
        r.run (state,
               [&row] (ChainParams& p, std::size_t)
               {
                   p.dynamics.comp.architecture = p.tube.architecture = row.architecture;
                   p.dynamics.comp.tubeDna = p.tube.tubeDna = row.tubeDna;
               });
        EXPECT_EQ (state.tube.powerL != 0.0, row.runs)
            << "architecture " << row.architecture << ", Tube DNA " << row.tubeDna;
    }
}

TEST (Chain, BlockCoefficients)
{
    const struct
    {
        double averageMs;
        std::int32_t window;
    } rows[] = {
        { 350.0, 5808 }, { 50.0, 3792 }, { 1500.0, 13536 }, { 3000.0, 13824 }, { -1000.0, 3456 },
    };
    for (const auto& row : rows)
    {
        ChainState state;
        ChainParams p;
        p.dynamics.rider.averageMs = row.averageMs;
        p.eq.lowFreqHz = 100.0;
        const auto c = makeChainBlockCoeffs (state, p, fs);
        EXPECT_EQ (c.detectorWindow, row.window) << row.averageMs;
        EXPECT_NEAR (c.preampSmoothing, 1.0 - std::exp (-1.0 / (0.030 * fs)), 1e-15);
        EXPECT_NEAR (c.eqSmoothing, 1.0 - std::exp (-1.0 / (0.025 * fs)), 1e-15);
        // One smoother step per channel per build: 20 % of the way from 300 Hz to 100 Hz.
        EXPECT_DOUBLE_EQ (state.left.eqSmoother.lowFreqHz, 260.0);
        EXPECT_DOUBLE_EQ (state.right.eqSmoother.lowFreqHz, 260.0);
    }
}

TEST (Chain, OutputIsClampedAndNaNBecomesSilence)
{
    // A step far above full scale with the stages' ceiling out of the way: the clamp holds the first
    // samples of the step, the hard ceiling the rest, and a NaN inside leaves silence, not NaN.
    const std::size_t n = 20000;
    StereoSignal in{ std::vector<double> (n, 0.0), std::vector<double> (n, 0.0) };
    for (std::size_t i = 10000; i < n; ++i)
    {
        in.left[i] = 3.0;
        in.right[i] = -3.0;
    }
    in.left[15000] = std::numeric_limits<double>::quiet_NaN();

    ChainState state;
    ChainRun r (in);
    r.run (state, [] (ChainParams& p, std::size_t) { p.limiter.ceilingDb = 20.0; });

    double peakL = 0.0, peakR = 0.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        ASSERT_FALSE (std::isnan (r.outL[i])) << i;
        ASSERT_FALSE (std::isnan (r.outR[i])) << i;
        peakL = std::max (peakL, r.outL[i]);
        peakR = std::min (peakR, r.outR[i]);
    }
    // The step passes the hard ceiling for the 0.1 ms its smoothed gain needs to close (the output
    // guard after the down-sampler takes care of that), never the clamp, and then sits on it.
    const double hardCeiling = std::pow (10.0, -0.1 / 20.0);
    EXPECT_LE (peakL, 1.02);
    EXPECT_GE (peakR, -1.02);
    EXPECT_LE (r.outL[n - 1], hardCeiling);
    EXPECT_GT (r.outL[n - 1], 0.5);
    EXPECT_GE (r.outR[n - 1], -hardCeiling);
    EXPECT_LT (r.outR[n - 1], -0.5);
}

TEST (Chain, RecoversFromNonFiniteAndHugeInput)
{
    const auto clean = loudMusic (1.0, 0.4);
    ChainState cleanState;
    ChainRun cleanRun (clean);
    int restores = 0;
    cleanRun.run (
        cleanState, [] (ChainParams&, std::size_t) {},
        [&restores] (ChainState& s, std::size_t) { restores += restoreFiniteChainState (s) ? 1 : 0; });
    EXPECT_EQ (restores, 0) << "sane audio must never trigger a reset";

    const auto at = std::size_t (0.3 * fs);
    const struct
    {
        const char* name;
        double value;
        int samples;
    } rows[] = {
        { "one NaN", std::numeric_limits<double>::quiet_NaN(), 1 },
        { "one +infinity", std::numeric_limits<double>::infinity(), 1 },
        { "one -infinity", -std::numeric_limits<double>::infinity(), 1 },
        { "samples of +1e300", 1e300, 64 },
        { "samples of -1e300", -1e300, 64 },
    };
    for (const auto& row : rows)
        for (const bool blockPath : { false, true })
        {
            auto in = clean;
            for (int i = 0; i < row.samples; ++i)
                in.left[at + std::size_t (i)] = in.right[at + std::size_t (i)] = row.value;

            ChainState state;
            ChainRun r (in);
            r.blockPath = blockPath;
            r.run (state, [] (ChainParams&, std::size_t) {});

            for (std::size_t i = 0; i < r.outL.size(); ++i)
            {
                ASSERT_TRUE (std::isfinite (r.outL[i]) && std::isfinite (r.outR[i]))
                    << row.name << (blockPath ? ", block path" : "") << " at " << i;
                ASSERT_LE (std::abs (r.outL[i]), 1.02) << row.name;
            }

            // From 100 ms after the event the output is music again, at about its undisturbed level.
            const auto from = at + std::size_t (0.1 * fs), to = at + std::size_t (0.4 * fs);
            const auto got = toDb (rmsOf (r.outL, from, to)), expected = toDb (rmsOf (cleanRun.outL, from, to));
            EXPECT_NEAR (got, expected, 3.0) << row.name << (blockPath ? ", block path" : "");
        }
}

TEST (Chain, ReservedLookaheadChangesNeverReallocate)
{
    ChainState state;
    state.reset();
    EXPECT_EQ (state.limiter.delayL.capacity(), 0u);
    state.reserve (4.0 * 384000.0);
    EXPECT_GE (state.limiter.delayL.capacity(), 30720u);

    const auto in = loudMusic (0.3);
    const double lookaheads[] = { 2.0, 20.0, 0.0, 13.3, 20.0, 5.0 };
    const float* storage = nullptr;
    ChainRun r (in);
    bool moved = false;
    r.run (
        state,
        [&] (ChainParams& p, std::size_t start) { p.limiter.lookaheadMs = lookaheads[(start / blockSize / 5) % 6]; },
        [&] (ChainState& s, std::size_t)
        {
            if (!s.limiter.delayL.empty() && storage == nullptr)
                storage = reinterpret_cast<const float*> (s.limiter.delayL.data());
            moved =
                moved || (storage != nullptr && storage != reinterpret_cast<const float*> (s.limiter.delayL.data()));
        });
    EXPECT_FALSE (moved);
    EXPECT_EQ (state.limiter.delayL.size(), std::size_t (advLimiterLookaheadSamples (5.0, fs)));

    state.reset();
    EXPECT_EQ (state.limiter.delayL.capacity(), 0u);
    EXPECT_EQ (state.limiter.grDb, 0.0);
    EXPECT_EQ (state.dynamics.comp.envelopeDb, -90.0);
    EXPECT_EQ (state.phaseGuard.sideGain, 1.0);
}
} // namespace
} // namespace zav::orvane
