#pragma once

#include "analysis/MixAnalyser.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// Test material for the analysis: noises, tones and the filters that plant faults in them.
namespace zav::orvane::test
{
constexpr double pi = 3.141592653589793;

struct Stereo
{
    std::vector<float> left, right;
    std::size_t size() const { return left.size(); }
};

inline Stereo dual (const std::vector<double>& l, const std::vector<double>& r)
{
    Stereo s { std::vector<float> (l.size()), std::vector<float> (r.size()) };
    for (std::size_t i = 0; i < l.size(); ++i)
    {
        s.left[i] = float (l[i]);
        s.right[i] = float (r[i]);
    }
    return s;
}

inline Stereo dual (const std::vector<double>& x) { return dual (x, x); }

class Noise
{
public:
    explicit Noise (std::uint32_t seed = 1) : state (seed) {}

    // Uniform in [-1, 1).
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return double (state >> 8) / double (1u << 23) - 1.0;
    }

private:
    std::uint32_t state;
};

inline std::vector<double> white (std::size_t n, double rms, std::uint32_t seed = 1)
{
    Noise noise (seed);
    std::vector<double> x (n);
    for (auto& v : x)
        v = noise.next() * rms * std::sqrt (3.0);
    return x;
}

// Pink noise by Paul Kellet's refined filter (within about 0.05 dB of -3 dB per octave above 10 Hz
// at 44.1 kHz), scaled to the given RMS.
inline std::vector<double> pink (std::size_t n, double rms, std::uint32_t seed = 1)
{
    Noise noise (seed);
    std::vector<double> x (n);
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0, sum = 0;
    for (auto& v : x)
    {
        const double w = noise.next();
        b0 = 0.99886 * b0 + w * 0.0555179;
        b1 = 0.99332 * b1 + w * 0.0750759;
        b2 = 0.96900 * b2 + w * 0.1538520;
        b3 = 0.86650 * b3 + w * 0.3104856;
        b4 = 0.55000 * b4 + w * 0.5329522;
        b5 = -0.7616 * b5 - w * 0.0168980;
        v = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362;
        b6 = w * 0.115926;
        sum += v * v;
    }
    const double g = rms / std::sqrt (sum / double (n));
    for (auto& v : x)
        v *= g;
    return x;
}

inline std::vector<double> sine (double hz, double rate, std::size_t n, double amplitude, double phase = 0.0)
{
    std::vector<double> x (n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = amplitude * std::sin (2.0 * pi * hz * double (i) / rate + phase);
    return x;
}

inline std::vector<double> operator+ (std::vector<double> a, const std::vector<double>& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] += b[i];
    return a;
}

inline std::vector<double> operator* (std::vector<double> a, double g)
{
    for (auto& v : a)
        v *= g;
    return a;
}

// Audio EQ Cookbook biquads.
struct Biquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

    std::vector<double> operator() (std::vector<double> x) const
    {
        double z1 = 0, z2 = 0;
        for (auto& v : x)
        {
            const double y = b0 * v + z1;
            z1 = b1 * v - a1 * y + z2;
            z2 = b2 * v - a2 * y;
            v = y;
        }
        return x;
    }

    static Biquad normalised (double b0, double b1, double b2, double a0, double a1, double a2)
    {
        return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
    }

    static Biquad lowShelf (double hz, double db, double rate)
    {
        const double a = std::pow (10.0, db / 40.0), w = 2 * pi * hz / rate, c = std::cos (w);
        const double alpha = std::sin (w) / 2.0 * std::sqrt (2.0); // shelf slope 1
        const double s = 2 * std::sqrt (a) * alpha;
        return normalised (a * ((a + 1) - (a - 1) * c + s), 2 * a * ((a - 1) - (a + 1) * c),
                           a * ((a + 1) - (a - 1) * c - s), (a + 1) + (a - 1) * c + s, -2 * ((a - 1) + (a + 1) * c),
                           (a + 1) + (a - 1) * c - s);
    }

    static Biquad peak (double hz, double db, double q, double rate)
    {
        const double a = std::pow (10.0, db / 40.0), w = 2 * pi * hz / rate, alpha = std::sin (w) / (2 * q);
        return normalised (1 + alpha * a, -2 * std::cos (w), 1 - alpha * a, 1 + alpha / a, -2 * std::cos (w),
                           1 - alpha / a);
    }

    static Biquad lowPass (double hz, double rate)
    {
        const double w = 2 * pi * hz / rate, c = std::cos (w), alpha = std::sin (w) / (2 * std::sqrt (0.5));
        return normalised ((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }

    static Biquad highPass (double hz, double rate)
    {
        const double w = 2 * pi * hz / rate, c = std::cos (w), alpha = std::sin (w) / (2 * std::sqrt (0.5));
        return normalised ((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
};

// A mix's bass, body and top, cleaned below 30 Hz as any mix is: nothing in it deserves a fault.
inline std::vector<double> cleanMix (double rate, std::size_t n, double rms, std::uint32_t seed = 1)
{
    const auto hp = Biquad::highPass (30.0, rate);
    return hp (hp (pink (n, rms, seed)));
}

inline MixAnalysis analyse (const Stereo& s, double rate, int block = 4096)
{
    auto a = std::make_unique<MixAnalyser>();
    prepareMixAnalyser (*a, rate);
    for (std::size_t i = 0; i < s.size(); i += std::size_t (block))
    {
        const int n = int (std::min<std::size_t> (std::size_t (block), s.size() - i));
        analyseMixBlock (*a, s.left.data() + i, s.right.data() + i, n);
    }
    return finishMixAnalysis (*a);
}

inline std::size_t samplesOf (double seconds, double rate) { return std::size_t (seconds * rate + 0.5); }
} // namespace zav::orvane::test
