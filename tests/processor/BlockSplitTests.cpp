#include "ProcessorHarness.h"

#include <cstring>
#include <random>

// A host cuts its cycles where it likes: at a loop point, at a region boundary, around its latency
// pre-roll at the start of an export. The output must not depend on where the cuts fall, or an
// export would not equal an offline render of the same stream. (The equaliser is left out: its
// coefficients glide one step per block by design, so a glide follows the host's blocks.)
TEST (BlockSplits, OutputIsTheSameToTheLastBitWhereverTheHostCutsItsBlocks)
{
    constexpr double rate = 48000.0;
    constexpr int prepared = 1024;
    const size_t length = static_cast<size_t> (3.0 * rate);

    // A kick, two tones and noise, loud enough for every dynamic stage to work.
    std::vector<float> left (length), right (length);
    std::mt19937 rng (11);
    std::normal_distribution<float> noise (0.0f, 0.05f);
    const double pi = juce::MathConstants<double>::pi;
    for (size_t i = 0; i < length; ++i)
    {
        const double t = static_cast<double> (i) / rate;
        const double beat = std::fmod (t, 0.5);
        const double kick = 0.9 * std::exp (-beat * 25.0) * std::sin (2.0 * pi * 55.0 * beat);
        const double tones = 0.3 * std::sin (2.0 * pi * 220.0 * t) + 0.15 * std::sin (2.0 * pi * 3300.0 * t);
        left[i] = static_cast<float> (kick + tones) + noise (rng);
        right[i] = static_cast<float> (kick + 0.8 * tones) + noise (rng);
    }

    const std::vector<int> whole { prepared };
    // Odd cuts, single samples, and blocks larger than announced (processed in pieces).
    const std::vector<int> ragged { 674, 350, 1, 1024, 17, 768, 256, 3000, 5, 1023, 2 };

    for (const bool moreModules : { false, true })
    {
        SCOPED_TRACE (moreModules ? "preamp, Radi-Dizodi II, limiter driven" : "defaults");
        std::vector<float> out[2][2];
        for (int variant = 0; variant < 2; ++variant)
        {
            orvane::test::ProcessorHarness h (rate, prepared);
            if (moreModules)
            {
                h.set ("zav-preamp-enabled", 1.0f);
                h.set ("zav-preamp-drive-db", 6.0f);
                h.set ("zav-comp-architecture", 2.0f);
                h.set ("zav-lim-input-db", 8.0f);
            }
            auto l = left;
            auto r = right;
            h.process (l, r, variant == 0 ? whole : ragged);
            out[variant][0] = std::move (l);
            out[variant][1] = std::move (r);
        }
        for (int c = 0; c < 2; ++c)
            for (size_t i = 0; i < length; ++i)
                ASSERT_EQ (std::memcmp (&out[0][c][i], &out[1][c][i], sizeof (float)), 0)
                    << "channel " << c << ", sample " << i << ": " << out[0][c][i] << " against " << out[1][c][i];
    }
}
