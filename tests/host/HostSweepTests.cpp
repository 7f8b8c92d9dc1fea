// The real VST3 across host rates and block sizes, with random automation every block: the output
// stays finite and under the hard ceiling, and bypassed audio comes back exactly the reported latency late.

#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace orvane::test
{
namespace
{
struct SweepResult
{
    bool finite = true;
    float worst = 0.0f;
    int bypassDelay = -1;
    int latency = -1;
};

SweepResult sweep (double rate, int blockSize, bool varyingBlocks)
{
    SweepResult result;
    auto plugin = loadHosted (rate, blockSize);
    if (plugin == nullptr)
        return result;
    auto& instance = plugin->getInstance();
    instance.prepareToPlay (rate, blockSize);
    const auto& params = plugin->getParameters();
    std::mt19937 rng (static_cast<unsigned> (rate) + static_cast<unsigned> (blockSize));
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    auto nextBlockSize = [&] { return varyingBlocks ? 1 + static_cast<int> (rng() % static_cast<unsigned> (blockSize)) : blockSize; };

    // Hot noise with three random moves per block, bypass left off.
    const int processed = static_cast<int> (rate * 0.25);
    for (int done = 0; done < processed;)
    {
        const int n = std::min (nextBlockSize(), processed - done);
        for (int k = 0; k < 3; ++k)
        {
            const auto& p = params[1 + rng() % (params.size() - 1)];
            p.parameter->setValueNotifyingHost (unit (rng));
        }
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                view.setSample (c, i, 2.0f * unit (rng) - 1.0f);
        instance.processBlock (view, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
            {
                const float y = view.getSample (c, i);
                result.finite = result.finite && std::isfinite (y);
                result.worst = std::max (result.worst, std::abs (y));
            }
        done += n;
    }

    // Bypass on, whatever lookahead the automation left: flush with silence, then one impulse.
    plugin->setPlainValue (*plugin->findParameter ("zav-bypass"), 1.0);
    result.latency = -1;
    std::vector<float> out;
    const int flush = static_cast<int> (rate * 0.15);
    const int listen = static_cast<int> (rate * 0.15);
    for (int done = 0; done < flush + listen;)
    {
        const int n = std::min (nextBlockSize(), flush + listen - done);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
        view.clear();
        if (done <= flush && flush < done + n)
            view.setSample (0, flush - done, 1.0f);
        instance.processBlock (view, midi);
        if (result.latency < 0)
            result.latency = plugin->queryLatencySamples();
        for (int i = 0; i < n; ++i)
            out.push_back (view.getSample (0, i));
        done += n;
    }
    instance.releaseResources();
    int best = flush;
    for (int i = flush; i < static_cast<int> (out.size()); ++i)
        if (std::abs (out[(size_t) i]) > std::abs (out[(size_t) best]))
            best = i;
    result.bypassDelay = best - flush;
    return result;
}
} // namespace

TEST (HostSweep, EveryRateAndBlockSizeStaysBoundedAndBypassKeepsTheReportedLatency)
{
    const double rates[] = { 22050, 44100, 48000, 88200, 96000, 176400, 192000, 384000 };
    const struct
    {
        int block;
        bool varying;
    } blocks[] = { { 1, false }, { 2, false }, { 31, false }, { 64, false }, { 512, false }, { 4096, false }, { 512, true } };
    int cases = 0;
    for (const double rate : rates)
        for (const auto& b : blocks)
        {
            // Single-sample blocks through the whole VST3 call path are slow: two rates suffice.
            if (b.block <= 2 && rate != 44100 && rate != 384000)
                continue;
            SCOPED_TRACE (testing::Message() << rate << " Hz, block " << b.block << (b.varying ? " (varying)" : ""));
            const auto r = sweep (rate, b.block, b.varying);
            EXPECT_TRUE (r.finite);
            // Under the highest hard ceiling (-0.02 dB): the last-resort clamp never engages.
            EXPECT_LT (r.worst, 1.0f);
            EXPECT_GT (r.latency, 0);
            EXPECT_EQ (r.bypassDelay, r.latency);
            ++cases;
        }
    std::cout << "[ report   ] host sweep: " << cases << " cases" << std::endl;
}
} // namespace orvane::test
