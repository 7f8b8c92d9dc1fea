#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace zav::orvane
{
// Loudness of a stereo stream as ITU-R BS.1770-4 defines it and EBU R128 reports it: momentary
// (400 ms), short-term (3 s), integrated (gated, since the last restart), loudness range (EBU Tech
// 3342) and the true-peak maximum (4x interpolation, as BS.1770's annex 2 and the common meters).
//
// The K-weighted energy is collected in 100 ms steps; every step closes one 400 ms gating block and
// one 3 s short-term block (75 % and 97 % overlap). The gates need every block since the restart, so
// the blocks go into histograms of 0.01 LU bins that also keep each bin's energy: the relative gate
// then compares each bin's mean energy, and the gated mean is exact except for the one bin the gate
// cuts through. Nothing allocates after prepareLoudness; the whole cost is two biquads and a short
// interpolator per sample, plus a pass over the histograms every 100 ms.

// A reading that does not exist (silence below the floor, or no gated block yet).
constexpr double loudnessNone = -std::numeric_limits<double>::infinity();

struct LoudnessReadings
{
    double momentaryLufs = loudnessNone;
    double shortTermLufs = loudnessNone;
    double integratedLufs = loudnessNone;
    double rangeLu = loudnessNone;
    double truePeakDb = loudnessNone; // dBTP, the largest since the restart
    double seconds = 0.0;             // audio measured since the restart
    std::int64_t skippedBlocks = 0;   // blocks left out for non-finite samples, since prepare
};

struct LoudnessBiquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

struct LoudnessState
{
    static constexpr int stepsPerShortTerm = 30; // 3 s of 100 ms steps
    static constexpr int stepsPerBlock = 4;      // 400 ms
    static constexpr int peakTaps = 12;          // host samples per interpolated point
    static constexpr int peakPhases = 3;         // interpolated points between two samples

    double sampleRate = 48000.0;

    // K-weighting: the high shelf, then the high-pass (transposed direct form II, per channel).
    LoudnessBiquad shelf, highPass;
    std::array<double, 2> shelfZ1{}, shelfZ2{}, passZ1{}, passZ2{};

    std::int32_t stepLength = 4800; // host samples per 100 ms step
    std::int32_t stepFill = 0;
    double stepSum = 0.0;
    std::array<double, stepsPerShortTerm> stepEnergy{}; // mean square per step, a ring
    std::int32_t stepPos = 0;
    std::int64_t stepsSinceRestart = 0;

    double absoluteGateEnergy = 0.0; // -70 LUFS as a mean square

    // Per 0.01 LU bin from -70 LUFS up: count and summed energy of the blocks above the absolute gate.
    std::vector<double> blockCount, blockEnergy, shortCount, shortEnergy;
    double blockTotalCount = 0.0, blockTotalEnergy = 0.0, shortTotalCount = 0.0, shortTotalEnergy = 0.0;

    // True peak: 4x interpolation (phases 1..3; phase 0 is the sample itself) over a history written
    // twice so the newest peakTaps samples are always one contiguous run.
    std::array<double, peakPhases * peakTaps> peakWeights{};
    double peakGainBound = 1.0; // no point exceeds this times the largest sample it reads
    std::array<double, 2 * peakTaps> historyL{}, historyR{};
    std::int32_t historyPos = 0;
    double historyPeak = 0.0; // largest magnitude in the history
    double truePeak = 0.0;    // linear, since the restart

    std::int64_t samplesSinceRestart = 0;
    LoudnessReadings readings;
};

// Sizes everything for a host rate and starts from silence; allocates, so outside the audio thread.
void prepareLoudness (LoudnessState& state, double hostSampleRate);

// Starts from silence again, filters and windows included, keeping the rate and sizes of prepare.
// No allocation.
void resetLoudness (LoudnessState& state) noexcept;

// Starts integrated loudness, range, true-peak maximum and the measured time again; momentary and
// short-term keep their windows. No allocation.
void restartLoudness (LoudnessState& state) noexcept;

// Measures n samples of each channel. A block with a non-finite sample is left out whole and counted
// (it would stay in the filters' memories); the result says whether the block was taken.
bool measureLoudness (LoudnessState& state, const float* left, const float* right, int n) noexcept;

// The stream's loudness in LUFS from a K-weighted mean square (summed over the channels).
double loudnessOfEnergy (double meanSquare) noexcept;
} // namespace zav::orvane
