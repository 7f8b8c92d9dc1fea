#pragma once

#include <array>
#include <vector>

namespace zav::orvane
{
// The 4x resampler around the chain: two half-band FIR stages up, two down, in single precision.
// The filters are odd-length half-band designs (every other tap zero but the middle one), handed
// in by the caller. Each output is summed tap pair by tap pair in one fixed order, from zero, in
// single precision and without contraction, so the result depends only on the taps and the input;
// four neighbouring outputs are summed side by side in one vector, each in its own lane.

struct HalfbandStage
{
    std::vector<float> up, down; // full-length taps, odd length
    int upHalf = 0, downHalf = 0; // (length - 1) / 2
    int oddDelay = 0;             // the down stage's delay on its odd inputs

    // Per channel: the last inputs the filters still read, followed by room for one block.
    std::array<std::vector<float>, 2> upWork, downEven, downOdd;
};

// A first-order Thiran all-pass after the down-sampler that makes the whole delay a whole number
// of host samples: y[n] = x[n - 1] + alpha (x[n] - y[n - 1]), a delay between 0.618 and 1.618.
struct LatencyRounding
{
    float delay = 0.0f; // added delay in samples, 0 when the filters' delay is already whole
    float alpha = 0.0f;
    std::array<float, 2> lastIn{}, lastOut{}; // per channel
};

struct Oversampler
{
    std::array<HalfbandStage, 2> stages; // [0] between the host rate and 2x, [1] between 2x and 4x
    LatencyRounding rounding;
    std::array<std::vector<float>, 2> twice, fourTimes; // per channel, sized for the largest block
    int maxBlock = 0;
};

// taps: { first stage up, first stage down, second stage up, second stage down }.
void prepareOversampler (Oversampler& os, const std::array<std::vector<float>, 4>& taps, int maxBlock);
void resetOversampler (Oversampler& os) noexcept;

// Host-rate samples in (n <= maxBlock), 4n samples per channel out in os.fourTimes.
void oversampleUp (Oversampler& os, const float* left, const float* right, int n) noexcept;

// The 4n samples in os.fourTimes back to n host-rate samples.
void oversampleDown (Oversampler& os, float* left, float* right, int n) noexcept;

// Delay from input to output in host samples, a whole number: each filter delays by half its
// order at its rate, and the all-pass rounds the sum up.
float oversamplerLatency (const Oversampler& os) noexcept;
} // namespace zav::orvane
