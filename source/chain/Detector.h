#pragma once

#include "chain/ChainParams.h"

#include <cstdint>

namespace zav::orvane
{
// The lookahead scan's eight-sample step sums, kept from one scan to the next: a scan starts 32
// samples after the one before and shares all but a few of its steps. Entries are keyed by the
// ring position they start at and dropped whenever the positions stop following on (the ring
// moved, the window changed) or the side-chain filter changed.
struct LookaheadScanCache
{
    static constexpr int size = 64;

    struct Entry
    {
        std::int64_t position = -1;
        double left = 0.0;
        double right = 0.0;
    };

    Entry beforeFrom[size]; // steps aligned with the scan's start
    Entry afterFrom[size];  // steps that begin one sample after it
    std::int64_t lastFrom = -1;
    double coeff = 0.0;
};

struct DetectorState
{
    double xPrevL = 0.0; // side-chain high-pass, left: previous input and output
    double hpL = 0.0;
    double xPrevR = 0.0;
    double hpR = 0.0;
    double lp80 = 0.0; // band splitter low-passes
    double lp250 = 0.0;
    double lp900 = 0.0;
    double lp3200 = 0.0;
    double lp8000 = 0.0;
    double bandPower0 = 1e-12;
    double bandPower1 = 1e-12;
    double bandPower2 = 1e-12;
    double bandPower3 = 1e-12;
    double bandPower4 = 1e-12;
    double meanSquare = 1e-12;
    std::int32_t countdown = 0; // samples until the next lookahead scan
    double aheadDb = -90.0;
    LookaheadScanCache scanCache;
};

// All levels in dBFS, -90 standing for nothing.
struct DetectorReading
{
    double rmsDb = -90.0;
    double peakDb = -90.0;
    double crestDb = 0.0;
    double aheadDb = -90.0;
    double aheadDeltaDb = 0.0;
};

struct SpectralDetectorResult
{
    double weightedLevel = 0.0;
    double tiltDb = 0.0;
};

// Everything of the stage that depends only on the block's parameters and rate.
struct DetectorCoeffs
{
    double sampleRate = 0.0;
    double hpCoeff = 0.0;  // side-chain high-pass, RC / (RC + 1 / fs)
    double hpCorner = 0.0; // corner position, 0 at 20 Hz, 1 at 250 Hz
    double c80 = 0.0;
    double c250 = 0.0;
    double c900 = 0.0;
    double c3200 = 0.0;
    double c8000 = 0.0;
    double cAvg = 0.0; // band power averaging, 80 ms
    double cRms = 0.0; // mean square of the weighted level
};

DetectorCoeffs makeDetectorCoeffs (const DetectorParams& params, double sampleRate) noexcept;

// lookL and lookR may only be read from lookPos up to (not including) lookEnd.
DetectorReading processDetectorSample (DetectorState& state, const DetectorParams& params, double sampleRate,
                                       std::int32_t window, double inL, double inR, const float* lookL,
                                       const float* lookR, std::int64_t lookEnd, std::int64_t lookPos) noexcept;

// Same result, with the per-block constants computed once by makeDetectorCoeffs.
DetectorReading processDetectorSample (DetectorState& state, const DetectorParams& params, const DetectorCoeffs& coeffs,
                                       std::int32_t window, double inL, double inR, const float* lookL,
                                       const float* lookR, std::int64_t lookEnd, std::int64_t lookPos) noexcept;

// Five-band split of the mono signal: a spectrally weighted level and a tilt correction in dB.
SpectralDetectorResult updateSpectralIntelligenceDetector (DetectorState& state, double mono, double level, double c80,
                                                           double c250, double c900, double c3200, double c8000,
                                                           double cAvg) noexcept;

// RMS in dB of the side-chain filtered ring samples from `from` on, at most 512 samples ahead.
double lookaheadDb (const float* lookL, const float* lookR, std::int64_t from, std::int64_t to, bool msMode,
                    bool msLinked, bool focusSide, double scHpfHz, double sampleRate) noexcept;

// The same value, reusing the step sums of the previous scans where the ring has not moved.
double lookaheadDb (LookaheadScanCache& cache, const float* lookL, const float* lookR, std::int64_t from,
                    std::int64_t to, bool msMode, bool msLinked, bool focusSide, double scHpfHz,
                    double sampleRate) noexcept;
} // namespace zav::orvane
