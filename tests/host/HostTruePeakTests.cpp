// The built VST3 as a DAW runs it: hot material comes out under the hard ceiling in true-peak
// terms, as an independent BS.1770 meter (libebur128) reads it.

#include "HostTestSupport.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <random>

namespace orvane::test
{
namespace
{
double truePeakDb (const juce::AudioBuffer<float>& audio, int from, double rate)
{
    auto* meter = ebur128_init (2, static_cast<unsigned long> (rate), EBUR128_MODE_TRUE_PEAK);
    std::vector<float> interleaved;
    for (int i = from; i < audio.getNumSamples(); ++i)
    {
        interleaved.push_back (audio.getSample (0, i));
        interleaved.push_back (audio.getSample (1, i));
    }
    ebur128_add_frames_float (meter, interleaved.data(), interleaved.size() / 2);
    double peak = 0.0;
    for (unsigned int c = 0; c < 2; ++c)
    {
        double tp = 0.0;
        ebur128_true_peak (meter, c, &tp);
        peak = std::max (peak, tp);
    }
    ebur128_destroy (&meter);
    return 20.0 * std::log10 (std::max (peak, 1.0e-12));
}
} // namespace

TEST (HostTruePeak, HotDrumsStayUnderTheCeilingThroughTheBuiltPlugin)
{
    const struct
    {
        double rate;
        double driveDb, ceilingDb;
    } rows[] = { { 44100.0, 12.0, -0.95 }, { 48000.0, 20.0, -0.1 }, { 96000.0, 12.0, -3.0 } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.rate << " Hz, drive " << row.driveDb << " dB, ceiling "
                                         << row.ceilingDb);
        auto plugin = loadHosted (row.rate);
        ASSERT_NE (plugin, nullptr);
        plugin->setPlainValue (*plugin->findParameter ("zav-lim-input-db"), row.driveDb);
        plugin->setPlainValue (*plugin->findParameter ("zav-lim-ceiling-db"), row.ceilingDb);
        auto& instance = plugin->getInstance();
        instance.prepareToPlay (row.rate, 512);

        // A kick and a noisy snare every quarter second.
        const int total = static_cast<int> (row.rate * 1.2);
        juce::AudioBuffer<float> audio (2, total);
        std::mt19937 rng (9);
        std::normal_distribution<double> noise (0.0, 0.3);
        for (int i = 0; i < total; ++i)
        {
            const double t = std::fmod (i / row.rate, 0.25);
            const double kick =
                0.9 * std::exp (-t * 25.0) *
                std::sin (2.0 * juce::MathConstants<double>::pi * (45.0 + 120.0 * std::exp (-t * 50.0)) * t);
            const double snare = std::exp (-t * 30.0) * noise (rng);
            audio.setSample (0, i, static_cast<float> (kick + snare));
            audio.setSample (1, i, static_cast<float> (kick - 0.7 * snare));
        }
        juce::MidiBuffer midi;
        for (int start = 0; start < total; start += 512)
        {
            juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, start, std::min (512, total - start));
            instance.processBlock (view, midi);
        }
        instance.releaseResources();
        EXPECT_LE (truePeakDb (audio, 0, row.rate), row.ceilingDb + 0.1);
    }
}
} // namespace orvane::test
