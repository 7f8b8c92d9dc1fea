#pragma once

#include "chain/ChainParams.h"
#include "chain/Compressor.h"
#include "chain/Equaliser.h"
#include "chain/Limiter.h"
#include "chain/PhaseGuard.h"
#include "chain/Preamp.h"
#include "chain/TubeCharacter.h"

#include <cstdint>

namespace zav::orvane
{
// A channel's tone-stage memory; the same whether the stages run before or after the compressor.
struct ChainChannelState
{
    PreampChannelState preamp;
    EqChannelState eq;
    EqCoeffSmoother eqSmoother;
};

// The whole memory of the chain, both channels.
struct ChainState
{
    ChainChannelState left;
    ChainChannelState right;
    DynamicsChainState dynamics;
    TubeCharacterState tube;
    PhaseGuardState phaseGuard;
    AdvLimiterState limiter;

    // Back to the initial values; the limiter's delay lines are released.
    void reset();

    // Room for the longest lookahead at this oversampled rate, so that no later change of the
    // lookahead time allocates. Call after reset, outside the audio thread.
    void reserve (double maxSampleRate);
};

// Built once per block, read by every sample of it.
struct ChainBlockCoeffs
{
    double preampSmoothing = 1.0; // 30 ms
    double eqSmoothing = 1.0;     // 25 ms
    EqCoeffSet eqLeft;
    EqCoeffSet eqRight;
    PhaseGuardCoeffs phaseGuard;
    std::int32_t detectorWindow = 0; // detector lookahead offset in samples

    // The other stages' per-block constants, so no sample repeats their conversions.
    double sampleRate = 0.0;
    double msPerSample = 0.0;
    PreampCoeffs preamp;
    DynamicsCoeffs dynamics;
    TubeCharacterCoeffs tube;
    AdvLimiterCoeffs limiter;
};

struct ChainSampleResult
{
    double outL = 0.0; // within +-1.02
    double outR = 0.0;
    double riderGainDb = 0.0;
    double compGainDb = 0.0;
    double makeupDb = 0.0;
    double dynamicsGainDb = 0.0;
};

// Resets every stage whose memory holds an infinity or NaN, so one bad value cannot silence the
// chain for good. Returns true when anything was reset. Cheap enough to run once per block.
bool restoreFiniteChainState (ChainState& state) noexcept;

// The block's coefficients. Steps each channel's EQ smoother once (left first), so call it once
// per block, also while bypassed; it first repairs a non-finite state (restoreFiniteChainState).
ChainBlockCoeffs makeChainBlockCoeffs (ChainState& state, const ChainParams& params, double sampleRate) noexcept;

// One oversampled pair through the whole chain. sampleRate and msPerSample must be those the
// coefficients were built for. lookL/lookR are the lookahead ring, valid from lookPos (the pair
// itself) up to lookEnd. This is the reference arithmetic processChainBlock is measured against; a
// state is run by one of the two only.
ChainSampleResult processChainSample (ChainState& state, const ChainParams& params, const ChainBlockCoeffs& coeffs,
                                      double sampleRate, double msPerSample, double inL, double inR, const float* lookL,
                                      const float* lookR, std::int64_t lookEnd, std::int64_t lookPos) noexcept;

// processChainSample for n consecutive pairs, in place. Pair k reads the ring up to lookEnd + k
// from lookPos + k. Each stage runs over many pairs before the next one starts, so the processor
// can overlap the work of neighbouring pairs that the per-pair order keeps waiting on each other.
// The limiter's gain stages round differently from the pair-by-pair form (advLimiterApplyGainBlock),
// within what that form itself moves when its input moves by one unit in the last place; how the
// pairs are cut into calls changes no bit. Returns the last pair's result (n > 0).
ChainSampleResult processChainBlock (ChainState& state, const ChainParams& params, const ChainBlockCoeffs& coeffs,
                                     double* left, double* right, int n, const float* lookL, const float* lookR,
                                     std::int64_t lookEnd, std::int64_t lookPos) noexcept;
} // namespace zav::orvane
