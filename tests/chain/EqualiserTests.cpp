/*
 * Checks the equaliser stage against independent arithmetic: designed biquads against analogue
 * prototypes warped by the bilinear transform, the sample path against the sum of its bands' dB
 * responses, the per-block smoother against hand-worked one-fifth steps, and the whole stage
 * against EqModel, a plain transcription further down. The fixture holds one parameter set,
 * smoother, channel state and coefficient set. prepare advances the smoother one block per call
 * and refreshes the coefficients, and run then feeds samples through processEqSample with those
 * coefficients, so a change is heard only after prepare. Many tests set state.enable to 1 or
 * prepare 200 blocks, so that neither the enable fade nor the glide is still moving when they
 * measure.
 */
#include "ChainTestSignals.h"
#include "chain/Equaliser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

namespace zav::orvane
{
namespace
{
using namespace test;
using cplx = std::complex<double>;

// Magnitude in dB of a biquad whose a0 is already divided out, evaluated on the unit circle at
// z^-1 = e^(-j 2 pi hz / fs), with numerator and denominator as polynomials in z^-1.
double responseDb (const BiquadCoeffs& c, double hz, double fs)
{
    const cplx z1 = std::polar (1.0, -2.0 * pi * hz / fs);
    return toDb (std::abs ((c.b0 + c.b1 * z1 + c.b2 * z1 * z1) / (1.0 + c.a1 * z1 + c.a2 * z1 * z1)));
}

// Analogue prototypes of the cookbook filters, on the frequency axis the bilinear transform warps
// them onto: s = j tan (w / 2) / tan (w0 / 2).
cplx warpedS (double hz, double f0, double fs) { return { 0.0, std::tan (pi * hz / fs) / std::tan (pi * f0 / fs) }; }

// Reciprocal of the shelf Q for gain factor a and shelf slope: at slope 1 the bracket reduces to
// 2. EqModel's slope terms 0.25 and 1/1.2 - 1 are this 1/slope - 1 for slopes 0.8 and 1.2.
double shelfInvQ (double a, double slope) { return std::sqrt ((a + 1.0 / a) * (1.0 / slope - 1.0) + 2.0); }

// One designed band as a table row. set applies its parameter change to a default EqParams, group
// picks its biquad out of the prepared set, and h evaluates the analogue prototype at s, writing
// into f0 the corner it read from the settled smoother.
struct Prototype
{
    const char* name;
    std::function<void (EqParams&)> set;
    std::function<const BiquadCoeffs&(const EqCoeffSet&)> group;
    std::function<cplx (cplx s, const EqCoeffSmoother& sm, double& f0, double fs)> h;
};

class EqualiserTest : public ::testing::Test
{
protected:
    double fs = fs192k;
    // One-pole coefficient for a 25 ms time constant at the starting fs, used for the enable fade;
    // after 0.025 fs samples the fade has covered 1 - 1/e of its distance. It is not recomputed
    // when a test later changes fs.
    double smoothing = 1.0 - std::exp (-1.0 / (0.025 * fs));
    EqParams eq;
    EqCoeffSmoother smoother;
    EqChannelState state;
    EqCoeffSet set;

    // Each call is one block: the smoother moves a fifth of the way toward its targets, so 200
    // calls leave 0.8^200 of any step, far below every tolerance used here.
    void prepare (int blocks = 1)
    {
        for (int i = 0; i < blocks; ++i)
            set = prepareEqCoefficients (smoother, eq, fs);
    }

    // Coefficients stay fixed for the whole call; only the channel state advances, and it is left
    // where the last sample put it.
    std::vector<double> run (const std::vector<double>& x)
    {
        std::vector<double> y (x.size());

        for (std::size_t i = 0; i < x.size(); ++i)
            y[i] = processEqSample (x[i], state, eq, set, smoothing);

        return y;
    }

    // Measures with a zeroed channel state that is fully on, so neither earlier signal nor the
    // enable fade colours the result. The two swaps restore the fixture's own state afterwards.
    // The sine has amplitude 0.1, so dividing the measured magnitude by 0.1 gives the gain.
    double measuredGainDb (double hz)
    {
        EqChannelState fresh;
        fresh.enable = 1.0;
        std::swap (state, fresh);
        const auto x = sine (hz, fs, std::size_t (0.25 * fs), 0.1);
        const auto y = run (x);
        std::swap (state, fresh);
        return toDb (magnitudeAt (y, hz, fs, x.size() / 2) / 0.1);
    }
};

TEST_F (EqualiserTest, DesignedBiquadsMatchTheirClosedFormResponses)
{
    // Each row is checked at three rates. At 4 x 8000 Hz the 10 kHz and 14 kHz shelves sit close
    // to Nyquist, where the warping matters most. In the shelf forms, k is sqrt(a) times the 1/Q
    // from shelfInvQ.
    const Prototype prototypes[] = {
        { "high-pass 80 Hz", [] (EqParams& p) { p.hpfHz = 80.0; },
          [] (const EqCoeffSet& s) -> const BiquadCoeffs& { return s.hpf; },
          [] (cplx s, const EqCoeffSmoother& sm, double& f0, double)
          {
              f0 = sm.hpfHz;
              return s * s / (s * s + s + 1.0);
          } },
        { "low shelf +6 dB at 300 Hz", [] (EqParams& p) { p.lowGainDb = 6.0; },
          [] (const EqCoeffSet& s) -> const BiquadCoeffs& { return s.lowShelf; },
          [] (cplx s, const EqCoeffSmoother& sm, double& f0, double)
          {
              f0 = sm.lowFreqHz;
              const double a = std::pow (10.0, sm.lowGainDb / 40.0);
              const double k = std::sqrt (a) * shelfInvQ (a, 0.8);
              return a * (s * s + k * s + a) / (a * s * s + k * s + 1.0);
          } },
        { "low shelf -12 dB at 80 Hz",
          [] (EqParams& p)
          {
              p.lowGainDb = -12.0;
              p.lowFreqHz = 80.0;
          },
          [] (const EqCoeffSet& s) -> const BiquadCoeffs& { return s.lowShelf; },
          [] (cplx s, const EqCoeffSmoother& sm, double& f0, double)
          {
              f0 = sm.lowFreqHz;
              const double a = std::pow (10.0, sm.lowGainDb / 40.0);
              const double k = std::sqrt (a) * shelfInvQ (a, 0.8);
              return a * (s * s + k * s + a) / (a * s * s + k * s + 1.0);
          } },
        { "bell +3 dB at 4 kHz, Q 1.2", [] (EqParams& p) { p.midGainDb = 3.0; },
          [] (const EqCoeffSet& s) -> const BiquadCoeffs& { return s.mid; },
          [] (cplx s, const EqCoeffSmoother& sm, double& f0, double)
          {
              f0 = sm.midFreqHz;
              const double a = std::pow (10.0, sm.midGainDb / 40.0);
              return (s * s + s * (a / sm.midQ) + 1.0) / (s * s + s / (a * sm.midQ) + 1.0);
          } },
        { "bell -9 dB at 700 Hz, Q 3",
          [] (EqParams& p)
          {
              p.midGainDb = -9.0;
              p.midFreqHz = 700.0;
              p.midQ = 3.0;
          },
          [] (const EqCoeffSet& s) -> const BiquadCoeffs& { return s.mid; },
          [] (cplx s, const EqCoeffSmoother& sm, double& f0, double)
          {
              f0 = sm.midFreqHz;
              const double a = std::pow (10.0, sm.midGainDb / 40.0);
              return (s * s + s * (a / sm.midQ) + 1.0) / (s * s + s / (a * sm.midQ) + 1.0);
          } },
        { "high shelf -4 dB at 10 kHz", [] (EqParams& p) { p.highGainDb = -4.0; },
          [] (const EqCoeffSet& s) -> const BiquadCoeffs& { return s.highShelf; },
          [] (cplx s, const EqCoeffSmoother& sm, double& f0, double)
          {
              f0 = sm.highFreqHz;
              const double a = std::pow (10.0, sm.highGainDb / 40.0);
              const double k = std::sqrt (a) * shelfInvQ (a, 0.8);
              return a * (a * s * s + k * s + 1.0) / (s * s + k * s + a);
          } },
        { "top shelf +1 dB at 14 kHz", [] (EqParams&) {},
          [] (const EqCoeffSet& s) -> const BiquadCoeffs& { return s.topShelf; },
          [] (cplx s, const EqCoeffSmoother&, double& f0, double fs)
          {
              // The top shelf follows no parameter. Its corner is 14 kHz unless that passes 0.49
              // fs: at 4 x 8000 Hz it stays at 14000, because 0.49 x 32000 is 15680.
              f0 = std::min (14000.0, 0.49 * fs);
              const double a = std::pow (10.0, 1.0 / 40.0);
              const double k = std::sqrt (a) * shelfInvQ (a, 1.2);
              return a * (a * s * s + k * s + 1.0) / (s * s + k * s + a);
          } },
    };

    for (double rate : { fs192k, 4.0 * 44100.0, 4.0 * 8000.0 })
    {
        for (const auto& proto : prototypes)
        {
            eq = EqParams{};
            smoother = EqCoeffSmoother{};
            proto.set (eq);
            fs = rate;
            // 200 blocks let the smoother settle, so the corner and gain that h reads from the
            // smoother are the ones the coefficients were designed from.
            prepare (200);
            const auto& c = proto.group (set);

            for (double ratio : { 0.1, 0.5, 0.9, 1.0, 1.1, 2.0, 5.0 })
            {
                double f0 = 0.0;
                // Called once with a dummy s only to learn the band's corner f0.
                proto.h (cplx (0.0, 1.0), smoother, f0, fs);
                const double hz = ratio * f0;

                // Skips points where tan (pi hz / fs) in warpedS heads toward its pole. At fs
                // 32000 the top shelf's 1.1 x 14000 = 15400 Hz lies past 0.48 x 32000 = 15360 and
                // is skipped, while the corner itself is still checked.
                if (hz >= 0.48 * fs)
                    continue;

                const double expected = toDb (std::abs (proto.h (warpedS (hz, f0, fs), smoother, f0, fs)));
                EXPECT_NEAR (responseDb (c, hz, fs), expected, 1e-6) << proto.name << " at " << hz << " Hz, fs " << fs;
            }
        }
    }
}

TEST_F (EqualiserTest, TheSignalPathRunsTheBandsInSeriesWithBoostCompensation)
{
    eq.enabled = true;
    eq.hpfHz = 30.0;
    eq.lowGainDb = 4.0;
    eq.midGainDb = -5.0;
    eq.highGainDb = 2.0;
    prepare (200);
    // Only boosts count toward compensation: low +4 and high +2 make 6 dB, and the -5 dB mid cut
    // adds nothing, giving -1.98 dB.
    const double compensationDb = -0.33 * 6.0;

    for (double hz : { 60.0, 300.0, 1000.0, 4000.0, 12000.0 })
    {
        // Bands in series add in dB, so the expected gain is the sum of the five biquads'
        // responses plus the compensation. The 30 Hz high-pass is above the 20 Hz switch-in, so it
        // is part of the path.
        const double expected = responseDb (set.hpf, hz, fs) + responseDb (set.lowShelf, hz, fs) +
                                responseDb (set.mid, hz, fs) + responseDb (set.highShelf, hz, fs) +
                                responseDb (set.topShelf, hz, fs) + compensationDb;
        EXPECT_NEAR (measuredGainDb (hz), expected, 0.01) << hz << " Hz";
    }
}

TEST_F (EqualiserTest, FlatSettingsLeaveOnlyTheGentleTopShelf)
{
    eq.enabled = true;
    // With every band flat and the high-pass off, only the fixed +1 dB top shelf shapes the
    // response.
    prepare (200);

    EXPECT_NEAR (measuredGainDb (100.0), 0.0, 0.01);
    EXPECT_NEAR (measuredGainDb (1000.0), 0.0, 0.02);
    EXPECT_NEAR (measuredGainDb (14000.0), 0.5, 0.1); // the shelf's midpoint
    // 60 kHz is far above the 14 kHz corner, so the shelf's full +1 dB shows.
    EXPECT_NEAR (measuredGainDb (60000.0), 1.0, 0.05);

    // At a low oversampled rate the shelf moves down to 0.49 fs.
    fs = 4.0 * 6000.0;
    // In EqModel the top shelf depends only on fs, so one block recomputes it at the new rate. Its
    // corner becomes 0.49 x 24000 = 11760 Hz, and half the shelf's gain appears there.
    prepare (1);
    EXPECT_NEAR (responseDb (set.topShelf, 0.49 * fs, fs), 0.5, 0.05);
}

TEST_F (EqualiserTest, SmootherMovesOneFifthOfTheWayPerBlockWithClampedTargets)
{
    // Each row sets one parameter on fresh defaults and gives the value the smoother must hold
    // after one block: start + (clamped target - start) x 0.2.
    struct Row
    {
        const char* name;
        std::function<void (EqParams&)> set;
        std::function<double (const EqCoeffSmoother&)> field;
        double afterOneBlock;
    };

    // Worked from EqModel::Smooth's starting values. Low freq 20 clamps to 40, so 300 + (40 - 300)
    // x 0.2 = 248. Mid Q 10 clamps to 4, so 1.2 + 2.8 x 0.2 = 1.76. A high-pass below 20 Hz is
    // off, and its target 10 equals the start, so it stays at 10.
    const Row rows[] = {
        { "low gain +10", [] (EqParams& p) { p.lowGainDb = 10.0; },
          [] (const EqCoeffSmoother& s) { return s.lowGainDb; }, 2.0 },
        { "low gain +20 as +15", [] (EqParams& p) { p.lowGainDb = 20.0; },
          [] (const EqCoeffSmoother& s) { return s.lowGainDb; }, 3.0 },
        { "low freq 20 as 40", [] (EqParams& p) { p.lowFreqHz = 20.0; },
          [] (const EqCoeffSmoother& s) { return s.lowFreqHz; }, 248.0 },
        { "low freq 1000 as 700", [] (EqParams& p) { p.lowFreqHz = 1000.0; },
          [] (const EqCoeffSmoother& s) { return s.lowFreqHz; }, 380.0 },
        { "mid gain -20 as -15", [] (EqParams& p) { p.midGainDb = -20.0; },
          [] (const EqCoeffSmoother& s) { return s.midGainDb; }, -3.0 },
        { "mid freq 100 as 500", [] (EqParams& p) { p.midFreqHz = 100.0; },
          [] (const EqCoeffSmoother& s) { return s.midFreqHz; }, 3300.0 },
        { "mid freq 9000 as 7000", [] (EqParams& p) { p.midFreqHz = 9000.0; },
          [] (const EqCoeffSmoother& s) { return s.midFreqHz; }, 4600.0 },
        { "mid Q 10 as 4", [] (EqParams& p) { p.midQ = 10.0; }, [] (const EqCoeffSmoother& s) { return s.midQ; },
          1.76 },
        { "mid Q 0.1 as 0.3", [] (EqParams& p) { p.midQ = 0.1; }, [] (const EqCoeffSmoother& s) { return s.midQ; },
          1.02 },
        { "high gain +16 as +15", [] (EqParams& p) { p.highGainDb = 16.0; },
          [] (const EqCoeffSmoother& s) { return s.highGainDb; }, 3.0 },
        { "high freq 1000 as 3200", [] (EqParams& p) { p.highFreqHz = 1000.0; },
          [] (const EqCoeffSmoother& s) { return s.highFreqHz; }, 8640.0 },
        { "high freq 20000 as 15000", [] (EqParams& p) { p.highFreqHz = 20000.0; },
          [] (const EqCoeffSmoother& s) { return s.highFreqHz; }, 11000.0 },
        { "drive 20 as 12", [] (EqParams& p) { p.driveDb = 20.0; }, [] (const EqCoeffSmoother& s) { return s.driveDb; },
          2.4 },
        { "drive -5 as 0", [] (EqParams& p) { p.driveDb = -5.0; }, [] (const EqCoeffSmoother& s) { return s.driveDb; },
          0.0 },
        { "high-pass 15 Hz is off", [] (EqParams& p) { p.hpfHz = 15.0; },
          [] (const EqCoeffSmoother& s) { return s.hpfHz; }, 10.0 },
        { "high-pass 80 Hz", [] (EqParams& p) { p.hpfHz = 80.0; }, [] (const EqCoeffSmoother& s) { return s.hpfHz; },
          24.0 },
        { "high-pass 500 as 300", [] (EqParams& p) { p.hpfHz = 500.0; },
          [] (const EqCoeffSmoother& s) { return s.hpfHz; }, 68.0 },
    };

    for (const auto& row : rows)
    {
        eq = EqParams{};
        smoother = EqCoeffSmoother{};
        row.set (eq);
        prepare();
        EXPECT_NEAR (row.field (smoother), row.afterOneBlock, 1e-9) << row.name;
    }

    // The high-pass corner never passes 0.45 fs, whatever the rate.
    for (double rate : { 4.0 * 44100.0, 4.0 * 8000.0, 600.0 })
    {
        eq = EqParams{};
        eq.hpfHz = 300.0;
        smoother = EqCoeffSmoother{};
        fs = rate;
        prepare (300);
        // The high-pass target is the least of the set corner, 300 Hz and 0.45 fs. At fs 600 that
        // is 270, and 300 blocks leave the smoother on its target.
        EXPECT_NEAR (set.hpfHz, std::min (300.0, 0.45 * rate), 1e-9) << "fs " << rate;
    }
}

TEST_F (EqualiserTest, HighPassSwitchesInAndOutAtTwentyHertz)
{
    eq.enabled = true;
    // Starting fully on skips the 25 ms fade, so the high-pass acts from the first sample.
    state.enable = 1.0;
    eq.hpfHz = 80.0;
    prepare();
    EXPECT_GE (set.hpfHz, 20.0); // 24 Hz after the first block: in at once

    prepare (100);
    run (std::vector<double> (100, 0.5));
    // A constant input of 0.5 through the active high-pass leaves its state non-zero, so the
    // freeze checked below holds real values, not zeros.
    EXPECT_NE (state.hpfS1, 0.0);

    // Back to "off": the corner glides from 80 toward 10 Hz and drops out once below 20 Hz,
    // after nine blocks (10 + 70 x 0.8^9 = 19.4).
    eq.hpfHz = 0.0;
    // From about 80 Hz, eight blocks toward 10 Hz leave 10 + 70 x 0.8^8, about 21.7 Hz, so the
    // filter is still in.
    prepare (8);
    EXPECT_GE (set.hpfHz, 20.0);
    prepare();
    EXPECT_LT (set.hpfHz, 20.0);

    // With the corner under 20 Hz the high-pass is bypassed, so its state must come through a 50
    // Hz sine bit for bit unchanged.
    const double s1 = state.hpfS1;
    const double s2 = state.hpfS2;
    run (sine (50.0, fs, 1000));
    EXPECT_EQ (state.hpfS1, s1);
    EXPECT_EQ (state.hpfS2, s2);
}

TEST_F (EqualiserTest, BoostsAreCompensatedAtOnceFromTheSetGains)
{
    // Set gains for the three bands and the compensation expected in dB, at -0.33 dB per dB of
    // boost: 6 + 3 = 9 dB of boost gives -2.97.
    struct Row
    {
        double low, mid, high, expectedDb;
    };

    const Row rows[] = {
        { 6.0, 3.0, 0.0, -2.97 }, { -6.0, -3.0, 0.0, 0.0 }, // cuts are not compensated
        { 0.0, 0.0, 10.0, -3.3 }, { 6.0, -6.0, 3.0, -2.97 },
        { 20.0, 0.0, 0.0, -6.6 }, // from the parameter as set, before the clamp
    };

    const auto x = musicLike (2000, fs).left;

    for (const auto& row : rows)
    {
        // First block after the change: the shelves have moved only a fifth of the way.
        eq = EqParams{};
        eq.enabled = true;
        eq.lowGainDb = row.low;
        eq.midGainDb = row.mid;
        eq.highGainDb = row.high;
        smoother = EqCoeffSmoother{};
        prepare();

        // The same parameters with the gains zeroed give the path without compensation. Both runs
        // share one coefficient set, so the filters are identical and the ratio of their outputs
        // is the compensation alone, already in full on the first block.
        EqParams uncompensated = eq;
        uncompensated.lowGainDb = 0.0;
        uncompensated.midGainDb = 0.0;
        uncompensated.highGainDb = 0.0;
        EqChannelState a, b;
        a.enable = b.enable = 1.0;

        for (std::size_t i = 200; i < x.size(); ++i)
        {
            const double ya = processEqSample (x[i], a, eq, set, smoothing);
            const double yb = processEqSample (x[i], b, uncompensated, set, smoothing);

            // Samples where the uncompensated output is near zero are skipped, since their ratio
            // in dB would be dominated by rounding.
            if (std::abs (yb) > 1e-3)
                ASSERT_NEAR (toDb (ya / yb), row.expectedDb, 1e-9) << row.low << "/" << row.mid << "/" << row.high;
        }
    }
}

TEST_F (EqualiserTest, DriveThresholdAndClamp)
{
    const auto x = musicLike (3000, fs, 1.5).left;

    struct Row
    {
        const char* name;
        double driveDb, sameAsDb;
    };

    // Each row pairs a drive with one that must give the same output: 0.00005 dB lies below
    // EqModel's 0.0001 dB drive threshold, and 20 dB clamps to 12.
    const Row rows[] = { { "0.00005 dB is no drive", 0.00005, 0.0 }, { "20 dB as 12 dB", 20.0, 12.0 } };

    for (const auto& row : rows)
    {
        EqParams a;
        a.enabled = true;
        a.driveDb = row.driveDb;
        EqParams b = a;
        b.driveDb = row.sameAsDb;
        // Separate smoothers and coefficient sets for a and b, each advanced 200 blocks, so both
        // drives have settled before the comparison.
        EqCoeffSmoother sa, sb;
        EqCoeffSet ca, cb;

        for (int i = 0; i < 200; ++i)
        {
            ca = prepareEqCoefficients (sa, a, fs);
            cb = prepareEqCoefficients (sb, b, fs);
        }

        // The 0.00005 dB set glides to 0.00005, just under the stage's threshold.
        EqChannelState xa, xb;
        xa.enable = xb.enable = 1.0;

        for (std::size_t i = 0; i < x.size(); ++i)
            ASSERT_NEAR (processEqSample (x[i], xa, a, ca, smoothing), processEqSample (x[i], xb, b, cb, smoothing),
                         1e-12)
                << row.name << ", sample " << i;
    }

    // Full drive shapes a quarter of the signal: large peaks come down, small ones barely move.
    eq.enabled = true;
    eq.driveDb = 12.0;
    prepare (200);
    state.enable = 1.0;
    const auto loud = run (sine (1000.0, fs, 19200, 3.0));
    // At 12 dB the mix is a quarter shaped. At the sine's peak of 3 this is about 0.75 x 3 + 0.25
    // x tanh (1.65) / tanh (0.55), near 2.71, well under 0.95 x 3.
    EXPECT_LT (peakOf (loud, 9600), 0.95 * 3.0);
}

TEST_F (EqualiserTest, SwitchingOffFadesOverTwentyFiveMillisecondsThenFreezes)
{
    eq.enabled = true;
    eq.lowGainDb = 8.0;
    prepare (200);
    state.enable = 1.0;
    run (musicLike (4000, fs).left);

    eq.enabled = false;
    // Zeros are fed so that only the fade is in play. After 0.025 fs samples the one-pole enable
    // has fallen from 1 to (1 - smoothing)^N, close to e^-1.
    run (std::vector<double> (std::size_t (0.025 * fs), 0.0));
    EXPECT_NEAR (state.enable, std::exp (-1.0), 1e-3);

    // Another half second takes enable to about e^-21, below EqModel's 0.000001 bypass threshold.
    // From then on the stage passes its input through exactly and leaves its filter state as it
    // was.
    run (std::vector<double> (std::size_t (0.5 * fs), 0.0));
    const EqChannelState frozen = state;
    const auto x = musicLike (2000, fs).left;
    const auto y = run (x);

    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ (y[i], x[i]);

    EXPECT_EQ (state.lowS1, frozen.lowS1);
    EXPECT_EQ (state.midS2, frozen.midS2);
}

TEST_F (EqualiserTest, ANonFiniteSampleCostsOneSampleNotTheBand)
{
    eq.enabled = true;
    eq.hpfHz = 40.0;
    eq.midGainDb = 4.0;
    prepare (200);
    state.enable = 1.0;
    run (sine (1000.0, fs, 2000, 0.5));

    // A NaN and an infinity go in one after the other. The run that follows must stay finite
    // throughout and show the same 1 kHz gain as a fresh measurement.
    processEqSample (std::nan (""), state, eq, set, smoothing);
    processEqSample (INFINITY, state, eq, set, smoothing);

    const auto y = run (sine (1000.0, fs, 19200, 0.5));

    for (double v : y)
        ASSERT_TRUE (std::isfinite (v));

    EXPECT_NEAR (toDb (magnitudeAt (y, 1000.0, fs, 9600) / 0.5), measuredGainDb (1000.0), 0.01);
}

// The steps written out plainly, to hold the optimised stage to.
struct EqModel
{
    // Smoothed values start from these, and the one-block figures in the smoother test are worked
    // from them; the high-pass starts at 10, which is off.
    struct Smooth
    {
        double hpf = 10, lg = 0, lf = 300, mg = 0, mf = 4000, q = 1.2, hg = 0, hf = 10000, drv = 0;
    } sm;

    struct Bq
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, s1 = 0, s2 = 0;

        // Transposed direct form II: the output uses s1 from the previous sample, then both states
        // take in this sample's input and output. A non-finite output is returned as 0.
        double run (double v)
        {
            const double y = b0 * v + s1;
            s1 = s2 + b1 * v - a1 * y;
            s2 = b2 * v - a2 * y;
            return std::isfinite (y) ? y : 0.0;
        }
    };

    Bq hpf, low, mid, high, top;
    // setHpf and setDrive hold the smoothed corner and drive from the last prepare; process reads
    // them to decide whether the high-pass and the drive are in. enable is the fade state.
    double setHpf = 10, setDrive = 0, enable = 0;

    static double clampTo (double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

    // Shelves from corner f, linear amplitude A = 10^(dB/40) and slopeTerm = 1/slope - 1. alpha is
    // sin w / 2 times the 1/Q that shelfInvQ gives, beta is 2 sqrt(A) alpha, and every coefficient
    // is divided by a0 so the biquad's a0 is 1.
    static void shelf (Bq& b, bool isLow, double f, double A, double slopeTerm, double fs)
    {
        const double w = 2 * pi * f / fs, cw = std::cos (w), sw = std::sin (w);
        const double alpha = sw / 2 * std::sqrt ((A + 1 / A) * slopeTerm + 2);
        const double beta = 2 * std::sqrt (A) * alpha;
        double a0;

        if (isLow)
        {
            a0 = (A + 1) + (A - 1) * cw + beta;
            b.b0 = A * ((A + 1) - (A - 1) * cw + beta) / a0;
            b.b1 = 2 * A * ((A - 1) - (A + 1) * cw) / a0;
            b.b2 = A * ((A + 1) - (A - 1) * cw - beta) / a0;
            b.a1 = -2 * ((A - 1) + (A + 1) * cw) / a0;
            b.a2 = ((A + 1) + (A - 1) * cw - beta) / a0;
        }
        else
        {
            a0 = (A + 1) - (A - 1) * cw + beta;
            b.b0 = A * ((A + 1) + (A - 1) * cw + beta) / a0;
            b.b1 = -2 * A * ((A - 1) + (A + 1) * cw) / a0;
            b.b2 = A * ((A + 1) + (A - 1) * cw - beta) / a0;
            b.a1 = 2 * ((A - 1) - (A + 1) * cw) / a0;
            b.a2 = ((A + 1) - (A - 1) * cw - beta) / a0;
        }
    }

    void prepare (const EqParams& p, double fs)
    {
        // Below 20 Hz means off, which glides toward 10 Hz; otherwise the corner is capped at 300
        // Hz and at 0.45 fs.
        const double hpfTarget = p.hpfHz < 20 ? 10 : std::min (p.hpfHz, std::min (0.45 * fs, 300.0));
        // Every smoothed value moves a fifth of the remaining distance per prepare, that is per
        // block, toward its clamped target.
        sm.hpf += (hpfTarget - sm.hpf) * 0.2;
        sm.lg += (clampTo (p.lowGainDb, -15, 15) - sm.lg) * 0.2;
        sm.lf += (clampTo (p.lowFreqHz, 40, 700) - sm.lf) * 0.2;
        sm.mg += (clampTo (p.midGainDb, -15, 15) - sm.mg) * 0.2;
        sm.mf += (clampTo (p.midFreqHz, 500, 7000) - sm.mf) * 0.2;
        sm.q += (clampTo (p.midQ, 0.3, 4) - sm.q) * 0.2;
        sm.hg += (clampTo (p.highGainDb, -15, 15) - sm.hg) * 0.2;
        sm.hf += (clampTo (p.highFreqHz, 3200, 15000) - sm.hf) * 0.2;
        sm.drv += (clampTo (p.driveDb, 0, 12) - sm.drv) * 0.2;

        // Capping corners at 0.49 fs keeps w under 0.98 pi. The high-pass also gets a 5 Hz floor.
        const double nyq = 0.49 * fs;
        {
            const double f = std::min (nyq, std::max (sm.hpf, 5.0));
            // The high-pass with alpha = sin w / 2 has Q 1, matching the prototype's s^2 / (s^2 +
            // s + 1).
            const double w = 2 * pi * f / fs, cw = std::cos (w), alpha = std::sin (w) / 2, a0 = 1 + alpha;
            hpf.b0 = (1 + cw) / 2 / a0;
            hpf.b1 = -(1 + cw) / a0;
            hpf.b2 = (1 + cw) / 2 / a0;
            hpf.a1 = -2 * cw / a0;
            hpf.a2 = (1 - alpha) / a0;
        }
        shelf (low, true, std::min (nyq, sm.lf), std::pow (10, sm.lg / 40), 0.25, fs);
        {
            const double f = std::min (nyq, sm.mf), A = std::pow (10, sm.mg / 40);
            // The bell has alpha = sin w / (2 q), with the gain entering as alpha x A above and
            // alpha / A below. At the corner the response is A^2, the full set gain in dB.
            const double w = 2 * pi * f / fs, cw = std::cos (w), alpha = std::sin (w) / (2 * sm.q), a0 = 1 + alpha / A;
            mid.b0 = (1 + alpha * A) / a0;
            mid.b1 = -2 * cw / a0;
            mid.b2 = (1 - alpha * A) / a0;
            mid.a1 = -2 * cw / a0;
            mid.a2 = (1 - alpha / A) / a0;
        }
        shelf (high, false, std::min (nyq, sm.hf), std::pow (10, sm.hg / 40), 0.25, fs);
        // The fixed top shelf uses slope 1.2 and the same 0.49 fs corner cap as the prototype.
        shelf (top, false, std::min (nyq, 14000.0), 1.0592537251772889, 1 / 1.2 - 1, fs);
        setHpf = sm.hpf;
        setDrive = sm.drv;
    }

    double process (double x, const EqParams& p, double smoothing)
    {
        // enable is updated every sample with the fixture's 25 ms coefficient, even while the
        // stage is bypassed.
        enable += ((p.enabled ? 1.0 : 0.0) - enable) * smoothing;

        // Bypass starts only once the stage is disabled and faded to 1e-6 or below. The filters
        // then skip their updates, which is why their state freezes.
        if (!p.enabled && enable <= 0.000001)
            return x;

        double v = x;

        // The high-pass is in the path only while its smoothed corner is at least 20 Hz; below
        // that its state is left untouched.
        if (setHpf >= 20)
            v = hpf.run (v);

        v = low.run (v);
        v = mid.run (v);
        // Drive mixes in a quarter of a tanh curve at 12 dB, scaled linearly below that, so 6 dB
        // gives a = 0.125. Dividing by tanh (0.55) maps v = 1 onto 1.
        const double d = clampTo (setDrive, 0, 12);

        if (d > 0.0001)
        {
            const double a = 0.25 * std::min (d / 12, 1.0);
            v = (1 - a) * v + a * std::tanh (0.55 * v) / std::tanh (0.55);
        }

        v = high.run (v);
        v = top.run (v);
        // Compensation reads the raw parameters, not the smoothed or clamped ones, and counts only
        // boosts at 0.33 dB down per dB. For example, +20 dB of low gain gives 10^(-6.6 / 20).
        const double c = std::pow (
            10,
            -0.33 * (std::max (p.lowGainDb, 0.0) + std::max (p.midGainDb, 0.0) + std::max (p.highGainDb, 0.0)) / 20);
        // Crossfades between the dry input and the compensated wet path by the enable fade.
        return x * (1 - enable) + enable * (v * c);
    }
};

TEST_F (EqualiserTest, AgreesWithAPlainTranscription)
{
    const auto x = musicLike (30000, fs, 0.8).left;
    EqModel model;
    constexpr std::size_t blockSize = 64;

    for (std::size_t i = 0; i < x.size(); ++i)
    {
        // Settings and coefficients change only at block starts. A segment's setting therefore
        // takes effect from the first block at or after its 3000-sample mark: sample 3008 = 47 x
        // 64 for the second segment.
        if (i % blockSize == 0)
        {
            // A new setting every 3000 samples, gliding in block by block.
            const double k = double (i / 3000);
            // Segments 2 and 6 are disabled, so the fade out, the bypass and the fade back in are
            // all covered; segments 0, 3, 6 and 9 turn the high-pass off. Several values pass the
            // clamps as k grows, e.g. mid Q 0.2 + 0.5 x 9 = 4.7 against a cap of 4, and drive
            // starts at 14 against 12.
            eq.enabled = (i / 3000) % 4 != 2;
            eq.hpfHz = (i / 3000) % 3 == 0 ? 0.0 : 25.0 + 30.0 * k;
            eq.lowGainDb = -14.0 + 3.1 * k;
            eq.lowFreqHz = 30.0 + 80.0 * k;
            eq.midGainDb = 9.0 - 2.5 * k;
            eq.midFreqHz = 400.0 + 900.0 * k;
            eq.midQ = 0.2 + 0.5 * k;
            eq.highGainDb = 4.0 - 2.0 * k;
            eq.highFreqHz = 3000.0 + 1500.0 * k;
            eq.driveDb = 14.0 - 1.5 * k;
            prepare();
            model.prepare (eq, fs);
            // Two coefficients checked every block catch a design mismatch where it starts, before
            // it shows up in the samples.
            ASSERT_NEAR (set.mid.b0, model.mid.b0, 1e-12) << "sample " << i;
            ASSERT_NEAR (set.topShelf.a1, model.top.a1, 1e-12) << "sample " << i;
        }

        const double expected = model.process (x[i], eq, smoothing);
        ASSERT_NEAR (processEqSample (x[i], state, eq, set, smoothing), expected, 1e-9) << "sample " << i;
    }
}
} // namespace
} // namespace zav::orvane
