#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

// Stimuli and measurements shared by the chain stage tests.
namespace zav::orvane::test
{
constexpr double pi = 3.141592653589793;
constexpr double fs192k = 192000.0;

inline double toDb (double linear) { return 20.0 * std::log10 (linear); }

inline std::vector<double> sine (double hz, double sampleRate, std::size_t n, double amplitude = 1.0)
{
    std::vector<double> x (n);

    for (std::size_t i = 0; i < n; ++i)
        x[i] = amplitude * std::sin (2.0 * pi * hz * double (i) / sampleRate);

    return x;
}

// Deterministic white noise in [-1, 1).
class Noise
{
public:
    explicit Noise (std::uint32_t seed = 1) : state (seed) {}

    double next()
    {
        state = state * 1664525u + 1013904223u;
        return double (state >> 8) / double (1u << 23) - 1.0;
    }

private:
    std::uint32_t state;
};

// Something like a mix: a bass line, a chord, noisy hats and a kick every half second, with a slow
// level swell, so followers, crest and band readings all move.
struct StereoSignal
{
    std::vector<double> left;
    std::vector<double> right;
};

inline StereoSignal musicLike (std::size_t n, double sampleRate, double level = 0.3, std::uint32_t seed = 7)
{
    StereoSignal s{ std::vector<double> (n), std::vector<double> (n) };
    Noise noise (seed);
    double hat = 0.0;

    for (std::size_t i = 0; i < n; ++i)
    {
        const double t = double (i) / sampleRate;
        const double beat = std::fmod (t, 0.5);
        const double kick =
            std::exp (-beat * 30.0) * std::sin (2.0 * pi * (50.0 + 80.0 * std::exp (-beat * 40.0)) * beat);
        const double bass = 0.5 * std::sin (2.0 * pi * 55.0 * t);
        const double chord = 0.2 * (std::sin (2.0 * pi * 440.0 * t) + std::sin (2.0 * pi * 554.4 * t + 0.3) +
                                    std::sin (2.0 * pi * 659.3 * t + 1.1));
        const double n1 = noise.next();
        hat += (n1 - hat) * 0.6;
        const double hats = (n1 - hat) * 0.4 * std::exp (-std::fmod (t, 0.125) * 60.0);
        const double swell = 0.6 + 0.4 * std::sin (2.0 * pi * 0.7 * t);
        const double mono = level * swell * (kick + bass + chord);
        s.left[i] = mono + level * hats + 0.02 * level * noise.next();
        s.right[i] = 0.9 * mono - level * 0.6 * hats + 0.02 * level * noise.next();
    }

    return s;
}

inline double peakOf (const std::vector<double>& x, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    double p = 0.0;

    for (std::size_t i = from; i < std::min (to, x.size()); ++i)
        p = std::max (p, std::abs (x[i]));

    return p;
}

inline double rmsOf (const std::vector<double>& x, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    double sum = 0.0;
    std::size_t n = 0;

    for (std::size_t i = from; i < std::min (to, x.size()); ++i, ++n)
        sum += x[i] * x[i];

    return n > 0 ? std::sqrt (sum / double (n)) : 0.0;
}

// Magnitude of a signal at one frequency by correlation over whole periods from `from` on.
inline double magnitudeAt (const std::vector<double>& x, double hz, double sampleRate, std::size_t from)
{
    const std::size_t periods = std::size_t (double (x.size() - from) * hz / sampleRate);
    const std::size_t n = std::size_t (double (periods) * sampleRate / hz);
    std::complex<double> acc;

    for (std::size_t i = 0; i < n; ++i)
    {
        const double w = 2.0 * pi * hz * double (from + i) / sampleRate;
        acc += x[from + i] * std::complex<double> (std::cos (w), -std::sin (w));
    }

    return 2.0 * std::abs (acc) / double (n);
}

// Single-precision copies for a lookahead ring.
inline std::vector<float> toFloat (const std::vector<double>& x) { return std::vector<float> (x.begin(), x.end()); }
} // namespace zav::orvane::test
