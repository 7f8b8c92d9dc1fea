/*
 * Checks a stereo detector stage by running test signals through it and comparing its readings
 * with expected values. The fixture turns each test signal into two float vectors that serve as
 * the ring of held pairs. It keeps one DetectorState across calls and feeds processDetectorSample
 * one index at a time, or calls lookaheadDb on a span directly. Because the state carries over,
 * tests that change the signal or params assign a fresh DetectorState before the next run. The
 * last test holds the stage to DetectorModel, a plain per-sample transcription, and to the
 * coefficient-based overload.
 */
#include "ChainTestSignals.h"
#include "chain/Detector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace zav::orvane
{
namespace
{
using namespace test;

// 1/sqrt(2), the mid/side scale used in DetectorModel: identical channels give |M| = 2x * 0.7071 =
// 1.414x, and opposite channels give the same for |S|.
constexpr double k = 0.7071067811865476;

// Filters and averages persist in `state` between at() calls, so every reading depends on all the
// calls before it.
class DetectorTest : public ::testing::Test
{
protected:
    double fs = fs192k;
    DetectorParams params;
    DetectorState state;
    std::vector<float> ringL, ringR;
    // DetectorModel::process starts each lookahead scan at lookPos + window.
    std::int32_t window = 5808; // 30.25 ms at 192 kHz, the default rider average's offset
    // With window 5808, the scan for pair i runs from i+5808 to lookEnd i+7001, which is more than
    // the 512 samples a scan reads.
    std::int64_t delay = 7000;  // newer pairs the ring holds after the one processed

    void fill (const std::vector<double>& left, const std::vector<double>& right)
    {
        ringL = toFloat (left);
        ringR = toFloat (right);
    }

    void fillSilence (std::size_t n)
    {
        ringL.assign (n, 0.0f);
        ringR.assign (n, 0.0f);
    }

    DetectorReading at (std::int64_t i, double inL, double inR)
    {
        // lookEnd is one past the newest pair held for position i, capped at the ring size so the
        // last indices stay inside the vectors; for example, i = 100 gives 7101.
        const auto end = std::min<std::int64_t> (i + delay + 1, std::int64_t (ringL.size()));
        return processDetectorSample (state, params, fs, window, inL, inR, ringL.data(), ringR.data(), end, i);
    }

    // Feeds the ring's own sample, widened to double, as the live input, so the live path and the
    // lookahead path see the same values.
    DetectorReading at (std::int64_t i) { return at (i, ringL[std::size_t (i)], ringR[std::size_t (i)]); }

    // Readings of the ring from `from` up to `to`; the last one is returned.
    DetectorReading runTo (std::int64_t to, std::int64_t from = 0)
    {
        // Returned unchanged, as a default reading, when from >= to.
        DetectorReading r;

        for (std::int64_t i = from; i < to; ++i)
            r = at (i);

        return r;
    }

    double scan (std::int64_t from, std::int64_t to)
    {
        // Uses the fixture's current params but no detector state, so it bypasses the 32-sample
        // scan cadence.
        return lookaheadDb (ringL.data(), ringR.data(), from, to, params.msMode, params.msLinked, params.focusSide,
                            params.scHpfHz, fs);
    }
};

// The silence readings follow from DetectorModel: every band power sits at 1e-12, whose root 1e-6
// is not above the dB threshold, so it reads -90. The tilt terms then clamp to 0, the crest is -90
// - -90 = 0, and the ahead delta is also 0.
void expectSilence (const DetectorReading& r, const char* when)
{
    EXPECT_EQ (r.rmsDb, -90.0) << when;
    EXPECT_EQ (r.peakDb, -90.0) << when;
    EXPECT_EQ (r.crestDb, 0.0) << when;
    EXPECT_EQ (r.aheadDb, -90.0) << when;
    EXPECT_EQ (r.aheadDeltaDb, 0.0) << when;
}

TEST_F (DetectorTest, DigitalSilenceReadsNothing)
{
    fillSilence (20000);
    expectSilence (at (0), "first sample");
    expectSilence (runTo (10000, 1), "after 10000 samples");

    // After material, once the RMS and the band powers (80 ms) have decayed below their floor.
    const std::size_t loud = 40000, quiet = std::size_t (3.0 * fs);
    // Three seconds of zeros after 40000 samples give the 80 ms band averages and the RMS average
    // many time constants to fall below the floor.
    auto s = musicLike (loud + quiet, fs);
    std::fill (s.left.begin() + loud, s.left.end(), 0.0);
    std::fill (s.right.begin() + loud, s.right.end(), 0.0);
    fill (s.left, s.right);
    // The silence runs above advanced the state, and this run needs a fresh start.
    state = DetectorState{};
    // Stops `delay` samples short of the end so every lookahead window lies wholly inside the
    // ring.
    expectSilence (runTo (std::int64_t (ringL.size()) - delay), "after material has died away");
}

TEST_F (DetectorTest, SideChainCornerIsClampedAndShapesTheLevel)
{
    const auto s = musicLike (30000, fs);
    fill (s.left, s.right);

    struct Row
    {
        double hz, sameAsHz;
    };

    // Each row pairs an out-of-range corner with the clamp bound it must equal bit for bit: 10 Hz
    // with 20 Hz, and 400 Hz with 250 Hz.
    for (const Row row : { Row{ 10.0, 20.0 }, Row{ 400.0, 250.0 } })
    {
        DetectorState a, b;
        DetectorParams pa = params, pb = params;
        pa.scHpfHz = row.hz;
        pb.scHpfHz = row.sameAsHz;

        for (std::int64_t i = 0; i < 20000; ++i)
        {
            // lookEnd here is i + delay, one less than at() uses; both detectors share it, so the
            // comparison is unaffected.
            const auto ra = processDetectorSample (a, pa, fs, window, s.left[i], s.right[i], ringL.data(), ringR.data(),
                                                   i + delay, i);
            const auto rb = processDetectorSample (b, pb, fs, window, s.left[i], s.right[i], ringL.data(), ringR.data(),
                                                   i + delay, i);
            ASSERT_EQ (ra.rmsDb, rb.rmsDb) << row.hz << " Hz, sample " << i;
            ASSERT_EQ (ra.peakDb, rb.peakDb) << row.hz << " Hz, sample " << i;
            ASSERT_EQ (ra.aheadDb, rb.aheadDb) << row.hz << " Hz, sample " << i;
        }
    }

    // A 40 Hz sine is mostly removed by a 250 Hz side-chain corner, and reads as sub-heavy.
    const auto sub = sine (40.0, fs, std::size_t (0.6 * fs), 0.5);
    fill (sub, sub);
    params.scHpfHz = 20.0;
    const double open = runTo (std::int64_t (sub.size()) - delay).rmsDb;
    // The 20 Hz run left the state advanced; reset so the 250 Hz run starts the same way.
    state = DetectorState{};
    params.scHpfHz = 250.0;
    const double closed = runTo (std::int64_t (sub.size()) - delay).rmsDb;
    EXPECT_LT (closed, open - 10.0);
}

TEST_F (DetectorTest, TiltFollowsTheSpectralBalance)
{
    struct Row
    {
        const char* name;
        double hz;
        double lo, hi;
    };

    // In DetectorModel, the tilt is clamp(0.06*high - 0.16*sub - 0.1*low, -2.4, 0.8). At 40 Hz the
    // sub and low bands rise far above the 900/3200 Hz reference, pinning the tilt at -2.4. At 1
    // kHz every term clamps to 0.
    const Row rows[] = {
        { "40 Hz is sub-heavy, clamped at -2.4 dB", 40.0, -2.4, -2.4 },
        { "1 kHz sits in the reference region", 1000.0, 0.0, 0.0 },
        { "12 kHz is bright", 12000.0, 0.05, 0.8 },
    };

    // The coefficients are built once from the default params; each row below starts a fresh
    // DetectorState.
    const auto c = makeDetectorCoeffs (params, fs);

    for (const auto& row : rows)
    {
        DetectorState s;
        SpectralDetectorResult r;

        // 0.8 s lets the 80 ms band powers settle. The second value is the detector level, held at
        // zero, so the weighted level comes only from the bands.
        for (double x : sine (row.hz, fs, std::size_t (0.8 * fs), 0.5))
            r = updateSpectralIntelligenceDetector (s, x, 0.0, c.c80, c.c250, c.c900, c.c3200, c.c8000, c.cAvg);

        EXPECT_GE (r.tiltDb, row.lo) << row.name;
        EXPECT_LE (r.tiltDb, row.hi) << row.name;
        EXPECT_GT (r.weightedLevel, 0.0) << row.name;
    }

    // The floor of the weighted level is a fifth of the detector level.
    DetectorState quiet;
    // Zero input leaves every band at zero, so max(band sum, 0.2 * level) gives 0.2 * 0.5 = 0.1.
    EXPECT_EQ (updateSpectralIntelligenceDetector (quiet, 0.0, 0.5, c.c80, c.c250, c.c900, c.c3200, c.c8000, c.cAvg)
                   .weightedLevel,
               0.2 * 0.5);
}

TEST_F (DetectorTest, MidSideLevels)
{
    const auto x = musicLike (4000, fs).left;
    std::vector<double> inverted (x.size());

    for (std::size_t i = 0; i < x.size(); ++i)
        inverted[i] = -x[i];

    struct Row
    {
        const char* name;
        bool identical, msMode, linked, focusSide;
        double relativeDb; // to left/right detection; -90 means nothing
    };

    // About +3.01 dB, the ratio of |x+x| * 0.7071 to |x|.
    const double plus3 = 20.0 * std::log10 (std::sqrt (2.0));
    const Row rows[] = {
        { "identical, M/S linked: |M| is 1.414 x left", true, true, true, false, plus3 },
        { "identical, M/S mid", true, true, false, false, plus3 },
        { "identical, M/S side", true, true, false, true, -90.0 },
        { "opposite, M/S linked: |S|", false, true, true, false, plus3 },
        { "opposite, M/S mid", false, true, false, false, -90.0 },
        { "opposite, M/S side", false, true, false, true, plus3 },
    };

    for (const auto& row : rows)
    {
        // The right channel is either a copy of the left or its negation.
        fill (x, row.identical ? x : inverted);
        // Clears the M/S flags left by the previous row so `lr` is a plain left/right reference.
        params = DetectorParams{};
        // Starting at 500 keeps the 256-sample run-in inside the ring.
        const double lr = scan (500, 4000);
        params.msMode = row.msMode;
        params.msLinked = row.linked;
        params.focusSide = row.focusSide;
        const double ms = scan (500, 4000);

        // The side of identical channels and the mid of opposite channels are exactly zero, so
        // these rows expect the -90 floor, not a relative level.
        if (row.relativeDb == -90.0)
            EXPECT_EQ (ms, -90.0) << row.name;
        else
            EXPECT_NEAR (ms - lr, row.relativeDb, 1e-5) << row.name;
    }

    // The per-sample level follows the same rule: louder in M/S for identical channels, by less
    // than 3 dB because the spectral part of the level is taken from the mono sum either way.
    const auto tone = sine (1000.0, fs, 30000, 0.25);
    fill (tone, tone);
    params = DetectorParams{};
    // At a 250 Hz corner, DetectorModel blends 0.88 * level + 0.12 * weighted. M/S scales only the
    // level term by 1.414, so the gain lands between 2 dB and 3 dB.
    params.scHpfHz = 250.0;
    const double lrRms = runTo (20000).rmsDb;
    state = DetectorState{};
    params.msMode = true;
    const double msRms = runTo (20000).rmsDb;
    EXPECT_GT (msRms - lrRms, 2.0);
    EXPECT_LT (msRms - lrRms, plus3);
}

TEST_F (DetectorTest, LookaheadScanWindowStrideAndRunIn)
{
    struct Row
    {
        const char* name;
        std::int64_t impulseAt; // relative to from
        bool counted;
    };

    // The scan reads 512 samples from `from`, counting every 8th, so 504 is the last counted
    // point. Its run-in starts 256 samples earlier, and an impulse there reaches the counted
    // points through the high-pass.
    const Row rows[] = {
        { "at from", 0, true },
        { "first sample of the run-in", -256, true },
        { "before the run-in", -257, false },
        { "just before a stride point", 503, true },
        { "last stride point", 504, true },
        { "between the last stride point and the end", 505, false },
        { "last sample of the window", 511, false },
        { "past the window", 512, false },
    };

    constexpr std::int64_t from = 1000;

    for (const auto& row : rows)
    {
        // Refilled on each row so that only this row's impulse is present.
        fillSilence (4000);
        ringL[std::size_t (from + row.impulseAt)] = 0.5f;
        const double db = scan (from, 4000);

        if (row.counted)
            EXPECT_GT (db, -90.0) << row.name;
        else
            EXPECT_EQ (db, -90.0) << row.name;
    }

    // Nothing at or after `to` is read, and nothing is there to scan from `to` on.
    fillSilence (4000);
    // Index 1096 is from + 96, a stride point.
    ringL[1096] = 0.5f;
    EXPECT_GT (scan (from, 1097), -90.0);
    EXPECT_EQ (scan (from, 1096), -90.0);
    // A NaN at the excluded index must not leak into the reading.
    ringL[1096] = std::nanf ("");
    EXPECT_EQ (scan (from, 1096), -90.0);
    // from >= to returns -90 before anything is read.
    EXPECT_EQ (scan (from, from), -90.0);
    EXPECT_EQ (scan (from + 10, from), -90.0);

    // Near the start of the ring the run-in is shorter.
    ringL[0] = 0.5f;
    // With from = 100, the run-in starts at max(100, 256) - 256 = 0, so the impulse at index 0
    // still feeds the filter.
    EXPECT_GT (scan (100, 4000), -90.0);
}

TEST_F (DetectorTest, CachedScansEqualFreshScansToTheLastBit)
{
    // Scans every 32 samples as the detector makes them: from the ring's start, across a side-chain
    // change, across the ring compacting under them (the data moves, the positions follow), with a
    // window reaching past the ring's end and over a NaN.
    const auto music = musicLike (60000, fs, 0.5);
    fill (music.left, music.right);
    ringL[40000] = std::nanf ("");
    LookaheadScanCache cache;

    // Exact equality: the cache must reproduce the fresh scan to the last bit, not merely come
    // close.
    const auto check = [&] (std::int64_t from, std::int64_t to, double scHpfHz)
    {
        const auto fresh = lookaheadDb (ringL.data(), ringR.data(), from, to, false, false, false, scHpfHz, fs);
        const auto cached =
            lookaheadDb (cache, ringL.data(), ringR.data(), from, to, false, false, false, scHpfHz, fs);
        ASSERT_EQ (cached, fresh) << "from " << from;
    };

    std::int64_t from = 100;
    // The corner changes from 90 Hz to 180 Hz at from = 10000, so the cache must notice a new
    // side-chain setting.
    for (; from < 20000; from += 32)
        check (from, std::int64_t (ringL.size()), from < 10000 ? 90.0 : 180.0);

    constexpr std::int64_t moved = 4000;
    ringL.erase (ringL.begin(), ringL.begin() + moved);
    ringR.erase (ringR.begin(), ringR.begin() + moved);
    // Dropping 4000 pairs shifts every position down by 4000, so `from` continues over the same
    // audio. Past 30000, to = from + 300 cuts the window short of 512, and the NaN, now at 36000,
    // falls inside later windows.
    for (from -= moved; from < 40000; from += 32)
        check (from, from < 30000 ? std::int64_t (ringL.size()) : from + 300, 180.0);
}

TEST_F (DetectorTest, ScansOnTheFirstSampleThenEveryThirtySecond)
{
    // Silence, then a loud tone that the scan window reaches part-way through the run.
    auto x = sine (1000.0, fs, 20000, 0.5);
    // With window 6000, the scan for index i reads from i+6000 plus a 256-sample run-in. It
    // therefore reaches the tone, which starts at 7000, part-way through the 3000-sample run.
    std::fill (x.begin(), x.begin() + 7000, 0.0);
    fill (x, x);
    window = 6000;

    std::vector<double> ahead;

    for (std::int64_t i = 0; i < 3000; ++i)
        ahead.push_back (at (i).aheadDb);

    // In DetectorModel, countdown starts at 0, so the scan runs at i = 0 and the countdown is set
    // to 32. It then reaches 1 at i = 32, so scans fall only on multiples of 32.
    int changes = 0;

    for (std::size_t i = 1; i < ahead.size(); ++i)
    {
        if (ahead[i] != ahead[i - 1])
        {
            ++changes;
            EXPECT_EQ (i % 32, 0u) << "the reading changed between scans, at sample " << i;
        }
    }

    EXPECT_GT (changes, 5);

    // The first sample after a reset already has a scan.
    state = DetectorState{};
    // A window of 7000 starts the scan exactly at the tone's first sample, so the first reading is
    // already loud.
    window = 7000;
    EXPECT_GT (at (0).aheadDb, -20.0);
}

TEST_F (DetectorTest, NoFutureSamplesReadMinusNinety)
{
    const auto x = sine (1000.0, fs, 30000, 0.5);
    fill (x, x);
    delay = 0; // lookEnd is one past the pair being processed
    const auto r = runTo (20000);
    // The scan starts at i+5808 but lookEnd is i+1, so the scan is empty and reads -90. The delta
    // clamp(-90 - rms, -12, 12) then sits at -12 while rms stays above -78.
    EXPECT_EQ (r.aheadDb, -90.0);
    EXPECT_EQ (r.aheadDeltaDb, -12.0);
    EXPECT_GT (r.rmsDb, -78.0);
}

TEST_F (DetectorTest, NonFiniteAndAbsurdSamplesReadAsSilence)
{
    const auto s = musicLike (30000, fs);
    fill (s.left, s.right);
    DetectorState clean;
    const double bad[] = { std::nan (""), INFINITY, -INFINITY, 1e300, -2e6 };

    for (std::int64_t i = 0; i < 20000; ++i)
    {
        const bool isBad = i >= 8000 && i < 8005;
        const double l = isBad ? bad[i - 8000] : s.left[i];
        // The right channel uses the same bad values rotated by one, so each bad pair mixes kinds;
        // for example, i = 8000 gives a NaN left and an infinite right.
        const double r = isBad ? bad[(i - 7999) % 5] : s.right[i];
        const auto got = at (i, l, r);
        // The reference detector gets zeros at the bad indices and the same lookEnd as at(), so
        // any difference comes from input handling.
        const auto want =
            processDetectorSample (clean, params, fs, window, isBad ? 0.0 : s.left[i], isBad ? 0.0 : s.right[i],
                                   ringL.data(), ringR.data(), i + delay + 1, i);
        ASSERT_EQ (got.rmsDb, want.rmsDb) << "sample " << i;
        ASSERT_EQ (got.peakDb, want.peakDb) << "sample " << i;
    }

    // A hot but real signal, +40 dBFS, is still measured.
    state = DetectorState{};
    // Amplitude 100 is +40 dB, well below the 1e300 and -2e6 magnitudes treated as absurd above.
    const auto hot = sine (1000.0, fs, 20000, 100.0);
    fill (hot, hot);
    EXPECT_GT (runTo (10000).rmsDb, 30.0);
    // Restores the music ring for the scan checks below.
    fill (s.left, s.right);

    // Non-finite samples in the ring count as silence too.
    const std::int64_t from = 5000;
    const double undisturbed = scan (from, 10000);
    ringL[std::size_t (from + 40)] = std::nanf ("");
    ringR[std::size_t (from + 41)] = INFINITY;
    const double withBad = scan (from, 10000);
    ringL[std::size_t (from + 40)] = 0.0f;
    ringR[std::size_t (from + 41)] = 0.0f;
    EXPECT_NEAR (withBad, scan (from, 10000), 1e-9);
    // The bad ring values read as zeros: the result matches the zeroed scan but not the
    // undisturbed one, so the values are replaced rather than skipped.
    EXPECT_NE (withBad, undisturbed);
    EXPECT_GT (withBad, -90.0);
}

// The steps written out plainly, to hold the optimised stage to.
struct DetectorModel
{
    // One-pole high-pass state per channel: the previous input and the previous output.
    double xPrevL = 0, hpL = 0, xPrevR = 0, hpR = 0;
    // One-pole low-pass states at 80, 250, 900, 3200 and 8000 Hz.
    double lp[5] = {};
    // Band powers start at 1e-12, so the first band level reads at the -90 floor.
    double power[5] = { 1e-12, 1e-12, 1e-12, 1e-12, 1e-12 };
    double meanSquare = 1e-12;
    // Zero, so the first process call scans at once.
    int countdown = 0;
    double aheadDb = -90;

    // Values at or below 1e-6, that is -120 dB, read as -90.
    static double dB (double v) { return v > 0.000001 ? 20 * std::log10 (v) : -90; }
    static double clampTo (double v, double lo, double hi) { return std::min (std::max (v, lo), hi); }

    static double scan (const float* L, const float* R, std::int64_t from, std::int64_t to, const DetectorParams& p,
                        double fs)
    {
        if (from >= to)
            return -90;

        const std::int64_t end = std::min (from + 512, to);
        // The run-in lets the high-pass settle before counted points; it is up to 256 samples and
        // is clamped at the ring start.
        const std::int64_t start = std::max<std::int64_t> (from, 256) - 256;
        // The corner is clamped to 20..250 Hz, and a = RC / (RC + 1/fs) is the one-pole high-pass
        // factor; fs is floored at 1 to keep 1/fs finite.
        const double fc = clampTo (p.scHpfHz, 20, 250), rc = 1 / (2 * pi * fc), a = rc / (rc + 1 / std::max (fs, 1.0));
        double hl = 0, hr = 0, pl = 0, pr = 0, sum = 0, count = 0;

        for (std::int64_t i = start; i < end; ++i)
        {
            hl = a * (hl + L[i] - pl);
            pl = L[i];
            hr = a * (hr + R[i] - pr);
            pr = R[i];

            // Only every 8th sample from `from` is counted; run-in samples only feed the filter.
            if (i >= from && (i - from) % 8 == 0)
            {
                const double M = (hl + hr) * k, S = (hl - hr) * k;
                double v;

                // Unlinked mid or side keeps its sign, which the squaring below removes.
                if (!p.msMode)
                    v = std::max (std::abs (hl), std::abs (hr));
                else if (p.msLinked)
                    v = std::max (std::abs (M), std::abs (S));
                else if (p.focusSide)
                    v = S;
                else
                    v = M;

                sum += v * v;
                count += 1;
            }
        }

        // count is floored at 1 and the mean square at 1e-12, so a window with only silence reads
        // -90.
        return dB (std::sqrt (std::max (sum / std::max (count, 1.0), 1e-12)));
    }

    DetectorReading process (const DetectorParams& p, double fs, int window, double inL, double inR, const float* L,
                             const float* R, std::int64_t lookEnd, std::int64_t lookPos)
    {
        const double fc = clampTo (p.scHpfHz, 20, 250), rc = 1 / (2 * pi * fc), a = rc / (rc + 1 / fs);
        hpL = a * (hpL + inL - xPrevL);
        xPrevL = inL;
        hpR = a * (hpR + inR - xPrevR);
        xPrevR = inR;
        // Maps the clamped corner to 0..1: 20 Hz gives 0, and 250 Hz gives 1.
        const double hpN = (fc - 20) / 230;
        const double level = p.msMode ? std::max (std::abs ((hpL + hpR) * k), std::abs ((hpL - hpR) * k))
                                      : std::max (std::abs (hpL), std::abs (hpR));

        const double mono = (inL + inR) / 2;
        const double freqs[5] = { 80, 250, 900, 3200, 8000 };

        for (int b = 0; b < 5; ++b)
            lp[b] += (mono - lp[b]) * (1 - std::exp (-2 * pi * freqs[b] / std::max (fs, 1.0)));

        // The bands are differences of adjacent low-passes; the remainder above 8000 Hz, mono -
        // lp[4], enters only the weighted level.
        const double bands[5] = { lp[0], lp[1] - lp[0], lp[2] - lp[1], lp[3] - lp[2], lp[4] - lp[3] };
        const double cAvg = 1 - std::exp (-1 / (0.08 * fs));
        double E[5];

        for (int b = 0; b < 5; ++b)
        {
            power[b] += (bands[b] * bands[b] - power[b]) * cAvg;
            E[b] = dB (std::sqrt (std::max (power[b], 1e-12)));
        }

        // The reference is the louder of the 900 Hz and 3200 Hz bands.
        const double ref = std::max (E[2], E[3]);
        const double sub = clampTo (E[0] - ref - 2, 0, 12), low = clampTo (E[1] - ref - 3, 0, 12),
                     high = clampTo (E[4] - ref - 1.5, 0, 10);
        const double tilt = clampTo (0.06 * high - 0.16 * sub - 0.1 * low, -2.4, 0.8);
        const double weighted =
            std::max (0.45 * std::abs (bands[0]) + 0.68 * std::abs (bands[1]) + 0.92 * std::abs (bands[2]) +
                          1.02 * std::abs (bands[3]) + 0.88 * std::abs (bands[4]) + 0.62 * std::abs (mono - lp[4]),
                      0.2 * level);

        // At hpN = 0 this is 0.78 * level + 0.32 * weighted, and at hpN = 1 it is 0.88 * level +
        // 0.12 * weighted. It never falls below 0.34 * level.
        const double lin = std::max (level * (0.78 + 0.1 * hpN) + weighted * (0.32 - 0.2 * hpN), 0.34 * level);
        const double peak = dB (std::max (lin, 1e-9));
        // The time constant is 18 ms plus 0.55 ms per averaging millisecond, capped at 340 ms; for
        // example, 5 ms gives 20.75 ms.
        const double tau = clampTo (0.018 + 0.00055 * p.compAverageMs, 0.018, 0.34);
        meanSquare += (lin * lin - meanSquare) * (1 - std::exp (-1 / (tau * fs)));
        const double rms = dB (std::sqrt (std::max (meanSquare, 1e-12)));

        const int c = countdown;
        countdown = c - 1;

        if (c < 2)
        {
            // Between scans, aheadDb keeps its last value, so readings change only every 32
            // samples.
            aheadDb = scan (L, R, lookPos + window, lookEnd, p, fs);
            countdown = 32;
        }

        DetectorReading r;
        r.rmsDb = rms;
        // The tilt shifts only the peak, and through it the crest, never the RMS.
        r.peakDb = peak + tilt;
        r.crestDb = clampTo (r.peakDb - rms, 0, 28);
        r.aheadDb = aheadDb;
        r.aheadDeltaDb = clampTo (aheadDb - rms, -12, 12);
        return r;
    }
};

TEST_F (DetectorTest, AgreesWithAPlainTranscription)
{
    const auto s = musicLike (60000, fs, 0.5);
    fill (s.left, s.right);
    window = 3000;
    delay = 4000;
    DetectorModel model;
    DetectorState viaCoeffs;

    for (std::int64_t i = 0; i + delay < std::int64_t (ringL.size()); ++i)
    {
        if (i % 64 == 0)
        {
            // A new setting every 5000 samples: corner, M/S modes and averaging.
            const auto step = i / 5000;
            // The corner steps 10, 47, 84 and so on, crossing both clamp bounds: step 7 gives 269
            // Hz. compAverageMs reaches values that hit the 340 ms cap.
            params.scHpfHz = 10.0 + 37.0 * double (step);
            // Over the steps these cover L/R, linked M/S, and unlinked mid and side.
            params.msMode = step % 2 == 1;
            params.msLinked = step % 4 != 3;
            params.focusSide = step % 3 == 0;
            params.compAverageMs = 5.0 + 90.0 * double (step);
        }

        const double inL = ringL[std::size_t (i)], inR = ringR[std::size_t (i)];
        const auto end = i + delay + 1;
        const auto want = model.process (params, fs, window, inL, inR, ringL.data(), ringR.data(), end, i);
        const auto got = at (i);
        // Coefficients are rebuilt on every sample from the current params; the result must match
        // the fs overload bit for bit.
        const auto fast = processDetectorSample (viaCoeffs, params, makeDetectorCoeffs (params, fs), window, inL, inR,
                                                 ringL.data(), ringR.data(), end, i);
        // The model uses its own arithmetic, so it is held only to 1e-9.
        ASSERT_NEAR (got.rmsDb, want.rmsDb, 1e-9) << "sample " << i;
        ASSERT_NEAR (got.peakDb, want.peakDb, 1e-9) << "sample " << i;
        ASSERT_NEAR (got.crestDb, want.crestDb, 1e-9) << "sample " << i;
        ASSERT_NEAR (got.aheadDb, want.aheadDb, 1e-9) << "sample " << i;
        ASSERT_NEAR (got.aheadDeltaDb, want.aheadDeltaDb, 1e-9) << "sample " << i;
        ASSERT_EQ (got.peakDb, fast.peakDb) << "sample " << i;
        ASSERT_EQ (got.aheadDb, fast.aheadDb) << "sample " << i;
    }
}
} // namespace
} // namespace zav::orvane
