#pragma once

#include "chain/ChainParams.h"

namespace zav::orvane
{
struct TubeCharacterState
{
    double powerL = 0.0; // slow mean square, left
    double powerR = 0.0;
    double lowL = 0.0; // fast low-pass, left
    double lowR = 0.0;
};

// Everything of the stage that depends only on the block's parameters and rate.
struct TubeCharacterCoeffs
{
    double cFast = 1.0;
    double cSlow = 1.0;
    double motionE = 0.0;
    double baseAmt = 0.0; // depth before the gain-reduction term
    double odd = 0.0;
    double thd = 1.0;
};

TubeCharacterCoeffs makeTubeCharacterCoeffs (const TubeCharacterParams& params, double sampleRate) noexcept;

// Even/odd colouring, gain-reduction motion and sag after the compressor; rewrites left and right.
void applyVariMotionTubeCharacter (TubeCharacterState& state, const TubeCharacterParams& params, double compStateGainDb,
                                   double programMemory, double grMemory, double sampleRate, double& left,
                                   double& right) noexcept;

// Same result, with the per-block constants computed once by makeTubeCharacterCoeffs.
void applyVariMotionTubeCharacter (TubeCharacterState& state, const TubeCharacterCoeffs& coeffs, double compStateGainDb,
                                   double programMemory, double grMemory, double& left, double& right) noexcept;

// The same on n consecutive pairs in place, both channels in one vector, to the last bit.
void applyVariMotionTubeCharacterBlock (TubeCharacterState& state, const TubeCharacterCoeffs& coeffs,
                                        const double* compStateGainDb, const double* programMemory,
                                        const double* grMemory, double* left, double* right, int n) noexcept;
} // namespace zav::orvane
