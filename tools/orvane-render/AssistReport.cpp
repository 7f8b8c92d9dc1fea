// What the assistant prints: the analysis, the proposal with its reasons, the figures before and
// after, in text and in JSON.

#include "Assist.h"

#include "Json.h"
#include "LoudnessTarget.h"

#include <cstring>

namespace orvane::render
{
namespace orv = zav::orvane;

namespace
{
constexpr int barHalfWidth = 12;        // one mark per dB either side of the curve
constexpr int lowBandsShown = 8;        // 31.5 to 160 Hz: where mono loss matters
constexpr double absentDb = -89.0;      // the analysis writes -90 for a level that does not exist

juce::String hzText (double hz)
{
    const bool kilo = hz >= 1000.0;
    auto text = juce::String (kilo ? hz / 1000.0 : hz, 2);
    while (text.containsChar ('.') && (text.endsWithChar ('0') || text.endsWithChar ('.')))
        text = text.dropLastCharacters (1);
    return text + (kilo ? " kHz" : " Hz");
}

juce::String signedDb (double value, int decimals = 1)
{
    return formatDb (value, decimals);
}

juce::String levelText (double db, int decimals = 1)
{
    return db > absentDb ? juce::String (db, decimals) : juce::String ("-inf");
}

juce::var levelJson (double db)
{
    return db > absentDb ? json::fixed (db, 2) : juce::var();
}

const char* problemName (orv::AnalysisProblem p)
{
    switch (p)
    {
        case orv::AnalysisProblem::ok: return "ok";
        case orv::AnalysisProblem::silent: return "silent";
        case orv::AnalysisProblem::tooShort: return "tooShort";
        case orv::AnalysisProblem::unsupportedRate: return "unsupportedRate";
    }
    return "ok";
}

const char* faultName (orv::FaultKind kind)
{
    switch (kind)
    {
        case orv::FaultKind::dcOffset: return "dcOffset";
        case orv::FaultKind::clipping: return "clipping";
        case orv::FaultKind::rumble: return "rumble";
        case orv::FaultKind::harshBand: return "harshBand";
        case orv::FaultKind::sibilance: return "sibilance";
    }
    return "";
}

juce::String bandName (int band)
{
    return band >= 0 && band < orv::toneBandCount ? hzText (orv::toneBandNominalHz[static_cast<size_t> (band)]) : juce::String();
}

juce::String describeFault (const orv::Fault& f)
{
    switch (f.kind)
    {
        case orv::FaultKind::dcOffset: return "DC offset at " + juce::String (f.amount, 1) + " dBFS: a filter in the mix should remove it";
        case orv::FaultKind::clipping:
            return juce::String (juce::roundToInt (f.amount)) + " clipped runs: the mix was clipped before it got here";
        case orv::FaultKind::rumble: return "sub-sonic rumble: energy below 30 Hz at " + juce::String (f.amount, 1) + " dB of the whole";
        case orv::FaultKind::harshBand:
            return "harsh: the " + bandName (f.band) + " band stands " + juce::String (f.amount, 1) + " dB out of its neighbours";
        case orv::FaultKind::sibilance:
            return "sibilant: the " + bandName (f.band) + " band stands " + juce::String (f.amount, 1) + " dB out of its neighbours";
    }
    return {};
}

juce::String bar (double deviationDb)
{
    const int marks = juce::jlimit (0, barHalfWidth, juce::roundToInt (std::abs (deviationDb)));
    const auto hashes = juce::String::repeatedString ("#", marks);
    if (deviationDb < 0.0)
        return hashes.paddedLeft (' ', barHalfWidth) + "|";
    return juce::String::repeatedString (" ", barHalfWidth) + "|" + hashes;
}

double toneRms (const orv::MixAnalysis& analysis, const ToneYardstick& yardstick)
{
    return orv::deviationRmsDb (yardstick.compare (analysis), 0, orv::toneBandCount - 1);
}

// How a parameter's value reads: switches on or off, choices their index, the rest in their unit.
juce::String valueText (double value, const HostedParameter* parameter)
{
    if (parameter != nullptr && parameter->kind == HostedParameter::Kind::toggle)
        return value >= 0.5 ? "on" : "off";
    if (parameter != nullptr && parameter->kind == HostedParameter::Kind::choice)
        return juce::String (juce::roundToInt (value));
    auto text = juce::String (value, 2);
    if (parameter != nullptr)
        if (const auto unit = parameter->parameter->getLabel(); unit.isNotEmpty())
            text << " " << unit;
    return text;
}

void hashBytes (std::uint64_t& h, const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    for (size_t i = 0; i < size; ++i)
    {
        h ^= bytes[i];
        h *= 0x100000001b3ULL; // FNV-1a, 64 bits
    }
}

void hashDouble (std::uint64_t& h, double v)
{
    std::uint64_t bits = 0;
    std::memcpy (&bits, &v, sizeof bits);
    hashBytes (h, &bits, sizeof bits);
}

void hashText (std::uint64_t& h, const std::string& s)
{
    hashBytes (h, s.data(), s.size() + 1); // with the terminator, so "ab" "c" differs from "a" "bc"
}

struct Row
{
    const char* label;
    const char* unit;
    double before, after;
    const char* key;
};

std::vector<Row> beforeAfterRows (const orv::MixAnalysis& b, const orv::MixAnalysis& a, const ToneYardstick& yardstick)
{
    return {
        { "integrated loudness", "LUFS", b.loudness.integratedLufs, a.loudness.integratedLufs, "integratedLufs" },
        { "short-term maximum", "LUFS", b.loudness.shortTermMaxLufs, a.loudness.shortTermMaxLufs, "shortTermMaxLufs" },
        { "loudness range", "LU", b.loudness.rangeLu, a.loudness.rangeLu, "loudnessRangeLu" },
        { "true peak", "dBTP", b.loudness.truePeakDb, a.loudness.truePeakDb, "truePeakDbtp" },
        { "peak-to-loudness", "dB", b.loudness.plrDb, a.loudness.plrDb, "plrDb" },
        { "crest factor", "dB", b.dynamics.crestDb, a.dynamics.crestDb, "crestDb" },
        { "tone off the curve, RMS", "dB", toneRms (b, yardstick), toneRms (a, yardstick), "toneDeviationRmsDb" },
        { "mono loss below 120 Hz", "dB", b.stereo.monoLossBelow120Db, a.stereo.monoLossBelow120Db, "monoLossBelow120Db" },
        { "side/mid below 150 Hz", "dB", b.stereo.sideToMidBelow150Db, a.stereo.sideToMidBelow150Db, "sideToMidBelow150Db" },
    };
}
} // namespace

//==============================================================================
juce::String describeAnalysis (const orv::MixAnalysis& m, const ToneYardstick& yardstick)
{
    juce::String t;
    const auto& l = m.loudness;
    t << "  " << juce::String (m.sampleRate, 0) << " Hz, " << (m.mono ? "mono" : "stereo") << ", " << juce::String (m.seconds, 2)
      << " s\n";
    t << "loudness   integrated " << levelText (l.integratedLufs, 2) << " LUFS, short-term max " << levelText (l.shortTermMaxLufs, 2)
      << " LUFS, range " << juce::String (l.rangeLu, 1) << " LU\n";
    t << "           true peak " << levelText (l.truePeakDb, 2) << " dBTP, peak-to-loudness ratio " << juce::String (l.plrDb, 1)
      << " dB\n";
    const auto& d = m.dynamics;
    t << "dynamics   crest factor " << juce::String (d.crestDb, 1) << " dB (peak " << levelText (d.peakDb) << " dBFS, RMS "
      << levelText (d.rmsDb) << " dBFS), short-term spread " << juce::String (d.shortTermSpreadLu, 1) << " LU\n";
    const auto& s = m.stereo;
    t << "stereo     correlation " << juce::String (s.correlation, 2) << ", side/mid " << levelText (s.sideToMidDb)
      << " dB, below 150 Hz " << levelText (s.sideToMidBelow150Db) << " dB\n";
    t << "low end    the mono sum loses " << juce::String (-s.monoLossBelow120Db, 1) << " dB below 120 Hz; per band:";
    for (int b = 0; b < lowBandsShown; ++b)
        if (m.tone.present[static_cast<size_t> (b)])
            t << " " << bandName (b) << " " << juce::String (s.monoLossDb[static_cast<size_t> (b)], 1);
    t << "\n";

    const auto comparison = yardstick.compare (m);
    t << "tone       against " << yardstick.name() << " (0 = on the curve, one # per dB):\n";
    for (int b = 0; b < orv::toneBandCount; ++b)
    {
        const auto i = static_cast<size_t> (b);
        t << "  " << bandName (b).paddedLeft (' ', 9) << "  ";
        if (! comparison.counted[i])
        {
            t << "     -  " << (m.tone.present[i] ? "(not in the target)" : "(not in the file)") << "\n";
            continue;
        }
        t << signedDb (comparison.deviationDb[i]).paddedLeft (' ', 6) << "  " << bar (comparison.deviationDb[i]) << "\n";
    }
    t << "           off the curve by " << juce::String (orv::deviationRmsDb (comparison, 0, orv::toneBandCount - 1), 1)
      << " dB RMS\n";

    if (m.faults.found.empty())
        t << "faults     none found\n";
    for (size_t i = 0; i < m.faults.found.size(); ++i)
        t << (i == 0 ? "faults     " : "           ") << describeFault (m.faults.found[i]) << "\n";
    return t;
}

juce::var analysisJson (const orv::MixAnalysis& m, const ToneYardstick& yardstick)
{
    const auto comparison = yardstick.compare (m);
    juce::Array<juce::var> bands;
    for (int b = 0; b < orv::toneBandCount; ++b)
    {
        const auto i = static_cast<size_t> (b);
        bands.add (json::object ({ { "hz", orv::toneBandNominalHz[i] },
                                   { "levelDb", m.tone.present[i] ? levelJson (m.tone.levelDb[i]) : juce::var() },
                                   { "deviationDb", comparison.counted[i] ? json::fixed (comparison.deviationDb[i], 2) : juce::var() },
                                   { "monoLossDb", m.tone.present[i] ? json::fixed (m.stereo.monoLossDb[i], 2) : juce::var() } }));
    }
    juce::Array<juce::var> faults;
    for (const auto& f : m.faults.found)
        faults.add (json::object ({ { "kind", faultName (f.kind) },
                                    { "bandHz", f.band >= 0 && f.band < orv::toneBandCount ? juce::var (orv::toneBandNominalHz[static_cast<size_t> (f.band)]) : juce::var() },
                                    { "amount", json::fixed (f.amount, 2) },
                                    { "text", describeFault (f) } }));
    const auto& l = m.loudness;
    const auto& d = m.dynamics;
    const auto& s = m.stereo;
    return json::object (
        { { "problem", m.problem == orv::AnalysisProblem::ok ? juce::var() : juce::var (problemName (m.problem)) },
          { "sampleRate", json::fixed (m.sampleRate, 0) },
          { "seconds", json::fixed (m.seconds, 3) },
          { "mono", m.mono },
          { "loudness", json::object ({ { "integratedLufs", levelJson (l.integratedLufs) },
                                        { "shortTermMaxLufs", levelJson (l.shortTermMaxLufs) },
                                        { "rangeLu", json::fixed (l.rangeLu, 2) },
                                        { "truePeakDbtp", levelJson (l.truePeakDb) },
                                        { "plrDb", json::fixed (l.plrDb, 2) } }) },
          { "tone", json::object ({ { "against", yardstick.reference != nullptr ? "reference"
                                                 : yardstick.target == orv::ToneTarget::acoustic ? "acoustic"
                                                                                                  : "modern" },
                                    { "deviationRmsDb", json::fixed (orv::deviationRmsDb (comparison, 0, orv::toneBandCount - 1), 2) },
                                    { "bands", bands } }) },
          { "stereo", json::object ({ { "correlation", json::fixed (s.correlation, 3) },
                                      { "sideToMidDb", levelJson (s.sideToMidDb) },
                                      { "sideToMidBelow150Db", levelJson (s.sideToMidBelow150Db) },
                                      { "monoLossBelow120Db", json::fixed (s.monoLossBelow120Db, 2) } }) },
          { "dynamics", json::object ({ { "peakDbfs", levelJson (d.peakDb) },
                                        { "rmsDbfs", levelJson (d.rmsDb) },
                                        { "crestDb", json::fixed (d.crestDb, 2) },
                                        { "shortTermSpreadLu", json::fixed (d.shortTermSpreadLu, 2) } }) },
          { "faults", json::object ({ { "dcOffset", juce::Array<juce::var> { json::fixed (m.faults.dcOffset[0], 6), json::fixed (m.faults.dcOffset[1], 6) } },
                                      { "clippedRuns", static_cast<juce::int64> (m.faults.clippedRuns) },
                                      { "clippedSamples", static_cast<juce::int64> (m.faults.clippedSamples) },
                                      { "rumbleDb", levelJson (m.faults.rumbleDb) },
                                      { "found", faults } }) } });
}

//==============================================================================
juce::String describeProposal (const orv::Proposal& p, const HostedPlugin* names)
{
    juce::String t;
    if (p.lightTouch)
        t << "The mix is already close to " << (p.intent == orv::AssistIntent::reference ? "the reference" : "the target")
          << ": a light touch.\n";
    if (p.moves.empty())
        t << "No parameter moves from its default.\n";
    else
        t << "Moves:\n";
    for (const auto& move : p.moves)
    {
        const juce::String id (move.id);
        const auto* parameter = names != nullptr ? names->findParameter (id) : nullptr;
        const auto name = parameter != nullptr ? parameter->parameter->getName (64) : id;
        t << "  " << name.paddedRight (' ', 22) << " " << valueText (move.from, parameter) << " -> " << valueText (move.to, parameter)
          << "\n      " << juce::String (move.why) << "\n";
    }
    if (! p.notes.empty())
        t << "Notes:\n";
    for (const auto& note : p.notes)
        t << "  - " << juce::String (note) << "\n";
    return t;
}

juce::String proposalDigest (const orv::Proposal& p)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    const auto intent = static_cast<int> (p.intent);
    hashBytes (h, &intent, sizeof intent);
    hashDouble (h, p.targetLufs);
    hashDouble (h, p.ceilingDb);
    hashDouble (h, p.driveDb);
    hashBytes (h, &p.lightTouch, sizeof p.lightTouch);
    for (const auto& s : p.settings)
    {
        hashText (h, s.id);
        hashDouble (h, s.value);
    }
    for (const auto& m : p.moves)
    {
        hashText (h, m.id);
        hashDouble (h, m.from);
        hashDouble (h, m.to);
        hashText (h, m.why);
    }
    for (const auto& n : p.notes)
        hashText (h, n);
    for (const auto v : p.eqResponseDb)
        hashDouble (h, v);
    return juce::String::toHexString (static_cast<juce::int64> (h)).paddedLeft ('0', 16);
}

juce::var proposalJson (const orv::Proposal& p)
{
    juce::Array<juce::var> settings, moves, notes, response;
    for (const auto& s : p.settings)
        settings.add (json::object ({ { "id", juce::String (s.id) }, { "value", json::fixed (s.value, 4) } }));
    for (const auto& m : p.moves)
        moves.add (json::object ({ { "id", juce::String (m.id) },
                                   { "from", json::fixed (m.from, 4) },
                                   { "to", json::fixed (m.to, 4) },
                                   { "why", juce::String (m.why) } }));
    for (const auto& n : p.notes)
        notes.add (juce::String (n));
    for (int b = 0; b < orv::toneBandCount; ++b)
        response.add (json::object ({ { "hz", orv::toneBandNominalHz[static_cast<size_t> (b)] },
                                      { "db", json::fixed (p.eqResponseDb[static_cast<size_t> (b)], 2) } }));
    return json::object ({ { "intent", orv::intentName (p.intent) },
                           { "targetLufs", json::fixed (p.targetLufs, 2) },
                           { "ceilingDbtp", json::fixed (p.ceilingDb, 2) },
                           { "driveDb", json::fixed (p.driveDb, 2) },
                           { "lightTouch", p.lightTouch },
                           { "digest", proposalDigest (p) },
                           { "settings", settings },
                           { "moves", moves },
                           { "notes", notes },
                           { "eqResponseDb", response } });
}

//==============================================================================
juce::String describeBeforeAfter (const orv::MixAnalysis& before, const orv::MixAnalysis& after, const ToneYardstick& yardstick)
{
    constexpr int labelWidth = 26, unitWidth = 6, numberWidth = 9;
    juce::String t;
    t << juce::String().paddedRight (' ', labelWidth + unitWidth) << juce::String ("before").paddedLeft (' ', numberWidth)
      << juce::String ("after").paddedLeft (' ', numberWidth) << "\n";
    for (const auto& row : beforeAfterRows (before, after, yardstick))
        t << juce::String (row.label).paddedRight (' ', labelWidth) << juce::String (row.unit).paddedRight (' ', unitWidth)
          << levelText (row.before, 2).paddedLeft (' ', numberWidth) << levelText (row.after, 2).paddedLeft (' ', numberWidth)
          << "\n";
    t << "(tone measured against " << yardstick.name() << "; the after column measures the rendered file)\n";
    return t;
}

juce::var beforeAfterJson (const orv::MixAnalysis& before, const orv::MixAnalysis& after, const ToneYardstick& yardstick)
{
    auto* object = new juce::DynamicObject();
    for (const auto& row : beforeAfterRows (before, after, yardstick))
        object->setProperty (row.key, json::object ({ { "before", levelJson (row.before) }, { "after", levelJson (row.after) } }));
    return object;
}

juce::String describeCompare (const CompareExcerpts& e)
{
    auto clock = [] (double seconds)
    {
        const int whole = static_cast<int> (seconds);
        return juce::String (whole / 60) + ":" + juce::String (seconds - (whole / 60) * 60, 1).paddedLeft ('0', 4);
    };
    return "compare  the loudest " + juce::String (e.lengthSeconds, 1) + " s (" + clock (e.startSeconds) + " to "
           + clock (e.startSeconds + e.lengthSeconds) + "), both at " + juce::String (e.matchedLufs, 1) + " LUFS:\n         "
           + e.before.getFullPathName() + " (" + signedDb (e.beforeGainDb) + " dB)\n         " + e.after.getFullPathName() + " ("
           + signedDb (e.afterGainDb) + " dB)\n";
}

juce::var compareJson (const CompareExcerpts& e)
{
    return json::object ({ { "before", e.before.getFullPathName() },
                           { "after", e.after.getFullPathName() },
                           { "startSeconds", json::fixed (e.startSeconds, 2) },
                           { "seconds", json::fixed (e.lengthSeconds, 2) },
                           { "matchedLufs", json::fixed (e.matchedLufs, 2) },
                           { "beforeGainDb", json::fixed (e.beforeGainDb, 2) },
                           { "afterGainDb", json::fixed (e.afterGainDb, 2) } });
}
} // namespace orvane::render
