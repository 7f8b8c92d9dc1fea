// The render tool end to end: files in, the built bundle hosted as a DAW hosts it, files out.

#include "HostTestSupport.h"

#include "Render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orvane::test
{
namespace
{
// Drives the render tool as a separate process through runTool, then checks its exit code, its
// standard error lines, its JSON summary and the files it writes. Each test makes its own
// ScratchFolder and names files in it with scratch[...], so one test's inputs and outputs never
// meet another's. Signals are built in memory: an impulse-and-burst pattern for timing and a
// synthetic mix for loudness. They are written with writeAudioFile, rendered, then read back with
// readAudioFile, and are either compared sample by sample or measured again through
// render::LevelAnalyser.
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// Returns the index of the largest absolute sample on one channel. Only a strictly larger value
// replaces best, so a tie keeps the earliest index. An empty buffer returns 0 without reading
// anything.
int peakIndex (const juce::AudioBuffer<float>& audio, int channel)
{
    int best = 0;
    for (int i = 1; i < audio.getNumSamples(); ++i)
        if (std::abs (audio.getSample (channel, i)) > std::abs (audio.getSample (channel, best)))
            best = i;
    return best;
}

// Sums squared samples over [start, end), clamped to the buffer on both sides. Callers can
// therefore pass windows such as impulseAt - 100 or a start of 0 without range checks. One factor
// is cast so the product is formed in double.
double energy (const juce::AudioBuffer<float>& audio, int channel, int start, int end)
{
    double sum = 0.0;
    for (int i = std::max (0, start); i < std::min (end, audio.getNumSamples()); ++i)
        sum += audio.getSample (channel, i) * static_cast<double> (audio.getSample (channel, i));
    return sum;
}

// Gives the error energy relative to the reference energy in dB over [start, end), with no
// clamping, so the range must lie inside both buffers. For example, signal energy 1 with residual
// energy 1e-4 gives -40 dB. The 1e-30 floors keep the logarithm finite: an exact match gives about
// -300 dB, and silence on both sides gives 0 dB.
double residualDb (const juce::AudioBuffer<float>& expected, int expectedChannel, const juce::AudioBuffer<float>& actual,
                   int actualChannel, int start, int end)
{
    double signal = 0.0, residual = 0.0;
    for (int i = start; i < end; ++i)
    {
        const double e = expected.getSample (expectedChannel, i);
        const double d = actual.getSample (actualChannel, i) - e;
        signal += e * e;
        residual += d * d;
    }
    return 10.0 * std::log10 (std::max (residual, 1e-30) / std::max (signal, 1e-30));
}

// Opposite impulses on the two channels, then a windowed burst of 440 Hz and 2.5 kHz well below
// the oversampling filters' band edge.
constexpr int leftImpulseAt = 1000, rightImpulseAt = 1500, burstStart = 4000, burstLength = 8000;

// Builds half a second of audio: a +0.5 impulse on channel 0 and a -0.5 impulse on channel 1 at a
// different index, then a Hann-windowed two-tone burst that is negated on channel 1. Because the
// impulses sit at different positions, a swapped or merged channel moves the peak that the tests
// look for.
juce::AudioBuffer<float> alignmentSignal (double sampleRate, int channels)
{
    // At 48 kHz this is 24000 samples and at 44.1 kHz it is 22050, so the burst, which ends at
    // sample 12000, always fits.
    const int length = static_cast<int> (sampleRate / 2);
    juce::AudioBuffer<float> audio (channels, length);
    audio.clear();
    // An impulse of 0.5 carries energy 0.25, which is the reference the bypass test divides by.
    audio.setSample (0, leftImpulseAt, 0.5f);
    // Mono input gets only the left impulse; the burst loop below still fills every channel.
    if (channels > 1)
        audio.setSample (1, rightImpulseAt, -0.5f);

    for (int i = 0; i < burstLength; ++i)
    {
        const double t = i / sampleRate;
        // Hann window, 0 at i = 0 and 1 at burstLength / 2, so the burst starts and ends without a
        // step.
        const double window = 0.5 - 0.5 * std::cos (twoPi * i / burstLength);
        const double value = window * (0.15 * std::sin (twoPi * 440.0 * t) + 0.1 * std::sin (twoPi * 2500.0 * t));
        // Channel 0 gets the burst as is and every other channel gets it negated.
        for (int ch = 0; ch < channels; ++ch)
            audio.setSample (ch, burstStart + i, static_cast<float> (ch == 0 ? value : -value));
    }
    return audio;
}

// Something like a mix: a decaying kick twice a second, a bass line and pink noise swelling
// slowly, different on the two channels.
juce::AudioBuffer<float> musicLike (double sampleRate, double seconds, double gainDb, int seed)
{
    // The seed fixes the Random sequence, so the same seed always yields the same buffer.
    juce::Random random (seed);
    // For example, 44100 Hz for 6 s gives 264600 frames.
    const int length = static_cast<int> (sampleRate * seconds);
    juce::AudioBuffer<float> audio (2, length);
    // gainDb scales the whole mix; -6 dB is a gain of about 0.501.
    const double gain = juce::Decibels::decibelsToGain (gainDb);
    // Three filter states per channel, starting at zero and carried from sample to sample.
    double pink[2][3] {};
    for (int i = 0; i < length; ++i)
    {
        const double t = i / sampleRate;
        // beat restarts every 0.5 s, which puts a kick onset twice a second.
        const double beat = std::fmod (t, 0.5);
        // The amplitude decays as exp(-25 beat), and the frequency term starts at 130 Hz at each
        // onset and falls toward 50 Hz.
        const double kick = 0.6 * std::exp (-beat * 25.0) * std::sin (twoPi * (50.0 + 80.0 * std::exp (-beat * 40.0)) * beat);
        // Even seeds use a 110 Hz bass and odd seeds 98 Hz, so two tracks with neighbouring seeds
        // differ.
        const double bass = 0.15 * std::sin (twoPi * (seed % 2 == 0 ? 110.0 : 98.0) * t);
        // The swell ranges from 0.2 to 1.0 at 0.3 Hz and only scales the noise.
        const double swell = 0.6 + 0.4 * std::sin (twoPi * 0.3 * t);
        for (int ch = 0; ch < 2; ++ch)
        {
            // Paul Kellet's economy pink-noise filter.
            const double white = random.nextDouble() * 2.0 - 1.0;
            // Each channel keeps its own filter state and draws its own white sample, with the
            // draws interleaved channel 0 then channel 1, so only the noise differs between
            // channels.
            auto& b = pink[ch];
            b[0] = 0.99765 * b[0] + white * 0.0990460;
            b[1] = 0.96300 * b[1] + white * 0.2965164;
            b[2] = 0.57000 * b[2] + white * 1.0526913;
            const double noise = (b[0] + b[1] + b[2] + white * 0.1848) * 0.05 * swell;
            // Kick and bass are identical on both channels; gain applies to the sum.
            audio.setSample (ch, i, static_cast<float> (gain * (kick + bass + noise)));
        }
    }
    return audio;
}

// Builds one LevelAnalyser per file, feeds it the whole file in one add call, and merges all of
// them with LevelAnalyser::combine, which the tests use for album-wide figures. The analysers are
// owned by meters while parts holds raw pointers to them, so meters must outlive the combine call.
// Two channels are fixed, which matches every file passed here.
render::LevelSummary measure (const std::vector<juce::File>& files)
{
    std::vector<std::unique_ptr<render::LevelAnalyser>> meters;
    std::vector<const render::LevelAnalyser*> parts;
    for (const auto& file : files)
    {
        const auto contents = readAudioFile (file);
        meters.push_back (std::make_unique<render::LevelAnalyser> (2, contents.sampleRate, contents.audio.getNumSamples()));
        meters.back()->add (contents.audio, 0, contents.audio.getNumSamples());
        parts.push_back (meters.back().get());
    }
    return render::LevelAnalyser::combine (parts);
}

// Keeps the text from the first '{' to the last '}' inclusive, so warning or progress lines around
// the JSON are dropped before parsing.
juce::var parseJson (const ToolRun& run)
{
    return juce::JSON::parse (run.output.fromFirstOccurrenceOf ("{", true, false).upToLastOccurrenceOf ("}", true, false));
}

// Scans every output line for JUCE assertion or leak reports, which can appear even when the tool
// exits with 0.
bool hasOtherAssertions (const ToolRun& run)
{
    for (const auto& line : run.lines())
        if (line.contains ("JUCE Assertion failure") || line.contains ("Leaked objects"))
            return true;
    return false;
}

// Renders each case with the plug-in bypassed and expects the input back at the same sample
// positions, at the same rate, in float, as two channels.
TEST (RenderTool, BypassGivesTheInputBackSampleAligned)
{
    const struct
    {
        const char* what;
        double sampleRate;
        int channels;
        juce::StringArray args;
    } cases[] = {
        { "defaults at 48 kHz", 48000.0, 2, {} },
        { "lookahead off at 44.1 kHz", 44100.0, 2, { "--set", "zav-lim-lookahead-enabled=0" } },
        { "20 ms lookahead", 48000.0, 2, { "--set", "zav-lim-lookahead-ms=20" } },
        { "mono input in 100-sample blocks", 48000.0, 1, { "--block", "100" } },
        { "96 kHz in 4097-sample blocks", 96000.0, 2, { "--block", "4097" } },
    };

    // One folder serves all cases; in.wav and out.wav are overwritten on each pass.
    ScratchFolder scratch;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto input = alignmentSignal (c.sampleRate, c.channels);
        writeAudioFile (scratch["in.wav"], input, c.sampleRate, 32);

        // The bypass arguments come first and the case's own arguments are appended after them.
        juce::StringArray args { scratch["in.wav"].getFullPathName(), scratch["out.wav"].getFullPathName(), "--quiet",
                                 "--set", "zav-bypass=1" };
        args.addArray (c.args);
        const auto run = runTool (args);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_FALSE (hasOtherAssertions (run)) << run.output;

        const auto output = readAudioFile (scratch["out.wav"]);
        // Even mono input must come back as two channels.
        ASSERT_EQ (output.audio.getNumChannels(), 2);
        ASSERT_EQ (output.audio.getNumSamples(), input.getNumSamples());
        EXPECT_EQ (output.sampleRate, c.sampleRate);
        EXPECT_TRUE (output.isFloat);

        for (int ch = 0; ch < 2; ++ch)
        {
            SCOPED_TRACE (ch == 0 ? "left" : "right");
            // With mono input, both output channels are compared against input channel 0, so both
            // expect the left impulse position.
            const int inputChannel = std::min (ch, c.channels - 1);
            const int impulseAt = inputChannel == 0 ? leftImpulseAt : rightImpulseAt;
            // A peak at exactly the input's index means latency was compensated to the sample.
            EXPECT_EQ (peakIndex (output.audio, ch), impulseAt);

            // A full-band impulse loses only what lies above the oversampling filters' band edge,
            // and nothing of it lands anywhere else.
            const double impulseEnergy = energy (output.audio, ch, impulseAt - 100, impulseAt + 100);
            // Energy within 100 samples of the impulse must stay within 0.5 dB of the 0.25 that
            // went in.
            EXPECT_NEAR (10.0 * std::log10 (impulseEnergy / 0.25), 0.0, 0.5);
            // Everything before the impulse window and between it and the burst must sum below
            // 1e-8. That rules out ringing more than 100 samples away and any echo of the impulse.
            EXPECT_LT (energy (output.audio, ch, 0, impulseAt - 100) + energy (output.audio, ch, impulseAt + 100, burstStart - 100),
                       1e-8);

            // The burst is compared sample by sample, and the error must be at least 40 dB below
            // the signal, which is an energy ratio under 1e-4.
            EXPECT_LT (residualDb (input, inputChannel, output.audio, ch, burstStart, burstStart + burstLength), -40.0);
        }
    }
}

// With --no-latency-comp, the JSON reports the latency with latencyCompensated false, and the
// output is the plug-in's stream shifted later by exactly that many samples.
TEST (RenderTool, WithoutLatencyCompensationTheRawStreamIsKept)
{
    ScratchFolder scratch;
    const auto input = alignmentSignal (48000.0, 2);
    writeAudioFile (scratch["in.wav"], input, 48000.0, 32);

    const auto run = runTool ({ scratch["in.wav"].getFullPathName(), scratch["out.wav"].getFullPathName(), "--quiet",
                                "--json", "--no-latency-comp", "--set", "zav-bypass=1" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // Same brace slicing as parseJson.
    const auto json = juce::JSON::parse (run.output.fromFirstOccurrenceOf ("{", true, false).upToLastOccurrenceOf ("}", true, false));
    const int latency = json["latencySamples"];
    EXPECT_EQ (latency, 4190);
    EXPECT_FALSE (static_cast<bool> (json["latencyCompensated"]));

    const auto output = readAudioFile (scratch["out.wav"]);
    // The length still matches the input even though the content is delayed.
    ASSERT_EQ (output.audio.getNumSamples(), input.getNumSamples());
    EXPECT_EQ (peakIndex (output.audio, 0), leftImpulseAt + latency);
    EXPECT_EQ (peakIndex (output.audio, 1), rightImpulseAt + latency);
}

// Each malformed argument list or unusable file must give exactly one error line and the expected
// exit code. Both existing outputs must be left untouched, and no hidden temporary file may
// remain. In the table, command-line mistakes exit with 2 and files that cannot be read or used
// exit with 1.
TEST (RenderTool, BadInputGetsAOneLineErrorAndLeavesAnExistingOutputAlone)
{
    ScratchFolder scratch;
    const auto in = scratch["in.wav"].getFullPathName();
    const auto out = scratch["out.wav"];
    // A valid 24-bit input used by every case that should fail on something else.
    writeAudioFile (scratch["in.wav"], alignmentSignal (48000.0, 2), 48000.0, 24);
    // Six channels, for the channel-count refusal.
    juce::AudioBuffer<float> sixChannels (6, 4800);
    sixChannels.clear();
    writeAudioFile (scratch["six.wav"], sixChannels, 48000.0, 16);
    // Text under a .wav name, for the format check.
    scratch["notaudio.wav"].replaceWithText ("these are not samples");
    scratch["fake.vst3"].replaceWithText ("not a plug-in");
    // A folder shaped like a Linux VST3 bundle whose .so is plain text.
    scratch["fake-bundle.vst3/Contents/x86_64-linux"].createDirectory();
    scratch["fake-bundle.vst3/Contents/x86_64-linux/fake-bundle.so"].replaceWithText ("not a library either");

    // Written into out.wav and out.flac before every case and checked afterwards, so any overwrite
    // or truncation is caught.
    const juce::String precious ("an earlier master that must survive");
    // An output path inside a folder that does not exist.
    const auto missingFolderOut = scratch.get().getChildFile ("missing/out.wav").getFullPathName();

    const struct
    {
        juce::StringArray args;
        int exitCode;
        const char* message;
    } cases[] = {
        { { in }, 2, "expected two file names" },
        { { in, out.getFullPathName(), "--frob" }, 2, "unknown option '--frob'" },
        { { scratch["missing.wav"].getFullPathName(), out.getFullPathName() }, 1, "no such file" },
        { { scratch.get().getFullPathName(), out.getFullPathName() }, 1, "it is a folder" },
        { { scratch["notaudio.wav"].getFullPathName(), out.getFullPathName() }, 1, "is not a WAV, AIFF or FLAC file" },
        { { scratch["six.wav"].getFullPathName(), out.getFullPathName() }, 1, "has 6 channels" },
        { { in, scratch["out.mp3"].getFullPathName() }, 2, "must end in .wav, .aif, .aiff or .flac" },
        { { in, missingFolderOut }, 1, "no such folder" },
        { { in, out.getFullPathName(), "--set", "zav-nope=1" }, 2, "unknown parameter 'zav-nope'" },
        { { in, out.getFullPathName(), "--set", "zav-comp-ratio=four" }, 2, "'four' is not a number" },
        { { in, out.getFullPathName(), "--set", "zav-comp-ratio=nan" }, 2, "'nan' is not a number" },
        { { in, out.getFullPathName(), "--set", "zav-comp-ratio" }, 2, "--set takes ID=VALUE" },
        { { in, out.getFullPathName(), "--block", "0" }, 2, "--block takes a whole number" },
        { { in, out.getFullPathName(), "--bits", "20" }, 2, "--bits takes 16, 24 or 32f" },
        { { in, scratch["out.flac"].getFullPathName(), "--bits", "32f" }, 2, "cannot hold 32-bit float" },
        { { in, out.getFullPathName(), "--plugin", scratch["missing.vst3"].getFullPathName() }, 1, "no plug-in at" },
        { { in, out.getFullPathName(), "--plugin", scratch["fake.vst3"].getFullPathName() }, 1, "is not a VST3 plug-in" },
        { { in, out.getFullPathName(), "--plugin", scratch["fake-bundle.vst3"].getFullPathName() }, 1, "is not a VST3 plug-in" },
        { { in, out.getFullPathName(), "--plugin", scratch.get().getFullPathName() }, 1, "is not a VST3 plug-in" },
        { { in, out.getFullPathName(), "--state", scratch["notaudio.wav"].getFullPathName() }, 1, "not a VST3 preset file" },
        { { in, out.getFullPathName(), "--state", scratch["missing.vstpreset"].getFullPathName() }, 1, "cannot read state file" },
        { { in, out.getFullPathName(), "--target-lufs", "5" }, 2, "--target-lufs takes -70 to 0 LUFS" },
        { { in, out.getFullPathName(), "--max-true-peak", "-1" }, 2, "--max-true-peak goes with --target-lufs" },
        { { in, out.getFullPathName(), "--target-lufs", "-14", "--max-true-peak", "-9" }, 2, "--max-true-peak takes -6 to 0" },
        { { "--album", scratch.get().getFullPathName() }, 2, "--album needs the input files" },
        { { "--album", scratch.get().getFullPathName(), in, "--jobs", "0" }, 2, "--jobs takes a whole number" },
        { { "--album", out.getFullPathName(), in }, 2, "--album takes a folder" },
        { { "--album", scratch["album"].getFullPathName(), in, in }, 2, "two inputs would both be written to" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        // The files are restored on every pass, so each case is judged on its own.
        out.replaceWithText (precious);
        scratch["out.flac"].replaceWithText (precious);

        const auto run = runTool (c.args);
        EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
        const auto lines = run.lines();
        // Exactly one line of output, with nothing else printed alongside the error.
        ASSERT_EQ (lines.size(), 1) << run.output;
        EXPECT_TRUE (lines[0].startsWith ("orvane-render: error: ")) << lines[0];
        EXPECT_TRUE (lines[0].contains (c.message)) << lines[0];

        EXPECT_EQ (out.loadFileAsString(), precious);
        EXPECT_EQ (scratch["out.flac"].loadFileAsString(), precious);
        // The refused .mp3 output is never created, not even empty.
        EXPECT_FALSE (scratch["out.mp3"].exists());
        // Counting with and without ignoreHiddenFiles gives equal numbers only when no hidden file
        // is present in the folder.
        EXPECT_EQ (scratch.get().getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"),
                   scratch.get().getNumberOfChildFiles (juce::File::findFiles, "*"))
            << "no half-written temporary file is left behind";
    }
}

// Output keeps the input's sample rate and bit depth unless --bits says otherwise. FLAC falls back
// to 24-bit with a warning for float input, and mono input comes out as stereo.
TEST (RenderTool, KeepsRateAndDepthUnlessToldOtherwise)
{
    const struct
    {
        const char* in;
        int inChannels, inBits;
        double rate;
        const char* out;
        juce::StringArray args;
        int outBits;
        bool outFloat;
        const char* warning; // expected on standard error, or empty
    } cases[] = {
        { "mono16.wav", 1, 16, 44100.0, "out.wav", {}, 16, false, "" },
        { "float.wav", 2, 32, 48000.0, "out.flac", {}, 24, false, "FLAC files cannot hold 32-bit float samples; writing 24-bit" },
        { "in24.flac", 2, 24, 96000.0, "out.aiff", { "--bits", "16" }, 16, false, "" },
        { "in24.aif", 2, 24, 88200.0, "out.wav", { "--bits", "32f" }, 32, true, "" },
        { "in16.flac", 2, 16, 48000.0, "out.flac", {}, 16, false, "" },
    };

    ScratchFolder scratch;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.in) + " -> " + c.out);
        // A quarter second of a 1 kHz sine at 0.25 on every input channel; for example, 44100 / 4
        // gives 11025 frames.
        juce::AudioBuffer<float> input (c.inChannels, static_cast<int> (c.rate / 4));
        for (int ch = 0; ch < c.inChannels; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                input.setSample (ch, i, static_cast<float> (0.25 * std::sin (twoPi * 1000.0 * i / c.rate)));
        writeAudioFile (scratch[c.in], input, c.rate, c.inBits);

        juce::StringArray args { scratch[c.in].getFullPathName(), scratch[c.out].getFullPathName(), "--quiet" };
        args.addArray (c.args);
        const auto run = runTool (args);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        // An empty warning string means no warning may appear at all; otherwise the prefixed text
        // must appear.
        if (*c.warning != 0)
            EXPECT_TRUE (run.output.contains (juce::String ("orvane-render: warning: ") + c.warning)) << run.output;
        else
            EXPECT_FALSE (run.output.contains ("warning:")) << run.output;

        const auto output = readAudioFile (scratch[c.out]);
        EXPECT_EQ (output.sampleRate, c.rate);
        EXPECT_EQ (output.bits, c.outBits);
        EXPECT_EQ (output.isFloat, c.outFloat);
        // Every output has two channels, including the mono16.wav case.
        EXPECT_EQ (output.audio.getNumChannels(), 2);
        EXPECT_EQ (output.audio.getNumSamples(), input.getNumSamples());
    }
}

TEST (RenderTool, SummaryMeasuresPeakTruePeakAndLoudness)
{
    // A stereo 1 kHz sine peaking at -20 dBFS measures -20 LUFS (the EBU's own reference case).
    ScratchFolder scratch;
    constexpr double rate = 48000.0;
    // Three seconds of stereo, 144000 frames at 48 kHz.
    juce::AudioBuffer<float> sine (2, static_cast<int> (rate * 3));
    const float amplitude = juce::Decibels::decibelsToGain (-20.0f);
    for (int i = 0; i < sine.getNumSamples(); ++i)
    {
        // The quarter-sample offset keeps every sample off the crest. The nearest sample lies
        // 1/192 of a cycle away, about 0.005 dB low, which is well inside the sample-peak
        // tolerance.
        const auto value = static_cast<float> (amplitude * std::sin (twoPi * 1000.0 * (i + 0.25) / rate));
        sine.setSample (0, i, value);
        sine.setSample (1, i, value);
    }
    writeAudioFile (scratch["sine.wav"], sine, rate, 32);

    // Without --quiet, other lines surround the JSON, and the slicing below drops them.
    const auto run = runTool ({ scratch["sine.wav"].getFullPathName(), scratch["out.wav"].getFullPathName(), "--json",
                                "--set", "zav-bypass=1" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto json = juce::JSON::parse (run.output.fromFirstOccurrenceOf ("{", true, false).upToLastOccurrenceOf ("}", true, false));
    ASSERT_TRUE (json.isObject()) << run.output;

    EXPECT_EQ (json["plugin"]["name"].toString(), "Orvane");
    EXPECT_EQ (json["plugin"]["version"].toString(), "0.8.2");
    // Latency is reported and, by default, compensated.
    EXPECT_EQ (static_cast<int> (json["latencySamples"]), 4190);
    EXPECT_TRUE (static_cast<bool> (json["latencyCompensated"]));
    EXPECT_GT (static_cast<double> (json["realTimeFactor"]), 0.0);

    // With bypass on, input and output should both read -20 on every measure.
    for (const auto* side : { "input", "output" })
    {
        SCOPED_TRACE (side);
        const auto& levels = json[side];
        // The sample count covers the whole file on both sides.
        EXPECT_EQ (static_cast<int> (levels["samples"]), sine.getNumSamples());
        EXPECT_NEAR (static_cast<double> (levels["samplePeakDbfs"]), -20.0, 0.05);
        EXPECT_NEAR (static_cast<double> (levels["truePeakDbtp"]), -20.0, 0.1);
        EXPECT_NEAR (static_cast<double> (levels["integratedLufs"]), -20.0, 0.1);
    }

    // Silence has no level at all, which JSON can only say as null.
    juce::AudioBuffer<float> silence (2, static_cast<int> (rate));
    // A cleared buffer, with no bypass this time.
    silence.clear();
    writeAudioFile (scratch["silence.wav"], silence, rate, 16);
    const auto quiet = runTool ({ scratch["silence.wav"].getFullPathName(), scratch["out.wav"].getFullPathName(), "--json" });
    ASSERT_EQ (quiet.exitCode, 0) << quiet.output;
    const auto silentJson = juce::JSON::parse (quiet.output.fromFirstOccurrenceOf ("{", true, false).upToLastOccurrenceOf ("}", true, false));
    // JSON null parses to a void var, so isVoid is the check for it.
    EXPECT_TRUE (silentJson["input"]["integratedLufs"].isVoid());
    EXPECT_TRUE (silentJson["input"]["samplePeakDbfs"].isVoid());
}

// An out-of-range --set value is clamped with a warning. The clamped value and the other settings
// are saved in a preset, and --list-params reads them back from it.
TEST (RenderTool, SettingsAreClampedWithAWarningAndTravelInTheSavedState)
{
    ScratchFolder scratch;
    writeAudioFile (scratch["in.wav"], alignmentSignal (48000.0, 2), 48000.0, 24);
    const auto preset = scratch["settings.vstpreset"].getFullPathName();

    // A ratio of 40 is outside its range, and the architecture is set by number.
    const auto run = runTool ({ scratch["in.wav"].getFullPathName(), scratch["out.wav"].getFullPathName(), "--quiet",
                                "--set", "zav-comp-ratio=40", "--set", "zav-comp-architecture=3", "--save-state", preset });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("orvane-render: warning: zav-comp-ratio=40 is outside 1 to 20; using 20")) << run.output;

    // With --state, --list-params shows the preset's values instead of the defaults.
    const auto listed = runTool ({ "--list-params", "--state", preset });
    ASSERT_EQ (listed.exitCode, 0) << listed.output;
    juce::StringArray rows;
    for (const auto& line : listed.lines())
        if (line.startsWith ("zav-"))
            rows.add (line);
    // The list has a fixed length and order, checked at its first and last rows.
    ASSERT_EQ (rows.size(), 83) << listed.output;
    EXPECT_TRUE (rows[0].startsWith ("zav-bypass "));
    EXPECT_TRUE (rows[82].startsWith ("zav-lim-lookahead-ms "));

    // Matches on the ID followed by a space, so an ID that begins another, longer ID cannot match
    // it. It returns an empty String when the ID is absent, so a failed expectation prints
    // nothing.
    const auto row = [&rows] (const juce::String& id)
    {
        for (const auto& r : rows)
            if (r.startsWith (id + " "))
                return r;
        return juce::String();
    };
    // ID, name, current value, default, range.
    EXPECT_TRUE (row ("zav-comp-ratio").matchesWildcard ("zav-comp-ratio*Comp Ratio*20.0*:1*2.0*:1*1..20", false)) << row ("zav-comp-ratio");
    // The architecture is shown by name, not by the number it was set with.
    EXPECT_TRUE (row ("zav-comp-architecture").contains ("Radi-Dizodi III")) << row ("zav-comp-architecture");
    // Values as a person reads them; the range stays in the units --set takes.
    EXPECT_TRUE (row ("zav-eq-mid-freq-hz").matchesWildcard ("*EQ Mid Freq*4000 Hz*4000 Hz*500..7000", false)) << row ("zav-eq-mid-freq-hz");
    EXPECT_TRUE (row ("zav-lim-ceiling-db").contains (" -0.95 dB ")) << row ("zav-lim-ceiling-db");
    // The value is shown as a percentage, while the range stays 0..1 as --set takes it.
    EXPECT_TRUE (row ("zav-comp-motion").matchesWildcard ("*Comp Motion*62 %*62 %*0..1", false)) << row ("zav-comp-motion");
}

// --demo takes a folder and writes both a generated input and its render into it.
TEST (RenderTool, DemoRendersABuiltInMix)
{
    ScratchFolder scratch;
    const auto run = runTool ({ "--demo", scratch.get().getFullPathName(), "--json" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto input = readAudioFile (scratch["orvane-demo-input.wav"]);
    const auto output = readAudioFile (scratch["orvane-demo-output.wav"]);
    EXPECT_EQ (input.sampleRate, 48000.0);
    EXPECT_EQ (input.audio.getNumChannels(), 2);
    // The generated input must run longer than five seconds.
    EXPECT_GT (input.audio.getNumSamples(), 48000 * 5);
    EXPECT_EQ (output.audio.getNumSamples(), input.audio.getNumSamples());

    const auto json = juce::JSON::parse (run.output.fromFirstOccurrenceOf ("{", true, false).upToLastOccurrenceOf ("}", true, false));
    const double inputLoudness = json["input"]["integratedLufs"];
    const double outputLoudness = json["output"]["integratedLufs"];
    // The bounds are loose: the demo only has to land in a plausible loudness range.
    EXPECT_GT (inputLoudness, -30.0);
    EXPECT_LT (inputLoudness, -10.0);
    EXPECT_GT (outputLoudness, -30.0);
}

// For each target, the tool must reach the loudness within a few passes while keeping the true
// peak under the ceiling, checked both from its JSON and by measuring the written file again.
TEST (RenderTool, FindsTheDriveForALoudnessTargetUnderTheCeiling)
{
    ScratchFolder scratch;
    constexpr double rate = 44100.0;
    // Six seconds of the synthetic mix at -6 dB, stored as 32-bit.
    writeAudioFile (scratch["in.wav"], musicLike (rate, 6.0, -6.0, 1), rate, 32);

    for (const double target : { -9.0, -14.0, -23.0 })
    {
        SCOPED_TRACE ("target " + juce::String (target));
        // Each target overwrites the same out.wav.
        const auto out = scratch["out.wav"];
        const auto run = runTool ({ scratch["in.wav"].getFullPathName(), out.getFullPathName(), "--quiet", "--json",
                                    "--target-lufs", juce::String (target) });
        const auto json = parseJson (run);
        // This is an assertion, so the JSON lookups below only run when a target object exists;
        // the exit code is then only an expectation.
        ASSERT_TRUE (json["target"].isObject()) << run.output;

        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (static_cast<bool> (json["target"]["reached"])) << run.output;
        // passes is an array, and the search may take at most six.
        EXPECT_LE (json["target"]["passes"].size(), 6) << run.output;

        // Measured again from the file itself.
        const auto levels = measure ({ out });
        EXPECT_NEAR (levels.integratedLufs, target, 0.3);
        const double ceiling = json["ceilingDbtp"];
        // The ceiling reported is the default -0.95 dBTP.
        EXPECT_NEAR (ceiling, -0.95, 0.001);
        // A 0.01 dB margin allows for the difference between the tool's true-peak figure and the
        // one measured again.
        EXPECT_LE (levels.truePeakDb, ceiling + 0.01);
        EXPECT_TRUE (static_cast<bool> (json["truePeakHeld"])) << run.output;
        // The tool's own loudness figure must match the file's within 0.01 LU.
        EXPECT_NEAR (static_cast<double> (json["output"]["integratedLufs"]), levels.integratedLufs, 0.01);
    }
}

// A track too quiet to reach -3 LUFS ends with exit code 3 and a reason. The file still holds the
// render closest to the target, which is the one at the top of the drive range.
TEST (RenderTool, AnUnreachableTargetSaysWhatStoppedItAndKeepsTheClosestRender)
{
    ScratchFolder scratch;
    constexpr double rate = 44100.0;
    // Four seconds at -45 dB, far too quiet to reach -3 LUFS.
    writeAudioFile (scratch["quiet.wav"], musicLike (rate, 4.0, -45.0, 2), rate, 24);

    const auto out = scratch["out.wav"];
    const auto run = runTool ({ scratch["quiet.wav"].getFullPathName(), out.getFullPathName(), "--quiet", "--target-lufs", "-3" });
    EXPECT_EQ (run.exitCode, 3) << run.output;
    EXPECT_TRUE (run.output.contains ("orvane-render: error: target -3.00 LUFS not reached: stopped by the upper end of the drive range"))
        << run.output;
    // A result line is printed even under --quiet.
    EXPECT_TRUE (run.output.contains ("result  ")) << run.output;
    ASSERT_TRUE (out.existsAsFile());

    // The closest render is the one at the top of the range, and it is what the file holds.
    const auto json = parseJson (runTool ({ scratch["quiet.wav"].getFullPathName(), out.getFullPathName(), "--quiet", "--json",
                                            "--target-lufs", "-3" }));
    EXPECT_FALSE (static_cast<bool> (json["target"]["reached"]));
    EXPECT_EQ (json["target"]["stoppedBy"].toString(), "highest-drive");
    EXPECT_NEAR (static_cast<double> (json["target"]["drive"]), 24.0, 0.001);
    EXPECT_NEAR (static_cast<double> (json["target"]["limiterInputDb"]), 12.0, 0.001);
    EXPECT_NEAR (static_cast<double> (json["target"]["dynamicsOutputDb"]), 12.0, 0.001);
    const auto levels = measure ({ out });
    // The file on disk is the render the JSON describes.
    EXPECT_NEAR (levels.integratedLufs, static_cast<double> (json["target"]["integratedLufs"]), 0.05);
    // Even the closest render stays well short of the target.
    EXPECT_LT (levels.integratedLufs, -6.0);
}

// Two tracks are levelled as one album: together they reach the target while keeping their
// relative loudness. The files written must be byte-identical with one job and with two.
TEST (RenderTool, AlbumKeepsTheTracksApartAndIsTheSameWithAnyNumberOfJobs)
{
    ScratchFolder scratch;
    constexpr double rate = 44100.0;
    // Two tracks with gains 8 dB apart and different seeds.
    writeAudioFile (scratch["loud.wav"], musicLike (rate, 4.0, -8.0, 3), rate, 24);
    writeAudioFile (scratch["quiet.wav"], musicLike (rate, 4.0, -16.0, 4), rate, 24);
    // The measured difference must be close to the 8 dB gain gap before rendering starts.
    const auto inputs = measure ({ scratch["loud.wav"] }).integratedLufs - measure ({ scratch["quiet.wav"] }).integratedLufs;
    ASSERT_NEAR (inputs, 8.0, 1.0);

    constexpr double target = -22.0; // the limiter only touches the loudest peaks
    // Holds the bytes of the one-job render; this needs the one-job pass to run before the two-job
    // pass.
    juce::MemoryBlock first[2];
    for (const int jobs : { 1, 2 })
    {
        SCOPED_TRACE (juce::String (jobs) + " jobs");
        const auto folder = scratch["album-" + juce::String (jobs)];
        const auto run = runTool ({ "--album", folder.getFullPathName(), scratch["loud.wav"].getFullPathName(),
                                    scratch["quiet.wav"].getFullPathName(), "--quiet", "--json", "--jobs", juce::String (jobs),
                                    "--target-lufs", juce::String (target), "--set", "zav-comp-ratio=1" });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto json = parseJson (run);
        EXPECT_EQ (static_cast<int> (json["jobs"]), jobs);
        ASSERT_EQ (json["tracks"].size(), 2) << run.output;

        const auto loud = folder.getChildFile ("loud.wav"), quiet = folder.getChildFile ("quiet.wav");
        // Measured together, the two outputs reach the album target.
        EXPECT_NEAR (measure ({ loud, quiet }).integratedLufs, target, 0.3);
        // The loudness gap between the tracks survives within 0.5 dB, so both tracks were moved by
        // about the same amount.
        EXPECT_NEAR (measure ({ loud }).integratedLufs - measure ({ quiet }).integratedLufs, inputs, 0.5);
        // The JSON's album figure agrees with the measurement of the files.
        EXPECT_NEAR (static_cast<double> (json["album"]["outputLevels"]["integratedLufs"]), measure ({ loud, quiet }).integratedLufs, 0.01);

        juce::MemoryBlock files[2];
        ASSERT_TRUE (loud.loadFileAsData (files[0]) && quiet.loadFileAsData (files[1]));
        if (jobs == 1)
            std::copy (std::begin (files), std::end (files), std::begin (first));
        else
            for (int i = 0; i < 2; ++i)
                EXPECT_TRUE (files[i] == first[i]) << "track " << i << " differs from the one-job render";
    }
}

// Each format is cut short on disk. The tool must refuse it, saying what the header promises and
// what the file holds; with --accept-truncated it renders what is there and warns.
TEST (RenderTool, ATruncatedInputIsRefusedUnlessAccepted)
{
    const struct
    {
        const char* name;
        int bits;
    } cases[] = { { "cut.wav", 24 }, { "cut.aiff", 16 }, { "cut.flac", 16 } };

    ScratchFolder scratch;
    constexpr double rate = 48000.0;
    // Two seconds at 48 kHz gives 96000 frames, which is the count the error message quotes.
    const auto audio = musicLike (rate, 2.0, -12.0, 5);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto in = scratch[c.name];
        writeAudioFile (in, audio, rate, c.bits);
        const bool flac = in.hasFileExtension ("flac");
        // Bytes per stereo frame; for example, 24-bit gives 6 and 16-bit gives 4.
        const auto frameBytes = 2 * c.bits / 8;
        // PCM files lose exactly a third of their frames: 32000 frames, which is 192000 bytes at
        // 24-bit. FLAC frames are compressed, so a third of the file size is cut instead.
        const auto cut = flac ? in.getSize() / 3 : static_cast<juce::int64> (audio.getNumSamples() / 3) * frameBytes;
        std::filesystem::resize_file (in.getFullPathName().toStdString(), static_cast<std::uintmax_t> (in.getSize() - cut));
        // 96000 - 32000 = 64000 frames, which is the 1.33 s in the message.
        const int held = audio.getNumSamples() - audio.getNumSamples() / 3;

        const auto out = scratch["out.wav"];
        // Removing out.wav first means the exists check below reflects only this run.
        out.deleteFile();
        const auto refused = runTool ({ in.getFullPathName(), out.getFullPathName(), "--quiet" });
        EXPECT_EQ (refused.exitCode, 1) << refused.output;
        ASSERT_EQ (refused.lines().size(), 1) << refused.output;
        // A compressed stream holds what its whole frames decode to.
        EXPECT_TRUE (refused.lines()[0].contains ("is truncated: its header promises 96000 frames (2.00 s) but the file holds "
                                                  + (flac ? juce::String() : juce::String (held) + " (1.33 s)")))
            << refused.output;
        EXPECT_TRUE (refused.lines()[0].contains ("--accept-truncated")) << refused.output;
        EXPECT_FALSE (out.exists());

        const auto accepted = runTool ({ in.getFullPathName(), out.getFullPathName(), "--quiet", "--accept-truncated" });
        EXPECT_EQ (accepted.exitCode, 0) << accepted.output;
        EXPECT_TRUE (accepted.output.contains ("orvane-render: warning: ")) << accepted.output;
        const int rendered = readAudioFile (out).audio.getNumSamples();
        if (! flac)
        {
            // The exact count is known only for the PCM formats.
            EXPECT_EQ (rendered, held);
        }
        EXPECT_TRUE (accepted.output.contains ("holds " + juce::String (rendered) + " (")) << accepted.output;
        // The render must fall between 48000 and 72000 frames, which bounds what FLAC decodes.
        EXPECT_GT (rendered, audio.getNumSamples() / 2);
        EXPECT_LT (rendered, audio.getNumSamples() * 3 / 4);
    }
}

// Naming the input as the output is refused, however the path is spelled, and the input is left
// unchanged. --in-place allows it, and no temporary file remains afterwards.
TEST (RenderTool, OutputNamingTheInputIsRefusedUnlessInPlaceWorkIsAsked)
{
    ScratchFolder scratch;
    const auto in = scratch["in.wav"];
    writeAudioFile (in, musicLike (48000.0, 1.0, -12.0, 6), 48000.0, 24);
    scratch["sub"].createDirectory();
    // A symbolic link and a hard link give two more names for the same file.
    in.createSymbolicLink (scratch["link.wav"], true);
    // POSIX link returns 0 on success.
    ASSERT_EQ (link (in.getFullPathName().toRawUTF8(), scratch["hard.wav"].getFullPathName().toRawUTF8()), 0);
    juce::MemoryBlock original;
    ASSERT_TRUE (in.loadFileAsData (original));

    // The same file written directly, through "sub/..", through the symlink and through the hard
    // link.
    for (const auto& out : { in.getFullPathName(), scratch.get().getFullPathName() + "/sub/../in.wav",
                             scratch["link.wav"].getFullPathName(), scratch["hard.wav"].getFullPathName() })
    {
        SCOPED_TRACE (out);
        const auto run = runTool ({ in.getFullPathName(), out, "--quiet" });
        EXPECT_EQ (run.exitCode, 2) << run.output;
        EXPECT_TRUE (run.output.contains ("is the input file itself")) << run.output;
        EXPECT_TRUE (run.output.contains ("--in-place")) << run.output;
        juce::MemoryBlock now;
        ASSERT_TRUE (in.loadFileAsData (now));
        // Byte comparison proves the refused run wrote nothing into the input.
        EXPECT_TRUE (now == original);
    }

    // An album output folder that contains the input would overwrite it through the track's own
    // name.
    const auto album = runTool ({ "--album", scratch.get().getFullPathName(), in.getFullPathName(), "--quiet" });
    EXPECT_EQ (album.exitCode, 2) << album.output;
    EXPECT_TRUE (album.output.contains ("is the input file itself")) << album.output;

    // Raising the limiter input makes sure the mastered file differs from the original.
    const auto run = runTool ({ in.getFullPathName(), in.getFullPathName(), "--quiet", "--in-place", "--set", "zav-lim-input-db=6" });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("ceiling -0.95 dBTP in force, output true peak ")) << run.output;
    const auto mastered = readAudioFile (in);
    // The length is kept at one second of 48 kHz audio.
    EXPECT_EQ (mastered.audio.getNumSamples(), 48000);
    juce::MemoryBlock now;
    ASSERT_TRUE (in.loadFileAsData (now));
    EXPECT_FALSE (now == original);
    // The ".*" pattern counts only dot-named files, so this shows no temporary was left beside the
    // input.
    EXPECT_EQ (scratch.get().getNumberOfChildFiles (juce::File::findFiles, ".*"), 0) << "no temporary file is left";
}

// SIGINT during an album render with two jobs must end the tool with status 130 and remove every
// output, finished or temporary.
TEST (RenderTool, InterruptLeavesNoOutputBehind)
{
    ScratchFolder scratch;
    constexpr double rate = 44100.0;
    // Sixty seconds per track, so the render is still running when the interrupt arrives.
    const auto audio = musicLike (rate, 60.0, -12.0, 7);
    writeAudioFile (scratch["a.wav"], audio, rate, 16);
    writeAudioFile (scratch["b.wav"], audio, rate, 16);
    const auto folder = scratch["album"];

    // argv[0] is the tool's full path, since execv does not search PATH.
    const juce::StringArray args { renderTool().getFullPathName(), "--album", folder.getFullPathName(),
                                   scratch["a.wav"].getFullPathName(), scratch["b.wav"].getFullPathName(), "--jobs", "2",
                                   "--quiet" };
    // strings owns the characters that argv points into, so it must stay alive until execv.
    std::vector<std::string> strings;
    for (const auto& a : args)
        strings.push_back (a.toStdString());
    std::vector<char*> argv;
    for (auto& s : strings)
        argv.push_back (s.data());
    // execv needs a null-terminated argument array.
    argv.push_back (nullptr);

    const pid_t child = fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        execv (argv[0], argv.data());
        // Reached only if execv fails. _exit skips the atexit and test framework teardown copied
        // from the parent.
        _exit (127);
    }

    // Interrupt once both outputs have started to grow.
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    // Waits until two dot-named files exist in the album folder, one for each job's output, or
    // until the 60 s deadline passes.
    while (folder.getNumberOfChildFiles (juce::File::findFiles, ".*") < 2 && juce::Time::getMillisecondCounter() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, ".*"), 2) << "the temporary outputs never appeared";
    kill (child, SIGINT);

    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status));
    // 130 is the usual 128 plus the SIGINT signal number.
    EXPECT_EQ (WEXITSTATUS (status), 130);
    // "*" matches every file, so the folder must be empty.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 0) << "nothing, half-written or temporary, is left";
}
} // namespace
} // namespace orvane::test
