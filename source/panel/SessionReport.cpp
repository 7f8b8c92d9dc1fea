#include "panel/SessionReport.h"

#include "controls/Mfd.h"

#include <cmath>

namespace
{
const juce::String doubleRule = juce::String::repeatedString ("=", 60);
const juce::String singleRule = juce::String::repeatedString ("-", 60);

struct Section
{
    const char* title;
    const char* prefix;
};

const Section sections[] = {
    { "GLOBAL", "zav-bypass" },        { "PREAMP", "zav-preamp-" }, { "EQ", "zav-eq-" },
    { "DETECTOR", "zav-det-" },        { "RIDER", "zav-rider-" },   { "COMPRESSOR", "zav-comp-" },
    { "TUBE CHARACTER", "zav-tube-" }, { "DYNAMICS", "zav-dyn-" },  { "PHASE GUARD", "zav-phaseguard-" },
    { "LIMITER", "zav-lim-" },
};

juce::String signedValue (double value, int decimals)
{
    return (value > 0.0 ? "+" : "") + mfd::plainFixed (value, decimals);
}

const char* const notMeasured = "not measured (no gated audio yet)";

juce::String loudnessValue (double value, const char* unit, const char* none, bool withSign = true)
{
    if (!std::isfinite (value))
        return none;
    return (withSign ? signedValue (value, 1) : mfd::plainFixed (value, 1)) + unit;
}

// h:mm:ss.s, the way a transport shows a position.
juce::String durationText (double seconds)
{
    const double s = std::isfinite (seconds) ? juce::jmax (0.0, seconds) : 0.0;
    const auto tenths = (juce::int64)std::floor (s * 10.0 + 0.5);
    const auto hours = tenths / 36000;
    const auto minutes = (tenths / 600) % 60;
    const auto wholeSeconds = (tenths / 10) % 60;
    return juce::String (hours) + ":" + juce::String (minutes).paddedLeft ('0', 2) + ":" +
           juce::String (wholeSeconds).paddedLeft ('0', 2) + "." + juce::String (tenths % 10);
}

void appendSection (juce::String& text, const juce::String& title, const juce::StringArray& lines)
{
    if (lines.isEmpty())
        return;
    text << singleRule << "\n"
         << " " << title << "\n"
         << singleRule << "\n";
    for (const auto& line : lines)
        text << line << "\n";
    text << "\n";
}
} // namespace

juce::String buildSessionReportText (const SessionReportInputs& in)
{
    juce::String text;
    text << doubleRule << "\n"
         << " ORVANE -- SESSION REPORT\n"
         << doubleRule << "\n"
         << "Version:            " << in.version << "\n"
         << "Generated:          " << in.generated << "\n"
         << "Host:               " << in.host << "\n"
         << "Plugin format:      VST3\n"
         << "Sample rate:        " << mfd::plainFixed (in.sampleRate, 0) << " Hz\n";

    const double latencyMs = in.sampleRate > 0.0 ? in.latencySamples * 1000.0 / in.sampleRate : 0.0;
    text << "Reported latency:   " << in.latencySamples << " samples (" << mfd::plainFixed (latencyMs, 2) << " ms)\n"
         << "\n";

    text << singleRule << "\n"
         << " METERS (at time of export)\n"
         << singleRule << "\n"
         << "Input Level:          " << signedValue (in.inputDb, 1) << " dB\n"
         << "Output Level:         " << signedValue (in.outputDb, 1) << " dB\n"
         << "Rider Gain:           " << signedValue (in.riderGainDb, 1) << " dB\n"
         << "Compressor GR:        " << signedValue (in.compGainDb, 1) << " dB\n"
         << "Limiter GR:           " << signedValue (in.limiterGainDb, 1) << " dB\n"
         << "Stereo Correlation:   " << signedValue (in.correlation, 2) << "\n"
         << "\n";

    text << singleRule << "\n"
         << " LOUDNESS (EBU R128, output)\n"
         << singleRule << "\n"
         << "Momentary:            " << loudnessValue (in.momentaryLufs, " LUFS", "-inf LUFS") << "\n"
         << "Short-term:           " << loudnessValue (in.shortTermLufs, " LUFS", "-inf LUFS") << "\n"
         << "Integrated:           " << loudnessValue (in.integratedLufs, " LUFS", notMeasured) << "\n"
         << "Loudness Range:       " << loudnessValue (in.loudnessRangeLu, " LU", notMeasured, false) << "\n"
         << "True Peak Max:        " << loudnessValue (in.truePeakMaxDb, " dBTP", "-inf dBTP") << "\n"
         << "Measured for:         " << durationText (in.loudnessSeconds) << "\n";
    if (in.loudnessSkippedBlocks > 0)
        text << "Skipped blocks:       " << juce::String (in.loudnessSkippedBlocks) << " (non-finite audio)\n";
    text << "\n";

    std::vector<bool> assigned (in.parameters.size(), false);
    auto lineFor = [] (const SessionReportInputs::Parameter& p)
    { return p.name.substring (0, 64) + ": " + p.valueText.substring (0, 64); };

    for (const auto& section : sections)
    {
        juce::StringArray lines;
        for (size_t i = 0; i < in.parameters.size(); ++i)
        {
            const auto& p = in.parameters[i];
            if (!assigned[i] && p.id.isNotEmpty() && p.id.startsWith (section.prefix))
            {
                assigned[i] = true;
                lines.add (lineFor (p));
            }
        }
        appendSection (text, section.title, lines);
    }

    juce::StringArray others;
    for (size_t i = 0; i < in.parameters.size(); ++i)
        if (!assigned[i])
            others.add (lineFor (in.parameters[i]));
    appendSection (text, "OTHER", others);
    appendSection (text, "ASSISTANT", in.assistant);

    return text;
}

juce::Result writeSessionReportFile (const juce::File& file, const juce::String& text)
{
    const auto crlf = text.replace ("\r\n", "\n").replace ("\n", "\r\n");

    if (file.isDirectory())
        return juce::Result::fail ("A folder with that name already exists.");

    juce::TemporaryFile temp (file);
    {
        juce::FileOutputStream out (temp.getFile());
        if (!out.openedOk())
            return out.getStatus().failed() ? out.getStatus() : juce::Result::fail ("The file could not be created.");

        const auto* bytes = crlf.toRawUTF8();
        if (!out.write (bytes, crlf.getNumBytesAsUTF8()))
            return out.getStatus().failed() ? out.getStatus() : juce::Result::fail ("The disk may be full.");
        out.flush();
        if (out.getStatus().failed())
            return out.getStatus();
    }

    if (!temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("The existing file could not be replaced.");
    return juce::Result::ok();
}
