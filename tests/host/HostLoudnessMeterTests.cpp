// The plug-in's loudness meter, read from the built bundle hosted as a DAW hosts it, against the
// render tool's independent measurement of the same master.

#include "HostTestSupport.h"

#include <gtest/gtest.h>

namespace orvane::test
{
namespace
{
using ReadLoudness = int (*) (double*, int);

struct MeterReading
{
    double momentary = 0.0, shortTerm = 0.0, integrated = 0.0, range = 0.0, truePeakMax = 0.0, seconds = 0.0;
};
} // namespace

TEST (HostLoudnessMeter, ReadsTheRenderToolsFiguresForTheDemoMaster)
{
    ScratchFolder scratch;
    const auto run = runTool ({ "--demo", scratch.get().getFullPathName(), "--json", "--quiet" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto json =
        juce::JSON::parse (run.output.fromFirstOccurrenceOf ("{", true, false).upToLastOccurrenceOf ("}", true, false));
    const double toolIntegrated = json["output"]["integratedLufs"];
    const double toolRange = json["output"]["loudnessRangeLu"];
    const double toolTruePeak = json["output"]["truePeakDbtp"];

    const auto input = readAudioFile (scratch["orvane-demo-input.wav"]);
    auto plugin = loadHosted (input.sampleRate, 512);
    ASSERT_NE (plugin, nullptr);

    // The module is loaded already; opening it again reaches the same instance of its code.
    juce::DynamicLibrary module;
    ASSERT_TRUE (module.open (render::vst3ModuleBinary (builtBundle()).getFullPathName()));
    const auto read = reinterpret_cast<ReadLoudness> (module.getFunction ("orvaneTestReadLoudness"));
    if (read == nullptr)
        GTEST_SKIP() << "the bundle was built without ORVANE_TEST_HOOKS";

    // The whole mix, then the plug-in's latency in silence, so the meter sees all of the master
    // the render tool writes (with silence in front, which the gate leaves out).
    auto& instance = plugin->getInstance();
    instance.prepareToPlay (input.sampleRate, 512);
    const int length = input.audio.getNumSamples();
    juce::AudioBuffer<float> audio (2, length + instance.getLatencySamples());
    audio.clear();
    for (int ch = 0; ch < 2; ++ch)
        audio.copyFrom (ch, 0, input.audio, ch, 0, length);
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += 512)
    {
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, start,
                                       std::min (512, audio.getNumSamples() - start));
        instance.processBlock (view, midi);
    }

    MeterReading m;
    ASSERT_EQ (read (&m.momentary, 6), 6);
    instance.releaseResources();

    // Both follow BS.1770-4 and Tech 3342; they may differ only by rounding and the output's word
    // length.
    EXPECT_NEAR (m.integrated, toolIntegrated, 0.1) << run.output;
    EXPECT_NEAR (m.range, toolRange, 0.1) << run.output;
    EXPECT_NEAR (m.truePeakMax, toolTruePeak, 0.1) << run.output;
    EXPECT_NEAR (m.seconds, audio.getNumSamples() / input.sampleRate, 0.02);
    std::cout << "meter I " << m.integrated << " LRA " << m.range << " TP " << m.truePeakMax << "; render tool I "
              << toolIntegrated << " LRA " << toolRange << " TP " << toolTruePeak << "\n";
}
} // namespace orvane::test
