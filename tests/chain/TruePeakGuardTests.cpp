#include "chain/TruePeakGuard.h"

#include "ChainTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zav::orvane
{
namespace
{
using test::pi;
using test::toDb;

struct Stereo
{
    std::vector<float> left, right;
};

Stereo runGuard (const Stereo& in, double rate, double ceilingDb, bool truePeak, int block = 256,
                 double* minGain = nullptr)
{
    TruePeakGuardState state;
    prepareTruePeakGuard (state, rate);
    const auto coeffs = makeTruePeakGuardCoeffs (ceilingDb, truePeak, rate);
    Stereo out = in;
    double smallest = 1.0;
    for (std::size_t start = 0; start < out.left.size(); start += static_cast<std::size_t> (block))
    {
        const int n =
            static_cast<int> (std::min<std::size_t> (static_cast<std::size_t> (block), out.left.size() - start));
        smallest = std::min (
            smallest,
            processTruePeakGuard (state, coeffs, out.left.data() + start, out.right.data() + start, n, true).minGain);
    }
    if (minGain != nullptr)
        *minGain = smallest;
    return out;
}

// The true peak as a BS.1770 meter reads it: 4x over-sampling through a 49-tap Hann-windowed sinc.
double meterTruePeak (const std::vector<float>& x)
{
    constexpr int factor = 4, taps = 49;
    static const auto coefficients = []
    {
        std::vector<double> c (taps);
        for (int j = 0; j < taps; ++j)
        {
            const double m = (j - (taps - 1) / 2.0) * pi / factor;
            c[static_cast<std::size_t> (j)] =
                (m == 0.0 ? 1.0 : std::sin (m) / m) * 0.5 * (1.0 - std::cos (2.0 * pi * j / (taps - 1)));
        }
        return c;
    }();
    double peak = 0.0;
    const auto upsampled = static_cast<std::int64_t> (x.size()) * factor;
    for (std::int64_t i = 0; i < upsampled; ++i)
    {
        double sum = 0.0;
        for (std::int64_t j = i % factor; j < taps && j <= i; j += factor)
            sum += coefficients[static_cast<std::size_t> (j)] * x[static_cast<std::size_t> ((i - j) / factor)];
        peak = std::max (peak, std::abs (sum));
    }
    return peak;
}

double samplePeak (const std::vector<float>& x)
{
    double peak = 0.0;
    for (auto v : x)
        peak = std::max (peak, static_cast<double> (std::abs (v)));
    return peak;
}

Stereo toneAtQuarterRate (std::size_t n, double amplitude)
{
    // A quarter of the rate at 45 degrees: every sample sits 3 dB under the wave's crest.
    Stereo s{ std::vector<float> (n), std::vector<float> (n) };
    for (std::size_t i = 0; i < n; ++i)
        s.left[i] = s.right[i] =
            static_cast<float> (amplitude * std::sin (pi / 2.0 * static_cast<double> (i) + pi / 4.0));
    return s;
}

Stereo noiseBursts (std::size_t n, double amplitude, std::uint32_t seed = 3)
{
    test::Noise noise (seed);
    Stereo s{ std::vector<float> (n), std::vector<float> (n) };
    for (std::size_t i = 0; i < n; ++i)
    {
        const double envelope = std::exp (-static_cast<double> (i % 4800) / 600.0); // a hit every 0.1 s
        s.left[i] = static_cast<float> (amplitude * envelope * noise.next());
        s.right[i] = static_cast<float> (amplitude * envelope * noise.next());
    }
    return s;
}

Stereo squareWave (std::size_t n, double amplitude, int period)
{
    Stereo s{ std::vector<float> (n), std::vector<float> (n) };
    for (std::size_t i = 0; i < n; ++i)
        s.left[i] = s.right[i] =
            static_cast<float> ((static_cast<int> (i) / (period / 2)) % 2 == 0 ? amplitude : -amplitude);
    return s;
}
} // namespace

TEST (TruePeakGuard, LatencyIsAboutOneMillisecondAtEveryRate)
{
    const struct
    {
        double rate;
        int latency;
    } rows[] = { { 44100.0, 60 }, { 48000.0, 65 }, { 96000.0, 115 }, { 192000.0, 215 } };
    for (const auto& row : rows)
    {
        EXPECT_EQ (truePeakGuardLatency (row.rate), row.latency) << row.rate;
        TruePeakGuardState state;
        prepareTruePeakGuard (state, row.rate);
        EXPECT_EQ (state.latency, row.latency) << row.rate;
    }
}

TEST (TruePeakGuard, MaterialUnderTheCeilingPassesBitForBitAfterTheLatency)
{
    constexpr double rate = 48000.0;
    const auto latency = static_cast<std::size_t> (truePeakGuardLatency (rate));
    const auto music = test::musicLike (48000, rate, 0.4);
    Stereo in{ std::vector<float> (music.left.begin(), music.left.end()),
               std::vector<float> (music.right.begin(), music.right.end()) };
    ASSERT_GT (std::max (samplePeak (in.left), samplePeak (in.right)), 0.6);
    ASSERT_LT (std::max (meterTruePeak (in.left), meterTruePeak (in.right)), 0.85);

    for (const bool truePeak : { true, false })
    {
        // An odd block size, so the delay crosses block edges everywhere.
        const auto out = runGuard (in, rate, -0.95, truePeak, 77);
        for (std::size_t i = 0; i < latency; ++i)
            ASSERT_EQ (out.left[i], 0.0f) << i;
        for (std::size_t i = latency; i < in.left.size(); ++i)
        {
            ASSERT_EQ (out.left[i], in.left[i - latency]) << "sample " << i << ", true peak " << truePeak;
            ASSERT_EQ (out.right[i], in.right[i - latency]) << "sample " << i << ", true peak " << truePeak;
        }
    }
}

TEST (TruePeakGuard, NothingLeavesAboveTheCeiling)
{
    const struct
    {
        const char* name;
        Stereo signal;
    } materials[] = {
        { "full-scale square", squareWave (12000, 1.0, 64) },
        { "quarter-rate sine at 45 degrees, +6 dB", toneAtQuarterRate (12000, 2.0) },
        { "noise bursts at +12 dB", noiseBursts (12000, 4.0) },
        { "single impulse",
          []
          {
              Stereo s{ std::vector<float> (4800), std::vector<float> (4800) };
              s.left[1000] = 1.0f;
              s.right[2000] = -1.0f;
              return s;
          }() },
    };
    for (const auto& m : materials)
        for (const double ceilingDb : { -0.1, -0.95, -3.0 })
            for (const bool truePeak : { true, false })
                for (const double rate : { 44100.0, 96000.0 })
                {
                    const auto out = runGuard (m.signal, rate, ceilingDb, truePeak);
                    const auto label = std::string (m.name) + ", ceiling " + std::to_string (ceilingDb) +
                                       (truePeak ? ", true peak" : ", sample peak") + ", rate " + std::to_string (rate);
                    const double ceiling = std::pow (10.0, ceilingDb / 20.0);
                    EXPECT_LE (std::max (samplePeak (out.left), samplePeak (out.right)), ceiling) << label;
                    if (truePeak)
                        EXPECT_LE (toDb (std::max (meterTruePeak (out.left), meterTruePeak (out.right))), ceilingDb)
                            << label;
                }
}

// The peak of the waveform a fine reconstruction draws: 16x through a 128-tap Kaiser-windowed sinc,
// flat far closer to the top of the band than any meter's interpolator.
double referenceTruePeak (const std::vector<float>& x)
{
    constexpr int factor = 16, halfTaps = 64;
    constexpr double beta = 9.0;
    const auto i0 = [] (double v)
    {
        double sum = 1.0, term = 1.0;
        for (int k = 1; k < 60; ++k)
        {
            term *= v * v / 4.0 / (static_cast<double> (k) * k);
            sum += term;
        }
        return sum;
    };
    double peak = samplePeak (x);
    for (std::size_t i = 0; i + 1 < x.size(); ++i)
        for (int p = 1; p < factor; ++p)
        {
            double sum = 0.0;
            for (int k = -halfTaps + 1; k <= halfTaps; ++k)
            {
                const auto at = static_cast<std::int64_t> (i) + k;
                if (at < 0 || at >= static_cast<std::int64_t> (x.size()))
                    continue;
                const double t = static_cast<double> (p) / factor - k; // from x[at] to the point
                const double r = t / halfTaps;
                const double window = std::abs (r) < 1.0 ? i0 (beta * std::sqrt (1.0 - r * r)) / i0 (beta) : 0.0;
                sum += x[static_cast<std::size_t> (at)] * std::sin (pi * t) / (pi * t) * window;
            }
            peak = std::max (peak, std::abs (sum));
        }
    return peak;
}

TEST (TruePeakGuard, BurstsNearTheTopOfTheBandStayUnderTheCeiling)
{
    // Short tone bursts whose crest falls between two samples: where a short interpolator reads high
    // tones low and lets their crests through. Checked against a reconstruction far finer than the
    // guard's own.
    constexpr double rate = 48000.0, ceilingDb = -1.0;
    constexpr std::size_t n = 2400, centre = 1200;
    for (const double frequency : { 12000.0, 17000.0, 19000.0, 20500.0 })
        for (const double fraction : { 0.5, 0.3125 })
        {
            Stereo in{ std::vector<float> (n), std::vector<float> (n) };
            for (std::size_t i = 0; i < n; ++i)
            {
                const double t = static_cast<double> (i) - static_cast<double> (centre) - fraction;
                const double envelope = std::abs (t) < 48.0 ? 0.5 + 0.5 * std::cos (pi * t / 48.0) : 0.0;
                in.left[i] = static_cast<float> (envelope * std::cos (2.0 * pi * frequency / rate * t));
                in.right[i] = 0.5f * in.left[i];
            }
            const auto out = runGuard (in, rate, ceilingDb, true);
            EXPECT_LE (toDb (referenceTruePeak (out.left)), ceilingDb + 0.05) << frequency << " Hz, " << fraction;
        }
}

TEST (TruePeakGuard, GainMovesInRampsAndRecovers)
{
    // A burst far over the ceiling between quiet passages: the gain must ramp, not step, and the
    // quiet part after it must come back to exactly the input.
    constexpr double rate = 48000.0;
    constexpr std::size_t n = 48000;
    Stereo in{ std::vector<float> (n), std::vector<float> (n) };
    for (std::size_t i = 0; i < n; ++i)
    {
        const double amplitude = (i >= 10000 && i < 12000) ? 1.6 : 0.5;
        in.left[i] = in.right[i] =
            static_cast<float> (amplitude * std::sin (2.0 * pi * 100.0 * static_cast<double> (i) / rate));
    }
    double minGain = 1.0;
    const auto out = runGuard (in, rate, -0.95, true, 512, &minGain);
    const auto latency = static_cast<std::size_t> (truePeakGuardLatency (rate));

    EXPECT_LT (toDb (minGain), -5.0);
    // The applied gain, where the input is far enough from zero to read it.
    double previous = 1.0, largestStep = 0.0;
    for (std::size_t i = latency; i < n; ++i)
    {
        const double x = in.left[i - latency];
        if (std::abs (x) < 0.2)
            continue;
        const double gain = out.left[i] / x;
        largestStep = std::max (largestStep, std::abs (gain - previous));
        previous = gain;
    }
    EXPECT_LT (largestStep, 0.05) << "the gain jumps";
    // 40 ms of release after the burst: a quarter second later the audio is untouched again.
    for (std::size_t i = 24000 + latency; i < n; ++i)
        ASSERT_EQ (out.left[i], in.left[i - latency]) << i;
}

TEST (TruePeakGuard, NonFiniteInputBecomesSilenceAndLeavesNoTrace)
{
    constexpr double rate = 48000.0;
    auto in = toneAtQuarterRate (9600, 0.5);
    in.left[100] = std::numeric_limits<float>::quiet_NaN();
    in.right[200] = std::numeric_limits<float>::infinity();
    const auto out = runGuard (in, rate, -0.95, true);
    const auto latency = static_cast<std::size_t> (truePeakGuardLatency (rate));
    for (std::size_t i = 0; i < out.left.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (out.left[i]) && std::isfinite (out.right[i])) << i;
        if (i >= latency + 1000)
            ASSERT_EQ (out.left[i], in.left[i - latency]) << i;
    }
    EXPECT_EQ (out.left[100 + latency], 0.0f);
}
} // namespace zav::orvane
