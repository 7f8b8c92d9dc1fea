#include "Album.h"

#include "Json.h"
#include "Mastering.h"

#include <cmath>
#include <iostream>

namespace orvane::render
{
juce::String describeCeiling (const MasterOutcome& outcome, double outputTruePeakDb)
{
    if (! outcome.ceilingDb)
        return {};
    juce::String text = "ceiling " + formatDb (*outcome.ceilingDb) + " dBTP in force, output true peak "
                        + formatDb (outputTruePeakDb) + " dBTP: ";
    if (outcome.bypassed)
        return text + "the plug-in is bypassed";
    if (! (outputTruePeakDb > *outcome.ceilingDb + peakToleranceDb))
        return text + "held";
    return text + "OVER by " + juce::String (outputTruePeakDb - *outcome.ceilingDb, 2) + " dB";
}

CeilingJson ceilingJson (const MasterOutcome& outcome, double outputTruePeakDb)
{
    if (! outcome.ceilingDb)
        return {};
    return { json::fixed (*outcome.ceilingDb, 2), ! (outputTruePeakDb > *outcome.ceilingDb + peakToleranceDb) };
}

juce::String describeTarget (const MasterOutcome& outcome)
{
    if (! outcome.search)
        return {};
    const auto& search = *outcome.search;
    const auto& best = search.getPasses()[static_cast<size_t> (search.bestPass())];
    juce::String text;
    text << "drive   " << formatDb (outcome.totalDrive) << " dB (limiter input " << formatDb (outcome.drive->limiterInputDb)
         << " dB, dynamics output " << formatDb (outcome.drive->dynamicsOutputDb) << " dB), pass "
         << (search.bestPass() + 1) << " of " << outcome.passCount << "\n";
    text << "result  " << formatDb (best.loudnessLufs) << " LUFS (target " << formatDb (*outcome.targetLufs) << ", "
         << (outcome.reached ? "reached" : "NOT reached") << "), true peak " << formatDb (best.truePeakDb) << " dBTP (limit "
         << formatDb (outcome.maxTruePeakDb) << ")\n";
    return text;
}

juce::var targetJson (const MasterOutcome& outcome)
{
    if (! outcome.search)
        return {};
    const auto& search = *outcome.search;
    juce::Array<juce::var> passes;
    for (const auto& p : search.getPasses())
        passes.add (json::object ({ { "drive", json::fixed (p.drive, 2) },
                                    { "integratedLufs", json::fixed (p.loudnessLufs, 2) },
                                    { "truePeakDbtp", json::fixed (p.truePeakDb, 2) },
                                    { "truePeakHeld", p.peakHeld },
                                    { "seconds", json::fixed (p.seconds, 2) } }));

    const auto& best = search.getPasses()[static_cast<size_t> (search.bestPass())];
    return json::object ({ { "lufs", json::fixed (*outcome.targetLufs, 2) },
                           { "toleranceLu", json::fixed (targetToleranceLu, 2) },
                           { "maxTruePeakDbtp", json::fixed (outcome.maxTruePeakDb, 2) },
                           { "reached", outcome.reached },
                           { "stoppedBy", outcome.reached ? juce::var() : juce::var (DriveSearch::statusName (search.getStatus())) },
                           { "message", outcome.reached ? juce::var() : juce::var (search.describeStop()) },
                           { "drive", json::fixed (outcome.totalDrive, 2) },
                           { "limiterInputDb", json::fixed (outcome.drive->limiterInputDb, 2) },
                           { "dynamicsOutputDb", json::fixed (outcome.drive->dynamicsOutputDb, 2) },
                           { "integratedLufs", json::fixed (best.loudnessLufs, 2) },
                           { "truePeakDbtp", json::fixed (best.truePeakDb, 2) },
                           { "keptPass", search.bestPass() + 1 },
                           { "passes", passes } });
}

namespace
{
// How much the chain narrowed the gap between true peak and loudness: the gain reduction that
// shows in the files themselves (the plug-in's own meters do not cross the VST3 interface).
double plrReduction (const LevelSummary& in, const LevelSummary& out)
{
    return (in.truePeakDb - in.integratedLufs) - (out.truePeakDb - out.integratedLufs);
}

juce::String cell (double value, int width, int decimals = 1)
{
    return (std::isfinite (value) ? juce::String (value, decimals) : juce::String ("-")).paddedLeft (' ', width);
}

juce::var levelsJson (const LevelSummary& s)
{
    return json::object ({ { "integratedLufs", json::fixed (s.integratedLufs, 2) },
                           { "loudnessRangeLu", json::fixed (s.loudnessRangeLu, 2) },
                           { "truePeakDbtp", json::fixed (s.truePeakDb, 2) },
                           { "samplePeakDbfs", json::fixed (s.samplePeakDb, 2) } });
}
} // namespace

void printAlbumSummary (const MasterRequest& request, const MasterOutcome& outcome, const juce::String& pluginLine)
{
    int nameWidth = 5;
    for (const auto& t : request.tracks)
        nameWidth = std::max (nameWidth, t.input.getFileName().length());

    std::cout << pluginLine << "\n";
    std::cout << juce::String ("track").paddedRight (' ', nameWidth) << "  in LUFS  out LUFS    LRA   dBTP  GR (PLR)\n";
    auto row = [&] (const juce::String& name, const LevelSummary& in, const LevelSummary& out)
    {
        std::cout << name.paddedRight (' ', nameWidth) << "  " << cell (in.integratedLufs, 7) << "  " << cell (out.integratedLufs, 8)
                  << "  " << cell (out.loudnessRangeLu, 5) << "  " << cell (out.truePeakDb, 5, 2) << "  " << cell (plrReduction (in, out), 8)
                  << "\n";
    };
    for (size_t i = 0; i < request.tracks.size(); ++i)
        row (request.tracks[i].input.getFileName(), outcome.tracks[i].input, outcome.tracks[i].output);
    row ("album", outcome.albumInput, outcome.albumOutput);
    std::cout << "(LRA: loudness range of the output, LU; GR (PLR): how far the peak-to-loudness ratio shrank, dB)\n";
    if (const auto ceiling = describeCeiling (outcome, outcome.albumOutput.truePeakDb); ceiling.isNotEmpty())
        std::cout << ceiling << "\n";
    std::cout << describeTarget (outcome);
    std::cout << "rendered " << request.tracks.size() << " files into '" << request.tracks.front().output.getParentDirectory().getFullPathName()
              << "' in " << juce::String (outcome.renderSeconds, 2) << " s (" << outcome.passCount
              << (outcome.passCount == 1 ? " pass" : " passes") << ", " << request.jobs << (request.jobs == 1 ? " job" : " jobs") << ")\n";
}

void printAlbumJson (const MasterRequest& request, const MasterOutcome& outcome, const juce::var& plugin)
{
    juce::Array<juce::var> tracks;
    for (size_t i = 0; i < request.tracks.size(); ++i)
    {
        const auto& t = outcome.tracks[i];
        tracks.add (json::object ({ { "input", request.tracks[i].input.getFullPathName() },
                                    { "output", request.tracks[i].output.getFullPathName() },
                                    { "samples", request.tracks[i].frames },
                                    { "inputLevels", levelsJson (t.input) },
                                    { "outputLevels", levelsJson (t.output) },
                                    { "plrReductionDb", json::fixed (plrReduction (t.input, t.output), 2) } }));
    }
    const auto album = json::object ({ { "inputLevels", levelsJson (outcome.albumInput) },
                                       { "outputLevels", levelsJson (outcome.albumOutput) },
                                       { "plrReductionDb", json::fixed (plrReduction (outcome.albumInput, outcome.albumOutput), 2) } });
    const auto ceiling = ceilingJson (outcome, outcome.albumOutput.truePeakDb);
    std::cout << json::toText (json::object ({ { "plugin", plugin },
                                               { "tracks", tracks },
                                               { "album", album },
                                               { "ceilingDbtp", ceiling.ceilingDbtp },
                                               { "truePeakHeld", ceiling.truePeakHeld },
                                               { "target", targetJson (outcome) },
                                               { "jobs", request.jobs },
                                               { "renderSeconds", json::fixed (outcome.renderSeconds, 3) } }));
}
} // namespace orvane::render
