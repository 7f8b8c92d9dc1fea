#include "chain/Oversampler.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace zav::orvane
{
// Named: the chain builds as one translation unit, and the output guard has vector helpers too.
namespace halfband
{
using Floats = float __attribute__ ((vector_size (16)));
constexpr int width = 4; // floats per vector

inline Floats loadFloats (const float* p) noexcept
{
    Floats v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

inline void storeFloats (float* p, Floats v) noexcept { std::memcpy (p, &v, sizeof (v)); }

inline Floats splatFloat (float v) noexcept { return Floats{ v, v, v, v }; }

// The half-band sum over a window: outputs i = 0..n-1 read w[i .. i + half], the pair
// (w[i + q], w[i + half - q]) weighted by taps[2q]. Sixteen outputs at a time in four vectors,
// so the four sums' additions overlap; the rest one vector, then one output at a time, all in the
// same order.
template <typename Store>
inline void halfbandSums (const float* w, int n, const float* taps, int half, Store&& store) noexcept
{
    const int pairs = (half + 1) / 2;
    int i = 0;
    for (; i + 4 * width <= n; i += 4 * width)
    {
        Floats a0{}, a1{}, a2{}, a3{};
        for (int q = 0; q < pairs; ++q)
        {
            const Floats t = splatFloat (taps[2 * q]);
            const float* lo = w + i + q;
            const float* hi = w + i + half - q;
            a0 += (loadFloats (lo) + loadFloats (hi)) * t;
            a1 += (loadFloats (lo + width) + loadFloats (hi + width)) * t;
            a2 += (loadFloats (lo + 2 * width) + loadFloats (hi + 2 * width)) * t;
            a3 += (loadFloats (lo + 3 * width) + loadFloats (hi + 3 * width)) * t;
        }
        store (i, a0);
        store (i + width, a1);
        store (i + 2 * width, a2);
        store (i + 3 * width, a3);
    }
    for (; i + width <= n; i += width)
    {
        Floats a{};
        for (int q = 0; q < pairs; ++q)
            a += (loadFloats (w + i + q) + loadFloats (w + i + half - q)) * splatFloat (taps[2 * q]);
        store (i, a);
    }
    for (; i < n; ++i)
    {
        float a = 0.0f;
        for (int q = 0; q < pairs; ++q)
            a += (w[i + q] + w[i + half - q]) * taps[2 * q];
        Floats v{ a, 0.0f, 0.0f, 0.0f };
        store (i, v, 1);
    }
}

// Interleaves the filtered even outputs with the middle tap's odd ones: out[2i], out[2i + 1].
void upStage (HalfbandStage& s, int channel, const float* in, int n, float* out) noexcept
{
    const int half = s.upHalf;
    float* w = s.upWork[static_cast<size_t> (channel)].data();
    for (int t = 0; t < n; ++t)
        w[half + t] = 2 * in[t];

    const float middle = s.up[static_cast<size_t> (half)];
    // The odd outputs are the input delayed onto the middle tap; an odd offset lands on a zero.
    const int middleAt = (half + 1) % 2 == 0 ? (half + 1) / 2 : -1;
    halfbandSums (w, n, s.up.data(), half, [&] (int i, Floats v, int count = width) {
        for (int j = 0; j < count; ++j)
        {
            out[2 * (i + j)] = v[j];
            out[2 * (i + j) + 1] = (middleAt >= 0 ? w[i + j + middleAt] : 0.0f) * middle;
        }
    });
    std::memmove (w, w + n, sizeof (float) * static_cast<size_t> (half));
}

void downStage (HalfbandStage& s, int channel, const float* in, int n, float* out) noexcept
{
    const int half = s.downHalf;
    const int delay = s.oddDelay;
    float* even = s.downEven[static_cast<size_t> (channel)].data();
    float* odd = s.downOdd[static_cast<size_t> (channel)].data();
    for (int t = 0; t < n; ++t)
    {
        even[half + t] = in[2 * t];
        odd[delay + t] = in[2 * t + 1];
    }

    const float middle = s.down[static_cast<size_t> (half)];
    halfbandSums (even, n, s.down.data(), half, [&] (int i, Floats v, int count = width) {
        if (count == width)
            storeFloats (out + i, v + loadFloats (odd + i) * splatFloat (middle));
        else
            out[i] = v[0] + odd[i] * middle;
    });
    std::memmove (even, even + n, sizeof (float) * static_cast<size_t> (half));
    std::memmove (odd, odd + n, sizeof (float) * static_cast<size_t> (delay));
}

float filterLatency (const Oversampler& os) noexcept
{
    float latency = 0.0f;
    float order = 1.0f;
    for (const auto& s : os.stages)
    {
        order *= 2.0f;
        const auto filterOrders = static_cast<float> (s.up.size() - 1 + s.down.size() - 1);
        latency += filterOrders * 0.5f / order;
    }
    return latency;
}

void prepareRounding (LatencyRounding& r, float filterDelay) noexcept
{
    // The all-pass is kept away from a delay under 0.618 samples, where its phase bends most.
    constexpr float shortest = 0.618f;
    float delay = 1.0f - (filterDelay - std::floor (filterDelay));
    if (delay == 1.0f)
        delay = 0.0f;
    else if (delay < shortest)
        delay += 1.0f;
    r.delay = delay;
    r.alpha = (1.0f - delay) / (1.0f + delay);
    r.lastIn = r.lastOut = {};
}

void applyRounding (LatencyRounding& r, int channel, float* x, int n) noexcept
{
    if (r.delay == 0.0f)
        return;
    const auto ch = static_cast<size_t> (channel);
    float older = r.lastIn[ch], y = r.lastOut[ch];
    for (int i = 0; i < n; ++i)
    {
        const float newer = x[i];
        y = older + r.alpha * (newer - y);
        older = newer;
        x[i] = y;
    }
    r.lastIn[ch] = older;
    r.lastOut[ch] = y;
}
} // namespace halfband

void prepareOversampler (Oversampler& os, const std::array<std::vector<float>, 4>& taps, int maxBlock)
{
    os.maxBlock = std::max (maxBlock, 1);
    int rateBlock = os.maxBlock; // the largest block at each stage's lower rate
    for (size_t k = 0; k < os.stages.size(); ++k)
    {
        auto& s = os.stages[k];
        s.up = taps[2 * k];
        s.down = taps[2 * k + 1];
        assert (s.up.size() % 2 == 1 && s.down.size() % 2 == 1);
        s.upHalf = static_cast<int> (s.up.size() / 2);
        s.downHalf = static_cast<int> (s.down.size() / 2);
        s.oddDelay = s.downHalf / 2 + 1;
        for (size_t c = 0; c < 2; ++c)
        {
            s.upWork[c].assign (static_cast<size_t> (s.upHalf + rateBlock), 0.0f);
            s.downEven[c].assign (static_cast<size_t> (s.downHalf + rateBlock), 0.0f);
            s.downOdd[c].assign (static_cast<size_t> (s.oddDelay + rateBlock), 0.0f);
        }
        rateBlock *= 2;
    }
    halfband::prepareRounding (os.rounding, halfband::filterLatency (os));
    for (size_t c = 0; c < 2; ++c)
    {
        os.twice[c].assign (static_cast<size_t> (2 * os.maxBlock), 0.0f);
        os.fourTimes[c].assign (static_cast<size_t> (4 * os.maxBlock), 0.0f);
    }
}

void resetOversampler (Oversampler& os) noexcept
{
    for (auto& s : os.stages)
        for (size_t c = 0; c < 2; ++c)
        {
            std::fill (s.upWork[c].begin(), s.upWork[c].end(), 0.0f);
            std::fill (s.downEven[c].begin(), s.downEven[c].end(), 0.0f);
            std::fill (s.downOdd[c].begin(), s.downOdd[c].end(), 0.0f);
        }
    os.rounding.lastIn = os.rounding.lastOut = {};
}

void oversampleUp (Oversampler& os, const float* left, const float* right, int n) noexcept
{
    assert (n <= os.maxBlock);
    const float* in[] = { left, right };
    for (int c = 0; c < 2; ++c)
    {
        const auto ch = static_cast<size_t> (c);
        halfband::upStage (os.stages[0], c, in[c], n, os.twice[ch].data());
        halfband::upStage (os.stages[1], c, os.twice[ch].data(), 2 * n, os.fourTimes[ch].data());
    }
}

void oversampleDown (Oversampler& os, float* left, float* right, int n) noexcept
{
    assert (n <= os.maxBlock);
    float* out[] = { left, right };
    for (int c = 0; c < 2; ++c)
    {
        const auto ch = static_cast<size_t> (c);
        halfband::downStage (os.stages[1], c, os.fourTimes[ch].data(), 2 * n, os.twice[ch].data());
        halfband::downStage (os.stages[0], c, os.twice[ch].data(), n, out[c]);
        halfband::applyRounding (os.rounding, c, out[c], n);
    }
}

float oversamplerLatency (const Oversampler& os) noexcept
{
    return halfband::filterLatency (os) + os.rounding.delay;
}
} // namespace zav::orvane
