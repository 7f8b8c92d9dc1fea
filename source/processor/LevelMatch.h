#pragma once

#include "chain/Loudness.h"

#include <array>
#include <cstdint>

namespace zav::orvane
{
// A fair comparison: the unprocessed mix played at the processed output's loudness. Both streams
// are K-weighted (BS.1770) and their energies summed over the same sliding 3 s (100 ms steps, as
// the short-term loudness), so the dry stream's gain makes its short-term loudness equal the
// processed one's. The gain glides, stays within +-24 dB, holds over silence, and the switch fades
// between the two streams. Standard C++, no allocation after prepare.
struct LevelMatchFollower
{
    std::array<double, 2> shelfZ1{}, shelfZ2{}, passZ1{}, passZ2{};
    std::array<double, LoudnessState::stepsPerShortTerm> steps{}; // summed squares per step, a ring
    double stepSum = 0.0;
};

struct LevelMatchState
{
    LoudnessBiquad shelf, highPass;
    std::int32_t stepLength = 4800;
    std::int32_t stepFill = 0;
    std::int32_t stepPos = 0;
    std::int64_t stepsSeen = 0;
    LevelMatchFollower processed, dry;

    double floorEnergy = 0.0; // under this, the dry stream is too quiet to match: the gain holds
    double gainCoeff = 0.0;   // one-pole glide per sample
    double fadeStep = 0.0;    // per sample, the crossfade's rate
    double gain = 1.0;        // applied to the dry stream
    double fade = 0.0;        // 0 processed .. 1 dry
    bool started = false;     // a gain exists for this comparison
};

constexpr double levelMatchLimitDb = 24.0;

// Allocates nothing itself but may once (the K-weighting is designed through the loudness meter).
void prepareLevelMatch (LevelMatchState& state, double hostSampleRate);

// Starts a new comparison: empty windows, no gain yet. No allocation.
void resetLevelMatch (LevelMatchState& state) noexcept;

// True while the output is, or is still fading from or to, the dry stream.
bool levelMatchAudible (const LevelMatchState& state, bool comparing) noexcept;

// Measures both streams and writes the output over `processed`: the processed stream, the gained
// dry stream, or the crossfade between them while the switch moves. Both streams must be finite.
void processLevelMatch (LevelMatchState& state, float* processedL, float* processedR, const float* dryL,
                        const float* dryR, int n, bool comparing) noexcept;

// The dry stream's gain in dB.
double levelMatchGainDb (const LevelMatchState& state) noexcept;
} // namespace zav::orvane
