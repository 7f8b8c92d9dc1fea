#include "Render.h"

#include <ebur128.h>

#include <cmath>

namespace orvane::render
{
namespace
{
double toDb (double linear)
{
    return linear > 0.0 ? 20.0 * std::log10 (linear) : -std::numeric_limits<double>::infinity();
}

} // namespace

// A DAW bouncing a track tells the plug-in it is playing and where it is.
class RenderSession::PlayHead : public juce::AudioPlayHead
{
public:
    explicit PlayHead (double rate) : sampleRate (rate) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSamples (position);
        info.setTimeInSeconds (static_cast<double> (position) / sampleRate);
        info.setIsPlaying (true);
        return info;
    }

    juce::int64 position = 0;

private:
    double sampleRate;
};

struct LevelAnalyser::State
{
    State (int channels, double sampleRate)
        : meter (ebur128_init (static_cast<unsigned int> (channels), static_cast<unsigned long> (std::lround (sampleRate)),
                               EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK))
    {
    }

    ~State()
    {
        if (meter != nullptr)
            ebur128_destroy (&meter);
    }

    ebur128_state* meter;
};

LevelAnalyser::LevelAnalyser (int channels, double sampleRate, int maximumBlockSize)
    : state (std::make_unique<State> (channels, sampleRate)), numChannels (channels)
{
    interleaved.resize (static_cast<size_t> (channels * std::max (1, maximumBlockSize)));
}

LevelAnalyser::~LevelAnalyser() = default;

void LevelAnalyser::add (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (state->meter == nullptr || numSamples <= 0)
        return;

    const auto needed = static_cast<size_t> (numChannels * numSamples);
    if (interleaved.size() < needed)
        interleaved.resize (needed);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* source = buffer.getReadPointer (std::min (ch, buffer.getNumChannels() - 1), startSample);
        for (int i = 0; i < numSamples; ++i)
            interleaved[static_cast<size_t> (i * numChannels + ch)] = source[i];
    }

    ebur128_add_frames_float (state->meter, interleaved.data(), static_cast<size_t> (numSamples));
}

LevelSummary LevelAnalyser::getSummary() const
{
    return combine ({ this });
}

LevelSummary LevelAnalyser::combine (const std::vector<const LevelAnalyser*>& parts)
{
    LevelSummary summary;
    std::vector<ebur128_state*> meters;
    double samplePeak = 0.0, truePeak = 0.0;
    for (const auto* part : parts)
    {
        auto* meter = part != nullptr ? part->state->meter : nullptr;
        if (meter == nullptr)
            continue;
        meters.push_back (meter);

        for (unsigned int ch = 0; ch < static_cast<unsigned int> (part->numChannels); ++ch)
        {
            double value = 0.0;
            if (ebur128_sample_peak (meter, ch, &value) == EBUR128_SUCCESS)
                samplePeak = std::max (samplePeak, value);
            if (ebur128_true_peak (meter, ch, &value) == EBUR128_SUCCESS)
                truePeak = std::max (truePeak, value);
        }
    }
    if (meters.empty())
        return summary;

    summary.samplePeakDb = toDb (samplePeak);
    summary.truePeakDb = toDb (std::max (truePeak, samplePeak));

    double loudness = 0.0;
    if (ebur128_loudness_global_multiple (meters.data(), meters.size(), &loudness) == EBUR128_SUCCESS && std::isfinite (loudness))
        summary.integratedLufs = loudness;

    // Below the gate (silence) the range means nothing.
    double range = 0.0;
    if (std::isfinite (summary.integratedLufs)
        && ebur128_loudness_range_multiple (meters.data(), meters.size(), &range) == EBUR128_SUCCESS && std::isfinite (range))
        summary.loudnessRangeLu = range;

    return summary;
}

RenderSession::RenderSession (HostedPlugin& pluginToUse, double rate, juce::int64 length, const RenderSettings& renderSettings)
    : hosted (pluginToUse), sampleRate (rate), numSamples (length), settings (renderSettings),
      playHead (std::make_unique<PlayHead> (rate))
{
    settings.blockSize = std::max (1, settings.blockSize);
    auto& plugin = hosted.getInstance();
    plugin.setPlayHead (playHead.get());
    plugin.setNonRealtime (true);
    plugin.prepareToPlay (sampleRate, settings.blockSize);
    latencySamples = hosted.queryLatencySamples();
}

RenderSession::~RenderSession()
{
    auto& plugin = hosted.getInstance();
    plugin.releaseResources();
    plugin.setPlayHead (nullptr);
}

RenderResult RenderSession::run (const RenderIo& io)
{
    RenderResult result;
    auto& plugin = hosted.getInstance();
    const int blockSize = settings.blockSize;
    constexpr int numChannels = 2;
    result.latencySamples = latencySamples;

    const juce::int64 skip = settings.compensateLatency ? std::max (0, latencySamples) : 0;
    const juce::int64 total = numSamples + skip;

    juce::AudioBuffer<float> storage (numChannels, blockSize);
    juce::MidiBuffer midi;
    auto inputLevels = std::make_shared<LevelAnalyser> (numChannels, sampleRate, blockSize);
    auto outputLevels = std::make_shared<LevelAnalyser> (numChannels, sampleRate, blockSize);

    result.ok = true;
    for (juce::int64 fed = 0; fed < total;)
    {
        if (settings.stop != nullptr && settings.stop->load())
        {
            result.ok = false;
            result.interrupted = true;
            result.error = "interrupted";
            break;
        }

        const int n = static_cast<int> (std::min<juce::int64> (blockSize, total - fed));
        juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), numChannels, n);
        block.clear();

        const int inputCount = static_cast<int> (juce::jlimit<juce::int64> (0, n, numSamples - fed));
        if (inputCount > 0)
        {
            if (! io.read (block, inputCount))
            {
                result.ok = false;
                result.error = "reading the input failed";
                break;
            }
            inputLevels->add (block, 0, inputCount);
        }

        playHead->position = fed;
        plugin.processBlock (block, midi);
        midi.clear();

        // Stream position fed + i holds output sample fed + i - skip.
        const int first = static_cast<int> (juce::jlimit<juce::int64> (0, n, skip - fed));
        const int count = static_cast<int> (std::min<juce::int64> (n - first, numSamples - (fed + first - skip)));
        if (count > 0)
        {
            outputLevels->add (block, first, count);
            if (io.write != nullptr && ! io.write (block, first, count))
            {
                result.ok = false;
                result.error = "writing the output failed";
                break;
            }
        }

        fed += n;
        if (io.progress != nullptr)
            io.progress (std::min (fed, numSamples), numSamples);
    }

    result.input = inputLevels->getSummary();
    result.output = outputLevels->getSummary();
    result.inputMeter = std::move (inputLevels);
    result.outputMeter = std::move (outputLevels);
    return result;
}

RenderResult renderThrough (HostedPlugin& hosted, double sampleRate, juce::int64 numSamples,
                            const RenderSettings& settings, const RenderIo& io)
{
    RenderSession session (hosted, sampleRate, numSamples, settings);
    return session.run (io);
}

juce::AudioBuffer<float> renderBuffer (HostedPlugin& plugin, double sampleRate,
                                       const juce::AudioBuffer<float>& input, const RenderSettings& settings,
                                       RenderResult* resultOut)
{
    const int length = input.getNumSamples();
    juce::AudioBuffer<float> output (2, length);
    output.clear();
    int readPos = 0, writePos = 0;

    RenderIo io;
    io.read = [&] (juce::AudioBuffer<float>& block, int n)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, std::min (ch, input.getNumChannels() - 1), readPos, n);
        readPos += n;
        return true;
    };
    io.write = [&] (const juce::AudioBuffer<float>& block, int start, int n)
    {
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, writePos, block, ch, start, n);
        writePos += n;
        return true;
    };

    auto result = renderThrough (plugin, sampleRate, length, settings, io);
    if (resultOut != nullptr)
        *resultOut = result;
    return output;
}
} // namespace orvane::render
