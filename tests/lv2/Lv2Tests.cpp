// The LV2 bundle as a Linux host sees it, next to the VST3 as the render tool hosts it: the same
// parameters, latency, state and audio, and the factory presets through both formats.

#include "Lv2Host.h"

#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorParameters.h"
#include "presets/PresetFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <thread>

namespace orvane::test
{
namespace
{
constexpr int blockSize = 512;
constexpr double materialRate = 44100.0;
constexpr double twoPi = juce::MathConstants<double>::twoPi;
// Both formats run the same code on the same blocks; only the hosts' float handling may differ.
constexpr float sameAudioTolerance = 1.0e-6f;
// How far the output's true peak may pass the effective ceiling: the output guard holds it, so only
// the meter's own uncertainty remains.
constexpr double truePeakAllowanceDb = 0.1;

struct Stereo
{
    std::vector<float> left, right;
    size_t size() const { return left.size(); }
};

juce::File lv2Bundle() { return juce::File (ORVANE_LV2_BUNDLE); }
juce::File vst3PresetFolder() { return juce::File (ORVANE_VST3_PRESETS); }

juce::File renderTool()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("ORVANE_BINARY_DIR", {})).getChildFile ("orvane-render");
}

class Scratch
{
public:
    Scratch() { folder.createDirectory(); }
    ~Scratch() { folder.deleteRecursively(); }
    juce::File operator[] (const juce::String& name) const { return folder.getChildFile (name); }

private:
    juce::File folder = juce::File::createTempFile ("orvane-lv2-tests");
};

// A short master-bus stand-in: kick, bass, a wide pad and hats, with a louder last second that
// drives the limiter.
Stereo testMaterial (double rate, double seconds)
{
    const auto length = static_cast<size_t> (rate * seconds);
    Stereo s { std::vector<float> (length), std::vector<float> (length) };
    juce::Random random (17);
    for (size_t i = 0; i < length; ++i)
    {
        const double t = static_cast<double> (i) / rate;
        const double beat = std::fmod (t, 0.5);
        const double loud = t > seconds - 1.0 ? 2.0 : 1.0;
        const double kick = std::sin (twoPi * (50.0 * beat + 40.0 * (1.0 - std::exp (-beat / 0.03)) * 0.03)) * std::exp (-beat / 0.12);
        const double bass = 0.25 * std::sin (twoPi * 55.0 * t) + 0.08 * std::sin (twoPi * 110.0 * t);
        const double padL = 0.12 * std::sin (twoPi * 261.6 * t) + 0.08 * std::sin (twoPi * 329.6 * 1.003 * t);
        const double padR = 0.12 * std::sin (twoPi * 261.6 * 1.004 * t) - 0.08 * std::sin (twoPi * 392.0 * t);
        const double hat = (random.nextDouble() * 2.0 - 1.0) * 0.12 * std::exp (-std::fmod (t, 0.125) / 0.02);
        s.left[i] = static_cast<float> (loud * (0.45 * kick + bass + padL + hat));
        s.right[i] = static_cast<float> (loud * (0.45 * kick + bass + padR - 0.7 * hat));
    }
    return s;
}

void writeWav (const juce::File& file, const Stereo& audio, double rate)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    const float* channels[] = { audio.left.data(), audio.right.data() };
    ASSERT_TRUE (writer->writeFromFloatArrays (channels, 2, static_cast<int> (audio.size())));
}

Stereo readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer (2, static_cast<int> (reader->lengthInSamples));
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    Stereo s;
    s.left.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
    s.right.assign (buffer.getReadPointer (1), buffer.getReadPointer (1) + buffer.getNumSamples());
    return s;
}

struct ToolRun
{
    int exitCode = -1;
    juce::String output;
    juce::var json;
};

ToolRun runRenderTool (juce::StringArray args)
{
    ToolRun run;
    args.insert (0, renderTool().getFullPathName());
    juce::ChildProcess process;
    if (! process.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (600000);
    run.exitCode = static_cast<int> (process.getExitCode());
    const auto start = run.output.indexOf ("{\n");
    if (start >= 0)
        run.json = juce::JSON::parse (run.output.substring (start, run.output.lastIndexOf ("}") + 1));
    return run;
}

/** The VST3 render of a file through the render tool, latency compensated, as 32-bit float. */
struct Vst3Render
{
    Stereo audio;
    int latency = -1;
    double truePeakDb = 0.0;
};

Vst3Render renderVst3 (const juce::File& in, const juce::File& out, const juce::StringArray& extra)
{
    juce::StringArray args { in.getFullPathName(), out.getFullPathName(), "--bits", "32f", "--block", juce::String (blockSize),
                             "--json", "--quiet" };
    args.addArray (extra);
    const auto run = runRenderTool (args);
    EXPECT_EQ (run.exitCode, 0) << run.output;
    Vst3Render result;
    result.audio = readWav (out);
    result.latency = static_cast<int> (run.json["latencySamples"]);
    result.truePeakDb = static_cast<double> (run.json["output"]["truePeakDbtp"]);
    return result;
}

std::unique_ptr<Lv2Host> loadLv2 (double rate)
{
    std::string error;
    auto host = Lv2Host::load (lv2Bundle().getFullPathName().toStdString(), zav::orvane::lv2PluginUri().toStdString(), rate,
                               blockSize, error);
    EXPECT_NE (host, nullptr) << error;
    return host;
}

/** Plays the input and then enough silence for the delayed tail; returns the output moved back
    by the latency the plug-in reported, so it lines up with the input. */
Stereo renderLv2 (Lv2Host& host, const Stereo& input, int& latency)
{
    constexpr size_t flushSamples = 48000;
    Stereo padded = input;
    padded.left.resize (input.size() + flushSamples, 0.0f);
    padded.right.resize (input.size() + flushSamples, 0.0f);
    Stereo out;
    host.process (padded.left, padded.right, out.left, out.right);
    latency = host.latency();
    const auto shift = static_cast<std::ptrdiff_t> (std::max (0, latency));
    Stereo aligned { std::vector<float> (out.left.begin() + shift, out.left.begin() + shift + static_cast<std::ptrdiff_t> (input.size())),
                     std::vector<float> (out.right.begin() + shift, out.right.begin() + shift + static_cast<std::ptrdiff_t> (input.size())) };
    return aligned;
}

float maxDifference (const Stereo& a, const Stereo& b)
{
    if (a.size() != b.size() || a.size() == 0)
        return std::numeric_limits<float>::infinity();
    float worst = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max ({ worst, std::abs (a.left[i] - b.left[i]), std::abs (a.right[i] - b.right[i]) });
    return worst;
}

bool allFinite (const Stereo& s)
{
    for (size_t i = 0; i < s.size(); ++i)
        if (! std::isfinite (s.left[i]) || ! std::isfinite (s.right[i]))
            return false;
    return true;
}

/** The level the limiter holds the output to with these settings (the ceiling, or the hard
    ceiling when that is lower), in dB. */
double effectiveCeilingDb (const zav::orvane::FactoryPreset* preset)
{
    OrvaneProcessor processor;
    if (preset != nullptr)
        zav::orvane::applyFactoryPreset (processor, *preset);
    const auto limiter = processor.buildChainParams().limiter;
    return std::min (limiter.ceilingDb, juce::jlimit (-3.0, -0.02, limiter.hardCeilingDb));
}

juce::MemoryBlock chunkOf (const juce::MemoryBlock& vstPreset, const char* id)
{
    const auto* bytes = static_cast<const char*> (vstPreset.getData());
    if (vstPreset.getSize() < 48 || std::memcmp (bytes, "VST3", 4) != 0)
        return {};
    const auto listOffset = static_cast<size_t> (juce::ByteOrder::littleEndianInt64 (bytes + 40));
    if (listOffset + 8 > vstPreset.getSize() || std::memcmp (bytes + listOffset, "List", 4) != 0)
        return {};
    const auto count = juce::ByteOrder::littleEndianInt (bytes + listOffset + 4);
    for (juce::uint32 i = 0; i < count; ++i)
    {
        const auto* entry = bytes + listOffset + 8 + i * 20;
        if (std::memcmp (entry, id, 4) == 0)
            return { bytes + juce::ByteOrder::littleEndianInt64 (entry + 4),
                     static_cast<size_t> (juce::ByteOrder::littleEndianInt64 (entry + 12)) };
    }
    return {};
}

/** The plug-in's own blob inside a VST3 component state (the framework's client appends its
    private data behind it). */
juce::MemoryBlock pluginBlobOf (const juce::MemoryBlock& componentState)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (componentState.getData(), static_cast<int> (componentState.getSize()));
    juce::MemoryBlock blob;
    if (xml != nullptr)
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    return blob;
}

class Lv2Suite : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        scratch = std::make_unique<Scratch>();
        material = testMaterial (materialRate, 4.0);
        writeWav ((*scratch)["material.wav"], material, materialRate);
        defaultRender = renderVst3 ((*scratch)["material.wav"], (*scratch)["default.wav"], {});
    }
    static void TearDownTestSuite() { scratch.reset(); }

    static inline std::unique_ptr<Scratch> scratch;
    static inline Stereo material;
    static inline Vst3Render defaultRender;
};

TEST_F (Lv2Suite, DeclaresTheVst3ParametersUnderStableUris)
{
    auto host = loadLv2 (materialRate);
    ASSERT_NE (host, nullptr);
    std::map<std::string, Lv2Parameter> declared;
    for (const auto& p : host->parameters())
        declared[p.uri] = p;

    // The VST3 lists its parameters by string ID through the render tool.
    const auto listing = runRenderTool ({ "--list-params" });
    ASSERT_EQ (listing.exitCode, 0) << listing.output;
    juce::StringArray vst3Ids;
    for (const auto& line : juce::StringArray::fromLines (listing.output))
        if (line.startsWith ("zav-"))
            vst3Ids.add (line.upToFirstOccurrenceOf (" ", false, false));

    OrvaneProcessor processor;
    ASSERT_EQ (declared.size(), processor.getParameters().size());
    ASSERT_EQ (vst3Ids.size(), processor.getParameters().size());
    int index = 0;
    for (auto* base : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base);
        ASSERT_NE (parameter, nullptr);
        const auto id = parameter->getParameterID();
        EXPECT_EQ (vst3Ids[index++], id);
        const auto found = declared.find ((zav::orvane::lv2PluginUri() + ":" + id).toStdString());
        ASSERT_NE (found, declared.end()) << id;
        const auto& p = found->second;
        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ (p.label, parameter->getName (1024).toStdString()) << id;
        // The Turtle prints plain values; the processor's default has been through its 0..1 range.
        auto near = [] (float a, float b) { return std::abs (a - b) <= 1.0e-6f * std::max (1.0f, std::abs (b)); };
        EXPECT_PRED2 (near, p.minimum, range.start) << id;
        EXPECT_PRED2 (near, p.maximum, range.end) << id;
        EXPECT_PRED2 (near, p.defaultValue, parameter->convertFrom0to1 (parameter->getDefaultValue())) << id;
    }
}

TEST_F (Lv2Suite, RendersWhatTheVst3RendersAlignedByItsLatency)
{
    auto host = loadLv2 (materialRate);
    ASSERT_NE (host, nullptr);
    int latency = -1;
    const auto lv2 = renderLv2 (*host, material, latency);

    EXPECT_EQ (latency, defaultRender.latency);
    EXPECT_GT (latency, 0);
    const auto difference = maxDifference (lv2, defaultRender.audio);
    std::cout << "LV2 against VST3, default settings: latency " << latency << " samples, largest sample difference "
              << difference << "\n";
    EXPECT_LE (difference, sameAudioTolerance);
}

TEST_F (Lv2Suite, EveryFactoryPresetLoadsAndRendersTheSameThroughBothFormats)
{
    for (const auto& preset : zav::orvane::factoryPresets())
    {
        SCOPED_TRACE (preset.name);
        // A fresh instance per preset, as each render of the tool is.
        auto host = loadLv2 (materialRate);
        ASSERT_NE (host, nullptr);
        const auto lv2Presets = host->presets();
        const auto uri = zav::orvane::lv2PresetUri (preset).toStdString();
        ASSERT_EQ (lv2Presets.count (uri), 1u);
        EXPECT_EQ (lv2Presets.at (uri), preset.name);

        const auto byName = renderVst3 ((*scratch)["material.wav"], (*scratch)["by-name.wav"], { "--preset", preset.name });
        const auto shippedFile = vst3PresetFolder().getChildFile (juce::String (preset.name) + ".vstpreset");
        ASSERT_TRUE (shippedFile.existsAsFile()) << shippedFile.getFullPathName();
        const auto byFile = renderVst3 ((*scratch)["material.wav"], (*scratch)["by-file.wav"], { "--state", shippedFile.getFullPathName() });

        ASSERT_TRUE (host->loadPreset (uri));
        int latency = -1;
        const auto lv2 = renderLv2 (*host, material, latency);

        ASSERT_EQ (byName.audio.size(), material.size());
        EXPECT_TRUE (allFinite (byName.audio));
        EXPECT_EQ (maxDifference (byName.audio, byFile.audio), 0.0f) << "the shipped file and --preset differ";
        EXPECT_EQ (latency, byName.latency);
        const auto difference = maxDifference (lv2, byName.audio);
        EXPECT_LE (difference, sameAudioTolerance);
        // A preset that did not load would sound like the defaults.
        EXPECT_GT (maxDifference (byName.audio, defaultRender.audio), 0.01f);
        EXPECT_LE (byName.truePeakDb, effectiveCeilingDb (&preset) + truePeakAllowanceDb);
        std::cout << preset.name << ": true peak " << byName.truePeakDb << " dBTP, ceiling " << effectiveCeilingDb (&preset)
                  << " dB, LV2 against VST3 largest sample difference " << difference << "\n";
    }
}

/** The plug-in's stored values (in the tree's units) from the state a host stores. */
std::map<juce::String, double> lv2StoredValues (Lv2Host& host)
{
    std::map<juce::String, double> values;
    const auto stored = host.storedProperties();
    const auto found = stored.find ((zav::orvane::lv2PluginUri() + ":StateString").toStdString());
    juce::MemoryBlock blob;
    if (found == stored.end() || ! blob.fromBase64Encoding (found->second))
        return values;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize())))
        for (auto* child : xml->getChildIterator())
            values[child->getStringAttribute ("id")] = child->getDoubleAttribute ("value", -1.0);
    return values;
}

/** Plays `seconds` of the material in real time, block by block, so the plug-in's own message
    thread has that long to answer anything it would. */
void playInRealTime (Lv2Host& host, const Stereo& material, double seconds)
{
    const auto blocks = static_cast<int> (seconds * materialRate / blockSize);
    const auto blockTime = std::chrono::microseconds (static_cast<long long> (1.0e6 * blockSize / materialRate));
    std::vector<float> outL, outR;
    for (int b = 0; b < blocks; ++b)
    {
        const auto start = static_cast<std::ptrdiff_t> ((static_cast<size_t> (b) * blockSize) % (material.size() - blockSize));
        const std::vector<float> inL (material.left.begin() + start, material.left.begin() + start + blockSize);
        const std::vector<float> inR (material.right.begin() + start, material.right.begin() + start + blockSize);
        host.process (inL, inR, outL, outR);
        std::this_thread::sleep_for (blockTime);
    }
}

TEST_F (Lv2Suite, KeepsWhatTheHostSetsAndWritesNothingBack)
{
    // An LV2 host sets parameters with patch:Set and hears the plug-in's own changes the same way.
    // For a value the host set there must be nothing to hear: not for switches and choices between
    // their steps, and not for "zav-bypass", which the host's "enabled" port must not overwrite.
    auto host = loadLv2 (materialRate);
    ASSERT_NE (host, nullptr);
    playInRealTime (*host, material, 0.1);
    host->takeWrittenParameters();

    const float between[] = { 0.5f, 0.29f, 0.71f, 0.4999f, 0.13f, 0.87f, 0.61f };
    std::map<juce::String, float> sent;
    OrvaneProcessor processor;
    size_t k = 0;
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);
        const auto id = ranged->getParameterID();
        float plain = 0.0f;
        if (dynamic_cast<SwitchParameter*> (p) != nullptr)
            plain = id == "zav-bypass" ? 0.37f : between[k++ % std::size (between)];
        else if (auto* choice = dynamic_cast<ChoiceParameter*> (p))
            plain = 0.43f * static_cast<float> (choice->choices.size() - 1); // between two choices
        else
            continue;
        host->setParameter ((zav::orvane::lv2PluginUri() + ":" + id).toStdString(), plain);
        sent[id] = plain;
    }
    ASSERT_EQ (sent.size(), 22u);

    playInRealTime (*host, material, 1.0);
    const auto written = host->takeWrittenParameters();
    EXPECT_TRUE (written.empty()) << written.size() << " values written back, the first " << written.front().first
                                  << " = " << written.front().second;
    std::cout << "[ report   ] LV2: " << written.size() << " values written back after setting " << sent.size()
              << " switches and choices between their steps" << std::endl;

    const auto stored = lv2StoredValues (*host);
    for (const auto& [id, plain] : sent)
        EXPECT_NEAR (stored.at (id), plain, 1e-6) << id;

    // The host's own bypass is its "enabled" port; "zav-bypass" is the console's switch and keeps
    // what the host sets on it.
    host->setParameter ((zav::orvane::lv2PluginUri() + ":zav-bypass").toStdString(), 1.0f);
    playInRealTime (*host, material, 0.2);
    EXPECT_TRUE (host->takeWrittenParameters().empty());
    EXPECT_EQ (lv2StoredValues (*host).at ("zav-bypass"), 1.0);
}

TEST (RenderToolPresets, ListsEveryPresetAndTurnsAwayWrongChoices)
{
    const auto listing = runRenderTool ({ "--list-presets" });
    ASSERT_EQ (listing.exitCode, 0) << listing.output;
    for (const auto& preset : zav::orvane::factoryPresets())
        EXPECT_TRUE (listing.output.contains (preset.name)) << preset.name;

    const struct
    {
        juce::StringArray args;
        const char* message;
    } wrong[] = {
        { { "--preset", "No Such Preset", "in.wav", "out.wav" }, "no factory preset 'No Such Preset'" },
        { { "--preset", "gentle-glue", "--state", "x.vstpreset", "in.wav", "out.wav" }, "give one" },
        { { "--list-presets", "in.wav" }, "--list-presets takes no files" },
    };
    for (const auto& row : wrong)
    {
        const auto run = runRenderTool (row.args);
        EXPECT_EQ (run.exitCode, 2) << row.args.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains (row.message)) << run.output;
    }
}

TEST_F (Lv2Suite, PresetsAHostSavedReloadIdentically)
{
    const auto* preset = zav::orvane::findFactoryPreset ("Vintage Tube Colour");
    ASSERT_NE (preset, nullptr);
    const auto factoryBlob = zav::orvane::factoryPresetState (*preset);

    // VST3: the host saves the state after loading the shipped file; the saved file loads back to
    // the same state and the same audio.
    const auto shippedFile = vst3PresetFolder().getChildFile (juce::String (preset->name) + ".vstpreset");
    const auto saved = (*scratch)["saved.vstpreset"];
    const auto first = renderVst3 ((*scratch)["material.wav"], (*scratch)["first.wav"],
                                   { "--state", shippedFile.getFullPathName(), "--save-state", saved.getFullPathName() });
    const auto again = renderVst3 ((*scratch)["material.wav"], (*scratch)["again.wav"], { "--state", saved.getFullPathName() });
    EXPECT_EQ (maxDifference (first.audio, again.audio), 0.0f);

    juce::MemoryBlock shipped, hostSaved;
    ASSERT_TRUE (shippedFile.loadFileAsData (shipped));
    ASSERT_TRUE (saved.loadFileAsData (hostSaved));
    EXPECT_EQ (chunkOf (hostSaved, "Comp"), chunkOf (shipped, "Comp")) << "the shipped file differs from what a host saves";
    EXPECT_EQ (pluginBlobOf (chunkOf (hostSaved, "Comp")), factoryBlob);

    // LV2: the state a host stores carries the same blob; saved to disk it restores the same audio.
    Scratch lv2State;
    int latency = -1;
    Stereo before, after;
    {
        auto host = loadLv2 (materialRate);
        ASSERT_NE (host, nullptr);
        ASSERT_TRUE (host->loadPreset (zav::orvane::lv2PresetUri (*preset).toStdString()));
        const auto stored = host->storedProperties();
        const auto key = (zav::orvane::lv2PluginUri() + ":StateString").toStdString();
        ASSERT_EQ (stored.count (key), 1u);
        juce::MemoryBlock lv2Blob;
        ASSERT_TRUE (lv2Blob.fromBase64Encoding (stored.at (key)));
        EXPECT_EQ (lv2Blob, factoryBlob);
        ASSERT_TRUE (host->saveState (lv2State["state"].getFullPathName().toStdString(), "state.ttl"));
        before = renderLv2 (*host, material, latency);
    }
    {
        auto host = loadLv2 (materialRate);
        ASSERT_NE (host, nullptr);
        ASSERT_TRUE (host->loadStateFile (lv2State["state"].getChildFile ("state.ttl").getFullPathName().toStdString()));
        after = renderLv2 (*host, material, latency);
    }
    EXPECT_EQ (maxDifference (before, after), 0.0f);
    EXPECT_LE (maxDifference (before, first.audio), sameAudioTolerance);
}
} // namespace
} // namespace orvane::test
