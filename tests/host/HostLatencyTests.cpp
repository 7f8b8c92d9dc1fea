// Latency as the host learns it: after prepareToPlay, and when the lookahead changes mid-playback.

#include "HostTestSupport.h"

#include <gtest/gtest.h>

namespace orvane::test
{
namespace
{
struct LatencyCase
{
    double sampleRate;
    bool lookaheadOn;
    double lookaheadMs;
    int expected;
};

// The 72 ms + 2048-sample ring and the limiter's lookahead, both at 4x and rounded to host samples,
// plus the oversampling filters' 61 samples and the output guard's lookahead (60 samples at
// 44.1 kHz, 65 at 48 kHz).
const LatencyCase latencyCases[] = {
    { 44100.0, true, 2.0, 3775 + 61 + 60 },  { 44100.0, false, 2.0, 3687 + 61 + 60 },
    { 44100.0, true, 20.0, 4569 + 61 + 60 }, { 48000.0, true, 2.0, 4064 + 61 + 65 },
    { 48000.0, false, 2.0, 3968 + 61 + 65 }, { 48000.0, true, 20.0, 4928 + 61 + 65 },
    { 48000.0, false, 20.0, 3968 + 61 + 65 },
};

void setLookahead (render::HostedPlugin& plugin, bool on, double ms)
{
    const auto* enabled = plugin.findParameter ("zav-lim-lookahead-enabled");
    const auto* time = plugin.findParameter ("zav-lim-lookahead-ms");
    ASSERT_NE (enabled, nullptr);
    ASSERT_NE (time, nullptr);
    plugin.setPlainValue (*enabled, on ? 1.0 : 0.0);
    plugin.setPlainValue (*time, ms);
}

void processSilence (juce::AudioPluginInstance& instance, int blocks, int blockSize = 512)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < blocks; ++i)
    {
        buffer.clear();
        instance.processBlock (buffer, midi);
    }
}

struct LatencyListener : public juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            ++latencyChanges;
    }

    int latencyChanges = 0;
};

TEST (HostLatency, ReportedAfterPrepareForEachRateAndLookahead)
{
    for (const auto& c : latencyCases)
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, lookahead " + (c.lookaheadOn ? "on " : "off ") + juce::String (c.lookaheadMs) + " ms");
        auto plugin = loadHosted (c.sampleRate);
        ASSERT_NE (plugin, nullptr);
        setLookahead (*plugin, c.lookaheadOn, c.lookaheadMs);

        auto& instance = plugin->getInstance();
        instance.prepareToPlay (c.sampleRate, 512);
        EXPECT_EQ (plugin->queryLatencySamples(), c.expected) << "asked through the VST3 interface";
        EXPECT_EQ (waitForHostLatency (instance, c.expected), c.expected) << "as the host's restart handling sees it";
        instance.releaseResources();
    }
}

TEST (HostLatency, PreparingAtANewRateReportsTheNewLatency)
{
    auto plugin = loadHosted (44100.0);
    ASSERT_NE (plugin, nullptr);
    auto& instance = plugin->getInstance();

    instance.prepareToPlay (44100.0, 512);
    EXPECT_EQ (waitForHostLatency (instance, 3896), 3896);
    instance.releaseResources();

    instance.prepareToPlay (48000.0, 256);
    EXPECT_EQ (waitForHostLatency (instance, 4190), 4190);
    instance.releaseResources();
}

TEST (HostLatency, HostIsToldOfALookaheadChangeDuringPlayback)
{
    auto plugin = loadHosted (48000.0);
    ASSERT_NE (plugin, nullptr);
    auto& instance = plugin->getInstance();
    instance.prepareToPlay (48000.0, 512);
    ASSERT_EQ (waitForHostLatency (instance, 4190), 4190);

    LatencyListener listener;
    instance.addListener (&listener);
    processSilence (instance, 4);

    const struct
    {
        bool on;
        double ms;
        int expected;
    } steps[] = { { false, 2.0, 4094 }, { true, 20.0, 5054 }, { true, 2.0, 4190 } };

    int changes = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String ("lookahead ") + (step.on ? "on " : "off ") + juce::String (step.ms) + " ms");
        setLookahead (*plugin, step.on, step.ms);
        processSilence (instance, 1); // the change reaches the plug-in with the next block
        EXPECT_EQ (plugin->queryLatencySamples(), step.expected);
        EXPECT_EQ (waitForHostLatency (instance, step.expected), step.expected);
        EXPECT_GT (listener.latencyChanges, changes) << "the host's listeners hear of it";
        changes = listener.latencyChanges;
    }

    instance.removeListener (&listener);
    instance.releaseResources();
}
} // namespace
} // namespace orvane::test
