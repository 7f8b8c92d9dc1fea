// What leaves the processor stays under the hard ceiling, as an independent BS.1770 meter
// (libebur128) reads it: true peak with "zav-lim-true-peak" on, sample peak with it off.

#include "ProcessorHarness.h"

#include <random>
#include <string>

namespace
{
using orvane::test::ProcessorHarness;

constexpr double pi = 3.141592653589793;

double toDb (double x) { return 20.0 * std::log10 (std::max (x, 1e-12)); }

struct Material
{
    const char* name;
    float driveDb; // into the limiter
    void (*make) (std::vector<float>& l, std::vector<float>& r, double rate);
};

void square (std::vector<float>& l, std::vector<float>& r, double rate)
{
    const auto half = static_cast<size_t> (rate / 220.0);
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = r[i] = (i / half) % 2 == 0 ? 1.0f : -1.0f;
}

// Every sample 3 dB under the wave's crest, which sits at 0 dBFS between them.
void quarterRateSine (std::vector<float>& l, std::vector<float>& r, double)
{
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = r[i] = static_cast<float> (std::sin (pi / 2.0 * static_cast<double> (i) + pi / 4.0));
}

void whiteNoise (std::vector<float>& l, std::vector<float>& r, double)
{
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    for (size_t i = 0; i < l.size(); ++i)
    {
        l[i] = u (rng);
        r[i] = u (rng);
    }
}

// A kick and a noisy snare every quarter second, near full scale.
void drumBursts (std::vector<float>& l, std::vector<float>& r, double rate)
{
    std::mt19937 rng (5);
    std::normal_distribution<double> noise (0.0, 0.3);
    for (size_t i = 0; i < l.size(); ++i)
    {
        const double t = std::fmod (static_cast<double> (i) / rate, 0.25);
        const double kick =
            0.9 * std::exp (-t * 25.0) * std::sin (2.0 * pi * (45.0 + 120.0 * std::exp (-t * 50.0)) * t);
        const double snare = std::exp (-t * 30.0) * noise (rng);
        l[i] = static_cast<float> (kick + snare);
        r[i] = static_cast<float> (kick - 0.7 * snare);
    }
}

void impulses (std::vector<float>& l, std::vector<float>& r, double rate)
{
    const auto spacing = static_cast<size_t> (rate * 0.02) + 3;
    for (size_t i = spacing; i < l.size(); i += spacing)
    {
        l[i] = 1.0f;
        r[i] = (i / spacing) % 2 == 0 ? -1.0f : 1.0f;
    }
}

} // namespace

TEST (TruePeakOutput, NothingLeavesAboveTheHardCeilingAtAnyRate)
{
    const Material materials[] = {
        { "full-scale square", 0.0f, square },       { "quarter-rate sine at 45 degrees", 0.0f, quarterRateSine },
        { "white noise +12 dB", 12.0f, whiteNoise }, { "white noise +20 dB", 20.0f, whiteNoise },
        { "drum bursts +12 dB", 12.0f, drumBursts }, { "drum bursts +20 dB", 20.0f, drumBursts },
        { "full-scale impulses", 0.0f, impulses },
    };
    const float ceilings[] = { -0.1f, -0.95f, -3.0f };

    int row = 0;
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const auto& m : materials)
        {
            // Every material meets every ceiling and both peak modes across the rates.
            const float ceilingDb = ceilings[row % 3];
            const bool truePeak = (row / 3) % 2 == 0;
            ++row;
            const auto label = std::string (m.name) + " at " + std::to_string (static_cast<int> (rate)) +
                               " Hz, ceiling " + std::to_string (ceilingDb) +
                               (truePeak ? " dBTP" : " dBFS sample peak");

            ProcessorHarness h (rate, 512);
            h.set ("zav-lim-input-db", m.driveDb);
            h.set ("zav-lim-ceiling-db", ceilingDb);
            h.set ("zav-lim-true-peak", truePeak ? 1.0f : 0.0f);
            std::vector<float> l (static_cast<size_t> (rate * 0.6)), r (l.size());
            m.make (l, r, rate);
            h.process (l, r);

            // The whole output: the oversampling filters ring a little before the latency too, and
            // a meter started mid-stream would read its own edge.
            const auto peaks = orvane::test::meterPeaks (l, r, 0, rate);
            if (truePeak)
                EXPECT_LE (toDb (peaks.truePeak), ceilingDb + 0.1) << label;
            else
                EXPECT_LE (peaks.sample, std::pow (10.0, ceilingDb / 20.0)) << label;
            EXPECT_GT (toDb (peaks.sample), ceilingDb - 6.0)
                << label << ": the output should reach near the ceiling";
            // The output meter shows what leaves the guard.
            EXPECT_LE (h.processor.meterOutputDb.load(), ceilingDb + 1e-3f) << label;
        }
}

TEST (TruePeakOutput, QuietMaterialLeavesTheGuardUntouched)
{
    // Material far under the ceiling: the guard's gain stays at exactly 1, so the limiter meter
    // carries the limiter's own reduction alone.
    ProcessorHarness h (48000.0, 512);
    std::vector<float> l (48000), r (l.size());
    drumBursts (l, r, 48000.0);
    for (auto* ch : { &l, &r })
        for (auto& x : *ch)
            x *= 0.25f;
    juce::MidiBuffer midi;
    for (size_t start = 0; start < l.size(); start += 512)
    {
        float* ch[] = { l.data() + start, r.data() + start };
        juce::AudioBuffer<float> buffer (ch, 2, static_cast<int> (std::min<size_t> (512, l.size() - start)));
        h.processor.processBlock (buffer, midi);
        ASSERT_EQ (h.processor.meterLimiterGainDb.load(), static_cast<float> (h.processor.chainState.limiter.grDb))
            << "block at " << start;
    }
}
