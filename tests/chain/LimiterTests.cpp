#include "chain/Limiter.h"

#include "chain/ChainMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace zav::orvane
{
namespace
{
constexpr double fs = 192000.0;
constexpr double sqrtHalf = 0.7071067811865476;

double db (double gain) { return 20.0 * std::log10 (gain); }

// The limiter written out plainly, step by step, with a linear rescan of the lookahead window and
// every coefficient recomputed per sample: what the optimised code must reproduce.
struct ReferenceLimiter
{
    AdvLimiterStageState stage1, stage2, stage3;
    double linkMidPower = 1e-12, linkSidePower = 1e-12, link = 1.0, ceilingGain = 1.0, grDb = 0.0, makeupDb = 0.0,
           lowBand = 1e-12, lowPower = 1e-12, fullPower = 1e-12, weight = 1.0;
    std::vector<double> delayL, delayR;
    int writeIndex = 0, filled = 0;
    double prevL = 0.0, prevR = 0.0;

    static double rate (double ms) { return std::clamp (5.8 / std::max (ms * fs / 1000.0, 1.0), 0.0000058, 1.8); }

    static void stageStep (AdvLimiterStageState& st, double T, double knee, double lnk, double w, double atk,
                           double rel, int hold, double pL, double pR, double& L, double& R)
    {
        auto holdOne = [hold] (AdvLimiterStageChannel& ch, double p)
        {
            if (p >= ch.heldPeak)
            {
                ch.heldPeak = p;
                ch.holdRemaining = hold;
            }
            else if (ch.holdRemaining >= 1)
            {
                ch.holdRemaining -= 1;
                p = ch.heldPeak;
            }
            else
                ch.heldPeak = p;
            return p;
        };
        pL = holdOne (st.left, pL);
        pR = holdOne (st.right, pR);
        const auto wL = pL * w, wR = pR * w, wMax = std::max (wL, wR);
        const auto thr = std::pow (10.0, T / 20.0);
        auto r = [&] (double v)
        {
            if (v <= thr)
                return 0.0;
            const auto over = 20.0 * std::log10 (v / std::max (thr, 1e-12));
            return knee > 0.0 ? -over * std::clamp (over / knee, 0.0, 1.0) : -over;
        };
        const double targets[2] = { lnk * r (wMax) + (1.0 - lnk) * r (wL), lnk * r (wMax) + (1.0 - lnk) * r (wR) };
        AdvLimiterStageChannel* chans[2] = { &st.left, &st.right };
        for (int i = 0; i < 2; ++i)
        {
            auto& ch = *chans[i];
            const auto t = targets[i];
            const auto rt = t < ch.gainDb ? atk : rel;
            if (ch.rate > 0.0 && ch.rate != rt)
                ch.velocity *= rt / ch.rate;
            ch.rate = rt;
            ch.velocity += rt * rt * (t - ch.gainDb) - 2.0 * rt * ch.velocity;
            ch.gainDb += ch.velocity;
            if (ch.gainDb >= 0.0)
            {
                ch.gainDb = 0.0;
                if (ch.velocity > 0.0)
                    ch.velocity = 0.0;
            }
        }
        L *= std::pow (10.0, st.left.gainDb / 20.0);
        R *= std::pow (10.0, st.right.gainDb / 20.0);
    }

    void process (const AdvLimiterParams& p, double& L, double& R)
    {
        const auto drive = std::pow (10.0, std::clamp (p.inputDb, -12.0, 12.0) / 20.0);
        L *= drive;
        R *= drive;
        const auto M = (L + R) * sqrtHalf, S = (L - R) * sqrtHalf;
        const auto cLink = 1.0 - std::exp (-1.0 / std::max (std::max (p.linkTimeMs, 1.0) * fs / 1000.0, 1.0));
        linkMidPower += (M * M - linkMidPower) * cLink;
        linkSidePower += (S * S - linkSidePower) * cLink;
        double target = 1.0;
        if (p.linkAdaptive)
            target = (std::clamp ((linkMidPower - linkSidePower) / std::max (linkMidPower + linkSidePower, 1e-12), -1.0,
                                  1.0) +
                      1.0) /
                     2.0;
        link += (target - link) * cLink;

        lowBand +=
            (M - lowBand) * (1.0 - std::exp (-2.0 * pi * std::max (p.detectorLowHz, 20.0) / std::max (fs, 1.0)));
        const auto cW = 1.0 - std::exp (-1.0 / std::max (std::max (p.detectorWeightTimeMs, 1.0) * fs / 1000.0, 1.0));
        lowPower += (lowBand * lowBand - lowPower) * cW;
        fullPower += (M * M - fullPower) * cW;
        double wTarget = 1.0;
        if (p.freqWeighted)
        {
            const auto sens = std::clamp (p.detectorLowSens, 0.0, 1.0);
            const auto share = std::max (lowPower / std::max (fullPower, 1e-12), 0.0);
            wTarget = std::clamp (1.0 - std::min (share, 1.0) * (1.0 - sens), sens, 1.0);
        }
        weight += (wTarget - weight) * cW;

        double mult = 1.0;
        if (p.releaseAdaptEnabled)
            mult = 1.0 + std::clamp (-grDb / std::max (p.releaseAdaptRangeDb, 0.1), 0.0, 1.0) *
                             (std::max (p.releaseAdaptMaxMult, 1.0) - 1.0);
        const auto rel = rate (mult * p.releaseMs);
        const auto a1 = rate (p.stage1AttackMs), a2 = rate (p.stage2AttackMs), a3 = rate (p.stage3AttackMs);
        const auto hold = static_cast<int> (std::round (std::clamp (p.detectorHoldMs, 0.0, 20.0) * fs / 1000.0));

        double pL, pR;
        if (p.lookaheadEnabled)
        {
            const auto n =
                std::max (static_cast<int> (std::round (std::clamp (p.lookaheadMs, 0.0, 20.0) * fs / 1000.0)), 1);
            if (static_cast<int> (delayL.size()) != n)
            {
                delayL.assign (n, 0.0);
                delayR.assign (n, 0.0);
                writeIndex = 0;
                filled = 0;
            }
            const auto outL = delayL[writeIndex], outR = delayR[writeIndex];
            delayL[writeIndex] = L;
            delayR[writeIndex] = R;
            writeIndex = (writeIndex + 1) % n;
            filled = std::min (filled + 1, n);
            pL = 0.0;
            pR = 0.0;
            for (int i = 0; i < filled; ++i)
            {
                pL = std::max (pL, std::abs (delayL[i]));
                pR = std::max (pR, std::abs (delayR[i]));
            }
            L = outL;
            R = outR;
        }
        else
        {
            pL = std::abs (L);
            pR = std::abs (R);
        }

        const auto t1 = p.ceilingDb - std::max (p.stage1OffsetDb, 0.0);
        const auto t2 = p.ceilingDb - std::max (p.stage2OffsetDb, 0.0);
        stageStep (stage1, t1, p.kneeDb, link, weight, a1, rel, hold, pL, pR, L, R);
        stageStep (stage2, t2, p.kneeDb, link, weight, a2, rel, hold, std::abs (L), std::abs (R), L, R);
        stageStep (stage3, p.ceilingDb, p.kneeDb, link, weight, a3, rel, hold, std::abs (L), std::abs (R), L, R);

        const auto nT = std::max (p.autoMakeupTimeMs, 1.0) * fs / 1000.0;
        const auto nD = std::max (p.autoMakeupDuckMs, 1.0) * fs / 1000.0;
        const auto cTime = nT <= 1.0 ? 1.0 - std::exp (-1.0) : 1.0 - std::exp (-1.0 / nT);
        const auto cDuck = nD <= 1.0 ? 1.0 - std::exp (-1.0) : 1.0 - std::exp (-1.0 / nD);
        const auto gr = (stage1.left.gainDb + stage2.left.gainDb + stage3.left.gainDb + stage1.right.gainDb +
                         stage2.right.gainDb + stage3.right.gainDb) /
                        2.0;
        grDb += (gr - grDb) * (gr < grDb ? cDuck : cTime);

        double mTarget = 0.0;
        if (p.autoMakeupEnabled)
        {
            const auto severity = std::max (-grDb / std::max (p.autoMakeupSeverityRangeDb, 0.1), 0.0);
            mTarget =
                std::clamp (-grDb * std::clamp (p.autoMakeupAmount, 0.0, 1.0) *
                                (1.0 - std::min (severity, 1.0) * std::clamp (p.autoMakeupDerateAmount, 0.0, 1.0)),
                            0.0, std::max (p.autoMakeupMaxDb, 0.0));
        }
        makeupDb += (mTarget - makeupDb) * (mTarget < makeupDb ? cDuck : cTime);
        L *= std::pow (10.0, makeupDb / 20.0);
        R *= std::pow (10.0, makeupDb / 20.0);

        auto pk = std::max (std::abs (L), std::abs (R));
        if (p.truePeak)
            pk = std::max ({ pk, std::abs ((L + prevL) / 2.0), std::abs ((R + prevR) / 2.0) });
        prevL = L;
        prevR = R;
        const auto ceil = std::pow (10.0, std::clamp (p.hardCeilingDb, -3.0, -0.02) / 20.0);
        const auto t = pk > ceil ? ceil / std::max (pk, 1e-12) : 1.0;
        const auto c = t < ceilingGain ? std::max (1.0 - std::exp (-1.0 / std::max (0.0001 * fs, 1.0)), 0.05)
                                       : (1.0 - std::exp (-1.0 / std::max (0.1 * fs, 1.0))) / 2.0;
        ceilingGain += (t - ceilingGain) * c;
        L *= ceilingGain;
        R *= ceilingGain;
    }
};

// Loud, wide, transient-rich test material: drums-like bursts over a low sine, partly decorrelated.
struct Stimulus
{
    std::mt19937 rng{ 7 };
    std::normal_distribution<double> noise{ 0.0, 1.0 };
    int n = 0;

    void next (double& l, double& r)
    {
        const auto t = n++ / fs;
        const auto burst = std::exp (-std::fmod (t, 0.125) * 40.0);
        const auto bass = 0.6 * std::sin (2.0 * pi * 55.0 * t);
        const auto a = noise (rng), b = noise (rng);
        l = bass + burst * (0.5 * a + 0.2 * b);
        r = bass + burst * (0.5 * a - 0.3 * b) + 0.1 * std::sin (2.0 * pi * 3000.0 * t);
    }
};

TEST (Limiter, MatchesThePlainFormulasAcrossSettingsAndLookaheadChanges)
{
    struct Phase
    {
        const char* name;
        void (*apply) (AdvLimiterParams&);
        double seconds;
    };
    const Phase phases[] = {
        { "defaults", [] (AdvLimiterParams&) {}, 0.3 },
        { "+9 dB drive", [] (AdvLimiterParams& p) { p.inputDb = 9.0; }, 0.3 },
        { "lookahead 20 ms", [] (AdvLimiterParams& p) { p.lookaheadMs = 20.0; }, 0.2 },
        { "lookahead off", [] (AdvLimiterParams& p) { p.lookaheadEnabled = false; }, 0.05 },
        { "lookahead on at the same length", [] (AdvLimiterParams& p) { p.lookaheadEnabled = true; }, 0.1 },
        { "lookahead 0 ms", [] (AdvLimiterParams& p) { p.lookaheadMs = 0.0; }, 0.05 },
        { "lookahead 7.3 ms", [] (AdvLimiterParams& p) { p.lookaheadMs = 7.3; }, 0.1 },
        { "knee 0, hold 20 ms, no link",
          [] (AdvLimiterParams& p)
          {
              p.kneeDb = 0.0;
              p.detectorHoldMs = 20.0;
              p.linkAdaptive = false;
          },
          0.2 },
        { "all adaptive parts off",
          [] (AdvLimiterParams& p)
          {
              p.freqWeighted = false;
              p.releaseAdaptEnabled = false;
              p.autoMakeupEnabled = false;
              p.truePeak = false;
          },
          0.2 },
        { "extreme values",
          [] (AdvLimiterParams& p)
          {
              p = {};
              p.inputDb = 24.0;
              p.ceilingDb = -6.0;
              p.hardCeilingDb = -6.0;
              p.stage3AttackMs = 0.05;
              p.releaseMs = 10.0;
              p.autoMakeupMaxDb = 12.0;
              p.autoMakeupAmount = 1.0;
              p.lookaheadMs = 30.0;
          },
          0.2 },
    };

    AdvLimiterState state;
    ReferenceLimiter reference;
    AdvLimiterParams params;
    Stimulus stimulus;
    for (const auto& phase : phases)
    {
        phase.apply (params);
        const auto coeffs = makeAdvLimiterCoeffs (params, fs);
        double worst = 0.0;
        for (int i = 0; i < static_cast<int> (phase.seconds * fs); ++i)
        {
            double l, r;
            stimulus.next (l, r);
            auto refL = l, refR = r;
            processAdvancedLimiterSample (state, params, coeffs, coeffs.inputGain, l, r);
            reference.process (params, refL, refR);
            worst =
                std::max ({ worst, std::abs (l - refL), std::abs (r - refR), std::abs (state.grDb - reference.grDb) });
        }
        EXPECT_LT (worst, 1e-9) << phase.name;
    }
}

TEST (Limiter, SlidingPeakEqualsARescanOfTheWindow)
{
    std::mt19937 rng (3);
    std::uniform_real_distribution<double> value (-1.0, 1.0);
    for (const auto length : { 1, 2, 3, 17, 384 })
    {
        LookaheadPeakWindow window;
        window.suffix.resize (static_cast<std::size_t> (length));
        std::vector<double> line (static_cast<std::size_t> (length), 0.0);
        std::vector<double> history;
        for (int i = 0; i < 5000; ++i)
        {
            // Repeated values and long descending runs are a sliding maximum's hard cases.
            const auto x = i % 97 < 40 ? std::round (value (rng) * 4.0) / 4.0 : 1.0 - (i % 97) / 97.0;
            history.push_back (x);
            const auto peak = pushLookaheadPeak (window, line, i % length, std::abs (x));
            double expected = 0.0;
            for (int k = std::max (0, i - length + 1); k <= i; ++k)
                expected = std::max (expected, std::abs (history[static_cast<std::size_t> (k)]));
            ASSERT_EQ (peak, expected) << "length " << length << " sample " << i;
        }
    }
}

TEST (Limiter, StageReductionFollowsTheKnee)
{
    struct Row
    {
        double kneeDb, overDb, expectedDb;
    };
    const Row rows[] = {
        { 0.0, 6.0, -6.0 }, { 0.0, 0.5, -0.5 },  { 4.0, 6.0, -6.0 },
        { 4.0, 2.0, -1.0 }, { 4.0, 1.0, -0.25 }, { 4.0, -1.0, 0.0 },
    };
    const auto thresholdDb = -6.0;
    for (const auto& row : rows)
    {
        AdvLimiterStageState stage;
        const auto peak = std::pow (10.0, (thresholdDb + row.overDb) / 20.0);
        for (int i = 0; i < 20000; ++i)
        {
            double l = peak, r = peak;
            advLimiterStageStep (stage, thresholdDb, row.kneeDb, 1.0, 1.0, 0.01, 0.001, 0, peak, peak, l, r);
        }
        EXPECT_NEAR (stage.left.gainDb, row.expectedDb, 1e-6) << "knee " << row.kneeDb << " over " << row.overDb;
        EXPECT_EQ (stage.left.gainDb, stage.right.gainDb);
    }
}

TEST (Limiter, InputDriveIsClampedToTwelveDb)
{
    const struct
    {
        double asked, acts;
    } rows[] = { { 20.0, 12.0 }, { -20.0, -12.0 }, { 24.0, 12.0 } };
    for (const auto& row : rows)
    {
        AdvLimiterParams asked, acts;
        asked.inputDb = row.asked;
        acts.inputDb = row.acts;
        AdvLimiterState a, b;
        Stimulus s;
        for (int i = 0; i < 20000; ++i)
        {
            double l, r;
            s.next (l, r);
            auto l2 = l, r2 = r;
            processAdvancedLimiterSample (a, asked, fs, l, r);
            processAdvancedLimiterSample (b, acts, fs, l2, r2);
            ASSERT_EQ (l, l2) << row.asked;
            ASSERT_EQ (r, r2) << row.asked;
        }
    }
}

TEST (Limiter, LookaheadDelaysByTheRoundedLength)
{
    const struct
    {
        double ms, rate;
        int samples;
    } rows[] = {
        { 0.0, fs, 1 },         { 0.001, fs, 1 },   { 2.0, fs, 384 },
        { 2.0, 176400.0, 353 }, { 20.0, fs, 3840 }, { 35.0, fs, 3840 },
    };
    for (const auto& row : rows)
    {
        AdvLimiterParams p;
        p.lookaheadMs = row.ms;
        AdvLimiterState state;
        int arrival = -1;
        for (int i = 0; i < 5000 && arrival < 0; ++i)
        {
            double l = i == 0 ? 0.01 : 0.0, r = l;
            processAdvancedLimiterSample (state, p, row.rate, l, r);
            if (l != 0.0)
            {
                arrival = i;
                EXPECT_DOUBLE_EQ (l, 0.01) << row.ms << " ms"; // far below every threshold
            }
        }
        EXPECT_EQ (arrival, row.samples) << row.ms << " ms at " << row.rate;
        EXPECT_EQ (static_cast<int> (state.delayL.size()), row.samples);
    }
}

TEST (Limiter, LinkFollowsTheChannelRelation)
{
    const struct
    {
        const char* name;
        double rightSign;
        double expectedLink;
    } rows[] = {
        { "identical channels", 1.0, 1.0 },
        { "opposite channels", -1.0, 0.0 },
    };
    for (const auto& row : rows)
    {
        AdvLimiterParams p;
        AdvLimiterState state;
        state.link = 0.5;
        for (int i = 0; i < static_cast<int> (0.5 * fs); ++i)
        {
            double l = 1.5 * std::sin (2.0 * pi * 200.0 * i / fs), r = row.rightSign * l;
            processAdvancedLimiterSample (state, p, fs, l, r);
        }
        EXPECT_NEAR (state.link, row.expectedLink, 1e-3) << row.name;
        if (row.rightSign > 0.0)
            for (const auto* s : { &state.stage1, &state.stage2, &state.stage3 })
                EXPECT_EQ (s->left.gainDb, s->right.gainDb) << row.name;
    }
}

TEST (Limiter, AutoMakeupTargetIsDeratedBySeverity)
{
    // Hold grDb at a fixed value by silencing the input and pinning the stage gains, and watch
    // where makeupDb settles.
    struct Row
    {
        const char* name;
        double grDb;
        void (*apply) (AdvLimiterParams&);
        double expectedDb;
    };
    const Row rows[] = {
        { "6 dB reduction, defaults", -6.0, [] (AdvLimiterParams&) {}, 6.0 * 0.6 * (1.0 - 0.4 * 0.7) },
        { "30 dB reduction, full severity", -30.0, [] (AdvLimiterParams&) {}, 30.0 * 0.6 * 0.3 },
        { "capped at the maximum", -20.0,
          [] (AdvLimiterParams& p)
          {
              p.autoMakeupAmount = 1.0;
              p.autoMakeupDerateAmount = 0.0;
          },
          6.0 },
        { "switched off", -6.0, [] (AdvLimiterParams& p) { p.autoMakeupEnabled = false; }, 0.0 },
    };
    for (const auto& row : rows)
    {
        AdvLimiterParams p;
        row.apply (p);
        p.releaseMs = 1e9; // a negligible release keeps the pinned gains where they are
        AdvLimiterState state;
        for (int i = 0; i < static_cast<int> (3.0 * fs); ++i)
        {
            for (auto* s : { &state.stage1, &state.stage2, &state.stage3 })
                for (auto* ch : { &s->left, &s->right })
                {
                    ch->gainDb = row.grDb / 3.0;
                    ch->velocity = 0.0;
                }
            double l = 0.0, r = 0.0;
            processAdvancedLimiterSample (state, p, fs, l, r);
        }
        EXPECT_NEAR (state.grDb, row.grDb, 1e-6) << row.name;
        EXPECT_NEAR (state.makeupDb, row.expectedDb, 1e-3) << row.name;
    }
}

TEST (Limiter, HardCeilingSettingIsLimitedToItsRange)
{
    const struct
    {
        double asked, acts;
    } rows[] = { { 0.0, -0.02 }, { 1.0, -0.02 }, { -5.0, -3.0 } };
    for (const auto& row : rows)
    {
        AdvLimiterParams asked, acts;
        asked.ceilingDb = acts.ceilingDb = 20.0; // stages out of the way
        asked.hardCeilingDb = row.asked;
        acts.hardCeilingDb = row.acts;
        AdvLimiterState a, b;
        double peak = 0.0;
        for (int i = 0; i < 40000; ++i)
        {
            double l = 2.0 * std::sin (0.03 * i), r = -l;
            auto l2 = l, r2 = r;
            processAdvancedLimiterSample (a, asked, fs, l, r);
            processAdvancedLimiterSample (b, acts, fs, l2, r2);
            ASSERT_EQ (l, l2) << row.asked;
            ASSERT_EQ (r, r2) << row.asked;
            peak = std::max (peak, std::abs (l));
        }
        EXPECT_LT (peak, 1.5) << row.asked;
    }
}

TEST (Limiter, HardCeilingStaysWithinItsRange)
{
    struct Row
    {
        const char* name;
        double ceilingDb, hardCeilingDb, amplitude, minPeakDb, maxPeakDb;
        bool hardCeilingIdle;
    };
    const Row rows[] = {
        // Stages out of the way (ceiling far above the signal): only the hard ceiling acts, and
        // it reaches a steady sine's peaks within a few hundredths of a dB.
        { "-3 dB", 20.0, -3.0, 2.0, -3.1, -2.9, false },
        { "-1 dB", 20.0, -1.0, 2.0, -1.1, -0.9, false },
        // Ceiling -6 dB raises the hard ceiling to its -3 dB floor: the stages alone hold -6 dB.
        { "ceiling -6 dB", -6.0, -6.0, 1.0, -8.0, -6.0, true },
        { "default ceiling, sine at 0 dBFS", -0.95, -0.95, 1.0, -3.0, -0.95, false },
        { "default ceiling, sine at +12 dBFS", -0.95, -0.95, 4.0, -3.0, -0.9, false },
    };
    for (const auto& row : rows)
    {
        AdvLimiterParams p;
        p.ceilingDb = row.ceilingDb;
        p.hardCeilingDb = row.hardCeilingDb;
        AdvLimiterState state;
        double peak = 0.0;
        const auto n = static_cast<int> (2.0 * fs);
        for (int i = 0; i < n; ++i)
        {
            double l = row.amplitude * std::sin (2.0 * pi * 997.0 * i / fs), r = l;
            processAdvancedLimiterSample (state, p, fs, l, r);
            if (i > n / 2)
                peak = std::max (peak, std::abs (l));
        }
        EXPECT_GE (db (peak), row.minPeakDb) << row.name;
        EXPECT_LE (db (peak), row.maxPeakDb) << row.name;
        if (row.hardCeilingIdle)
            EXPECT_GT (state.ceilingGain, 0.9999) << row.name;
    }
}

TEST (Limiter, LookaheadChangeResizesWithoutAllocatingWhenReserved)
{
    AdvLimiterState state;
    reserveAdvLimiterLookahead (state, 4.0 * 384000.0);
    const auto* storage = state.delayL.data();

    AdvLimiterParams p;
    Stimulus s;
    for (const auto ms : { 2.0, 20.0, 0.0, 11.5, 20.0 })
    {
        p.lookaheadMs = ms;
        for (int rate : { 176400, 192000, 1536000 })
        {
            for (int i = 0; i < 500; ++i)
            {
                double l, r;
                s.next (l, r);
                processAdvancedLimiterSample (state, p, rate, l, r);
            }
            EXPECT_EQ (static_cast<int> (state.delayL.size()), advLimiterLookaheadSamples (ms, rate));
            EXPECT_EQ (state.delayL.data(), storage) << ms << " ms at " << rate;
        }
    }

    // A fresh length starts from silence.
    p.lookaheadMs = 5.0;
    double l = 0.0, r = 0.0;
    processAdvancedLimiterSample (state, p, fs, l, r);
    EXPECT_EQ (state.filled, 1);
    EXPECT_EQ (std::count (state.delayL.begin(), state.delayL.end(), 0.0), static_cast<long> (state.delayL.size()));
}

TEST (Limiter, ClearingKeepsStorageAndMatchesAFreshLimiter)
{
    AdvLimiterState used, fresh;
    reserveAdvLimiterLookahead (used, fs);
    AdvLimiterParams p;
    Stimulus s;
    for (int i = 0; i < 10000; ++i)
    {
        double l, r;
        s.next (l, r);
        processAdvancedLimiterSample (used, p, fs, l, r);
    }
    used.linkMidPower = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE (advLimiterStateIsFinite (used));

    const auto* storage = used.delayL.data();
    clearAdvLimiterState (used);
    EXPECT_TRUE (advLimiterStateIsFinite (used));
    EXPECT_EQ (used.delayL.data(), storage);

    for (int i = 0; i < 5000; ++i)
    {
        double l, r;
        s.next (l, r);
        auto l2 = l, r2 = r;
        processAdvancedLimiterSample (used, p, fs, l, r);
        processAdvancedLimiterSample (fresh, p, fs, l2, r2);
        ASSERT_EQ (l, l2) << i;
        ASSERT_EQ (r, r2) << i;
    }
}
} // namespace
} // namespace zav::orvane
