#pragma once

#include "chain/ChainMath.h"

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// What the golden tests share: programme material made from IEEE arithmetic and the chain's own
// functions only (so it is the same everywhere), and a digest of the output's exact bits.
namespace zav::orvane::golden
{
// FNV-1a, 64 bits, over each value's little-endian bytes.
class Digest
{
public:
    void add (float v)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &v, sizeof bits);
        for (int i = 0; i < 4; ++i)
            addByte (static_cast<std::uint8_t> (bits >> (8 * i)));
    }

    void add (double v)
    {
        std::uint64_t bits;
        std::memcpy (&bits, &v, sizeof bits);
        for (int i = 0; i < 8; ++i)
            addByte (static_cast<std::uint8_t> (bits >> (8 * i)));
    }

    template <typename Values>
    void addAll (const Values& values)
    {
        for (const auto v : values)
            add (v);
    }

    std::uint64_t value() const { return hash; }

private:
    void addByte (std::uint8_t b)
    {
        hash ^= b;
        hash *= 0x100000001b3ull;
    }

    std::uint64_t hash = 0xcbf29ce484222325ull;
};

// Integer noise in [-1, 1): the same numbers on every platform.
class Noise
{
public:
    explicit Noise (std::uint32_t seed) : state (seed) {}

    double next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<double> (static_cast<std::int32_t> (state)) * 0x1p-31;
    }

private:
    std::uint32_t state;
};

struct Stereo
{
    std::vector<double> left, right;
};

// A bass line, a chord with a slow swell, a kick every half second and noisy hats, at `level`;
// `side` adds an out-of-phase low component (what a mono fold-down would cancel).
inline Stereo programme (double rate, double seconds, double level, double side, std::uint32_t seed = 1)
{
    const auto n = static_cast<std::size_t> (rate * seconds);
    Stereo s{ std::vector<double> (n), std::vector<double> (n) };
    Noise noise (seed);
    double hat = 0.0;
    const auto wave = [rate] (double hz, std::size_t i) { return fastSin (2.0 * pi * hz * static_cast<double> (i) / rate); };
    for (std::size_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double> (i) / rate;
        const double beat = t - 0.5 * std::floor (t / 0.5);
        const double kick = fastExp (-beat * 30.0) * fastSin (2.0 * pi * (50.0 + 80.0 * fastExp (-beat * 40.0)) * beat);
        const double swell = 0.6 + 0.4 * wave (0.7, i);
        const double chord = 0.2 * swell * (wave (440.0, i) + wave (554.4, i) + wave (659.3, i));
        const double mono = 0.5 * wave (55.0, i) + chord + kick;
        const double n1 = noise.next();
        hat += (n1 - hat) * 0.6;
        const double hats = (n1 - hat) * 0.4 * fastExp (-(t - 0.125 * std::floor (t / 0.125)) * 60.0);
        const double wide = side * wave (90.0, i);
        s.left[i] = level * (mono + hats + wide);
        s.right[i] = level * (0.9 * mono - 0.6 * hats - wide);
    }
    return s;
}

// Set ORVANE_PRINT_GOLDEN=1 to print every digest (to regenerate them on purpose), not only the
// ones that differ.
inline bool printAllDigests()
{
    const char* v = std::getenv ("ORVANE_PRINT_GOLDEN");
    return v != nullptr && *v != '\0' && std::strcmp (v, "0") != 0;
}

inline void printDigest (const char* name, double rate, std::uint64_t digest)
{
    std::printf ("  golden: { \"%s\", %.0f, 0x%016" PRIx64 "ull },\n", name, rate, digest);
}
} // namespace zav::orvane::golden
