#pragma once

#include "chain/ChainParams.h"

#include <cstdint>
#include <vector>

namespace zav::orvane
{
// Levels the limiter detects are kept in dB, so its three stages and the make-up cost one
// logarithm per channel and one exponential per channel per sample. A magnitude of 0 is this.
constexpr double advLimiterSilenceDb = -8000.0;

struct AdvLimiterStageChannel
{
    double gainDb = 0.0;
    double velocity = 0.0;                 // dB per sample
    double rate = 0.0;                     // follower rate of the previous sample
    double rateInverse = 0.0;              // 1 / rate, so a change of rate costs no division
    double heldPeak = advLimiterSilenceDb; // held detector peak, in dB
    std::int32_t holdRemaining = 0;
    double motion = 0.0; // velocity / rate, the block path's form of the velocity
};

struct AdvLimiterStageState
{
    AdvLimiterStageChannel left;
    AdvLimiterStageChannel right;
};

// Maximum over the lookahead window in constant time per sample, without data-dependent branches:
// the window always spans the newest entries of the delay line's current pass (a running maximum)
// and the oldest of its previous pass, whose maxima towards the end are worked out once per pass.
struct LookaheadPeakWindow
{
    std::vector<double> suffix; // suffix[i]: largest entry of the previous pass from slot i on
    double prefix = 0.0;        // largest entry of the current pass so far
};

struct AdvLimiterState
{
    AdvLimiterStageState stage1;
    AdvLimiterStageState stage2;
    AdvLimiterStageState stage3;
    double linkMidPower = 1e-12;
    double linkSidePower = 1e-12;
    double link = 1.0;
    double ceilingGain = 1.0;
    double grDb = 0.0;
    double makeupDb = 0.0;
    double lowBand = 1e-12;
    double lowPower = 1e-12;
    double fullPower = 1e-12;
    double weight = 1.0;
    std::vector<double> delayL;
    std::vector<double> delayR;
    std::vector<double> levelL; // dB magnitude of each delay-line entry, for the window peak
    std::vector<double> levelR;
    std::int32_t writeIndex = 0;
    std::int32_t filled = 0;
    double prevL = 0.0;
    double prevR = 0.0;
    LookaheadPeakWindow peakL;
    LookaheadPeakWindow peakR;
    // The block path's release time in samples for the next pair, carried along with grDb, and
    // the release setting (time and adaptation) it holds for.
    double releaseSamples = 0.0;
    double releaseBase = -1.0;
    double releaseSlope = 0.0;
};

// Per-block constants of the limiter: every exponential and conversion that depends only on the
// parameters and the rate.
struct AdvLimiterCoeffs
{
    double sampleRate = 0.0;
    double samplesPerMs = 0.0; // the release time changes per sample; this spares it a division
    double inputGain = 1.0;
    double cLink = 1.0;
    double cLowBand = 1.0;
    double cWeight = 1.0;
    double attack1 = 1.0;
    double attack2 = 1.0;
    double attack3 = 1.0;
    double attack1Inverse = 1.0;
    double attack2Inverse = 1.0;
    double attack3Inverse = 1.0;
    double releaseAdaptScale = 0.0; // 1 / max (releaseAdaptRangeDb, 0.1)
    double severityScale = 0.0;     // 1 / max (autoMakeupSeverityRangeDb, 0.1)
    std::int32_t holdSamples = 0;
    std::int32_t lookaheadSamples = 1;
    double inverseKnee = 0.25; // 1 / kneeDb
    double threshold1Db = 0.0;
    double threshold2Db = 0.0;
    double threshold3Db = 0.0;
    double cTime = 1.0;
    double cDuck = 1.0;
    double hardCeiling = 1.0; // linear
    double ceilingFall = 1.0;
    double ceilingRise = 1.0;
};

// Longest lookahead the limiter uses, in samples at the given rate (20 ms).
std::int32_t maxAdvLimiterLookahead (double sampleRate) noexcept;

// Lookahead length in samples for a setting at a rate: nearest integer, at least 1.
std::int32_t advLimiterLookaheadSamples (double lookaheadMs, double sampleRate) noexcept;

// Writes value at slot writeIndex of a line (the slot's old value leaving the window) and returns
// the largest value among the line's valid entries, the new one included.
double pushLookaheadPeak (LookaheadPeakWindow& window, std::vector<double>& line, std::int32_t writeIndex,
                          double value) noexcept;

// 20 log10 |x|, with 0 (or anything below the smallest double) at advLimiterSilenceDb.
double advLimiterLevelDb (double x) noexcept;

// Gives the delay lines room for the longest lookahead at sampleRate, so a later change of the
// lookahead time never allocates. Call outside the audio thread.
void reserveAdvLimiterLookahead (AdvLimiterState& state, double sampleRate);

// Returns the limiter to its initial values without giving up the delay lines' storage.
void clearAdvLimiterState (AdvLimiterState& state) noexcept;

// False when any value the limiter carries from sample to sample is infinite or NaN.
bool advLimiterStateIsFinite (const AdvLimiterState& state) noexcept;

double advLimiterInputGain (double inputDb) noexcept;

AdvLimiterCoeffs makeAdvLimiterCoeffs (const AdvLimiterParams& params, double sampleRate) noexcept;

// One limiter stage: held, weighted and linked peak detection against thresholdDb, then a
// critically damped gain follower per channel; scales left and right.
void advLimiterStageStep (AdvLimiterStageState& stage, double thresholdDb, double kneeDb, double link, double weight,
                          double attackRate, double releaseRate, std::int32_t holdSamples, double peakL, double peakR,
                          double& left, double& right) noexcept;

// What the limiter's detection hands its gain stages for one pair.
struct AdvLimiterDetection
{
    double left = 0.0; // the driven pair leaving the lookahead delay
    double right = 0.0;
    double peakDbL = 0.0; // loudest level still to come, for stage 1
    double peakDbR = 0.0;
    double levelDbL = 0.0; // level of the leaving pair, for stages 2 and 3
    double levelDbR = 0.0;
    double link = 1.0;
    double weightDb = 0.0;
};

// The first half of processAdvancedLimiterSample: drive, adaptive link, frequency weighting and the
// lookahead. Touches none of the state the second half keeps, so a block can run all of one
// half before the other.
AdvLimiterDetection advLimiterDetect (AdvLimiterState& state, const AdvLimiterParams& params,
                                      const AdvLimiterCoeffs& coeffs, double inputGain, double left,
                                      double right) noexcept;

// The second half: the three stages, auto make-up and the hard ceiling, writing the pair out.
void advLimiterApplyGain (AdvLimiterState& state, const AdvLimiterParams& params, const AdvLimiterCoeffs& coeffs,
                          const AdvLimiterDetection& detection, double& left, double& right) noexcept;

// advLimiterApplyGain for n consecutive pairs, writing the limited pairs out. Rounds differently
// from the pair-by-pair form (within that form's own sensitivity to rounding) in exchange for a
// shorter chain of arithmetic from pair to pair; where the pairs are cut into calls does not change
// a bit. A state runs either this or advLimiterApplyGain, not both.
void advLimiterApplyGainBlock (AdvLimiterState& state, const AdvLimiterParams& params, const AdvLimiterCoeffs& coeffs,
                               const AdvLimiterDetection* detections, double* left, double* right, int n) noexcept;

// advLimiterDetect for n consecutive pairs, each with its own input gain, both channels in one
// vector: the same detections to the last bit.
void advLimiterDetectBlock (AdvLimiterState& state, const AdvLimiterParams& params, const AdvLimiterCoeffs& coeffs,
                            const double* inputGain, const double* left, const double* right, int n,
                            AdvLimiterDetection* detections) noexcept;

// Drive, lookahead, three stages, auto make-up and the hard ceiling, one sample pair in place.
void processAdvancedLimiterSample (AdvLimiterState& state, const AdvLimiterParams& params, double sampleRate,
                                   double& left, double& right) noexcept;

// Same result with the per-block constants precomputed; inputGain replaces coeffs.inputGain so
// a caller can raise the drive per sample.
void processAdvancedLimiterSample (AdvLimiterState& state, const AdvLimiterParams& params,
                                   const AdvLimiterCoeffs& coeffs, double inputGain, double& left,
                                   double& right) noexcept;
} // namespace zav::orvane
