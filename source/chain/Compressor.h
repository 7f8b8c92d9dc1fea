#pragma once

#include "chain/ChainParams.h"
#include "chain/Detector.h"
#include "chain/Rider.h"

#include <cstdint>

namespace zav::orvane
{
struct CompDynamicsState
{
    double envelopeDb = -90.0;
    double gainDb = 0.0; // gain computer output before parallel mix and make-up
    double load = 0.0;
    double tubeBias = 0.0;
    double programMemory = 0.0;
    double grMemory = 0.0;
    double colourDb = 0.0;
    double crest = 0.0;
    double releaseMs = 250.0;
};

struct DynamicsChainState
{
    DetectorState detector;
    RiderState rider;
    CompDynamicsState comp;
};

struct DynamicsSampleResult
{
    double outL = 0.0;
    double outR = 0.0;
    double riderGainDb = 0.0;
    double compGainDb = 0.0;
    double makeupDb = 0.0;
    double dynamicsGainDb = 0.0;
};

// The compressor's constants that depend only on the block's parameters and rate.
struct CompCoeffs
{
    double msPerSample = 0.0;
    double cleanAttack = 1.0;     // Clean envelope attack
    double cleanGainAttack = 1.0; // Clean gain attack
    double motionE = 0.0;         // Motion, Tube DNA and Iron after the architecture scale
    double tubeE = 0.0;
    double ironE = 0.0;
    double programCoeff = 1.0; // Radi-Dizodi memory followers
    double loadCoeff = 1.0;
    double tubeBiasCoeff = 1.0;
    double grMemoryCoeff = 1.0;
    double colourCoeff = 1.0;
};

struct DynamicsCoeffs
{
    DetectorCoeffs detector;
    CompCoeffs comp;
};

CompCoeffs makeCompCoeffs (const CompParams& comp, double msPerSample) noexcept;
DynamicsCoeffs makeDynamicsCoeffs (const DynamicsChainParams& params, double sampleRate, double msPerSample) noexcept;

// The computer the parameters select (Clean, or the Radi-Dizodi one), on levels the rider has
// already corrected.
double processCompressorState (const CompParams& comp, double rmsDb, double peakDb, const CompCoeffs& coeffs,
                               CompDynamicsState& state) noexcept;

// The stage's make-up and its total gain in dB, after the rider and the compressor have run.
struct DynamicsGainDb
{
    double makeupDb = 0.0;
    double totalDb = 0.0;
};

DynamicsGainDb dynamicsStageGainDb (const DynamicsChainParams& params, double riderDb, double compDb,
                                    double compStateGainDb) noexcept;

// dB to linear gain, as the stage applies it.
double dynamicsLinearGain (double db) noexcept;

// Detector, rider and compressor on one sample pair; the gain is stereo-linked.
DynamicsSampleResult processDynamicsChainSample (DynamicsChainState& state, const DynamicsChainParams& params,
                                                 double sampleRate, std::int32_t window, double inL, double inR,
                                                 const float* lookL, const float* lookR, std::int64_t lookEnd,
                                                 std::int64_t lookPos, double msPerSample) noexcept;

// Same result, with the per-block constants computed once by makeDynamicsCoeffs.
DynamicsSampleResult processDynamicsChainSample (DynamicsChainState& state, const DynamicsChainParams& params,
                                                 const DynamicsCoeffs& coeffs, std::int32_t window, double inL,
                                                 double inR, const float* lookL, const float* lookR,
                                                 std::int64_t lookEnd, std::int64_t lookPos) noexcept;

// Gain computers on the rider-corrected levels; each returns the gain in dB after parallel mix.
double processCleanCompressorState (const CompParams& comp, double rmsDb, double peakDb, double msPerSample,
                                    CompDynamicsState& state) noexcept;

double processVariMotionCompressorState (const CompParams& comp, double rmsDb, double peakDb, double msPerSample,
                                         CompDynamicsState& state) noexcept;

// Same results, with the per-block constants computed once by makeCompCoeffs.
double processCleanCompressorState (const CompParams& comp, double rmsDb, double peakDb, const CompCoeffs& coeffs,
                                    CompDynamicsState& state) noexcept;

double processVariMotionCompressorState (const CompParams& comp, double rmsDb, double peakDb, const CompCoeffs& coeffs,
                                         CompDynamicsState& state) noexcept;
} // namespace zav::orvane
