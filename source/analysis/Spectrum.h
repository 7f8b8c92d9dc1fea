#pragma once

#include <cstdint>
#include <vector>

namespace zav::orvane
{
// A radix-2 complex FFT of one fixed size, planned once. Twiddles and window come from the chain's
// own sine and cosine, and the butterflies use plain IEEE arithmetic in a fixed order, so every
// platform computes the same bits. Transforming allocates nothing.
struct FftPlan
{
    int size = 0; // a power of two
    int log2Size = 0;
    std::vector<std::uint32_t> bitReversed;
    // exp (-2 pi i j / len) for every stage len = 4, 8, ..., size and j < len / 2, stage after stage.
    std::vector<double> twiddleRe, twiddleIm;
};

// Plans a transform of 2^log2Size points (log2Size from 2); allocates.
void prepareFft (FftPlan& plan, int log2Size);

// In place, forward (e^-i), unscaled. The input must already be in bit-reversed order (bitReversed
// tells where each natural-order index goes), which lets the caller window and scatter in one pass.
void fftFromBitReversed (const FftPlan& plan, double* re, double* im) noexcept;

// The periodic Hann window of n points.
std::vector<double> hannWindow (int n);
} // namespace zav::orvane
