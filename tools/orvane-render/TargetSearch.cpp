#include "Mastering.h"

#include <cmath>
#include <iostream>

namespace orvane::render
{
namespace
{
constexpr int maximumPasses = 8;
} // namespace

void Mastering::prepareTarget (MasterOutcome& outcome)
{
    juce::String error;
    controls = DriveControls::find (*probe, error);
    if (! controls)
        throw MasterError { error };
    if (! outcome.ceilingDb && ! request.maxTruePeakDb)
        throw MasterError { "the plug-in has no ceiling to read; give the true-peak limit with --max-true-peak", 2 };

    // A stricter limit than the ceiling in force becomes the limiter's ceiling, so the limiter
    // itself holds it rather than the search backing off the drive.
    if (request.maxTruePeakDb && outcome.ceilingDb && *request.maxTruePeakDb < *outcome.ceilingDb)
        if (const auto* p = probe->findParameter ("zav-lim-ceiling-db"))
        {
            ceilingOverride = juce::jlimit (p->minimum, p->maximum, *request.maxTruePeakDb);
            configure (*probe, std::nullopt);
            outcome.ceilingDb = effectiveCeiling (*probe);
        }

    outcome.targetLufs = request.targetLufs;
    outcome.maxTruePeakDb = request.maxTruePeakDb.value_or (outcome.ceilingDb.value_or (0.0));
}

std::optional<PassResult> Mastering::searchTarget (MasterOutcome& outcome)
{
    std::optional<PassResult> kept;
    const auto input = analyseInputs();
    if (request.printPasses)
        std::cout << "input   " << formatDb (input.integratedLufs) << " LUFS, true peak " << formatDb (input.truePeakDb)
                  << " dBTP" << (request.tracks.size() > 1 ? " (all tracks as one programme)" : "") << "\n"
                  << "target  " << formatDb (*request.targetLufs) << " LUFS within " << juce::String (targetToleranceLu, 2)
                  << " LU, true peak at most " << formatDb (outcome.maxTruePeakDb) << " dBTP; drive range "
                  << formatDb (controls->lowest()) << " to " << formatDb (controls->highest()) << " dB" << std::endl;

    outcome.search.emplace (*request.targetLufs, targetToleranceLu, controls->lowest(), controls->highest(),
                            controls->currentDrive(), maximumPasses);
    auto& search = *outcome.search;
    const bool silent = ! std::isfinite (input.integratedLufs);

    while (search.getStatus() == DriveSearch::Status::searching)
    {
        const double drive = search.nextDrive();
        const int index = static_cast<int> (search.getPasses().size());
        auto pass = renderPass (drive, "pass " + juce::String (index + 1) + " (drive " + formatDb (drive) + " dB)");

        DrivePass measured;
        measured.drive = drive;
        measured.loudnessLufs = pass.albumOutput.integratedLufs;
        measured.truePeakDb = pass.albumOutput.truePeakDb;
        measured.peakHeld = ! (pass.albumOutput.truePeakDb > outcome.maxTruePeakDb + peakToleranceDb);
        measured.seconds = pass.seconds;
        search.add (measured);
        if (silent)
            search.giveUp (DriveSearch::Status::noLoudness);

        if (request.printPasses)
        {
            const auto s = controls->split (drive);
            std::cout << "pass " << (index + 1) << "  drive " << formatDb (drive).paddedLeft (' ', 6) << " dB (limiter input "
                      << formatDb (s.limiterInputDb) << ", dynamics output " << formatDb (s.dynamicsOutputDb) << ")  "
                      << formatDb (measured.loudnessLufs).paddedLeft (' ', 6) << " LUFS  "
                      << formatDb (measured.truePeakDb).paddedLeft (' ', 6) << " dBTP"
                      << (measured.peakHeld ? "" : " (over the limit)") << "  " << juce::String (pass.seconds, 1) << " s"
                      << std::endl;
        }

        if (search.bestPass() == index)
            kept = std::move (pass);
    }

    outcome.passCount = static_cast<int> (search.getPasses().size());
    outcome.reached = search.getStatus() == DriveSearch::Status::reached;
    outcome.totalDrive = search.getPasses()[static_cast<size_t> (search.bestPass())].drive;
    outcome.drive = controls->split (outcome.totalDrive);
    return kept;
}
} // namespace orvane::render
