#include "ChainTestSignals.h"
#include "chain/Compressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace zav::orvane
{
namespace
{
using namespace test;

class CompressorTest : public ::testing::Test
{
protected:
    double fs = fs192k;
    double dt = 1000.0 / fs192k;
    CompParams comp;
    CompDynamicsState state;

    double clean (double rmsDb, double peakDb) { return processCleanCompressorState (comp, rmsDb, peakDb, dt, state); }
    double variMotion (double rmsDb, double peakDb)
    {
        return processVariMotionCompressorState (comp, rmsDb, peakDb, dt, state);
    }

    // Holds the Clean envelope at `envelopeDb` by feeding a level that cancels the feedback term
    // (Tone A: 20 % feedback at 0.18 of the gain); returns the settled result.
    double cleanAtEnvelope (double envelopeDb, double seconds = 0.5)
    {
        comp.tone = 0;
        state.envelopeDb = envelopeDb;
        double r = 0.0;

        for (auto n = std::size_t (seconds * fs); n > 0; --n)
        {
            const double level = envelopeDb - 0.2 * 0.18 * state.gainDb;
            r = clean (level, level);
        }

        return r;
    }
};

TEST_F (CompressorTest, CleanGainComputerSoftKneeCapsAndExpander)
{
    struct Row
    {
        const char* name;
        double ratio, kneeDb, thresholdDb, envelopeDb;
        bool expander;
        double reductionDb;
    };

    const Row rows[] = {
        { "ratio 4, hard knee, 10 dB over", 4.0, 0.0, -20.0, -10.0, false, 7.5 },
        { "knee 6, at the threshold: 9/12 of the slope", 2.0, 6.0, -18.0, -18.0, false, 0.375 },
        { "knee 6, at the knee's foot", 2.0, 6.0, -18.0, -21.0, false, 0.0 },
        { "knee 6, at the knee's top", 2.0, 6.0, -18.0, -15.0, false, 1.5 },
        { "knee 6, inside the knee", 2.0, 6.0, -18.0, -16.0, false, 0.5 * 25.0 / 12.0 },
        { "ratio 1 does nothing", 1.0, 6.0, -18.0, 0.0, false, 0.0 },
        { "ratio below 1 does nothing", 0.5, 0.0, -18.0, 0.0, false, 0.0 },
        { "cap 48 dB at threshold -40, ratio 20", 20.0, 0.0, -40.0, 20.0, false, 48.0 },
        { "cap 24 dB at threshold -18, ratio 2", 2.0, 0.0, -18.0, 40.0, false, 24.0 },
        { "cap 36 dB at threshold -34, ratio 2", 2.0, 0.0, -34.0, 40.0, false, 36.0 },
        { "expander: nothing above the threshold", 4.0, 0.0, -20.0, -10.0, true, 0.0 },
        { "expander: 0.72 of the slope below", 2.0, 0.0, -20.0, -22.0, true, 0.72 },
        { "expander: capped by ratio", 4.0, 0.0, -20.0, -30.0, true, 2.52 },
        { "expander: never more than 6 dB", 20.0, 6.0, -20.0, -60.0, true, 6.0 },
    };

    for (const auto& row : rows)
    {
        comp = CompParams{};
        comp.architecture = 0;
        comp.autoMakeup = false;
        comp.ratio = row.ratio;
        comp.kneeDb = row.kneeDb;
        comp.thresholdDb = row.thresholdDb;
        comp.expander = row.expander;
        state = CompDynamicsState{};
        EXPECT_NEAR (cleanAtEnvelope (row.envelopeDb), -row.reductionDb, 1e-6) << row.name;
        EXPECT_NEAR (state.envelopeDb, row.envelopeDb, 1e-9) << row.name;
    }
}

TEST_F (CompressorTest, ParallelMixHasFloorsExceptForTheExpander)
{
    comp.architecture = 0;
    comp.autoMakeup = false;
    comp.parallelMix = 0.0;
    comp.ratio = 4.0;
    comp.kneeDb = 0.0;
    comp.thresholdDb = -20.0;

    // 7.5 dB of reduction: the blend stays 92 % wet.
    const double wet = std::pow (10.0, -7.5 / 20.0);
    EXPECT_NEAR (cleanAtEnvelope (-10.0), toDb (0.92 * wet + 0.08), 1e-6);

    // 28 dB of reduction and more: fully wet.
    comp.ratio = 2.0;
    comp.thresholdDb = -40.0;
    state = CompDynamicsState{};
    EXPECT_NEAR (cleanAtEnvelope (16.0), -28.0, 1e-6);

    // The expander honours the mix: fully dry is 0 dB.
    comp.expander = true;
    comp.ratio = 4.0;
    comp.thresholdDb = -20.0;
    state = CompDynamicsState{};
    EXPECT_EQ (cleanAtEnvelope (-30.0), 0.0);
    EXPECT_LT (state.gainDb, -2.0);

    // Radi-Dizodi: at least 88 % plus a tenth of the scaled Motion wet. The mix changes no state,
    // so a fully wet twin shows the wet gain.
    for (const bool expander : { false, true })
    {
        CompParams dry;
        dry.parallelMix = 0.0;
        dry.expander = expander;
        dry.autoMakeup = false;
        CompParams full = dry;
        full.parallelMix = 1.0;
        CompDynamicsState a, b;
        const double floor = expander ? 0.0 : 0.88 + 0.1 * 0.62;

        for (int i = 0; i < 20000; ++i)
        {
            const double level = expander ? -40.0 : -2.0;
            const double r0 = processVariMotionCompressorState (dry, level, level + 6.0, dt, a);
            const double r1 = processVariMotionCompressorState (full, level, level + 6.0, dt, b);
            ASSERT_NEAR (r0, toDb (floor * std::pow (10.0, r1 / 20.0) + (1.0 - floor)), 1e-9) << "sample " << i;
        }

        EXPECT_LT (b.gainDb, -1.0);
    }
}

TEST_F (CompressorTest, ArchitectureScalesMotionTubeDnaAndIron)
{
    struct Row
    {
        std::int32_t architecture;
        double motion, scale;
    };

    for (const Row row : { Row{ 1, 0.62, 1.0 }, Row{ 2, 0.62, 1.16 }, Row{ 3, 0.62, 0.76 }, Row{ 2, 0.9, 1.16 } })
    {
        comp.architecture = row.architecture;
        comp.motion = row.motion;
        const auto c = makeCompCoeffs (comp, dt);
        EXPECT_DOUBLE_EQ (c.motionE, std::min (row.motion * row.scale, 1.0)) << "architecture " << row.architecture;
        EXPECT_DOUBLE_EQ (c.tubeE, 0.34 * row.scale) << "architecture " << row.architecture;
        EXPECT_DOUBLE_EQ (c.ironE, 0.22 * row.scale) << "architecture " << row.architecture;
    }
}

TEST_F (CompressorTest, RadiDizodiMemoriesMoveWithTheMaterial)
{
    const auto run = [&] (double rmsDb, double crestDb, double seconds)
    {
        for (auto n = std::size_t (seconds * fs); n > 0; --n)
            variMotion (rmsDb, rmsDb + crestDb);
    };

    const double freshRelease = state.releaseMs;

    // Steady material 12 dB over the threshold.
    run (-6.0, 0.0, 3.0);
    EXPECT_GT (state.programMemory, 0.7);
    EXPECT_GT (state.load, 0.99);
    EXPECT_GT (state.grMemory, 0.02);
    EXPECT_LE (state.grMemory, 0.46);
    EXPECT_NEAR (state.tubeBias, 0.34 * 0.5 * 0.16, 0.002);
    EXPECT_EQ (state.crest, 0.0);
    EXPECT_GT (state.releaseMs, freshRelease);
    const double loudRelease = state.releaseMs;
    const double loudColour = state.colourDb;

    // Quiet, percussive material: memories drain, the crest reads high, the release shortens.
    run (-50.0, 25.0, 10.0);
    EXPECT_LT (state.programMemory, 0.05);
    EXPECT_LT (state.load, 0.01);
    EXPECT_LT (state.grMemory, 0.001);
    EXPECT_NEAR (state.tubeBias, -0.34 * 0.5 * 0.16, 0.002);
    EXPECT_EQ (state.crest, 1.0);
    EXPECT_LT (state.releaseMs, loudRelease);
    EXPECT_NE (state.colourDb, loudColour);
}

TEST_F (CompressorTest, SwitchingArchitectureKeepsEnvelopeAndGainContinuous)
{
    Noise noise;
    const auto level = [&] { return -8.0 + 6.0 * noise.next(); };

    for (int i = 0; i < int (fs); ++i)
    {
        const double l = level();
        variMotion (l, l + 8.0);
    }

    const CompDynamicsState before = state;
    ASSERT_LT (before.gainDb, -1.0);
    ASSERT_NE (before.colourDb, 0.0);

    comp.architecture = 0;
    const double l = level();
    clean (l, l + 8.0);
    EXPECT_NEAR (state.envelopeDb, before.envelopeDb, 0.05);
    EXPECT_NEAR (state.gainDb, before.gainDb, 0.05);

    // Clean leaves the memories frozen and lets the colour fade at 0.2 % a sample.
    for (int i = 1; i < 1000; ++i)
    {
        const double x = level();
        clean (x, x + 8.0);
    }

    EXPECT_EQ (state.programMemory, before.programMemory);
    EXPECT_EQ (state.load, before.load);
    EXPECT_EQ (state.tubeBias, before.tubeBias);
    EXPECT_EQ (state.grMemory, before.grMemory);
    EXPECT_EQ (state.crest, before.crest);
    EXPECT_EQ (state.releaseMs, before.releaseMs);
    EXPECT_NEAR (state.colourDb, before.colourDb * std::pow (0.998, 1000), 1e-12);

    comp.architecture = 1;
    const CompDynamicsState inClean = state;
    const double x = level();
    variMotion (x, x + 8.0);
    EXPECT_NEAR (state.envelopeDb, inClean.envelopeDb, 0.05);
    EXPECT_NEAR (state.gainDb, inClean.gainDb, 0.05);
    EXPECT_NE (state.programMemory, before.programMemory);
}

class DynamicsTest : public ::testing::Test
{
protected:
    double fs = fs192k;
    double dt = 1000.0 / fs192k;
    std::int32_t window = 5808;
    std::int64_t delay = 8000;
    DynamicsChainParams params;
    DynamicsChainState state;
    StereoSignal signal = musicLike (std::size_t (1.5 * fs192k), fs192k, 0.6);
    std::vector<float> ringL = toFloat (signal.left), ringR = toFloat (signal.right);

    std::size_t length() const { return ringL.size() - std::size_t (delay); }

    DynamicsSampleResult at (std::size_t i)
    {
        const auto pos = std::int64_t (i);
        return processDynamicsChainSample (state, params, fs, window, ringL[i], ringR[i], ringL.data(), ringR.data(),
                                           pos + delay + 1, pos, dt);
    }
};

TEST_F (DynamicsTest, RatioOneLeavesRiderMakeupAndTrim)
{
    params.comp.architecture = 0;
    params.comp.ratio = 1.0;
    params.outputDb = -2.5;
    double lowestRider = 0.0;

    for (std::size_t i = 0; i < length(); ++i)
    {
        const auto r = at (i);
        ASSERT_EQ (r.compGainDb, 0.0) << "sample " << i;
        ASSERT_NEAR (r.makeupDb, std::min (0.08 * std::max (-r.riderGainDb, 0.0), 3.0), 1e-12) << "sample " << i;
        ASSERT_NEAR (r.dynamicsGainDb, r.riderGainDb + r.makeupDb - 2.5, 1e-12) << "sample " << i;

        const double g = std::pow (10.0, r.dynamicsGainDb / 20.0);
        ASSERT_NEAR (r.outL, ringL[i] * g, 1e-12) << "sample " << i;
        ASSERT_NEAR (r.outR, ringR[i] * g, 1e-12) << "sample " << i;
        lowestRider = std::min (lowestRider, r.riderGainDb);
    }

    EXPECT_LT (lowestRider, -0.5); // the material is loud enough for the rider to cut
}

TEST_F (DynamicsTest, MakeupRestoresPartOfTheReductionUpToThreeDb)
{
    params.comp.architecture = 0;
    params.comp.thresholdDb = -40.0;
    params.comp.ratio = 10.0;
    double largest = 0.0;

    for (std::size_t i = 0; i < length(); ++i)
    {
        const auto r = at (i);
        const double expected =
            std::min (0.08 * std::max (-r.riderGainDb, 0.0) + std::max (-0.16 * state.comp.gainDb, 0.0), 3.0);
        ASSERT_NEAR (r.makeupDb, expected, 1e-12) << "sample " << i;
        largest = std::max (largest, r.makeupDb);
    }

    EXPECT_EQ (largest, 3.0);

    params.autoMakeup = false;

    for (std::size_t i = 0; i < 1000; ++i)
        ASSERT_EQ (at (i).makeupDb, 0.0);
}

TEST_F (DynamicsTest, MotionAtOrBelowTheFloorRunsClean)
{
    struct Row
    {
        double motion;
        bool sameAsClean;
    };

    for (const Row row : { Row{ 0.0, true }, Row{ 0.0001, true }, Row{ 0.0002, false } })
    {
        DynamicsChainState a, b;
        DynamicsChainParams vari = params, clean = params;
        vari.comp.motion = row.motion;
        clean.comp.motion = row.motion;
        clean.comp.architecture = 0;
        bool allSame = true;

        for (std::size_t i = 0; i < 40000; ++i)
        {
            const auto pos = std::int64_t (i);
            const auto ra = processDynamicsChainSample (a, vari, fs, window, ringL[i], ringR[i], ringL.data(),
                                                        ringR.data(), pos + delay, pos, dt);
            const auto rb = processDynamicsChainSample (b, clean, fs, window, ringL[i], ringR[i], ringL.data(),
                                                        ringR.data(), pos + delay, pos, dt);
            allSame = allSame && ra.outL == rb.outL && ra.compGainDb == rb.compGainDb;
        }

        EXPECT_EQ (allSame, row.sameAsClean) << "motion " << row.motion;
        EXPECT_EQ (a.comp.programMemory == 0.0, row.sameAsClean) << "motion " << row.motion;
    }
}

TEST_F (DynamicsTest, BadInputPassesWithoutPoisoningTheState)
{
    const double bad[] = { std::nan (""), INFINITY, -INFINITY, 1e300, -1e300 };
    DynamicsChainState clean;

    for (std::size_t i = 0; i < 60000; ++i)
    {
        const auto pos = std::int64_t (i);
        const bool isBad = i >= 20000 && i < 20005;
        const double l = isBad ? bad[i - 20000] : ringL[i];
        const auto r = processDynamicsChainSample (state, params, fs, window, l, l, ringL.data(), ringR.data(),
                                                   pos + delay + 1, pos, dt);
        const auto c = processDynamicsChainSample (clean, params, fs, window, ringL[i], ringL[i], ringL.data(),
                                                   ringR.data(), pos + delay + 1, pos, dt);
        ASSERT_TRUE (std::isfinite (r.dynamicsGainDb)) << "sample " << i;

        if (!isBad)
            ASSERT_TRUE (std::isfinite (r.outL)) << "sample " << i;

        // The bad samples read as a few samples of silence: a trace, not a lasting change.
        if (i > 25000)
            ASSERT_NEAR (r.dynamicsGainDb, c.dynamicsGainDb, 0.05) << "sample " << i;
    }
}

// The compressor's steps written out plainly, to hold the optimised stage to.
struct CompModel
{
    double envelopeDb = -90, gainDb = 0, load = 0, tubeBias = 0, programMemory = 0, grMemory = 0, colourDb = 0,
           crest = 0, releaseMs = 250;

    static double clampTo (double v, double lo, double hi) { return std::min (std::max (v, lo), hi); }
    static double dB (double v) { return v > 0.000001 ? 20 * std::log10 (v) : -90; }

    static double softKnee (double e, double K)
    {
        if (K <= 0)
            return std::max (e, 0.0);

        if (e <= -K / 2)
            return 0;

        if (e >= K / 2)
            return e;

        return (e + K / 2) * (e + K / 2) / (2 * K);
    }

    static double target (const CompParams& c, double env, double thr, double K, double ratio, double& red)
    {
        const double ratioC = std::max (ratio, 1.0), slope = ratio > 1 ? 1 - 1 / ratio : 0;
        double cap;

        if (c.expander)
        {
            red = clampTo (0.72 * slope, 0, 0.9) * softKnee (thr - env, K);
            cap = clampTo (1.5 + 0.34 * (ratioC - 1) + 0.035 * std::max (K, 0.0), 1.5, 6);
        }
        else
        {
            red = slope * softKnee (env - thr, K);
            cap = 24 + 24 * std::max (clampTo ((-18 - thr) / 32, 0, 1), clampTo ((ratioC - 2) / 18, 0, 1));
        }

        red = clampTo (red, 0, cap);
        return -red;
    }

    double clean (const CompParams& c, double a, double b, double dt)
    {
        const double crestN = clampTo ((clampTo (b - a, 0, 28) - 3) / 15, 0, 1);
        const double blend =
            clampTo (0.045 + 0.36 * crestN - 0.18 * std::min (std::max (c.averageMs / 500, 0.0), 1.0), 0.015, 0.58);
        const double lvl = a * (1 - blend) + blend * b;
        const double ff = c.tone == 0 ? 0.8 : c.tone == 1 ? 0.58 : 0.44;
        const double fbK = c.tone == 2 ? 0.32 : 0.18;
        const double det = ff * lvl + (1 - ff) * (lvl + fbK * gainDb);
        const double relT = 2.25 * c.releaseDelayMs +
                            1.08 * (c.releaseFastMs * crestN + c.releaseSlowMs * (1 - crestN)) + 0.44 * c.averageMs;
        const double cA = clampTo (1 - std::exp (-dt / std::max (c.attackMs, 0.02)), 0.0005, 0.68);
        const double cR = std::max (1 - std::exp (-dt / std::max (relT, 26.0)), 0.000015);
        envelopeDb += (det - envelopeDb) * (det > envelopeDb ? cA : std::min (cR, 0.034));
        double red;
        const double t = target (c, envelopeDb, c.thresholdDb, c.kneeDb, c.ratio, red);
        const double cGA = clampTo (1 - std::exp (-dt / std::max (c.attackMs, 0.02)), 0.0005, 0.85);
        gainDb += (t - gainDb) * (gainDb > t ? cGA : std::min (cR, 0.042));
        colourDb += (0 - colourDb) * 0.002;
        double lin, mix;

        if (c.expander)
        {
            lin = std::pow (10, gainDb / 20);
            mix = c.parallelMix;
        }
        else
        {
            const double mk = c.autoMakeup ? std::min (std::max (-0.16 * gainDb, 0.0), 3.0) : 0;
            lin = std::pow (10, (gainDb + mk) / 20);
            mix = std::max (c.parallelMix, 0.92 + 0.08 * clampTo ((red - 8) / 20, 0, 1));
        }

        return dB (mix * lin + (1 - mix));
    }

    double variMotion (const CompParams& c, double a, double b, double dt)
    {
        const double m = c.architecture == 2 ? 1.16 : c.architecture == 3 ? 0.76 : 1.0;
        const double mE = clampTo (c.motion * m, 0, 1), tE = clampTo (c.tubeDna * m, 0, 1),
                     iE = clampTo (c.iron * m, 0, 1);
        const double crestN = clampTo ((clampTo (b - a, 0, 28) - 3) / 16, 0, 1);
        const double blend =
            clampTo (0.035 + 0.22 * crestN - 0.12 * std::min (std::max (c.averageMs / 600, 0.0), 1.0), 0.012, 0.42);
        const double lvl = a * (1 - blend) + blend * b;
        const double drive = clampTo ((lvl - c.thresholdDb + 18) / 30, 0, 1);
        const double g0 = gainDb;
        programMemory +=
            (drive - programMemory) * clampTo (1 - std::exp (-dt / (900 + 2600 * (1 - mE))), 0.000001, 0.006);
        load += (drive - load) * clampTo (1 - std::exp (-dt / (80 + 0.55 * c.averageMs)), 0.00001, 0.025);
        tubeBias += (tE * (load - 0.5) * 0.16 - tubeBias) * clampTo (1 - std::exp (-dt / 240), 0.00001, 0.008);
        grMemory += (std::min (std::max (-g0, 0.0) / 12, 1.0) * (0.3 * mE + 0.16 * iE) - grMemory) *
                    clampTo (1 - std::exp (-dt / (140 + 360 * (1 - mE))), 0.00001, 0.012);
        const double thr = c.thresholdDb - 0.85 * grMemory + 0.65 * tubeBias;
        const double K = clampTo (c.kneeDb + mE * (1.8 + 2.8 * programMemory) + 1.2 * crestN, 0, 14);
        const double R = clampTo (c.ratio * (1 + 0.55 * mE * load - 0.2 * crestN * mE), 1, 20);
        const double det = lvl + (0.22 + 0.2 * mE + 0.08 * tE) * g0 - 0.22 * grMemory;
        const double fastEff = std::max (c.releaseFastMs * (1 + 0.4 * grMemory), 8.0);
        const double slowEff = std::max (c.releaseSlowMs * (1 + 0.38 * programMemory + 0.18 * tE), fastEff + 20);
        const double relT = c.releaseDelayMs * (1.8 + grMemory) + c.averageMs * (0.34 + 0.2 * mE) +
                            0.45 * crestN * fastEff + (1 - crestN) * slowEff;
        const double cA =
            clampTo (1 - std::exp (-dt / std::max (c.attackMs * (1 + 0.7 * mE * programMemory + 0.25 * iE), 0.035)),
                     0.00035, 0.62);
        const double cR = clampTo (1 - std::exp (-dt / std::max (relT, 34.0)), 0.000006, 0.028);
        envelopeDb += (det - envelopeDb) * (det > envelopeDb ? cA : cR);
        double red;
        const double t = target (c, envelopeDb, thr, K, R, red);
        const double cGA =
            clampTo (1 - std::exp (-dt / std::max (c.attackMs * (0.82 + 0.9 * grMemory), 0.04)), 0.00035, 0.72);
        const double cGR = clampTo (1 - std::exp (-dt / std::max (relT, 38.0)), 0.000006, 0.034);
        gainDb += (t - gainDb) * (gainDb > t ? cGA : cGR);
        colourDb +=
            ((0.1 * tubeBias - 0.18 * grMemory) - colourDb) * clampTo (1 - std::exp (-dt / 180), 0.00001, 0.009);
        double lin, mix;

        if (c.expander)
        {
            lin = std::pow (10, (colourDb + gainDb) / 20);
            mix = c.parallelMix;
        }
        else
        {
            const double mk = c.autoMakeup ? std::min (std::max (-gainDb * (0.125 + 0.025 * mE), 0.0), 2.6) : 0;
            lin = std::pow (10, (colourDb + gainDb + mk) / 20);
            mix = clampTo (std::max (c.parallelMix, 0.88 + 0.1 * mE), 0, 1);
        }

        crest = crestN;
        releaseMs = relT;
        return dB (mix * lin + (1 - mix));
    }
};

void setBlockParams (DynamicsChainParams& p, std::size_t step)
{
    const double k = double (step);
    p.comp.architecture = std::int32_t (step % 4);
    p.comp.motion = step % 5 == 1 ? 0.00005 : std::fmod (0.31 * k, 1.0);
    p.comp.tubeDna = std::fmod (0.23 * k, 1.0);
    p.comp.iron = std::fmod (0.41 * k, 1.0);
    p.comp.thresholdDb = -36.0 + 2.5 * k;
    p.comp.ratio = 0.8 + 1.7 * k;
    p.comp.attackMs = 0.01 + 3.0 * k;
    p.comp.releaseDelayMs = 0.3 * k;
    p.comp.releaseFastMs = 2.0 + 9.0 * k;
    p.comp.averageMs = 10.0 + 40.0 * k;
    p.comp.releaseSlowMs = 60.0 + 70.0 * k;
    p.comp.kneeDb = std::fmod (2.3 * k, 14.0);
    p.comp.parallelMix = std::fmod (0.37 * k, 1.0);
    p.comp.tone = std::int32_t (step % 3);
    p.comp.autoMakeup = step % 4 != 2;
    p.comp.expander = step % 6 == 5;
    p.autoMakeup = step % 3 != 1;
    p.outputDb = -3.0 + 0.5 * k;
    p.detector.compAverageMs = p.comp.averageMs;
    p.rider.adaptive = step % 7 != 6;
}

TEST_F (CompressorTest, GainComputersAgreeWithAPlainTranscription)
{
    CompModel model;
    CompDynamicsState viaCoeffs;
    Noise noise (11);
    double level = -30.0;
    DynamicsChainParams p;

    for (std::size_t i = 0; i < 300000; ++i)
    {
        if (i % 12000 == 0)
            setBlockParams (p, i / 12000);

        level = std::clamp (level + 0.08 * noise.next() + ((i / 9000) % 2 == 0 ? 0.004 : -0.004), -80.0, 6.0);
        const double crest = 12.0 + 16.0 * noise.next();
        const bool runClean = p.comp.architecture == 0 || p.comp.motion <= 0.0001;
        const double want = runClean ? model.clean (p.comp, level, level + crest, dt)
                                     : model.variMotion (p.comp, level, level + crest, dt);
        comp = p.comp;
        const double got = runClean ? clean (level, level + crest) : variMotion (level, level + crest);
        const auto coeffs = makeCompCoeffs (comp, dt);
        const double fast = runClean ? processCleanCompressorState (comp, level, level + crest, coeffs, viaCoeffs)
                                     : processVariMotionCompressorState (comp, level, level + crest, coeffs, viaCoeffs);
        ASSERT_NEAR (got, want, 1e-9) << "sample " << i;
        ASSERT_NEAR (state.envelopeDb, model.envelopeDb, 1e-9) << "sample " << i;
        ASSERT_NEAR (state.gainDb, model.gainDb, 1e-9) << "sample " << i;
        ASSERT_NEAR (state.programMemory, model.programMemory, 1e-9) << "sample " << i;
        ASSERT_NEAR (state.grMemory, model.grMemory, 1e-9) << "sample " << i;
        ASSERT_NEAR (state.colourDb, model.colourDb, 1e-9) << "sample " << i;
        ASSERT_NEAR (state.releaseMs, model.releaseMs, 1e-9) << "sample " << i;
        ASSERT_EQ (got, fast) << "sample " << i;
    }
}

TEST_F (DynamicsTest, AgreesWithAPlainTranscription)
{
    // Detector and rider are held to their own transcriptions; this one checks the wiring.
    CompModel model;
    DetectorState detector;
    RiderState rider;
    DynamicsChainState viaCoeffs;

    for (std::size_t i = 0; i < length(); ++i)
    {
        if (i % 64 == 0)
            setBlockParams (params, i / 20000);

        const auto pos = std::int64_t (i);
        const auto d = processDetectorSample (detector, params.detector, fs, window, ringL[i], ringR[i], ringL.data(),
                                              ringR.data(), pos + delay + 1, pos);
        const double rg =
            processRiderState (params.rider, d.rmsDb, d.peakDb, d.crestDb, d.aheadDb, d.aheadDeltaDb, dt, rider);
        const bool runClean = params.comp.architecture == 0 || params.comp.motion <= 0.0001;
        const double cg = runClean ? model.clean (params.comp, rg + d.rmsDb, rg + d.peakDb, dt)
                                   : model.variMotion (params.comp, rg + d.rmsDb, rg + d.peakDb, dt);
        const double mk =
            params.autoMakeup ? std::min (0.08 * std::max (-rg, 0.0) + std::max (-0.16 * model.gainDb, 0.0), 3.0) : 0.0;
        const double total = rg + cg + mk + params.outputDb;
        const double g = std::pow (10.0, total / 20.0);

        const auto r = at (i);
        ASSERT_NEAR (r.outL, ringL[i] * g, 1e-9) << "sample " << i;
        ASSERT_NEAR (r.outR, ringR[i] * g, 1e-9) << "sample " << i;
        ASSERT_NEAR (r.riderGainDb, rg, 1e-9) << "sample " << i;
        ASSERT_NEAR (r.compGainDb, cg, 1e-9) << "sample " << i;
        ASSERT_NEAR (r.makeupDb, mk, 1e-9) << "sample " << i;
        ASSERT_NEAR (r.dynamicsGainDb, total, 1e-9) << "sample " << i;

        const auto fast =
            processDynamicsChainSample (viaCoeffs, params, makeDynamicsCoeffs (params, fs, dt), window, ringL[i],
                                        ringR[i], ringL.data(), ringR.data(), pos + delay + 1, pos);
        ASSERT_EQ (fast.outL, r.outL) << "sample " << i;
        ASSERT_EQ (fast.dynamicsGainDb, r.dynamicsGainDb) << "sample " << i;
    }
}
} // namespace
} // namespace zav::orvane
