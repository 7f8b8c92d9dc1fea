#include "Sidecar.h"

#include "Json.h"

#include <cmath>

namespace orvane::render
{
namespace
{
constexpr int sidecarVersion = 1;
constexpr juce::int64 largestSidecarBytes = 1024 * 1024;

juce::var stampJson (const FileStamp& s)
{
    return json::object ({ { "size", s.size }, { "modifiedMs", s.modifiedMs } });
}

FileStamp stampFrom (const juce::var& v)
{
    if (! v.isObject() || ! v.hasProperty ("size") || ! v.hasProperty ("modifiedMs"))
        return {};
    return { static_cast<juce::int64> (v["size"]), static_cast<juce::int64> (v["modifiedMs"]) };
}

juce::var levelsJson (const LevelSummary& s)
{
    return json::object ({ { "integratedLufs", json::fixed (s.integratedLufs, 2) },
                           { "loudnessRangeLu", json::fixed (s.loudnessRangeLu, 2) },
                           { "truePeakDbtp", json::fixed (s.truePeakDb, 2) },
                           { "samplePeakDbfs", json::fixed (s.samplePeakDb, 2) } });
}

// Null stands for what the summary holds as not finite: silence for levels, no range.
double numberOr (const juce::var& v, double fallback)
{
    return v.isDouble() || v.isInt() || v.isInt64() ? static_cast<double> (v) : fallback;
}

LevelSummary levelsFrom (const juce::var& v)
{
    LevelSummary s;
    const auto silent = -std::numeric_limits<double>::infinity();
    s.integratedLufs = numberOr (v["integratedLufs"], silent);
    s.loudnessRangeLu = numberOr (v["loudnessRangeLu"], std::numeric_limits<double>::quiet_NaN());
    s.truePeakDb = numberOr (v["truePeakDbtp"], silent);
    s.samplePeakDb = numberOr (v["samplePeakDbfs"], silent);
    return s;
}
} // namespace

FileStamp FileStamp::of (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};
    return { file.getSize(), file.getLastModificationTime().toMilliseconds() };
}

juce::File sidecarFile (const juce::File& output)
{
    return output.getSiblingFile ("." + output.getFileName() + ".orvane.json");
}

double plrReductionDb (const LevelSummary& in, const LevelSummary& out)
{
    return (in.truePeakDb - in.integratedLufs) - (out.truePeakDb - out.integratedLufs);
}

bool writeSidecar (const juce::File& output, const Sidecar& s)
{
    juce::var target;
    if (s.targetLufs)
        target = json::object (
            { { "lufs", json::fixed (*s.targetLufs, 2) }, { "reached", s.targetReached }, { "search", s.target } });

    const auto text = json::toText (
        json::object ({ { "orvaneSidecar", sidecarVersion },
                        { "status", s.failed ? "failed" : "done" },
                        { "reason", s.failed ? juce::var (s.reason) : juce::var() },
                        { "digest", s.digest },
                        { "plugin", s.pluginVersion },
                        { "input", s.inputPath },
                        { "inputStamp", stampJson (s.input) },
                        { "output", output.getFullPathName() },
                        { "outputStamp", s.failed ? juce::var() : stampJson (s.output) },
                        { "inputLevels", s.failed ? juce::var() : levelsJson (s.inputLevels) },
                        { "outputLevels", s.failed ? juce::var() : levelsJson (s.outputLevels) },
                        { "plrReductionDb",
                          s.failed ? juce::var() : json::fixed (plrReductionDb (s.inputLevels, s.outputLevels), 2) },
                        { "latencySamples", s.latencySamples },
                        { "target", target },
                        { "renderSeconds", json::fixed (s.renderSeconds, 3) },
                        { "finished", s.finished },
                        { "host", s.host } }));

    const auto file = sidecarFile (output);
    const auto temp = file.getSiblingFile (file.getFileName() + ".part");
    if (temp.replaceWithText (text, false, false, "\n") && temp.replaceFileIn (file))
        return true;
    temp.deleteFile();
    return false;
}

std::optional<Sidecar> readSidecar (const juce::File& output)
{
    const auto file = sidecarFile (output);
    juce::FileInputStream in (file);
    if (! in.openedOk() || in.getTotalLength() > largestSidecarBytes)
        return std::nullopt;
    const auto v = juce::JSON::parse (in.readEntireStreamAsString());
    if (! v.isObject() || static_cast<int> (v["orvaneSidecar"]) != sidecarVersion)
        return std::nullopt;

    Sidecar s;
    s.failed = v["status"].toString() == "failed";
    s.reason = v["reason"].toString();
    s.digest = v["digest"].toString();
    s.pluginVersion = v["plugin"].toString();
    s.inputPath = v["input"].toString();
    s.input = stampFrom (v["inputStamp"]);
    s.output = stampFrom (v["outputStamp"]);
    s.inputLevels = levelsFrom (v["inputLevels"]);
    s.outputLevels = levelsFrom (v["outputLevels"]);
    s.latencySamples = static_cast<int> (v["latencySamples"]);
    if (const auto& target = v["target"]; target.isObject())
    {
        s.targetLufs = numberOr (target["lufs"], 0.0);
        s.targetReached = static_cast<bool> (target["reached"]);
        s.target = target["search"];
    }
    s.renderSeconds = numberOr (v["renderSeconds"], 0.0);
    s.finished = v["finished"].toString();
    s.host = v["host"].toString();
    return s;
}

RowState checkRow (const juce::File& input, const juce::File& output, const juce::String& digest)
{
    using Kind = RowState::Kind;
    RowState state;
    const auto outputStamp = FileStamp::of (output);
    state.sidecar = readSidecar (output);
    if (! state.sidecar)
    {
        state.kind = outputStamp.exists() ? Kind::stale : Kind::missing;
        state.why = outputStamp.exists() ? "the output has no record of how it was made" : "";
        return state;
    }

    const auto& s = *state.sidecar;
    auto stale = [&state] (const juce::String& why)
    {
        state.kind = Kind::stale;
        state.why = why;
        return state;
    };
    if (s.digest != digest)
        return stale ("made with other settings or another plug-in build");
    if (s.inputPath != input.getFullPathName() || s.input != FileStamp::of (input))
        return stale ("the input changed since");
    if (s.failed)
    {
        state.kind = Kind::failed;
        state.why = s.reason;
        return state;
    }
    if (! outputStamp.exists())
    {
        state.kind = Kind::missing;
        state.why = "the output is gone";
        return state;
    }
    if (s.output != outputStamp)
        return stale ("the output changed since it was written");
    state.kind = Kind::current;
    return state;
}
} // namespace orvane::render
