#include "Album.h"

#include "AudioFiles.h"
#include "FileSafety.h"
#include "Mastering.h"

#include <iostream>

namespace orvane::render
{
namespace
{
constexpr double lowestSampleRate = 8000.0;
constexpr double highestSampleRate = 384000.0;

void warn (const juce::String& message)
{
    std::cerr << "orvane-render: warning: " << message << std::endl;
}

juce::String seconds (juce::int64 frames, double rate)
{
    return juce::String (static_cast<double> (frames) / rate, 2) + " s";
}
} // namespace

TrackPlan planTrack (const juce::File& input, const juce::File& output, const PlanOptions& options)
{
    AudioFiles files;
    juce::String error, warning;
    auto reader = files.openReader (input, error);
    if (reader == nullptr)
        throw MasterError { error };

    const auto inName = quoted (input);
    if (reader->numChannels < 1 || reader->numChannels > 2)
        throw MasterError { inName + " has " + juce::String (reader->numChannels)
                            + " channels; only mono and stereo files can be rendered" };
    if (! (reader->sampleRate >= lowestSampleRate && reader->sampleRate <= highestSampleRate))
        throw MasterError { inName + " has a sample rate of " + juce::String (reader->sampleRate)
                            + " Hz; 8 kHz to 384 kHz can be rendered" };

    if (output.isDirectory())
        throw MasterError { "cannot write " + quoted (output) + ": it is a folder" };
    auto* outFormat = files.formatForOutput (output);
    if (outFormat == nullptr)
        throw MasterError { "cannot write " + quoted (output) + ": the name must end in .wav, .aif, .aiff or .flac", 2 };
    if (! output.getParentDirectory().isDirectory())
        throw MasterError { "cannot write " + quoted (output) + ": no such folder" };
    if (! options.inPlace && isSameFile (input, output))
        throw MasterError { "the output " + quoted (output) + " is the input file itself; the master would replace the "
                            "original (pass --in-place to do that on purpose)", 2 };

    TrackPlan plan;
    if (! chooseOutputBits (*outFormat, static_cast<int> (reader->bitsPerSample), reader->usesFloatingPointData, options.bits,
                            plan.outBits, error, warning))
        throw MasterError { error, 2 };
    if (warning.isNotEmpty())
        warn (warning);

    plan.input = input;
    plan.output = output;
    plan.sampleRate = reader->sampleRate;
    plan.channels = static_cast<int> (reader->numChannels);
    plan.bits = static_cast<int> (reader->bitsPerSample);
    plan.isFloat = reader->usesFloatingPointData;
    plan.declaredFrames = plan.frames = reader->lengthInSamples;
    plan.inputFormat = reader->getFormatName();
    if (outFormat->getFormatName() == plan.inputFormat)
        plan.metadata = reader->metadataValues;

    // The framework's readers pad a file cut short with silence; a master of that must not pass
    // for a clean one.
    const auto present = framesPresentInFile (input, plan.declaredFrames);
    if (present >= 0 && present < plan.declaredFrames)
    {
        const auto what = inName + " is truncated: its header promises " + juce::String (plan.declaredFrames) + " frames ("
                          + seconds (plan.declaredFrames, plan.sampleRate) + ") but the file holds " + juce::String (present)
                          + " (" + seconds (present, plan.sampleRate) + ")";
        if (! options.acceptTruncated)
            throw MasterError { what + "; pass --accept-truncated to master what is there" };
        warn (what + "; mastering the frames it holds");
        plan.frames = present;
    }
    return plan;
}

} // namespace orvane::render
