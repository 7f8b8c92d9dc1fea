#include "ProcessorHarness.h"

#include "chain/Oversampler.h"

#include <cstring>
#include <random>

namespace
{
std::uint32_t bitsOf (float v)
{
    std::uint32_t b;
    std::memcpy (&b, &v, sizeof (b));
    return b;
}
} // namespace

// The plug-in's resampler must give, bit for bit, what the framework's 4x half-band FIR
// resampler (maximum quality, integer latency) gives with the same taps: saved mixes and the
// chain's reference renders were made with the latter.
TEST (Oversampler, MatchesTheFrameworksResamplerToTheLastBit)
{
    constexpr int maxBlock = 512;
    juce::dsp::Oversampling<float> reference (2, 2, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
    reference.initProcessing (maxBlock);
    zav::orvane::Oversampler ours;
    zav::orvane::prepareOversampler (ours, OrvaneProcessor::oversamplerTaps(), maxBlock);

    EXPECT_EQ (zav::orvane::oversamplerLatency (ours), reference.getLatencyInSamples());

    std::mt19937 rng (7);
    std::uniform_real_distribution<float> level (-1.0f, 1.0f);
    std::vector<float> inL (maxBlock), inR (maxBlock), refL (maxBlock), refR (maxBlock);
    // Odd, tiny and full blocks, so every vector width and remainder path runs; loud, quiet,
    // denormal and signed-zero input, and a "processed" 4x stream that differs from the input.
    const int blocks[] = { 512, 1, 3, 17, 64, 500, 2, 511, 255, 5, 512, 16, 15 };
    int block = 0;
    for (const int n : blocks)
    {
        SCOPED_TRACE (testing::Message() << "block " << block++ << " of " << n << " samples");
        for (int i = 0; i < n; ++i)
        {
            const float scale = (block % 4 == 0) ? 1.0e-40f : (block % 4 == 1 ? 8.0f : 1.0f);
            inL[static_cast<size_t> (i)] = i % 37 == 0 ? -0.0f : level (rng) * scale;
            inR[static_cast<size_t> (i)] = level (rng) * scale;
        }
        std::copy (inL.begin(), inL.begin() + n, refL.begin());
        std::copy (inR.begin(), inR.begin() + n, refR.begin());

        float* refChannels[] = { refL.data(), refR.data() };
        juce::dsp::AudioBlock<float> refBlock (refChannels, 2, static_cast<size_t> (n));
        auto up = reference.processSamplesUp (refBlock);
        zav::orvane::oversampleUp (ours, inL.data(), inR.data(), n);

        for (size_t c = 0; c < 2; ++c)
            for (int i = 0; i < 4 * n; ++i)
            {
                const float mine = ours.fourTimes[c][static_cast<size_t> (i)];
                ASSERT_EQ (bitsOf (mine), bitsOf (up.getSample (static_cast<int> (c), i)))
                    << "up, channel " << c << ", sample " << i;
                // Something the chain might have made of it, the same on both sides.
                const float processed = std::tanh (1.7f * mine) * 0.9f;
                ours.fourTimes[c][static_cast<size_t> (i)] = processed;
                up.setSample (static_cast<int> (c), i, processed);
            }

        reference.processSamplesDown (refBlock);
        zav::orvane::oversampleDown (ours, inL.data(), inR.data(), n);
        for (int i = 0; i < n; ++i)
        {
            ASSERT_EQ (bitsOf (inL[static_cast<size_t> (i)]), bitsOf (refL[static_cast<size_t> (i)])) << "down, left " << i;
            ASSERT_EQ (bitsOf (inR[static_cast<size_t> (i)]), bitsOf (refR[static_cast<size_t> (i)])) << "down, right " << i;
        }
    }

    // A reset forgets everything, on both sides alike.
    reference.reset();
    zav::orvane::resetOversampler (ours);
    std::fill (inL.begin(), inL.end(), 0.25f);
    std::fill (inR.begin(), inR.end(), -0.5f);
    std::copy (inL.begin(), inL.end(), refL.begin());
    std::copy (inR.begin(), inR.end(), refR.begin());
    float* refChannels[] = { refL.data(), refR.data() };
    juce::dsp::AudioBlock<float> refBlock (refChannels, 2, maxBlock);
    reference.processSamplesUp (refBlock);
    reference.processSamplesDown (refBlock);
    zav::orvane::oversampleUp (ours, inL.data(), inR.data(), maxBlock);
    zav::orvane::oversampleDown (ours, inL.data(), inR.data(), maxBlock);
    for (int i = 0; i < maxBlock; ++i)
        ASSERT_EQ (bitsOf (inL[static_cast<size_t> (i)]), bitsOf (refL[static_cast<size_t> (i)])) << "after reset, " << i;
}
