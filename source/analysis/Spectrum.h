#pragma once

#include <vector>

namespace zav::orvane
{
// A radix-2 complex FFT of one fixed size, planned once. Stockham's self-sorting form: every pass
// reads and writes its buffers in runs, with no bit-reversed scatter, which on long transforms
// costs more than the butterflies. Twiddles and window come from the chain's own sine and cosine
// and the butterflies use plain IEEE arithmetic in a fixed order, so every platform computes the
// same bits. Transforming allocates nothing.
struct FftPlan
{
    int size = 0; // a power of two
    std::vector<double> twiddleRe, twiddleIm; // exp (-2 pi i j / size), j < size / 2
};

// Plans a transform of 2^log2Size points (log2Size from 1); allocates.
void prepareFft (FftPlan& plan, int log2Size);

// Forward (e^-i), unscaled, natural order in and out: the result replaces re and im. The two
// scratch arrays hold the other half of each pass; all four hold size values.
void fft (const FftPlan& plan, double* re, double* im, double* scratchRe, double* scratchIm) noexcept;

// The periodic Hann window of n points.
std::vector<double> hannWindow (int n);
} // namespace zav::orvane
