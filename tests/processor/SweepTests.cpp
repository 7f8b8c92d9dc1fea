#include "ProcessorHarness.h"
#include "support/AllocationCounter.h"

#include <random>

namespace
{
// Random automation as a busy host sends it: a few parameters per block, any value in range. Bypass
// stays off (bypassed audio is the input again; its timing is checked on its own).
void automate (OrvaneProcessor& p, std::mt19937& rng)
{
    const auto& params = p.getParameters();
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (int k = 0; k < 3; ++k)
    {
        const int i = 1 + (int) (rng() % (unsigned) (params.size() - 1));
        params[i]->setValueNotifyingHost (unit (rng));
    }
}
} // namespace

TEST (Sweep, EveryRateAndBlockSizeWithRandomAutomationStaysBoundedAndAllocationFree)
{
    const double rates[] = { 22050, 44100, 48000, 88200, 96000, 176400, 192000, 384000 };
    // 0 means blocks of varying size up to the announced maximum; the last row exceeds it.
    struct Blocks
    {
        int announced, used;
    };
    const Blocks blockCases[] = { { 1, 1 }, { 2, 2 }, { 31, 31 }, { 64, 64 }, { 512, 512 }, { 4096, 4096 },
                                  { 512, 0 }, { 256, 1500 } };
    int cases = 0;
    for (const double rate : rates)
        for (const auto& blocks : blockCases)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, blocks " << blocks.announced << "/" << blocks.used);
            orvane::test::ProcessorHarness h (rate, blocks.announced);
            std::mt19937 rng ((unsigned) rate + (unsigned) blocks.used);
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

            // Enough audio for the chain to run past its lookahead, kept short for the tiny blocks.
            const int total = (int) (rate * (blocks.used == 1 || blocks.used == 2 ? 0.12 : 0.3));
            juce::AudioBuffer<float> buffer (2, std::max (blocks.used, blocks.announced));
            juce::MidiBuffer midi;
            std::int64_t allocations = 0;
            float worst = 0.0f;
            bool finite = true;
            int done = 0, n = 0;
            while (done < total)
            {
                n = blocks.used > 0 ? blocks.used : 1 + (int) (rng() % (unsigned) blocks.announced);
                n = std::min (n, total - done);
                automate (h.processor, rng);
                juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                        view.setSample (c, i, 1.5f * noise (rng)); // hot, clipped-sounding material
                {
                    orvane::test::ScopedAllocationCounter counter;
                    h.processor.processBlock (view, midi);
                    allocations += counter.count();
                }
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                    {
                        const float y = view.getSample (c, i);
                        finite = finite && std::isfinite (y);
                        worst = std::max (worst, std::abs (y));
                    }
                done += n;
            }
            EXPECT_TRUE (finite);
            // Under the highest hard ceiling (-0.02 dB): the last-resort clamp never engages.
            EXPECT_LT (worst, 1.0f);
            EXPECT_EQ (allocations, 0);
            ++cases;
        }
    EXPECT_EQ (cases, 64);
}
