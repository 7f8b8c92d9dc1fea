#include "AnalysisSignals.h"

#include "chain/Loudness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace zav::orvane::test
{
namespace
{
constexpr double fs = 48000.0;

double bandLevel (const MixAnalysis& m, int band) { return m.tone.levelDb[std::size_t (band)]; }

// Least-squares slope of the band levels over [first, last], dB per band.
double bandSlope (const MixAnalysis& m, int first, int last)
{
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const int n = last - first + 1;
    for (int b = first; b <= last; ++b)
    {
        sx += b;
        sy += bandLevel (m, b);
        sxx += double (b) * b;
        sxy += b * bandLevel (m, b);
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

bool hasFault (const MixAnalysis& m, FaultKind kind, int band = -2)
{
    return std::any_of (m.faults.found.begin(), m.faults.found.end(),
                        [&] (const Fault& f) { return f.kind == kind && (band == -2 || f.band == band); });
}

// Every figure, as bits, so that "the same" means the same to the last bit.
std::vector<double> figures (const MixAnalysis& m)
{
    std::vector<double> v { double (m.problem), m.sampleRate, m.seconds, double (m.mono),
                            m.loudness.integratedLufs, m.loudness.shortTermMaxLufs, m.loudness.rangeLu,
                            m.loudness.truePeakDb, m.loudness.plrDb, m.stereo.correlation, m.stereo.sideToMidDb,
                            m.stereo.sideToMidBelow150Db, m.stereo.monoLossBelow120Db, m.dynamics.peakDb,
                            m.dynamics.rmsDb, m.dynamics.crestDb, m.dynamics.shortTermSpreadLu,
                            m.faults.dcOffset[0], m.faults.dcOffset[1], double (m.faults.clippedRuns),
                            double (m.faults.clippedSamples), m.faults.rumbleDb };
    for (int b = 0; b < toneBandCount; ++b)
    {
        v.push_back (m.tone.levelDb[std::size_t (b)]);
        v.push_back (m.tone.present[std::size_t (b)]);
        v.push_back (m.stereo.monoLossDb[std::size_t (b)]);
    }
    for (const auto& f : m.faults.found)
        v.insert (v.end(), { double (f.kind), double (f.band), f.amount });
    return v;
}

void expectSameBits (const MixAnalysis& a, const MixAnalysis& b, const char* what)
{
    const auto x = figures (a), y = figures (b);
    ASSERT_EQ (x.size(), y.size()) << what;
    EXPECT_EQ (0, std::memcmp (x.data(), y.data(), x.size() * sizeof (double))) << what;
}

// ---------------------------------------------------------------------------------------------
// Tonal balance

TEST (MixAnalyserTone, SinesLandInTheirBandAtTheirLevel)
{
    struct Row
    {
        int band;
        double rate;
    };
    const Row rows[] = { { 0, fs }, { 5, fs }, { toneBandOf1kHz, fs }, { 20, fs }, { 24, fs },
                         { 27, fs }, { toneBandOf1kHz, 44100.0 }, { 0, 96000.0 }, { 27, 96000.0 } };
    constexpr double amplitude = 0.5; // mean square 0.125: -9.03 dB
    for (const auto& row : rows)
    {
        const double hz = 1000.0 * std::pow (2.0, (row.band - toneBandOf1kHz) / 3.0);
        const auto m = analyse (dual (sine (hz, row.rate, samplesOf (6.0, row.rate), amplitude)), row.rate);
        const auto label = "band " + std::to_string (row.band) + " at " + std::to_string (row.rate);
        EXPECT_NEAR (bandLevel (m, row.band), 20.0 * std::log10 (amplitude) - 3.0103, 0.1) << label;
        for (int b = 0; b < toneBandCount; ++b)
            if (b != row.band)
                EXPECT_LT (bandLevel (m, b), bandLevel (m, row.band) - 20.0) << label << ", band " << b;
    }
}

TEST (MixAnalyserTone, NoiseSlopesAndLevel)
{
    // White noise has 1/3 octave more power per band (10 log10 2^(1/3) dB); pink noise is flat.
    struct Row
    {
        const char* name;
        std::vector<double> (*make) (std::size_t, double, std::uint32_t);
        double slopeDbPerBand;
    };
    const Row rows[] = { { "white", white, 1.0034 }, { "pink", pink, 0.0 } };
    for (const auto& row : rows)
    {
        const auto m = analyse (dual (row.make (samplesOf (20.0, fs), 0.1, 3), row.make (samplesOf (20.0, fs), 0.1, 4)), fs);
        EXPECT_NEAR (bandSlope (m, 2, 26), row.slopeDbPerBand, 0.05) << row.name;
        for (int b = 2; b <= 26; ++b)
            EXPECT_NEAR (bandLevel (m, b) - bandLevel (m, b - 1), row.slopeDbPerBand, 1.0) << row.name << " band " << b;
        EXPECT_TRUE (std::all_of (m.tone.present.begin(), m.tone.present.end(), [] (bool p) { return p; })) << row.name;
        EXPECT_NEAR (m.dynamics.rmsDb, -20.0, 0.05) << row.name;
    }
}

TEST (MixAnalyserTone, PlantedLowShelfShowsAgainstTheUnshelvedMix)
{
    const auto mix = cleanMix (fs, samplesOf (20.0, fs), 0.1);
    const auto shelf = Biquad::lowShelf (100.0, 6.0, fs);
    const auto plain = analyse (dual (mix), fs);
    const auto shelved = analyse (dual (shelf (mix)), fs);

    const auto c = compareTone (shelved.tone, plain.tone);
    for (int b = 0; b <= 2; ++b) // 31.5 to 50 Hz: the shelf's full +6 dB
        EXPECT_NEAR (c.deviationDb[std::size_t (b)], 6.0, 0.5) << "band " << b;
    for (int b = 12; b < toneBandCount; ++b) // 400 Hz up: untouched
        EXPECT_NEAR (c.deviationDb[std::size_t (b)], 0.0, 0.3) << "band " << b;
    EXPECT_NEAR (deviationRmsDb (c, 0, 2), 6.0, 0.5);
    EXPECT_LT (deviationRmsDb (c, 12, 27), 0.3);

    // The same mix against itself is on the curve everywhere.
    const auto self = compareTone (plain.tone, plain.tone);
    EXPECT_EQ (deviationRmsDb (self, 0, toneBandCount - 1), 0.0);
}

TEST (MixAnalyserTone, BandsFarUnderTheLoudestAreAbsent)
{
    // A steep 3 kHz low-pass, as a band-limited source has: what is left above is not music.
    auto x = pink (samplesOf (8.0, fs), 0.1);
    for (int i = 0; i < 8; ++i)
        x = Biquad::lowPass (3000.0, fs) (x);
    const auto m = analyse (dual (x), fs);
    EXPECT_TRUE (m.tone.present[toneBandOf1kHz]);
    for (int b = 24; b < toneBandCount; ++b)
    {
        EXPECT_FALSE (m.tone.present[std::size_t (b)]) << "band " << b;
        EXPECT_EQ (m.tone.levelDb[std::size_t (b)], -90.0) << "band " << b;
    }
    const auto c = compareTone (m.tone, toneTargetCurve (ToneTarget::modern));
    EXPECT_FALSE (c.counted[26]);
    EXPECT_EQ (c.deviationDb[26], 0.0);
}

TEST (MixAnalyserTone, ComparisonRemovesTheMedianAndCountsPresentBands)
{
    ToneFigures mix;
    mix.present.fill (true);
    mix.present[27] = false;
    ToneCurve target {};
    for (int b = 0; b < toneBandCount; ++b)
        mix.levelDb[std::size_t (b)] = -30.0 + (b < 5 ? 4.0 : 0.0);

    const auto c = compareTone (mix, target);
    EXPECT_DOUBLE_EQ (c.deviationDb[0], 4.0);
    EXPECT_DOUBLE_EQ (c.deviationDb[10], 0.0);
    EXPECT_FALSE (c.counted[27]);
    EXPECT_EQ (c.deviationDb[27], 0.0);
    EXPECT_DOUBLE_EQ (deviationRmsDb (c, 0, 4), 4.0);
    EXPECT_EQ (deviationRmsDb (c, 27, 27), 0.0);
    EXPECT_EQ (deviationRmsDb (c, -5, 100), deviationRmsDb (c, 0, toneBandCount - 1));

    // Both targets are published shapes: falling toward the top, every band defined.
    for (auto t : { ToneTarget::modern, ToneTarget::acoustic })
    {
        const auto& curve = toneTargetCurve (t);
        EXPECT_GT (curve[10], curve[26]);
        EXPECT_TRUE (std::all_of (curve.begin(), curve.end(), [] (double v) { return std::isfinite (v); }));
    }
}

// ---------------------------------------------------------------------------------------------
// Stereo

TEST (MixAnalyserStereo, MonoSumLossAndCorrelation)
{
    const std::size_t n = samplesOf (10.0, fs);
    const auto top = Biquad::highPass (300.0, fs);
    const auto bass = sine (55.0, fs, n, 0.3) + sine (82.0, fs, n, 0.2);
    const auto body = top (top (pink (n, 0.05, 5)));
    struct Row
    {
        const char* name;
        Stereo signal;
        double lossBelow120, correlation, tolerance;
        bool mono;
    };
    const Row rows[] = {
        { "identical", dual (bass + body), 0.0, 1.0, 1e-9, true },
        { "same pointer", dual (bass + body), 0.0, 1.0, 1e-9, true },
        { "anti-phase bass", dual (bass + body, bass * -1.0 + body), -90.0, -0.9, 0.1, false },
        { "independent noise", dual (pink (n, 0.1, 1), pink (n, 0.1, 2)), -3.01, 0.0, 0.3, false },
    };
    for (const auto& row : rows)
    {
        auto s = row.signal;
        if (std::string (row.name) == "same pointer")
            s.right = {};
        auto a = std::make_unique<MixAnalyser>();
        prepareMixAnalyser (*a, fs);
        analyseMixBlock (*a, s.left.data(), s.right.empty() ? s.left.data() : s.right.data(), int (s.size()));
        const auto m = finishMixAnalysis (*a);
        EXPECT_EQ (m.mono, row.mono) << row.name;
        if (row.lossBelow120 <= -90.0)
            EXPECT_LT (m.stereo.monoLossBelow120Db, -30.0) << row.name;
        else
            EXPECT_NEAR (m.stereo.monoLossBelow120Db, row.lossBelow120, row.tolerance) << row.name;
        EXPECT_NEAR (m.stereo.correlation, row.correlation, row.tolerance + 0.05) << row.name;
    }

    // Anti-phase bass: the loss sits in the bass bands only, and the low end is nearly all side.
    const auto wide = analyse (dual (bass + body, bass * -1.0 + body), fs);
    EXPECT_LT (wide.stereo.monoLossDb[2], -30.0); // 50 Hz
    EXPECT_NEAR (wide.stereo.monoLossDb[16], 0.0, 0.01); // 1.25 kHz
    EXPECT_GT (wide.stereo.sideToMidBelow150Db, 20.0);
    const auto narrow = analyse (dual (bass + body), fs);
    EXPECT_EQ (narrow.stereo.sideToMidBelow150Db, -90.0);
    EXPECT_EQ (narrow.stereo.sideToMidDb, -90.0);
    for (double loss : narrow.stereo.monoLossDb)
        EXPECT_EQ (loss, 0.0);
}

// ---------------------------------------------------------------------------------------------
// Faults

TEST (MixAnalyserFaults, PlantedFaultsAreFoundAndCleanMaterialHasNone)
{
    const std::size_t n = samplesOf (10.0, fs);
    const auto mix = cleanMix (fs, n, 0.1);
    const auto clipped = [&]
    {
        auto x = mix * 12.0;
        for (auto& v : x)
            v = std::clamp (v, -1.0, 1.0);
        return x;
    }();
    const auto clippedLow = [&]
    {
        auto x = mix * 12.0;
        for (auto& v : x)
            v = std::clamp (v, -0.5, 0.5);
        return x;
    }();
    struct Row
    {
        const char* name;
        std::vector<double> signal;
        FaultKind kind;
        int band;
        bool expected;
    };
    const Row rows[] = {
        { "dc offset", mix + std::vector<double> (n, 0.01), FaultKind::dcOffset, -1, true },
        { "clipped at full scale", clipped, FaultKind::clipping, -1, true },
        { "flat tops at -6 dBFS", clippedLow, FaultKind::clipping, -1, false },
        { "rumble", mix + sine (12.0, fs, n, 0.1), FaultKind::rumble, -1, true },
        { "harsh 3.15 kHz", Biquad::peak (3150.0, 12.0, 4.0, fs) (mix), FaultKind::harshBand, 20, true },
        { "sibilant 6.3 kHz", Biquad::peak (6300.0, 12.0, 4.0, fs) (mix), FaultKind::sibilance, 23, true },
    };
    for (const auto& row : rows)
    {
        const auto m = analyse (dual (row.signal), fs);
        EXPECT_EQ (hasFault (m, row.kind, row.band), row.expected) << row.name;
    }

    const auto clean = analyse (dual (mix), fs);
    EXPECT_TRUE (clean.faults.found.empty());
    EXPECT_EQ (clean.faults.clippedRuns, 0);
    EXPECT_LT (clean.faults.rumbleDb, -20.0);
    EXPECT_LT (std::abs (clean.faults.dcOffset[0]), 1e-3);

    const auto dc = analyse (dual (mix + std::vector<double> (n, 0.01), mix + std::vector<double> (n, -0.02)), fs);
    EXPECT_NEAR (dc.faults.dcOffset[0], 0.01, 1e-4);
    EXPECT_NEAR (dc.faults.dcOffset[1], -0.02, 1e-4);
}

TEST (MixAnalyserFaults, ClippedRunsCountOnlyAtTheFilesPeak)
{
    // Hand-made runs: three at the top (one of them two samples long, which is no run), then the
    // same after a later, higher peak that voids the earlier ones.
    const std::size_t n = samplesOf (4.0, fs);
    auto x = cleanMix (fs, n, 0.05);
    const auto plant = [&x] (std::size_t at, int length, double value)
    {
        for (int i = 0; i < length; ++i)
            x[at + std::size_t (i)] = value;
    };
    plant (10000, 3, 0.995);
    plant (50000, 5, -0.995);
    plant (90000, 2, 0.995);
    plant (120000, 4, 0.995);
    auto m = analyse (dual (x, x * 0.5), fs);
    EXPECT_EQ (m.faults.clippedRuns, 3);
    EXPECT_EQ (m.faults.clippedSamples, 12);

    plant (150000, 1, 1.0);
    m = analyse (dual (x, x * 0.5), fs);
    EXPECT_EQ (m.faults.clippedRuns, 0);

    plant (160000, 3, -1.0);
    m = analyse (dual (x, x * 0.5), fs);
    EXPECT_EQ (m.faults.clippedRuns, 1);
    EXPECT_TRUE (hasFault (m, FaultKind::clipping));

    // A mono file counts its runs once.
    m = analyse (dual (x), fs);
    EXPECT_EQ (m.faults.clippedRuns, 1);
}

// ---------------------------------------------------------------------------------------------
// Loudness and dynamics

TEST (MixAnalyserLoudness, AgreesWithTheChainsMeter)
{
    const std::size_t n = samplesOf (30.0, fs);
    // A level that steps every 5 s, so range, spread and short-term maximum mean something.
    auto l = cleanMix (fs, n, 0.1, 11), r = cleanMix (fs, n, 0.1, 12);
    for (std::size_t i = 0; i < n; ++i)
    {
        const double g = 1.0 + 0.8 * double ((i / samplesOf (5.0, fs)) % 3);
        l[i] *= g;
        r[i] *= g;
    }
    const auto s = dual (l, r);
    const auto m = analyse (s, fs, 1000);

    auto meter = std::make_unique<LoudnessState>();
    prepareLoudness (*meter, fs);
    double shortTermMax = loudnessNone;
    std::vector<double> shortTerm;
    for (std::size_t i = 0; i < n; i += 4800)
    {
        measureLoudness (*meter, s.left.data() + i, s.right.data() + i, int (std::min<std::size_t> (4800, n - i)));
        shortTermMax = std::max (shortTermMax, meter->readings.shortTermLufs);
        if (meter->stepsSinceRestart >= LoudnessState::stepsPerShortTerm)
            shortTerm.push_back (meter->readings.shortTermLufs);
    }
    EXPECT_NEAR (m.loudness.integratedLufs, meter->readings.integratedLufs, 1e-9);
    EXPECT_NEAR (m.loudness.rangeLu, meter->readings.rangeLu, 1e-9);
    EXPECT_NEAR (m.loudness.truePeakDb, meter->readings.truePeakDb, 1e-9);
    EXPECT_NEAR (m.loudness.shortTermMaxLufs, shortTermMax, 1e-9);
    EXPECT_NEAR (m.loudness.plrDb, m.loudness.truePeakDb - m.loudness.integratedLufs, 1e-12);

    // Spread: the standard deviation of the short-term readings (all above the gates here).
    double mean = 0, sq = 0;
    for (double v : shortTerm)
        mean += v / double (shortTerm.size());
    for (double v : shortTerm)
        sq += (v - mean) * (v - mean) / double (shortTerm.size());
    EXPECT_NEAR (m.dynamics.shortTermSpreadLu, std::sqrt (sq), 0.02);
    EXPECT_GT (m.dynamics.shortTermSpreadLu, 1.0);

    double peak = 0, energy = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        peak = std::max ({ peak, double (std::abs (s.left[i])), double (std::abs (s.right[i])) });
        energy += double (s.left[i]) * s.left[i] + double (s.right[i]) * s.right[i];
    }
    EXPECT_NEAR (m.dynamics.peakDb, 20.0 * std::log10 (peak), 1e-9);
    EXPECT_NEAR (m.dynamics.rmsDb, 10.0 * std::log10 (energy / double (2 * n)), 1e-9);
    EXPECT_NEAR (m.dynamics.crestDb, m.dynamics.peakDb - m.dynamics.rmsDb, 1e-12);
    EXPECT_NEAR (m.seconds, 30.0, 1e-9);
    EXPECT_EQ (m.problem, AnalysisProblem::ok);
}

// ---------------------------------------------------------------------------------------------
// Problems, determinism, bad input

TEST (MixAnalyserInput, ProblemsAndTheirMessages)
{
    struct Row
    {
        const char* name;
        double rate, seconds, rms;
        AnalysisProblem problem;
    };
    const Row rows[] = {
        { "silence", fs, 5.0, 0.0, AnalysisProblem::silent },
        { "below the gate", fs, 5.0, 1e-5, AnalysisProblem::silent },
        { "2.5 s", fs, 2.5, 0.1, AnalysisProblem::tooShort },
        { "nothing at all", fs, 0.0, 0.1, AnalysisProblem::tooShort },
        { "8 kHz", 8000.0, 5.0, 0.1, AnalysisProblem::unsupportedRate },
        { "500 kHz", 500000.0, 4.0, 0.1, AnalysisProblem::unsupportedRate },
        { "no rate", 0.0, 4.0, 0.1, AnalysisProblem::unsupportedRate },
        { "not a rate", std::numeric_limits<double>::quiet_NaN(), 4.0, 0.1, AnalysisProblem::unsupportedRate },
        { "22.05 kHz", 22050.0, 4.0, 0.1, AnalysisProblem::ok },
        { "384 kHz", 384000.0, 4.0, 0.1, AnalysisProblem::ok },
    };
    for (const auto& row : rows)
    {
        const double rate = row.rate > 0.0 ? row.rate : fs; // what the samples were made at
        const auto m = analyse (dual (pink (samplesOf (row.seconds, rate), row.rms, 9)), row.rate);
        EXPECT_EQ (m.problem, row.problem) << row.name;
        for (double v : figures (m))
            EXPECT_TRUE (std::isfinite (v)) << row.name;
    }

    const auto high = analyse (dual (pink (samplesOf (4.0, 384000.0), 0.1)), 384000.0);
    EXPECT_TRUE (std::all_of (high.tone.present.begin(), high.tone.present.end(), [] (bool p) { return p; }));
    EXPECT_NEAR (bandSlope (high, 2, 26), 0.0, 0.1);
    const auto low = analyse (dual (pink (samplesOf (4.0, 22050.0), 0.1)), 22050.0);
    EXPECT_TRUE (low.tone.present[24]);  // 8 kHz
    EXPECT_FALSE (low.tone.present[25]); // 10 kHz: above 0.45 of the rate
    EXPECT_EQ (low.tone.levelDb[25], -90.0);

    std::vector<std::string> messages;
    for (auto p : { AnalysisProblem::ok, AnalysisProblem::silent, AnalysisProblem::tooShort,
                    AnalysisProblem::unsupportedRate })
        messages.emplace_back (describeProblem (p));
    for (std::size_t i = 0; i < messages.size(); ++i)
    {
        EXPECT_GT (messages[i].size(), 20u);
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE (messages[i], messages[j]);
    }
}

TEST (MixAnalyserInput, SameBitsWhateverTheBlocks)
{
    // Not a whole number of hops, and clipping and DC in it, so every path is taken.
    const std::size_t n = samplesOf (7.3, fs) + 13;
    auto l = cleanMix (fs, n, 0.2, 21) + std::vector<double> (n, 0.002), r = cleanMix (fs, n, 0.2, 22);
    for (auto& v : l)
        v = std::clamp (v * 3.0, -1.0, 1.0);
    const auto s = dual (l, r);
    const auto reference = analyse (s, fs, 4096);
    for (int block : { 1, 7, 512, 100000 })
        expectSameBits (analyse (s, fs, block), reference, ("blocks of " + std::to_string (block)).c_str());
    expectSameBits (analyse (s, fs, 4096), reference, "a second run");

    // Reset forgets everything; reading the figures midway changes nothing.
    auto a = std::make_unique<MixAnalyser>();
    prepareMixAnalyser (*a, fs);
    const auto other = pink (samplesOf (5.0, fs), 0.3, 99);
    const auto o = dual (other);
    analyseMixBlock (*a, o.left.data(), o.right.data(), int (o.size()));
    resetMixAnalyser (*a);
    analyseMixBlock (*a, s.left.data(), s.right.data(), 100000);
    (void) finishMixAnalysis (*a);
    analyseMixBlock (*a, s.left.data() + 100000, s.right.data() + 100000, int (n - 100000));
    EXPECT_NEAR (mixAnalyserSeconds (*a), double (n) / fs, 1e-12);
    expectSameBits (finishMixAnalysis (*a), reference, "after reset and a midway read");
}

TEST (MixAnalyserInput, NonFiniteAndExtremeSamplesDoNotPoisonIt)
{
    const std::size_t n = samplesOf (6.0, fs);
    auto x = cleanMix (fs, n, 0.1);
    const auto clean = analyse (dual (x), fs);

    auto bad = dual (x);
    const float poison[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() };
    for (std::size_t i = 0; i < 30; ++i)
    {
        bad.left[5000 + i * 9000] = poison[i % 3];
        bad.right[7000 + i * 9000] = poison[(i + 1) % 3];
    }
    const auto m = analyse (bad, fs);
    for (double v : figures (m))
        EXPECT_TRUE (std::isfinite (v));
    EXPECT_EQ (m.problem, AnalysisProblem::ok);
    EXPECT_NEAR (m.loudness.integratedLufs, clean.loudness.integratedLufs, 0.05);
    EXPECT_NEAR (m.tone.levelDb[toneBandOf1kHz], clean.tone.levelDb[toneBandOf1kHz], 0.1);

    // Absurd but finite samples give bounded, finite figures.
    auto huge = dual (x);
    huge.left[1000] = 3.0e38f;
    huge.right[2000] = -3.0e38f;
    const auto h = analyse (huge, fs);
    for (double v : figures (h))
        EXPECT_TRUE (std::isfinite (v));
    EXPECT_LE (h.dynamics.peakDb, 121.0);
}
} // namespace
} // namespace zav::orvane::test
