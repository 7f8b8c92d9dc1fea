#include "panel/SessionReport.h"

#include "PluginProcessor.h"
#include "PluginProcessorParameterText.h"
#include "controls/Mfd.h"
#include "panel/MfdChannelPanel.h"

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

SessionReportInputs collectSessionReportInputs (OrvaneProcessor& processor)
{
    SessionReportInputs in;
    in.version = OrvaneProcessor::versionString;
    in.generated = juce::Time::getCurrentTime().toString (true, true, true, false);
    in.host = juce::PluginHostType().getHostDescription();
    in.sampleRate = processor.getSampleRate();
    in.latencySamples = processor.getLatencySamples();

    in.inputDb = processor.meterInputDb.load();
    in.outputDb = processor.meterOutputDb.load();
    in.riderGainDb = processor.meterRiderGainDb.load();
    in.compGainDb = processor.meterCompGainDb.load();
    in.limiterGainDb = processor.meterLimiterGainDb.load();
    in.correlation = processor.meterCorrelation.load();

    in.momentaryLufs = processor.meterMomentaryLufs.load();
    in.shortTermLufs = processor.meterShortTermLufs.load();
    in.integratedLufs = processor.meterIntegratedLufs.load();
    in.loudnessRangeLu = processor.meterLoudnessRangeLu.load();
    in.truePeakMaxDb = processor.meterTruePeakMaxDb.load();
    in.loudnessSeconds = processor.meterLoudnessSeconds.load();
    in.loudnessSkippedBlocks = processor.meterLoudnessSkippedBlocks.load();

    for (auto* p : processor.getParameters())
    {
        if (p == nullptr)
            continue;
        SessionReportInputs::Parameter entry;
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            entry.id = ranged->getParameterID();
        entry.name = p->getName (64);
        // The parameter's own text, with its unit: "25 %" must not read as the 0.25 it holds.
        entry.valueText = parameterText::withLabel (p->getText (p->getValue(), 64), p->getLabel());
        in.parameters.push_back (std::move (entry));
    }
    return in;
}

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

//==================================================================================================
void MfdChannelPanel::exportSessionReport()
{
    // The snapshot is taken at the click, not when the user finally picks a file.
    const auto text = buildSessionReportText (collectSessionReportInputs (processor));

    const auto defaultFile =
        juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Orvane-report.txt");
    fileChooser =
        std::make_unique<juce::FileChooser> ("Save session report", defaultFile, "*.txt", true, false, nullptr);

    const auto chooserFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting;
    juce::Component::SafePointer<MfdChannelPanel> safeThis (this);
    fileChooser->launchAsync (chooserFlags,
                              [safeThis, text] (const juce::FileChooser& chooser)
                              {
                                  if (safeThis != nullptr)
                                      safeThis->saveReportTo (chooser.getResult(), text);
                              });
}

void MfdChannelPanel::saveReportTo (const juce::File& file, const juce::String& text)
{
    if (file == juce::File())
        return;

    const auto result = writeSessionReportFile (file, text);
    if (result.failed() && onReportWriteFailed)
        onReportWriteFailed (file, result.getErrorMessage());
}
