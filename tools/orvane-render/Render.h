#pragma once

#include "HostedPlugin.h"

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace orvane::render
{
/** Sample peak, true peak and integrated loudness, minus infinity for silence; loudness range,
    not a number when there is too little to measure. */
struct LevelSummary
{
    double samplePeakDb = -std::numeric_limits<double>::infinity();
    double truePeakDb = -std::numeric_limits<double>::infinity();
    double integratedLufs = -std::numeric_limits<double>::infinity();
    double loudnessRangeLu = std::numeric_limits<double>::quiet_NaN();
};

/** EBU R128 loudness and peak measurement of a stream of blocks (libebur128; true peak 4x
    oversampled below 96 kHz, 2x up to 192 kHz). */
class LevelAnalyser
{
public:
    LevelAnalyser (int numChannels, double sampleRate, int maximumBlockSize);
    ~LevelAnalyser();

    void add (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    LevelSummary getSummary() const;

    /** Several streams measured as one programme (an album): loudness and range gated over all
        of them together, the highest peaks. */
    static LevelSummary combine (const std::vector<const LevelAnalyser*>& parts);

private:
    struct State;
    std::unique_ptr<State> state;
    int numChannels;
    std::vector<float> interleaved;

    JUCE_DECLARE_NON_COPYABLE (LevelAnalyser)
};

struct RenderSettings
{
    int blockSize = 512;
    /** Pre-roll past the reported latency and flush it out, so the output lines up with the input. */
    bool compensateLatency = true;
    /** Checked after every block; when it turns true the render stops with `interrupted` set. */
    const std::atomic<bool>* stop = nullptr;
};

/** Where the audio comes from and goes to, a block at a time. */
struct RenderIo
{
    /** Fills numSamples samples of both channels of block, starting at sample 0. */
    std::function<bool (juce::AudioBuffer<float>& block, int numSamples)> read;
    /** Takes numSamples output samples of both channels starting at startSample. */
    std::function<bool (const juce::AudioBuffer<float>& block, int startSample, int numSamples)> write;
    /** Called after every block with the input samples done so far. */
    std::function<void (juce::int64 done, juce::int64 total)> progress;
};

struct RenderResult
{
    bool ok = false;
    bool interrupted = false;
    juce::String error;
    int latencySamples = 0; // as the plug-in reported it after prepareToPlay
    LevelSummary input, output;
    /** The meters themselves, for measuring several renders as one programme. */
    std::shared_ptr<const LevelAnalyser> inputMeter, outputMeter;
};

/** One offline render split by thread, as a DAW runs a bounce: the plug-in is prepared and
    released on the message thread (the VST3 rules ask for it, and the framework's host takes the
    message-manager lock there), while run() may go on any thread. */
class RenderSession
{
public:
    /** On the message thread: non-real-time mode, a play head, prepareToPlay. */
    RenderSession (HostedPlugin& plugin, double sampleRate, juce::int64 numSamples, const RenderSettings& settings);
    /** On the message thread: releaseResources. */
    ~RenderSession();

    int getLatencySamples() const noexcept { return latencySamples; }

    /** Plays the stream through: fixed host blocks (the last one shorter), a running play head. */
    RenderResult run (const RenderIo& io);

private:
    class PlayHead;
    HostedPlugin& hosted;
    double sampleRate;
    juce::int64 numSamples;
    RenderSettings settings;
    std::unique_ptr<PlayHead> playHead;
    int latencySamples = 0;

    JUCE_DECLARE_NON_COPYABLE (RenderSession)
};

/** Plays numSamples of stereo audio through a hosted plug-in offline, as a DAW bounces a track,
    all on the calling thread (the message thread). */
RenderResult renderThrough (HostedPlugin& plugin, double sampleRate, juce::int64 numSamples,
                            const RenderSettings& settings, const RenderIo& io);

/** The same for a buffer in memory (one or two channels); the result has two channels. */
juce::AudioBuffer<float> renderBuffer (HostedPlugin& plugin, double sampleRate,
                                       const juce::AudioBuffer<float>& input, const RenderSettings& settings,
                                       RenderResult* result = nullptr);
} // namespace orvane::render
