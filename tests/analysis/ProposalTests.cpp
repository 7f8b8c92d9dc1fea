#include "analysis/EqFit.h"
#include "analysis/MixAnalyser.h"
#include "analysis/Proposal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace zav::orvane
{
namespace
{
constexpr double hostRate = 48000.0;

// A mix's figures as the analyser would give them: the target's balance plus a planted deviation,
// a typical unmastered level and dynamics.
MixAnalysis mixWith (const ToneCurve& deviation)
{
    MixAnalysis mix;
    mix.sampleRate = hostRate;
    mix.seconds = 20.0;
    const ToneCurve& target = toneTargetCurve (ToneTarget::modern);
    for (size_t b = 0; b < deviation.size(); ++b)
    {
        mix.tone.levelDb[b] = target[b] + deviation[b] - 30.0;
        mix.tone.present[b] = true;
    }
    mix.loudness = { -19.0, -15.0, 7.0, -3.0, 16.0 };
    mix.dynamics = { -3.0, -21.0, 18.0, 3.0 };
    mix.stereo.monoLossBelow120Db = -0.1;
    mix.stereo.sideToMidBelow150Db = -25.0;
    return mix;
}

ToneCurve shelfDeviation (EqShape planted)
{
    const ToneCurve flat = eqResponse (EqShape {}, hostRate);
    ToneCurve d = eqResponse (planted, hostRate);
    for (size_t b = 0; b < d.size(); ++b)
        d[b] -= flat[b];
    return d;
}

const ProposedSetting* find (const Proposal& p, const char* id)
{
    for (const auto& s : p.settings)
        if (s.id == id)
            return &s;
    return nullptr;
}

double valueOr (const Proposal& p, const char* id, double otherwise)
{
    const auto* s = find (p, id);
    return s != nullptr ? s->value : otherwise;
}

double rmsOver (const ToneCurve& c, int first, int last)
{
    double sum = 0.0;
    for (int b = first; b <= last; ++b)
        sum += c[static_cast<size_t> (b)] * c[static_cast<size_t> (b)];
    return std::sqrt (sum / (last - first + 1));
}

TEST (EqFit, BendsAPlantedDeviationBackWithOneBroadMove)
{
    struct Row
    {
        const char* name;
        EqShape planted;
        int first, last; // the bands the fault covers
    };
    EqShape lowUp;
    lowUp.lowGainDb = 6.0;
    lowUp.lowFreqHz = 120.0;
    EqShape topDown;
    topDown.highGainDb = -6.0;
    topDown.highFreqHz = 6000.0;
    EqShape presence;
    presence.midGainDb = 4.0;
    presence.midFreqHz = 2500.0;
    presence.midQ = 1.0;
    const Row rows[] = { { "+6 dB low end", lowUp, 0, 8 }, { "-6 dB top end", topDown, 20, 27 },
                         { "+4 dB presence", presence, 16, 22 } };
    std::array<bool, toneBandCount> all {};
    all.fill (true);
    for (const auto& row : rows)
    {
        const ToneCurve dev = shelfDeviation (row.planted);
        const EqFit fit = fitEq (dev, all, hostRate, EqShape {});
        ToneCurve after {};
        for (size_t b = 0; b < after.size(); ++b)
            after[b] = dev[b] + fit.responseDb[b] - eqResponse (EqShape {}, hostRate)[b];
        // Overall level does not count: compare shapes around their means over the fault's bands.
        EXPECT_LT (rmsOver (after, row.first, row.last), 0.4 * rmsOver (dev, row.first, row.last)) << row.name;
        const int used = (fit.shape.lowGainDb != 0.0) + (fit.shape.midGainDb != 0.0) + (fit.shape.highGainDb != 0.0);
        EXPECT_EQ (used, 1) << row.name;
        EXPECT_LE (std::abs (fit.shape.lowGainDb), EqLimits {}.shelfDb) << row.name;
        EXPECT_LE (std::abs (fit.shape.midGainDb), EqLimits {}.bellDb) << row.name;
    }
}

TEST (EqFit, AFlatDeviationMovesNothing)
{
    std::array<bool, toneBandCount> all {};
    all.fill (true);
    ToneCurve small {};
    for (size_t b = 0; b < small.size(); ++b)
        small[b] = (b % 2 == 0 ? 0.4 : -0.4);
    const EqFit fit = fitEq (small, all, hostRate, EqShape {});
    EXPECT_EQ (fit.shape.lowGainDb, 0.0);
    EXPECT_EQ (fit.shape.midGainDb, 0.0);
    EXPECT_EQ (fit.shape.highGainDb, 0.0);
}

TEST (Proposal, ABalancedMixGetsALightTouch)
{
    const Proposal p = proposeMaster (mixWith (ToneCurve {}), AssistIntent::streaming);
    EXPECT_TRUE (p.lightTouch);
    EXPECT_EQ (valueOr (p, "zav-eq-enabled", 0.0), 0.0);
    for (const char* id : { "zav-eq-lf-gain-db", "zav-eq-mid-gain-db", "zav-eq-hf-gain-db" })
        EXPECT_LE (std::abs (valueOr (p, id, 0.0)), 1.5) << id;
    EXPECT_DOUBLE_EQ (p.targetLufs, -14.0);
    EXPECT_DOUBLE_EQ (valueOr (p, "zav-lim-ceiling-db", 0.0), -1.0);
}

TEST (Proposal, EveryMoveSaysWhyAndWhereItCameFrom)
{
    EqShape lowUp;
    lowUp.lowGainDb = 6.0;
    lowUp.lowFreqHz = 120.0;
    const Proposal p = proposeMaster (mixWith (shelfDeviation (lowUp)), AssistIntent::streaming);
    EXPECT_FALSE (p.lightTouch);
    EXPECT_EQ (valueOr (p, "zav-eq-enabled", 0.0), 1.0);
    EXPECT_LT (valueOr (p, "zav-eq-lf-gain-db", 0.0), -3.5);
    bool lowShelfExplained = false;
    for (const auto& m : p.moves)
    {
        EXPECT_FALSE (m.why.empty()) << m.id;
        EXPECT_NE (m.from, m.to) << m.id;
        EXPECT_NE (find (p, m.id.c_str()), nullptr) << m.id << " explained but not set";
        if (m.id == "zav-eq-lf-gain-db")
            lowShelfExplained = m.why.find ("low end") != std::string::npos && m.why.find ("above the target") != std::string::npos
                                && m.why.find ("low shelf -") != std::string::npos;
    }
    EXPECT_TRUE (lowShelfExplained);
}

TEST (Proposal, DynamicsAndLevelFollowTheFindings)
{
    struct Row
    {
        const char* name;
        AssistIntent intent;
        double integrated, plr, crest, spread;
        double wantRatio; // 0: anything above 1
        double wantTarget;
    };
    const Row rows[] = {
        { "quiet mix, streaming", AssistIntent::streaming, -24.0, 16.0, 18.0, 3.0, 0.0, -14.0 },
        { "over-compressed, streaming", AssistIntent::streaming, -9.5, 9.2, 11.5, 0.8, 1.0, -14.0 },
        { "loud", AssistIntent::loud, -18.0, 15.0, 17.0, 3.0, 3.0, -10.0 },
        { "dynamic", AssistIntent::dynamic, -20.0, 18.0, 20.0, 4.0, 1.3, -18.0 },
    };
    for (const auto& row : rows)
    {
        MixAnalysis mix = mixWith (ToneCurve {});
        mix.loudness.integratedLufs = row.integrated;
        mix.loudness.shortTermMaxLufs = row.integrated + 3.0;
        mix.loudness.plrDb = row.plr;
        mix.loudness.truePeakDb = row.integrated + row.plr;
        mix.dynamics.crestDb = row.crest;
        mix.dynamics.shortTermSpreadLu = row.spread;
        const Proposal p = proposeMaster (mix, row.intent);
        EXPECT_DOUBLE_EQ (p.targetLufs, row.wantTarget) << row.name;
        const double ratio = valueOr (p, "zav-comp-ratio", 2.0);
        if (row.wantRatio == 0.0)
            EXPECT_GT (ratio, 1.0) << row.name;
        else
            EXPECT_DOUBLE_EQ (ratio, row.wantRatio) << row.name;
        // The drive guess heads the right way: a quiet mix is pushed, a loud one held back.
        const double drive = valueOr (p, "zav-lim-input-db", 0.0) + valueOr (p, "zav-dyn-output-db", 0.0);
        EXPECT_NEAR (drive, p.driveDb, 0.051) << row.name;
        if (row.wantTarget - row.integrated > 6.0)
            EXPECT_GT (drive, 3.0) << row.name;
        if (row.wantTarget - row.integrated < -3.0)
            EXPECT_LT (drive, 0.0) << row.name;
    }
}

TEST (Proposal, WideBassAndFaultsGetAWord)
{
    MixAnalysis mix = mixWith (ToneCurve {});
    mix.stereo.monoLossBelow120Db = -4.5;
    mix.stereo.sideToMidBelow150Db = 1.0;
    mix.faults.rumbleDb = -12.0;
    mix.faults.found.push_back ({ FaultKind::rumble, -1, -12.0 });
    mix.faults.found.push_back ({ FaultKind::clipping, -1, 14.0 });
    const Proposal p = proposeMaster (mix, AssistIntent::streaming);
    EXPECT_EQ (valueOr (p, "zav-phaseguard-enabled", 0.0), 1.0);
    EXPECT_GE (valueOr (p, "zav-eq-hpf-hz", 0.0), 20.0);
    std::string all;
    for (const auto& n : p.notes)
        all += n + "\n";
    EXPECT_NE (all.find ("mono"), std::string::npos) << all;
    EXPECT_NE (all.find ("clipped"), std::string::npos) << all;
}

TEST (Proposal, ReferenceSetsTheTargetAndAnUnusableMixSetsNothing)
{
    EqShape topDown;
    topDown.highGainDb = -5.0;
    topDown.highFreqHz = 6000.0;
    MixAnalysis reference = mixWith (ToneCurve {});
    reference.loudness.integratedLufs = -10.3;
    const Proposal matched = proposeMaster (mixWith (shelfDeviation (topDown)), AssistIntent::reference, &reference);
    EXPECT_EQ (matched.intent, AssistIntent::reference);
    EXPECT_DOUBLE_EQ (matched.targetLufs, -10.3);
    EXPECT_GT (valueOr (matched, "zav-eq-hf-gain-db", 0.0), 3.0);

    for (auto problem : { AnalysisProblem::silent, AnalysisProblem::tooShort, AnalysisProblem::unsupportedRate })
    {
        MixAnalysis bad = mixWith (ToneCurve {});
        bad.problem = problem;
        const Proposal p = proposeMaster (bad, AssistIntent::streaming);
        EXPECT_TRUE (p.settings.empty());
        EXPECT_FALSE (p.notes.empty());
    }
}

TEST (Proposal, TheSameFiguresGiveTheSameBits)
{
    EqShape shape;
    shape.lowGainDb = 3.0;
    shape.highGainDb = -4.0;
    const MixAnalysis mix = mixWith (shelfDeviation (shape));
    const Proposal a = proposeMaster (mix, AssistIntent::loud);
    const Proposal b = proposeMaster (mix, AssistIntent::loud);
    ASSERT_EQ (a.settings.size(), b.settings.size());
    for (size_t i = 0; i < a.settings.size(); ++i)
    {
        EXPECT_EQ (a.settings[i].id, b.settings[i].id);
        EXPECT_EQ (std::memcmp (&a.settings[i].value, &b.settings[i].value, sizeof (double)), 0) << a.settings[i].id;
    }
}
} // namespace
} // namespace zav::orvane
