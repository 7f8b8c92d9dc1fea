// The mastering assistant through the render tool: mixes with planted faults go in, and the masters
// that come out are measured with the same analyser (and libebur128 for loudness and true peak).
// ORVANE_ASSIST_KEEP=DIR keeps the mixes and masters in DIR.

#include "HostTestSupport.h"

#include "Render.h"
#include "analysis/MixAnalyser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>

namespace orvane::test
{
namespace
{
namespace orv = zav::orvane;

constexpr double streamingLufs = -14.0;
constexpr double loudnessToleranceLu = 0.5;
constexpr double peakToleranceDb = 0.05; // the file re-read at its bit depth, measured again
constexpr int bandOf63Hz = 3, bandOf8kHz = 24;

orv::MixAnalysis analyse (const juce::File& file)
{
    const auto contents = readAudioFile (file);
    auto analyser = std::make_unique<orv::MixAnalyser>();
    orv::prepareMixAnalyser (*analyser, contents.sampleRate);
    const auto& audio = contents.audio;
    orv::analyseMixBlock (*analyser, audio.getReadPointer (0), audio.getReadPointer (audio.getNumChannels() > 1 ? 1 : 0),
                          audio.getNumSamples());
    return orv::finishMixAnalysis (*analyser);
}

render::LevelSummary levels (const juce::File& file)
{
    const auto contents = readAudioFile (file);
    render::LevelAnalyser meter (2, contents.sampleRate, contents.audio.getNumSamples());
    meter.add (contents.audio, 0, contents.audio.getNumSamples());
    return meter.getSummary();
}

juce::var parseJson (const ToolRun& run)
{
    return juce::JSON::parse (run.output.fromFirstOccurrenceOf ("{", true, false).upToLastOccurrenceOf ("}", true, false));
}

bool hasAssertions (const ToolRun& run)
{
    for (const auto& line : run.lines())
        if (line.contains ("JUCE Assertion failure") || line.contains ("Leaked objects"))
            return true;
    return false;
}

double proposedValue (const juce::var& proposal, const char* id, double otherwise)
{
    if (const auto* settings = proposal["settings"].getArray())
        for (const auto& s : *settings)
            if (s["id"].toString() == id)
                return static_cast<double> (s["value"]);
    return otherwise;
}

double deviationOver (const orv::MixAnalysis& mix, int first, int last)
{
    return orv::deviationRmsDb (orv::compareTone (mix.tone, orv::toneTargetCurve (orv::ToneTarget::modern)), first, last);
}

// Something like a mix at any rate: a kick, a bass line and noise, different on the two channels.
juce::AudioBuffer<float> simpleMix (double sampleRate, double seconds, int channels)
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    juce::Random random (7);
    const int length = static_cast<int> (sampleRate * seconds);
    juce::AudioBuffer<float> audio (channels, length);
    for (int i = 0; i < length; ++i)
    {
        const double t = i / sampleRate;
        const double beat = std::fmod (t, 0.5);
        const double kick = 0.5 * std::exp (-beat * 20.0) * std::sin (twoPi * (50.0 + 80.0 * std::exp (-beat * 40.0)) * beat);
        const double bass = 0.12 * std::sin (twoPi * 110.0 * t);
        for (int ch = 0; ch < channels; ++ch)
            audio.setSample (ch, i, static_cast<float> (0.5 * (kick + bass + 0.05 * (random.nextDouble() * 2.0 - 1.0))));
    }
    return audio;
}

class AssistTool : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (const char* keep = std::getenv ("ORVANE_ASSIST_KEEP"); keep != nullptr && *keep != 0)
            folder = juce::File::getCurrentWorkingDirectory().getChildFile (keep);
        else
        {
            scratchMixes = std::make_unique<ScratchFolder>();
            folder = scratchMixes->get();
        }
        folder.createDirectory();
        made = runTool ({ "--make-test-mixes", mixes().getFullPathName() });
    }

    static void TearDownTestSuite() { scratchMixes.reset(); }

    void SetUp() override { ASSERT_EQ (made.exitCode, 0) << made.output; }

    static juce::File mixes() { return folder.getChildFile ("mixes"); }
    static juce::File mix (const juce::String& name) { return mixes().getChildFile (name + ".wav"); }
    static juce::File master (const juce::String& name) { return folder.getChildFile (name + "-master.wav"); }

    static inline std::unique_ptr<ScratchFolder> scratchMixes;
    static inline juce::File folder;
    static inline ToolRun made;
};

TEST_F (AssistTool, MastersOfPlantedFaultsMoveTowardTheTargetAtTheIntentsLoudness)
{
    enum class Check
    {
        tone,        // the planted deviation over the bands shrinks by 60 % or more (see bump)
        bump,        // a bump under the bell's 500 Hz floor: shrinks by a quarter or more, the most the
                     // shelves and a bell that starts at 500 Hz can do without hollowing the mids
        lightTouch,  // no EQ move larger than 1.5 dB
        monoBass,    // wide bass is named and made no worse: Phase Guard acts on the whole band, so a
                     // mix whose side is wide only below 150 Hz keeps what the mix gave it
        loudness,    // the common checks alone
        noMoreSquash // an over-compressed mix is squashed no further: PLR down by 1 dB at most
    };
    const struct
    {
        const char* mix;
        Check check;
        int firstBand, lastBand; // the planted deviation's bands
        bool compare;
    } cases[] = {
        { "balanced", Check::lightTouch, 0, orv::toneBandCount - 1, false },
        { "low-end-plus6", Check::tone, 0, 5, false },       // 31.5 to 100 Hz
        { "top-end-minus6", Check::tone, 23, 27, false },    // 6.3 to 16 kHz
        { "boxy-300hz", Check::bump, 9, 11, false },         // 250 to 400 Hz
        { "wide-bass", Check::monoBass, 0, 6, false },
        { "quiet-24lufs", Check::loudness, 0, orv::toneBandCount - 1, true },
        { "over-compressed", Check::noMoreSquash, 0, orv::toneBandCount - 1, false },
    };

    juce::String table;
    table << "mix               dev in  dev out  shrink   HPF  low sh  mid bell  high sh   LUFS   dBTP  ceiling  mono<120 in/out  PLR in/out  passes\n";
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mix);
        const auto in = mix (c.mix), out = master (c.mix);
        const auto compareFolder = folder.getChildFile (juce::String (c.mix) + "-compare");
        juce::StringArray args { in.getFullPathName(), out.getFullPathName(), "--assist", "streaming", "--json", "--quiet" };
        if (c.compare)
            args.addArray ({ "--compare", compareFolder.getFullPathName() });
        const auto run = runTool (args);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_FALSE (hasAssertions (run)) << run.output;
        if (! out.existsAsFile())
        {
            ADD_FAILURE() << "no master written: " << run.output;
            continue;
        }
        const auto json = parseJson (run);
        const auto proposal = json["proposal"];
        const double ceiling = proposal["ceilingDbtp"];

        const auto before = analyse (in), after = analyse (out);
        const auto measured = levels (out);
        const double devIn = deviationOver (before, c.firstBand, c.lastBand);
        const double devOut = deviationOver (after, c.firstBand, c.lastBand);
        const double lowShelf = proposedValue (proposal, "zav-eq-lf-gain-db", 0.0);
        const double midBell = proposedValue (proposal, "zav-eq-mid-gain-db", 0.0);
        const double highShelf = proposedValue (proposal, "zav-eq-hf-gain-db", 0.0);
        const bool eqOn = proposedValue (proposal, "zav-eq-enabled", 0.0) >= 0.5;

        EXPECT_NEAR (measured.integratedLufs, streamingLufs, loudnessToleranceLu);
        EXPECT_LE (measured.truePeakDb, ceiling + peakToleranceDb);
        switch (c.check)
        {
            case Check::tone:
                EXPECT_LE (devOut, 0.4 * devIn) << "planted deviation " << devIn << " dB, left " << devOut << " dB";
                break;
            case Check::lightTouch:
                if (eqOn)
                {
                    for (const double gain : { lowShelf, midBell, highShelf })
                        EXPECT_LE (std::abs (gain), 1.5);
                }
                break;
            case Check::bump:
                EXPECT_LE (devOut, 0.75 * devIn) << "planted deviation " << devIn << " dB, left " << devOut << " dB";
                break;
            case Check::monoBass:
            {
                EXPECT_GE (after.stereo.monoLossBelow120Db, before.stereo.monoLossBelow120Db - 0.2);
                bool named = false;
                for (const auto& note : *proposal["notes"].getArray())
                    named = named || note.toString().contains ("mono");
                EXPECT_TRUE (named) << run.output;
                break;
            }
            case Check::noMoreSquash:
                EXPECT_GE (after.loudness.plrDb, before.loudness.plrDb - 1.0);
                break;
            case Check::loudness:
                break;
        }

        if (c.compare)
        {
            // Level-matched: both excerpts at the same loudness, the louder one turned down.
            const auto b = levels (compareFolder.getChildFile ("before.wav"));
            const auto a = levels (compareFolder.getChildFile ("after.wav"));
            EXPECT_NEAR (b.integratedLufs, a.integratedLufs, 0.2);
            EXPECT_NEAR (b.integratedLufs, levels (in).integratedLufs, 0.5); // the quieter one is the mix itself
            EXPECT_LT (a.samplePeakDb, 0.0);
        }

        auto cell = [] (double v, int width, int decimals = 2)
        {
            return (decimals > 0 ? juce::String (v, decimals) : juce::String (juce::roundToInt (v))).paddedLeft (' ', width);
        };
        table << juce::String (c.mix).paddedRight (' ', 16) << cell (devIn, 8) << cell (devOut, 9)
              << cell (devIn > 0.0 ? 100.0 * (1.0 - devOut / devIn) : 0.0, 6, 0) << " %"
              << cell (proposedValue (proposal, "zav-eq-hpf-hz", 0.0), 5, 0) << (eqOn ? " " : "*") << cell (lowShelf, 7)
              << cell (midBell, 10) << cell (highShelf, 9) << cell (measured.integratedLufs, 7) << cell (measured.truePeakDb, 7)
              << cell (ceiling, 9) << cell (before.stereo.monoLossBelow120Db, 9) << " /" << cell (after.stereo.monoLossBelow120Db, 6)
              << cell (before.loudness.plrDb, 7) << " /" << cell (after.loudness.plrDb, 5)
              << juce::String (json["target"]["passes"].size()).paddedLeft (' ', 8) << "\n";
    }
    std::cout << "\n" << table << "(dev: RMS deviation from the target over the planted bands, dB; EQ in dB, HPF in Hz, * EQ off)\n";
}

TEST_F (AssistTool, EveryIntentMeetsItsLoudnessUnderItsCeiling)
{
    for (const auto* intent : { "loud", "dynamic" })
    {
        SCOPED_TRACE (intent);
        const auto out = master (juce::String ("balanced-") + intent);
        const auto run = runTool ({ mix ("balanced").getFullPathName(), out.getFullPathName(), "--assist", intent, "--json", "--quiet" });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        ASSERT_TRUE (out.existsAsFile()) << run.output;
        const auto proposal = parseJson (run)["proposal"];
        const auto measured = levels (out);
        EXPECT_NEAR (measured.integratedLufs, static_cast<double> (proposal["targetLufs"]), loudnessToleranceLu);
        EXPECT_LE (measured.truePeakDb, static_cast<double> (proposal["ceilingDbtp"]) + peakToleranceDb);
        std::cout << intent << ": target " << proposal["targetLufs"].toString() << " LUFS, ceiling "
                  << proposal["ceilingDbtp"].toString() << " dBTP; master " << measured.integratedLufs << " LUFS, "
                  << measured.truePeakDb << " dBTP\n";
    }
}

TEST_F (AssistTool, AnAlbumGetsOneSettingAndMeetsTheTargetAsOneProgramme)
{
    const auto albumFolder = folder.getChildFile ("album");
    const auto run = runTool ({ "--album", albumFolder.getFullPathName(), mix ("balanced").getFullPathName(),
                                mix ("quiet-24lufs").getFullPathName(), "--assist", "--json", "--quiet" });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    const auto json = parseJson (run);
    EXPECT_TRUE (static_cast<bool> (json["album"])) << run.output;
    ASSERT_EQ (json["tracks"].size(), 2) << run.output;

    // One setting and one drive for both: the quiet track (4 dB under the other) stays clearly the
    // quieter one. The louder track meets the limiter harder, which takes some of the difference:
    // these mixes are all drums and hold 16 dB between peaks and loudness.
    const auto loud = albumFolder.getChildFile ("balanced.wav"), quiet = albumFolder.getChildFile ("quiet-24lufs.wav");
    ASSERT_TRUE (loud.existsAsFile() && quiet.existsAsFile()) << run.output;
    std::vector<std::unique_ptr<render::LevelAnalyser>> meters;
    for (const auto& f : { loud, quiet })
    {
        const auto contents = readAudioFile (f);
        meters.push_back (std::make_unique<render::LevelAnalyser> (2, contents.sampleRate, contents.audio.getNumSamples()));
        meters.back()->add (contents.audio, 0, contents.audio.getNumSamples());
    }
    EXPECT_NEAR (render::LevelAnalyser::combine ({ meters[0].get(), meters[1].get() }).integratedLufs, streamingLufs,
                 loudnessToleranceLu);
    EXPECT_GT (meters[0]->getSummary().integratedLufs - meters[1]->getSummary().integratedLufs, 1.0);
}

TEST_F (AssistTool, AReferenceOfAnotherBalanceIsMatchedInToneAndLoudness)
{
    const auto out = master ("balanced-to-reference");
    const auto run = runTool ({ mix ("balanced").getFullPathName(), out.getFullPathName(), "--reference",
                                mix ("reference-dark").getFullPathName(), "--json", "--quiet" });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    ASSERT_TRUE (out.existsAsFile()) << run.output;

    const auto reference = analyse (mix ("reference-dark"));
    const auto before = orv::compareTone (analyse (mix ("balanced")).tone, reference.tone);
    const auto after = orv::compareTone (analyse (out).tone, reference.tone);
    const double devIn = orv::deviationRmsDb (before, bandOf63Hz, bandOf8kHz);
    const double devOut = orv::deviationRmsDb (after, bandOf63Hz, bandOf8kHz);
    EXPECT_LE (devOut, 1.5) << "off the reference by " << devIn << " dB RMS before";
    const double referenceLufs = levels (mix ("reference-dark")).integratedLufs, outLufs = levels (out).integratedLufs;
    EXPECT_NEAR (outLufs, referenceLufs, loudnessToleranceLu);
    std::cout << "reference match: off the reference by " << devIn << " dB RMS (63 Hz to 8 kHz) before, " << devOut
              << " after; loudness " << outLufs << " LUFS against the reference's " << referenceLufs << "\n";
}

TEST_F (AssistTool, TheSameFileGivesTheSameProposal)
{
    const juce::StringArray args { "--analyse", mix ("low-end-plus6").getFullPathName(), "--assist", "streaming", "--json" };
    const auto first = runTool (args), second = runTool (args);
    ASSERT_EQ (first.exitCode, 0) << first.output;
    ASSERT_EQ (second.exitCode, 0) << second.output;
    const auto a = parseJson (first)["proposal"], b = parseJson (second)["proposal"];
    ASSERT_TRUE (a.isObject()) << first.output;
    EXPECT_EQ (juce::JSON::toString (a), juce::JSON::toString (b));
    EXPECT_EQ (a["digest"].toString().length(), 16);
}

TEST_F (AssistTool, InputItCannotWorkFromIsRefusedWithNothingRendered)
{
    ScratchFolder scratch;
    const double rate = 48000.0;
    juce::AudioBuffer<float> silence (2, static_cast<int> (10 * rate));
    silence.clear();
    writeAudioFile (scratch["silence.wav"], silence, rate, 24);
    writeAudioFile (scratch["short.wav"], simpleMix (rate, 2.0, 2), rate, 24);
    writeAudioFile (scratch["8k.wav"], simpleMix (8000.0, 10.0, 2), 8000.0, 24);
    const auto mixFile = mix ("balanced").getFullPathName();

    const struct
    {
        const char* what;
        juce::StringArray args;
        const char* names; // a word the message must hold
    } cases[] = {
        { "silence", { scratch["silence.wav"].getFullPathName(), "--assist" }, "silence.wav" },
        { "shorter than 3 s", { scratch["short.wav"].getFullPathName(), "--assist" }, "short.wav" },
        { "8 kHz", { scratch["8k.wav"].getFullPathName(), "--assist" }, "8k.wav" },
        { "silent reference", { mixFile, "--reference", scratch["silence.wav"].getFullPathName() }, "reference" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto args = c.args;
        args.insert (1, scratch["out.wav"].getFullPathName());
        args.add ("--quiet");
        const auto run = runTool (args);
        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.output.contains (c.names)) << run.output;
        EXPECT_TRUE (run.output.contains ("nothing was rendered")) << run.output;
        EXPECT_FALSE (scratch["out.wav"].exists());
        EXPECT_FALSE (hasAssertions (run)) << run.output;
    }
}

TEST_F (AssistTool, MonoAnd384kHzAreMastered)
{
    ScratchFolder scratch;
    const struct
    {
        const char* what;
        double rate;
        int channels;
        double seconds;
    } cases[] = { { "mono", 48000.0, 1, 8.0 }, { "384 kHz", 384000.0, 2, 4.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeAudioFile (scratch["in.wav"], simpleMix (c.rate, c.seconds, c.channels), c.rate, 24);
        const auto run = runTool ({ scratch["in.wav"].getFullPathName(), scratch["out.wav"].getFullPathName(), "--assist", "--json",
                                    "--quiet" });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        ASSERT_TRUE (scratch["out.wav"].existsAsFile()) << run.output;
        EXPECT_EQ (readAudioFile (scratch["out.wav"]).sampleRate, c.rate);
        EXPECT_NEAR (levels (scratch["out.wav"]).integratedLufs, streamingLufs, loudnessToleranceLu);
        scratch["out.wav"].deleteFile();
    }
}
} // namespace
} // namespace orvane::test
