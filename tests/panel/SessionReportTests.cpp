#include "PanelTestSupport.h"

#include "panel/SessionReport.h"

#include <map>

using namespace orvane::test;

namespace
{
// A processor with a few settings away from their defaults and fixed meters, host and clock.
SessionReportInputs fixedInputs (OrvaneProcessor& processor)
{
    setParam (processor, "zav-bypass", 1.0f);
    setParam (processor, "zav-comp-threshold-db", -24.5f);
    setParam (processor, "zav-comp-architecture", 3.0f);
    setParam (processor, "zav-preamp-mix", 0.25f);
    processor.meterInputDb = -6.04f;
    processor.meterOutputDb = 0.0f;
    processor.meterRiderGainDb = 2.25f;
    processor.meterCompGainDb = -3.5f;
    processor.meterLimiterGainDb = -90.0f;
    processor.meterCorrelation = 0.876f;
    processor.meterMomentaryLufs = -13.26f;
    processor.meterShortTermLufs = -14.04f;
    processor.meterIntegratedLufs = -14.35f;
    processor.meterLoudnessRangeLu = 6.25f;
    processor.meterTruePeakMaxDb = -1.12f;
    processor.meterLoudnessSeconds = 3725.46f;

    auto in = collectSessionReportInputs (processor);
    in.generated = "13 Dec 2026 9:41:07am";
    in.host = "Unknown";
    in.sampleRate = 48000.0;
    in.latencySamples = 4125;
    return in;
}

juce::StringArray linesOf (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);
    return lines;
}

juce::File scratchDir()
{
    auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("orvane-panel-tests")
                   .getNonexistentSibling();
    dir.createDirectory();
    return dir;
}
} // namespace

TEST (SessionReport, WholeTextMatchesTheGoldenFile)
{
    OrvaneProcessor processor;
    const auto text = buildSessionReportText (fixedInputs (processor));
    const auto golden = panelTestDir().getChildFile ("golden/session-report.txt");

    if (juce::SystemStats::getEnvironmentVariable ("ORVANE_UPDATE_GOLDEN", {}) == "1")
        golden.replaceWithText (text, false, false, "\n");

    ASSERT_TRUE (golden.existsAsFile()) << golden.getFullPathName();
    EXPECT_EQ (text, golden.loadFileAsString());
}

TEST (SessionReport, StructureSignsAndSections)
{
    OrvaneProcessor processor;
    const auto text = buildSessionReportText (fixedInputs (processor));
    const auto lines = linesOf (text);

    EXPECT_EQ (lines[0], juce::String::repeatedString ("=", 60));
    EXPECT_EQ (lines[1], " ORVANE -- SESSION REPORT");
    EXPECT_TRUE (lines.contains ("Sample rate:        48000 Hz"));
    EXPECT_TRUE (lines.contains ("Reported latency:   4125 samples (85.94 ms)"));
    EXPECT_TRUE (lines.contains ("Input Level:          -6.0 dB"));
    EXPECT_TRUE (lines.contains ("Output Level:         0.0 dB")) << "zero carries no sign";
    EXPECT_TRUE (lines.contains ("Rider Gain:           +2.2 dB") || lines.contains ("Rider Gain:           +2.3 dB"));
    EXPECT_TRUE (lines.contains ("Limiter GR:           -90.0 dB"));
    EXPECT_TRUE (lines.contains ("Stereo Correlation:   +0.88"));
    EXPECT_TRUE (lines.contains ("Integrated:           -14.3 LUFS") ||
                 lines.contains ("Integrated:           -14.4 LUFS"));
    EXPECT_TRUE (lines.contains ("Loudness Range:       6.2 LU") || lines.contains ("Loudness Range:       6.3 LU"));
    EXPECT_TRUE (lines.contains ("True Peak Max:        -1.1 dBTP"));
    EXPECT_TRUE (lines.contains ("Measured for:         1:02:05.5"));
    EXPECT_FALSE (text.contains ("Skipped blocks")) << "shown only when something was skipped";
    EXPECT_FALSE (text.contains ("OTHER"));
    EXPECT_TRUE (text.endsWith ("\n\n"));
    EXPECT_FALSE (text.containsChar ('\r'));

    // Every parameter exactly once, under the section of its module.
    std::map<juce::String, juce::String> sectionOfName;
    juce::String section;
    for (int i = 0; i < lines.size(); ++i)
    {
        if (lines[i].startsWith ("---") && i + 2 < lines.size() && lines[i + 2].startsWith ("---"))
        {
            section = lines[i + 1].trim();
            i += 2;
            continue;
        }
        if (section.isNotEmpty() && section != "METERS (at time of export)" && !section.startsWith ("LOUDNESS") &&
            lines[i].contains (": "))
        {
            const auto name = lines[i].upToFirstOccurrenceOf (": ", false, false);
            EXPECT_EQ (sectionOfName.count (name), 0u) << name;
            sectionOfName[name] = section;
        }
    }
    EXPECT_EQ (sectionOfName.size(), (size_t)OrvaneProcessor::numParameters);
    const std::pair<const char*, const char*> placements[] = {
        { "zav-bypass", "GLOBAL" },
        { "zav-preamp-mix", "PREAMP" },
        { "zav-det-ms-linked", "DETECTOR" },
        { "zav-tube-thd-mix", "TUBE CHARACTER" },
        { "zav-dyn-output-db", "DYNAMICS" },
        { "zav-dyn-auto-makeup", "DYNAMICS" },
        { "zav-phaseguard-enabled", "PHASE GUARD" },
        { "zav-lim-lookahead-ms", "LIMITER" },
        { "zav-comp-tone", "COMPRESSOR" },
        { "zav-rider-speed", "RIDER" },
    };
    for (auto [id, want] : placements)
    {
        const auto name = processor.apvts.getParameter (id)->getName (64);
        EXPECT_EQ (sectionOfName[name], want) << id;
    }
    EXPECT_TRUE (lines.contains ("Bypass: On"));
    EXPECT_TRUE (lines.contains ("Comp Architecture: Radi-Dizodi III"));
}

TEST (SessionReport, LoudnessWithoutReadingsSaysSoInsteadOfANumber)
{
    SessionReportInputs in; // every loudness reading absent, as after a restart in silence
    in.loudnessSkippedBlocks = 3;
    const auto lines = linesOf (buildSessionReportText (in));
    for (const char* expected :
         { "Momentary:            -inf LUFS", "Short-term:           -inf LUFS",
           "Integrated:           not measured (no gated audio yet)",
           "Loudness Range:       not measured (no gated audio yet)", "True Peak Max:        -inf dBTP",
           "Measured for:         0:00:00.0", "Skipped blocks:       3 (non-finite audio)" })
        EXPECT_TRUE (lines.contains (expected)) << expected;
}

TEST (SessionReport, UnmatchedParametersGoToOtherAndEmptySectionsAreLeftOut)
{
    SessionReportInputs in;
    in.parameters = { { "zav-eq-enabled", "EQ On", "Off" }, { "zav-unknown", "Mystery", "7" }, { "", "Plain", "x" } };
    const auto text = buildSessionReportText (in);
    EXPECT_TRUE (text.contains ("-\n EQ\n---"));
    EXPECT_FALSE (text.contains (" PREAMP\n"));
    EXPECT_TRUE (text.endsWith (" OTHER\n" + juce::String::repeatedString ("-", 60) + "\nMystery: 7\nPlain: x\n\n"));
    EXPECT_TRUE (text.contains ("Sample rate:        0 Hz\nReported latency:   0 samples (0.00 ms)\n"));
}

TEST (SessionReport, WrittenFileIsEightBitCrlfWithoutByteOrderMark)
{
    const auto dir = scratchDir();
    const auto file = dir.getChildFile ("Orvane-report.txt");
    file.replaceWithText ("an older, longer report that must disappear completely\n\n\n\n");

    const juce::String text = juce::String::fromUTF8 ("=====\n Caf\xc3\xa9 line\n\nlast\n\n");
    ASSERT_TRUE (writeSessionReportFile (file, text).wasOk());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const std::string got ((const char*)bytes.getData(), bytes.getSize());
    EXPECT_EQ (got, "=====\r\n Caf\xc3\xa9 line\r\n\r\nlast\r\n\r\n");
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFiles), 1) << "temporary file left behind";
    dir.deleteRecursively();
}

TEST (SessionReport, FailedWriteIsReportedAndSuccessOrCancelIsSilent)
{
    OrvaneProcessor processor;
    MfdChannelPanel panel (processor);
    juce::StringArray failures;
    panel.onReportWriteFailed = [&] (const juce::File& f, const juce::String& reason)
    { failures.add (f.getFileName() + " | " + reason); };

    const auto dir = scratchDir();

    panel.saveReportTo (juce::File(), "cancelled"); // the dialog was cancelled
    panel.saveReportTo (dir.getChildFile ("ok.txt"), "fine\n");
    EXPECT_TRUE (failures.isEmpty());
    EXPECT_EQ (dir.getChildFile ("ok.txt").loadFileAsString(), "fine\r\n");

    panel.saveReportTo (dir.getChildFile ("missing-folder/report.txt"), "lost?\n");
    ASSERT_EQ (failures.size(), 1);
    EXPECT_TRUE (failures[0].startsWith ("report.txt | "));
    EXPECT_GT (failures[0].fromFirstOccurrenceOf (" | ", false, false).length(), 0);

    // A folder in the way of the file is a failure too, and the folder survives.
    dir.getChildFile ("taken.txt").createDirectory();
    panel.saveReportTo (dir.getChildFile ("taken.txt"), "text\n");
    EXPECT_EQ (failures.size(), 2);
    EXPECT_TRUE (dir.getChildFile ("taken.txt").isDirectory());
    dir.deleteRecursively();
}
