#include "ProcessorHarness.h"
#include "support/AllocationCounter.h"

#include <random>

TEST (RealTime, ProcessBlockAllocatesNothingAfterPrepare)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        orvane::test::ProcessorHarness h (rate, 512);
        std::mt19937 rng (7);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        std::int64_t allocations = 0;

        for (int block = 0; block < 600; ++block)
        {
            // Parameter changes happen on other threads in a host; keep them out of the count.
            if (block % 25 == 0)
            {
                h.set ("zav-lim-lookahead-ms", std::uniform_real_distribution<float> (0.0f, 20.0f) (rng));
                h.set ("zav-lim-lookahead-enabled", block % 50 == 0 ? 0.0f : 1.0f);
                h.set ("zav-bypass", block % 100 == 0 ? 1.0f : 0.0f);
            }
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (c, i, noise (rng));

            // The loudness meter's restart (the console's key) clears its histograms in place.
            if (block % 150 == 75)
                h.processor.restartLoudness();

            orvane::test::ScopedAllocationCounter counter;
            if (block % 7 == 3)
                h.processor.processBlockBypassed (buffer, midi);
            else
                h.processor.processBlock (buffer, midi);
            allocations += counter.count();
        }
        EXPECT_EQ (allocations, 0);
    }
}

TEST (RealTime, AllocationCounterSeesAllocations)
{
    // Through a volatile sink, so the optimiser cannot drop the new/delete and malloc/free pairs.
    static void* volatile sink = nullptr;
    orvane::test::ScopedAllocationCounter counter;
    sink = new int (3);
    delete static_cast<int*> (sink);
    sink = std::malloc (16);
    std::free (sink);
#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
    EXPECT_EQ (counter.count(), 2);
#endif
}
