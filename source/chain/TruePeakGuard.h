#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zav::orvane
{
// The last word on the output level, at the host rate after the down-sampler: whatever the
// oversampled chain and the decimation filter did, nothing leaves above the hard ceiling, in
// true-peak terms (an 8x interpolation of the stream) or in sample peaks.
//
// Per host sample the guard needs a gain no larger than ceiling / peak. It holds the smallest such
// gain over a short window, lets it recover with a release, and smooths it with two moving
// averages whose spans add up to the window: each output gain is then an average of values that
// all lie at or under the gain its own sample needs, and the gain moves in smooth, band-limited
// ramps. Where nothing exceeds, the gain is exactly 1 and the audio passes bit for bit, only
// delayed by the lookahead.

constexpr int truePeakGuardPhases = 8;   // interpolated points per host sample, the sample itself included
constexpr int truePeakGuardTaps = 32;    // host samples each interpolated point is computed from
constexpr int truePeakGuardHistory = truePeakGuardTaps; // host samples the estimate reads

struct TruePeakGuardCoeffs
{
    double target = 1.0;       // linear level the output must stay at or under
    bool truePeak = true;      // false: sample peaks only
    double releaseCoeff = 1.0; // one-pole recovery per sample
};

// What one call measured on the audio it let out.
struct TruePeakGuardReading
{
    double peakL = 0.0; // largest estimated output level (true peak when estimating it)
    double peakR = 0.0;
    double minGain = 1.0; // smallest gain applied
};

struct TruePeakGuardState
{
    // Sizes, fixed for a rate by prepareTruePeakGuard.
    std::int32_t holdLength = 1; // the window, = averageLength1 + averageLength2 - 1
    std::int32_t averageLength1 = 1;
    std::int32_t averageLength2 = 1;
    std::int32_t latency = 0; // host samples from input to output
    std::int32_t delayMask = 0;

    // The interpolated points the guard looks at between x[n - history / 2] and its successor.
    // weights: the 8x Kaiser-windowed sinc's seven points, folded on their mirror symmetry (row j
    // of the first half: four weights for x[j] + x[mirror], four for x[j] - x[mirror]; see
    // prepareTruePeakGuard). meterWeights[j][point] of x[n - j]: the points a BS.1770 meter computes
    // at this rate (three at 4x below 96 kHz, one at 2x below 192 kHz, none above), so the guard
    // also holds what such a meter reads; they read only the few rows around the centre.
    static constexpr int points = 8;
    static constexpr int meterPoints = 4;
    std::array<float, truePeakGuardHistory * points> weights{};
    std::array<float, truePeakGuardHistory * meterPoints> meterWeights{};
    std::int32_t meterFirstTap = 0, meterTapCount = 0; // the rows the meter points use

    // No point, parabola included, can reach the target while every sample the estimate reads stays
    // under target x quietFraction; there the meter's points alone are worked out (for the meters).
    double quietFraction = 0.0;
    std::int32_t samplesSinceLoud = 0; // since a sample at or over that level entered the history

    // Input history per channel, written twice so the newest samples are always one contiguous run.
    std::array<float, 2 * truePeakGuardHistory> historyL{}, historyR{};
    std::int32_t historyPos = 0;

    // Peak of the interval after each sample as the interpolator sees it, per channel, for the
    // sample it has just finished (its left neighbour's interval is kept to join both sides).
    double intervalL = 0.0, intervalR = 0.0;

    // Gain needed per sample, for the hold window (a ring of holdLength entries).
    std::vector<double> needed;
    std::int32_t neededPos = 0;
    std::int64_t samplesSinceReduction = 0; // since the last entry below 1 entered the window

    double held = 1.0; // held and released gain

    // The two moving averages: rings, running sums and how many entries below 1 they hold.
    std::vector<double> average1, average2;
    std::int32_t average1Pos = 0, average2Pos = 0;
    double sum1 = 0.0, sum2 = 0.0;
    std::int32_t below1 = 0, below2 = 0;

    // The audio and its per-sample level estimates, waiting for their gain.
    std::vector<float> delayL, delayR;
    std::vector<double> levelL, levelR;
    std::int64_t written = 0; // host samples taken in since the last reset
};

// Sizes everything for a host rate and clears it; allocates, so call it outside the audio thread.
void prepareTruePeakGuard (TruePeakGuardState& state, double hostSampleRate);

// Back to silence and unity gain, keeping the sizes; no allocation.
void resetTruePeakGuard (TruePeakGuardState& state) noexcept;

// Host samples the guard delays its output by at this rate (about 1.2 ms).
std::int32_t truePeakGuardLatency (double hostSampleRate) noexcept;

// ceilingDb is the effective hard ceiling (clamped to -3 .. -0.02 dB here, as the limiter does).
TruePeakGuardCoeffs makeTruePeakGuardCoeffs (double ceilingDb, bool truePeak, double hostSampleRate) noexcept;

// n host samples in place, each replaced by the one that entered latency samples earlier. With
// apply false the gain is worked out as usual but not applied (a bypassed block keeps the same
// delay). Non-finite input is taken as silence.
TruePeakGuardReading processTruePeakGuard (TruePeakGuardState& state, const TruePeakGuardCoeffs& coeffs, float* left,
                                           float* right, int n, bool apply) noexcept;
} // namespace zav::orvane
