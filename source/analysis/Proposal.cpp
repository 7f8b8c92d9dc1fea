#include "Proposal.h"

#include "EqFit.h"
#include "MixAnalyser.h"

#include "chain/ChainMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace zav::orvane
{
namespace
{
// What each intent aims at. Streaming services play back near -14 LUFS; club and radio masters sit
// around -10 (louder costs a mix its drums); acoustic and classical releases keep their peaks and sit lower. Every intent keeps
// 1 dB of true-peak headroom for the encoders downstream.
struct IntentAim
{
    double loudnessLufs;
    double ceilingDb;
    ToneTarget tone;
    double compRatio;         // 1 leaves the compressor out
    double compDepthDb;       // threshold this far under the loudest short-term passage
    double compAttackMs;
    double compReleaseSlowMs;
    double riderRange;
    const char* describe;
};

IntentAim aimFor (AssistIntent intent) noexcept
{
    switch (intent)
    {
        case AssistIntent::loud:
            return { -10.0, -1.0, ToneTarget::modern, 3.0, 8.0, 12.0, 180.0, 2.5, "loud master for club and radio" };
        case AssistIntent::dynamic:
            return { -18.0, -1.0, ToneTarget::acoustic, 1.3, 3.0, 40.0, 800.0, 0.5, "dynamic master for acoustic and classical music" };
        case AssistIntent::reference:
        case AssistIntent::streaming:
            break;
    }
    return { -14.0, -1.0, ToneTarget::modern, 2.0, 5.0, 15.0, 250.0, 1.5, "streaming master" };
}

// Defaults of the parameters the proposal can move (the plug-in's parameter table).
struct Known
{
    const char* id;
    double defaultValue;
    const char* name; // as a musician reads it in a sentence
    const char* unit;
    int decimals;
};

constexpr Known knownParameters[] = {
    { "zav-eq-enabled", 0.0, "EQ", "", 0 },
    { "zav-eq-hpf-hz", 0.0, "high-pass", " Hz", 0 },
    { "zav-eq-lf-gain-db", 0.0, "low shelf", " dB", 1 },
    { "zav-eq-lf-freq-hz", 300.0, "low shelf corner", " Hz", 0 },
    { "zav-eq-mid-gain-db", 0.0, "mid bell", " dB", 1 },
    { "zav-eq-mid-freq-hz", 4000.0, "mid bell centre", " Hz", 0 },
    { "zav-eq-mid-q", 1.2, "mid bell Q", "", 1 },
    { "zav-eq-hf-gain-db", 0.0, "high shelf", " dB", 1 },
    { "zav-eq-hf-freq-hz", 10000.0, "high shelf corner", " Hz", 0 },
    { "zav-rider-target-db", -18.0, "rider target", " dB", 1 },
    { "zav-rider-range", 1.5, "rider range", " dB", 1 },
    { "zav-rider-speed", 0.5, "rider speed", "", 2 },
    { "zav-comp-architecture", 1.0, "compressor circuit", "", 0 },
    { "zav-comp-threshold-db", -18.0, "compressor threshold", " dB", 1 },
    { "zav-comp-ratio", 2.0, "compressor ratio", ":1", 1 },
    { "zav-comp-attack-ms", 8.0, "compressor attack", " ms", 0 },
    { "zav-comp-release-slow-ms", 250.0, "compressor slow release", " ms", 0 },
    { "zav-comp-soft-knee-db", 6.0, "compressor knee", " dB", 0 },
    { "zav-phaseguard-enabled", 1.0, "Phase Guard", "", 0 },
    { "zav-dyn-output-db", 0.0, "dynamics output", " dB", 1 },
    { "zav-lim-input-db", 0.0, "limiter drive", " dB", 1 },
    { "zav-lim-ceiling-db", -0.95, "limiter ceiling", " dB", 2 },
    { "zav-lim-release-ms", 120.0, "limiter release", " ms", 0 },
    { "zav-lim-release-adapt-enabled", 1.0, "limiter release adaptation", "", 0 },
    { "zav-lim-lookahead-ms", 2.0, "limiter lookahead", " ms", 1 },
    { "zav-lim-auto-makeup-amount", 0.6, "limiter auto make-up", "", 2 },
};

const Known* known (const std::string& id) noexcept
{
    for (const auto& k : knownParameters)
        if (id == k.id)
            return &k;
    return nullptr;
}

std::string number (double v, int decimals, bool sign = false)
{
    char buffer[48];
    std::snprintf (buffer, sizeof buffer, sign ? "%+.*f" : "%.*f", decimals, v);
    std::string s = buffer;
    if (s == "-0" || s == "-0.0" || s == "-0.00")
        s.erase (0, 1);
    if (s == "+0" || s == "+0.0" || s == "+0.00")
        s.erase (0, 1);
    return s;
}

std::string hz (double f)
{
    if (f >= 1000.0)
        return number (f / 1000.0, f >= 10000.0 || std::fmod (f, 1000.0) == 0.0 ? 0 : 1) + " kHz";
    return number (f, 0) + " Hz";
}

double round1 (double v) noexcept { return std::round (v * 10.0) / 10.0; }

// The band range where a deviation is largest in one direction, for a sentence: the bands around
// the extreme that share its sign and are at least half as large.
struct Region
{
    int first = 0, last = 0;
    double meanDb = 0.0;
};

Region regionAround (const ToneComparison& cmp, int from, int to, bool above)
{
    Region r;
    int peak = -1;
    for (int b = from; b <= to; ++b)
    {
        const auto i = static_cast<size_t> (b);
        if (! cmp.counted[i])
            continue;
        const double d = above ? cmp.deviationDb[i] : -cmp.deviationDb[i];
        if (peak < 0 || d > (above ? cmp.deviationDb[static_cast<size_t> (peak)] : -cmp.deviationDb[static_cast<size_t> (peak)]))
            peak = b;
    }
    if (peak < 0)
        return r;
    const double extreme = cmp.deviationDb[static_cast<size_t> (peak)];
    auto inside = [&] (int b) {
        if (b < from || b > to || ! cmp.counted[static_cast<size_t> (b)])
            return false;
        const double d = cmp.deviationDb[static_cast<size_t> (b)];
        return (above ? d > 0.0 : d < 0.0) && std::abs (d) >= 0.5 * std::abs (extreme);
    };
    r.first = r.last = peak;
    while (inside (r.first - 1))
        --r.first;
    while (inside (r.last + 1))
        ++r.last;
    double sum = 0.0;
    for (int b = r.first; b <= r.last; ++b)
        sum += cmp.deviationDb[static_cast<size_t> (b)];
    r.meanDb = sum / (r.last - r.first + 1);
    return r;
}

// The band whose nominal centre is nearest a frequency.
int bandNear (double hz) noexcept
{
    int best = 0;
    for (int b = 1; b < toneBandCount; ++b)
        if (std::abs (toneBandNominalHz[static_cast<size_t> (b)] - hz)
            < std::abs (toneBandNominalHz[static_cast<size_t> (best)] - hz))
            best = b;
    return best;
}

std::string describeRegion (const Region& r, const char* what)
{
    const std::string span = r.first == r.last ? "around " + hz (toneBandNominalHz[static_cast<size_t> (r.first)])
                                               : "from " + hz (toneBandNominalHz[static_cast<size_t> (r.first)]) + " to "
                                                     + hz (toneBandNominalHz[static_cast<size_t> (r.last)]);
    return std::string (what) + " " + number (std::abs (r.meanDb), 1) + " dB " + (r.meanDb > 0.0 ? "above" : "below")
           + " the target " + span;
}

class Builder
{
public:
    explicit Builder (Proposal& p) : proposal (p) {}

    void set (const char* id, double value, std::string why = {})
    {
        for (auto& s : proposal.settings)
            if (s.id == id)
            {
                s.value = value;
                note (id, value, std::move (why));
                return;
            }
        proposal.settings.push_back ({ id, value });
        note (id, value, std::move (why));
    }

private:
    void note (const char* id, double value, std::string why)
    {
        const auto* k = known (id);
        const double from = k != nullptr ? k->defaultValue : 0.0;
        for (auto it = proposal.moves.begin(); it != proposal.moves.end(); ++it)
            if (it->id == id)
            {
                proposal.moves.erase (it);
                break;
            }
        if (std::abs (value - from) < 1e-9 || why.empty())
            return;
        proposal.moves.push_back ({ id, from, value, std::move (why) });
    }

    Proposal& proposal;
};

// Drive into the limiter, split as the render tool's loudness search splits it: the limiter's own
// input over the +-12 dB it honours, the dynamics output trim for the rest.
void setDrive (Builder& b, double driveDb, const std::string& why)
{
    const double limiterPart = std::clamp (driveDb, -12.0, 12.0);
    const double trimPart = std::clamp (driveDb - limiterPart, -12.0, 12.0);
    b.set ("zav-lim-input-db", round1 (limiterPart), why);
    b.set ("zav-dyn-output-db", round1 (trimPart), trimPart != 0.0 ? why : std::string {});
}

void proposeTone (Proposal& p, Builder& b, const MixAnalysis& mix, ToneComparison cmp, bool reference, bool& eqOn,
                  const RenderFeedback* feedback)
{
    // The master's balance, as far as it can be foreseen: the mix's own plus the chain's tilt.
    // Half of it, at most 0.75 dB a band: the EQ changes what the limiter does in turn, and a
    // balanced mix should not come out of the assistant with large moves it did not ask for.
    constexpr double tiltShare = 0.5;
    constexpr double tiltAllowanceDb = 0.75;
    double tiltDb = 0.0;
    if (feedback != nullptr)
        for (size_t i = 0; i < cmp.deviationDb.size(); ++i)
            if (cmp.counted[i])
            {
                cmp.deviationDb[i] += std::clamp (tiltShare * feedback->chainTiltDb[i], -tiltAllowanceDb, tiltAllowanceDb);
                tiltDb = std::max (tiltDb, std::abs (feedback->chainTiltDb[i]));
            }
    if (tiltDb >= 0.5)
        p.notes.push_back ("limiting to this level tilts the balance by up to " + number (tiltDb, 1)
                           + " dB per band (the drums lose the most): the EQ allows for half of it");

    // Rumble and DC are answered by the high-pass whatever the balance says.
    EqShape start;
    bool rumble = false;
    for (const auto& f : mix.faults.found)
        if (f.kind == FaultKind::rumble || f.kind == FaultKind::dcOffset)
            rumble = true;
    if (rumble)
        start.hpfHz = 25.0;

    const EqFit fit = fitEq (cmp.deviationDb, cmp.counted, mix.sampleRate, start);
    p.eqResponseDb = fit.responseDb;

    const char* against = reference ? "the reference" : "the target curve";
    // A balance the EQ would barely improve is left as it is.
    constexpr double worthwhileDb = 0.4;
    const bool moves = fit.shape.lowGainDb != 0.0 || fit.shape.midGainDb != 0.0 || fit.shape.highGainDb != 0.0;
    const bool worth = moves && fit.beforeRmsDb - fit.afterRmsDb >= worthwhileDb;

    if (! worth && ! rumble)
    {
        p.notes.push_back ("tonal balance " + number (fit.beforeRmsDb, 1) + " dB RMS from " + against
                           + ": on target, EQ left off");
        p.eqResponseDb = {};
        return;
    }
    eqOn = true;
    const EqShape& s = worth ? fit.shape : start;
    b.set ("zav-eq-enabled", 1.0,
           worth ? "tonal balance " + number (fit.beforeRmsDb, 1) + " dB RMS from " + against + ": EQ on, about "
                       + number (fit.afterRmsDb, 1) + " dB after"
                 : std::string ("sub-sonic energy or DC offset: EQ on for its high-pass"));
    if (rumble)
        b.set ("zav-eq-hpf-hz", s.hpfHz,
               "energy below 30 Hz (" + number (mix.faults.rumbleDb, 1) + " dB of the whole) that no speaker plays: high-pass at "
                   + number (s.hpfHz, 0) + " Hz");
    if (! worth)
    {
        p.eqResponseDb = eqResponse (s, mix.sampleRate);
        return;
    }

    if (s.lowGainDb != 0.0)
    {
        const Region r = regionAround (cmp, 0, std::min (bandNear (s.lowFreqHz) + 1, toneBandCount - 1), s.lowGainDb < 0.0);
        const std::string why = describeRegion (r, "low end") + ": low shelf " + number (s.lowGainDb, 1, true) + " dB at "
                                + hz (s.lowFreqHz);
        b.set ("zav-eq-lf-gain-db", s.lowGainDb, why);
        b.set ("zav-eq-lf-freq-hz", s.lowFreqHz, "corner of the low shelf above");
    }
    if (s.midGainDb != 0.0)
    {
        // A bell of Q 0.5 reaches about an octave and a half either side, one of Q 2 about half an octave.
        const int reach = static_cast<int> (std::round (3.0 * 0.75 / s.midQ));
        const int centre = bandNear (s.midFreqHz);
        const Region r = regionAround (cmp, std::max (centre - reach, 0), std::min (centre + reach, toneBandCount - 1), s.midGainDb < 0.0);
        const std::string why = describeRegion (r, "the mids") + ": bell " + number (s.midGainDb, 1, true) + " dB at "
                                + hz (s.midFreqHz) + ", Q " + number (s.midQ, 1);
        b.set ("zav-eq-mid-gain-db", s.midGainDb, why);
        b.set ("zav-eq-mid-freq-hz", s.midFreqHz, "centre of the bell above");
        b.set ("zav-eq-mid-q", s.midQ, "width of the bell above");
    }
    if (s.highGainDb != 0.0)
    {
        const Region r = regionAround (cmp, std::max (bandNear (s.highFreqHz) - 1, 0), toneBandCount - 1, s.highGainDb < 0.0);
        const std::string why = describeRegion (r, "top end") + ": high shelf " + number (s.highGainDb, 1, true)
                                + " dB at " + hz (s.highFreqHz);
        b.set ("zav-eq-hf-gain-db", s.highGainDb, why);
        b.set ("zav-eq-hf-freq-hz", s.highFreqHz, "corner of the high shelf above");
    }
}

void proposeStereo (Proposal& p, Builder& b, const MixAnalysis& mix)
{
    if (mix.mono)
    {
        p.notes.push_back ("mono file: no stereo to guard");
        return;
    }
    // Below about -1 dB in mono the bass thins out on phones, club systems and mono speakers.
    constexpr double lossWorthAWord = -1.0;
    const double loss = mix.stereo.monoLossBelow120Db;
    b.set ("zav-phaseguard-enabled", 1.0);
    if (loss < lossWorthAWord)
        p.notes.push_back ("bass below 120 Hz loses " + number (-loss, 1) + " dB summed to mono (side "
                           + number (mix.stereo.sideToMidBelow150Db, 1)
                           + " dB against mid below 150 Hz): Phase Guard stays on to hold the side under the mid; a bass "
                             "this wide is best made mono in the mix");
}

void proposeDynamics (Proposal& p, Builder& b, const MixAnalysis& mix, const IntentAim& aim)
{
    const auto& l = mix.loudness;
    const auto& d = mix.dynamics;

    // The rider rides around the mix's own level, so it evens passages out without lifting the whole.
    const double riderTarget = std::clamp (std::round (l.integratedLufs), -30.0, -6.0);
    b.set ("zav-rider-target-db", riderTarget,
           "mix at " + number (l.integratedLufs, 1) + " LUFS: the rider rides around " + number (riderTarget, 0)
               + " dB instead of pulling the whole mix");
    // On an album the rider would pull every track toward one level; a quiet song stays quiet.
    const double riderRange = mix.tracks > 1 ? std::min (aim.riderRange, 0.5) : aim.riderRange;
    if (mix.tracks > 1 && riderRange < aim.riderRange)
        b.set ("zav-rider-range", riderRange,
               std::to_string (mix.tracks) + " tracks as one album: the rider held to 0.5 dB, so each keeps its place");
    else if (aim.riderRange != 1.5)
        b.set ("zav-rider-range", aim.riderRange,
               aim.riderRange < 1.5 ? "keep the mix's own swings: rider held to " + number (aim.riderRange, 1) + " dB"
                                    : "a loud master wants even passages: rider free to move " + number (aim.riderRange, 1)
                                          + " dB");
    if (riderRange < 1.5)
        b.set ("zav-rider-speed", 0.2, "slow rider, so it evens passages out without being heard");

    // Already dense: an unmastered mix keeps 12 to 18 dB between its peaks and its loudness, a
    // finished loud master 7 to 10.
    const bool dense = l.plrDb < 10.5 || (d.crestDb < 12.5 && d.shortTermSpreadLu < 1.5);
    if (dense)
    {
        b.set ("zav-comp-ratio", 1.0,
               "already dense (peak-to-loudness " + number (l.plrDb, 1) + " dB, crest " + number (d.crestDb, 1)
                   + " dB): compression off, the limiter alone reaches the target");
        p.notes.push_back ("the mix is already compressed; more would flatten it further");
        return;
    }

    double ratio = aim.compRatio;
    double depth = aim.compDepthDb;
    // A very dynamic mix for a loud or streaming master gets a little more hold.
    if (aim.compRatio > 1.5 && l.rangeLu > 10.0)
        depth += 2.0;
    const double threshold = std::clamp (std::round (l.shortTermMaxLufs - depth), -40.0, 0.0);
    const std::string level = "loudest passages at " + number (l.shortTermMaxLufs, 1) + " LUFS, range "
                              + number (l.rangeLu, 1) + " LU";
    b.set ("zav-comp-threshold-db", threshold,
           level + ": compressor threshold " + number (threshold, 0) + " dB, " + number (depth, 0)
               + " dB under the loudest passages");
    if (ratio != 2.0)
        b.set ("zav-comp-ratio", ratio,
               ratio < 2.0 ? "gentle ratio " + number (ratio, 1) + ":1 to keep the dynamics"
                           : "firmer ratio " + number (ratio, 1) + ":1 for density");
    b.set ("zav-comp-attack-ms", aim.compAttackMs,
           "crest " + number (d.crestDb, 1) + " dB: attack " + number (aim.compAttackMs, 0)
               + " ms lets the transients through before the compressor holds");
    if (aim.compReleaseSlowMs != 250.0)
        b.set ("zav-comp-release-slow-ms", aim.compReleaseSlowMs,
               aim.compReleaseSlowMs > 250.0 ? "slow release, so the compressor breathes with the music"
                                             : "quicker release for a dense, even master");
    if (p.intent == AssistIntent::dynamic)
    {
        b.set ("zav-comp-architecture", 0.0, "clean circuit: no colour on acoustic material");
        b.set ("zav-comp-soft-knee-db", 12.0, "soft knee, so the compressor fades in unnoticed");
    }
    if (p.intent == AssistIntent::loud)
        b.set ("zav-comp-architecture", 2.0, "the denser circuit for a loud master");
}

void proposeLimiter (Proposal& p, Builder& b, const MixAnalysis& mix, double eqLoudnessChangeDb,
                     const RenderFeedback* feedback)
{
    b.set ("zav-lim-ceiling-db", p.ceilingDb,
           "ceiling " + number (p.ceilingDb, 1) + " dBTP: headroom for the encoders of streaming and broadcast");
    if (p.intent == AssistIntent::loud)
    {
        // A slow or self-lengthening release holds a driven limiter down and caps the loudness.
        b.set ("zav-lim-release-ms", 40.0, "quick limiter release, so a loud master keeps its level between hits");
        b.set ("zav-lim-release-adapt-enabled", 0.0, "fixed limiter release: deep limiting does not slow it down");
    }
    if (p.intent == AssistIntent::dynamic)
    {
        b.set ("zav-lim-release-ms", 300.0, "slow limiter release: a safety limiter that is not heard");
        b.set ("zav-lim-auto-makeup-amount", 0.3, "less limiter make-up: the level comes from the drive alone");
    }
    // A first guess of the drive; a render with the loudness search sets the exact one.
    // Measured on mixes mastered through the loudness search: the limiter and the compressor cost a
    // mix with its peaks intact about 3 dB of the drive, an already dense one (left uncompressed) next to nothing.
    const bool dense = mix.loudness.plrDb < 10.5;
    const double lostToDynamicsDb = dense ? 0.5 : 3.0;
    const double drive =
        std::clamp (feedback != nullptr ? feedback->driveDb + feedback->eqLoudnessDb - eqLoudnessChangeDb
                                        : p.targetLufs - mix.loudness.integratedLufs - eqLoudnessChangeDb + lostToDynamicsDb,
                    -24.0, 24.0);
    p.driveDb = round1 (drive);
    setDrive (b, p.driveDb,
              "mix at " + number (mix.loudness.integratedLufs, 1) + " LUFS, target " + number (p.targetLufs, 1)
                  + " LUFS: limiter driven " + number (p.driveDb, 1, true) + " dB");
}

void noteFaults (Proposal& p, const MixAnalysis& mix)
{
    for (const auto& f : mix.faults.found)
    {
        switch (f.kind)
        {
            case FaultKind::dcOffset:
                p.notes.push_back ("DC offset (" + number (f.amount, 1) + " dBFS): the high-pass removes it");
                break;
            case FaultKind::clipping:
                p.notes.push_back (number (f.amount, 0)
                                   + " clipped runs: the mix was clipped before it got here; a master cannot undo "
                                     "that, export the mix with headroom if you can");
                break;
            case FaultKind::rumble:
                break; // the high-pass move says it
            case FaultKind::harshBand:
                p.notes.push_back ("harsh band around " + hz (toneBandNominalHz[static_cast<size_t> (std::max (f.band, 0))])
                                   + " stands " + number (f.amount, 1) + " dB out of its neighbours");
                break;
            case FaultKind::sibilance:
                p.notes.push_back ("sibilant band around " + hz (toneBandNominalHz[static_cast<size_t> (std::max (f.band, 0))])
                                   + " stands " + number (f.amount, 1)
                                   + " dB out of its neighbours: a de-esser on the vocal fixes it best");
                break;
        }
    }
}

// The EQ's effect on loudness, roughly: its response weighted by where a mix's loudness lives.
double eqLoudnessChange (const ToneCurve& response, const ToneFigures& tone)
{
    double sumPower = 0.0, sumShifted = 0.0;
    for (int b = 3; b < toneBandCount; ++b)
    {
        const auto i = static_cast<size_t> (b);
        if (! tone.present[i])
            continue;
        // Linear power from dB with the chain's own exponential.
        const double g = decibelsToGain (tone.levelDb[i]);
        const double r = decibelsToGain (response[i]);
        sumPower += g * g;
        sumShifted += g * g * r * r;
    }
    if (sumPower <= 0.0 || sumShifted <= 0.0)
        return 0.0;
    return decibels (std::sqrt (sumShifted / sumPower));
}
} // namespace

RenderFeedback renderFeedback (const MixAnalysis& mix, const MixAnalysis& master, const Proposal& rendered,
                               double driveDb, const MixAnalysis* reference)
{
    RenderFeedback f;
    f.driveDb = driveDb;
    f.eqLoudnessDb = rendered.eqLoudnessDb;
    if (mix.problem != AnalysisProblem::ok || master.problem != AnalysisProblem::ok)
        return f;
    const bool byReference = rendered.intent == AssistIntent::reference && reference != nullptr;
    const ToneCurve& target = toneTargetCurve (aimFor (rendered.intent).tone);
    const ToneComparison before = byReference ? compareTone (mix.tone, reference->tone) : compareTone (mix.tone, target);
    const ToneComparison after = byReference ? compareTone (master.tone, reference->tone) : compareTone (master.tone, target);
    ToneCurve tilt {};
    std::vector<double> middle;
    for (size_t i = 0; i < tilt.size(); ++i)
    {
        if (! before.counted[i] || ! after.counted[i])
            continue;
        tilt[i] = after.deviationDb[i] - before.deviationDb[i] - rendered.eqResponseDb[i];
        if (i >= 3 && i <= 24)
            middle.push_back (tilt[i]);
    }
    if (middle.empty())
        return f;
    // The level is not the tilt's business: its median over the middle bands is taken out.
    std::sort (middle.begin(), middle.end());
    const size_t n = middle.size();
    const double median = n % 2 == 1 ? middle[n / 2] : 0.5 * (middle[n / 2 - 1] + middle[n / 2]);
    for (size_t i = 0; i < tilt.size(); ++i)
        if (before.counted[i] && after.counted[i])
            f.chainTiltDb[i] = tilt[i] - median;
    return f;
}

const char* intentName (AssistIntent intent) noexcept
{
    switch (intent)
    {
        case AssistIntent::streaming: return "streaming";
        case AssistIntent::loud: return "loud";
        case AssistIntent::dynamic: return "dynamic";
        case AssistIntent::reference: return "reference";
    }
    return "streaming";
}

std::optional<AssistIntent> intentFromName (std::string_view name) noexcept
{
    for (auto i : { AssistIntent::streaming, AssistIntent::loud, AssistIntent::dynamic, AssistIntent::reference })
        if (name == intentName (i))
            return i;
    return std::nullopt;
}

Proposal proposeMaster (const MixAnalysis& mix, AssistIntent intent, const MixAnalysis* reference,
                        const RenderFeedback* feedback)
{
    Proposal p;
    if (intent == AssistIntent::reference && reference == nullptr)
        intent = AssistIntent::streaming;
    p.intent = intent;
    const IntentAim aim = aimFor (intent);
    p.targetLufs = aim.loudnessLufs;
    p.ceilingDb = aim.ceilingDb;
    if (intent == AssistIntent::reference)
        p.targetLufs = std::clamp (std::round (reference->loudness.integratedLufs * 10.0) / 10.0, -24.0, -6.0);

    Builder b (p);
    if (mix.problem != AnalysisProblem::ok)
    {
        p.notes.push_back (describeProblem (mix.problem));
        return p;
    }

    const ToneComparison cmp = intent == AssistIntent::reference ? compareTone (mix.tone, reference->tone)
                                                                  : compareTone (mix.tone, toneTargetCurve (aim.tone));
    bool eqOn = false;
    proposeTone (p, b, mix, cmp, intent == AssistIntent::reference, eqOn, feedback);
    proposeStereo (p, b, mix);
    proposeDynamics (p, b, mix, aim);
    p.eqLoudnessDb = eqOn ? eqLoudnessChange (p.eqResponseDb, mix.tone) : 0.0;
    proposeLimiter (p, b, mix, p.eqLoudnessDb, feedback);
    noteFaults (p, mix);

    // Light touch: nothing but the level and the ceiling needed changing.
    p.lightTouch = true;
    for (const auto& m : p.moves)
        if (m.id.rfind ("zav-eq-", 0) == 0 || m.id == "zav-comp-ratio")
            p.lightTouch = false;
    if (p.lightTouch)
        p.notes.insert (p.notes.begin(), "the mix is already close to a " + std::string (aim.describe)
                                             + ": only the level and the dynamics are set, nothing else moves");
    return p;
}
} // namespace zav::orvane
