#include "chain/Detector.h"

#include <algorithm>
#include <cmath>

namespace zav::orvane
{
namespace
{
constexpr double pi = 3.141592653589793;
constexpr double k = 0.7071067811865476;
constexpr double meanSquareFloor = 1e-12;
constexpr std::int32_t scanInterval = 32;
constexpr std::int64_t scanLength = 512;
constexpr std::int64_t scanRunIn = 256;
constexpr std::int64_t scanStride = 8;

inline double decibels (double v) noexcept
{
    return v > 0.000001 ? 20.0 * std::log10 (v) : -90.0;
}

inline double rmsDecibels (double meanSquare) noexcept
{
    return decibels (std::sqrt (std::max (meanSquare, meanSquareFloor)));
}

inline double sideChainCorner (double scHpfHz) noexcept
{
    return std::clamp (scHpfHz, 20.0, 250.0);
}

// First-order RC high-pass coefficient RC / (RC + 1 / fs).
inline double highPassCoeff (double cornerHz, double sampleRate) noexcept
{
    const double rc = 1.0 / (2.0 * pi * cornerHz);
    return rc / (rc + 1.0 / sampleRate);
}

inline double cornerCoeff (double hz, double sampleRate) noexcept
{
    return 1.0 - std::exp (-2.0 * pi * hz / std::max (sampleRate, 1.0));
}

inline double sanitised (double x) noexcept
{
    return std::isfinite (x) ? x : 0.0;
}

struct ScanFilter
{
    double a;
    double hpL = 0.0;
    double hpR = 0.0;
    double prevL = 0.0;
    double prevR = 0.0;

    template <bool sanitise>
    inline void step (float inL, float inR) noexcept
    {
        double l = inL;
        double r = inR;

        if constexpr (sanitise)
        {
            l = sanitised (l);
            r = sanitised (r);
        }

        hpL = a * (hpL + l - prevL);
        prevL = l;
        hpR = a * (hpR + r - prevR);
        prevR = r;
    }
};

template <bool sanitise>
double scanMeanSquare (const float* lookL,
                       const float* lookR,
                       std::int64_t from,
                       std::int64_t to,
                       bool msMode,
                       bool msLinked,
                       bool focusSide,
                       double a) noexcept
{
    const std::int64_t end = std::min (from + scanLength, to);
    const std::int64_t start = std::max (from, scanRunIn) - scanRunIn;

    ScanFilter f { a };

    std::int64_t i = start;

    for (; i < from; ++i)
        f.step<sanitise> (lookL[i], lookR[i]);

    double sum = 0.0;
    double count = 0.0;

    for (; i < end; ++i)
    {
        f.step<sanitise> (lookL[i], lookR[i]);

        if ((i - from) % scanStride != 0)
            continue;

        double v;

        if (! msMode)
        {
            v = std::max (std::abs (f.hpL), std::abs (f.hpR));
        }
        else
        {
            const double mid = (f.hpL + f.hpR) * k;
            const double side = (f.hpL - f.hpR) * k;

            if (msLinked)
                v = std::max (std::abs (mid), std::abs (side));
            else
                v = focusSide ? side : mid;
        }

        sum += v * v;
        count += 1.0;
    }

    return sum / std::max (count, 1.0);
}
} // namespace

DetectorCoeffs makeDetectorCoeffs (const DetectorParams& params, double sampleRate) noexcept
{
    const double fs = sampleRate;
    const double fc = sideChainCorner (params.scHpfHz);
    const double tau = std::clamp (0.018 + 0.00055 * params.compAverageMs, 0.018, 0.34);

    DetectorCoeffs c;
    c.sampleRate = fs;
    c.hpCoeff = highPassCoeff (fc, fs);
    c.hpCorner = (fc - 20.0) / 230.0;
    c.c80 = cornerCoeff (80.0, fs);
    c.c250 = cornerCoeff (250.0, fs);
    c.c900 = cornerCoeff (900.0, fs);
    c.c3200 = cornerCoeff (3200.0, fs);
    c.c8000 = cornerCoeff (8000.0, fs);
    c.cAvg = 1.0 - std::exp (-1.0 / (0.08 * fs));
    c.cRms = 1.0 - std::exp (-1.0 / (tau * fs));
    return c;
}

DetectorReading processDetectorSample (DetectorState& state,
                                       const DetectorParams& params,
                                       double sampleRate,
                                       std::int32_t window,
                                       double inL,
                                       double inR,
                                       const float* lookL,
                                       const float* lookR,
                                       std::int64_t lookEnd,
                                       std::int64_t lookPos) noexcept
{
    return processDetectorSample (state,
                                  params,
                                  makeDetectorCoeffs (params, sampleRate),
                                  window,
                                  inL,
                                  inR,
                                  lookL,
                                  lookR,
                                  lookEnd,
                                  lookPos);
}

DetectorReading processDetectorSample (DetectorState& state,
                                       const DetectorParams& params,
                                       const DetectorCoeffs& coeffs,
                                       std::int32_t window,
                                       double inL,
                                       double inR,
                                       const float* lookL,
                                       const float* lookR,
                                       std::int64_t lookEnd,
                                       std::int64_t lookPos) noexcept
{
    // A non-finite sample would stick in every follower below; detection treats it as silence.
    inL = sanitised (inL);
    inR = sanitised (inR);

    const double a = coeffs.hpCoeff;
    state.hpL = a * (state.hpL + inL - state.xPrevL);
    state.xPrevL = inL;
    state.hpR = a * (state.hpR + inR - state.xPrevR);
    state.xPrevR = inR;

    double level;

    if (params.msMode)
        level = std::max (std::abs ((state.hpL + state.hpR) * k), std::abs ((state.hpL - state.hpR) * k));
    else
        level = std::max (std::abs (state.hpL), std::abs (state.hpR));

    const double mono = (inL + inR) / 2.0;
    const auto spectral = updateSpectralIntelligenceDetector (state,
                                                              mono,
                                                              level,
                                                              coeffs.c80,
                                                              coeffs.c250,
                                                              coeffs.c900,
                                                              coeffs.c3200,
                                                              coeffs.c8000,
                                                              coeffs.cAvg);

    // The higher the side-chain corner, the more the plain high-passed level counts.
    const double hpN = coeffs.hpCorner;
    const double lin = std::max (level * (0.78 + 0.1 * hpN) + spectral.weightedLevel * (0.32 - 0.2 * hpN), 0.34 * level);
    const double p = decibels (std::max (lin, 1e-9));

    state.meanSquare += (lin * lin - state.meanSquare) * coeffs.cRms;
    const double rmsDb = rmsDecibels (state.meanSquare);

    const std::int32_t c = state.countdown;
    state.countdown = c - 1;

    if (c < 2)
    {
        state.aheadDb = lookaheadDb (lookL,
                                     lookR,
                                     lookPos + window,
                                     lookEnd,
                                     params.msMode,
                                     params.msLinked,
                                     params.focusSide,
                                     params.scHpfHz,
                                     coeffs.sampleRate);
        state.countdown = scanInterval;
    }

    DetectorReading r;
    r.rmsDb = rmsDb;
    r.peakDb = p + spectral.tiltDb;
    r.crestDb = std::clamp (r.peakDb - rmsDb, 0.0, 28.0);
    r.aheadDb = state.aheadDb;
    r.aheadDeltaDb = std::clamp (state.aheadDb - rmsDb, -12.0, 12.0);
    return r;
}

SpectralDetectorResult updateSpectralIntelligenceDetector (DetectorState& state,
                                                           double mono,
                                                           double level,
                                                           double c80,
                                                           double c250,
                                                           double c900,
                                                           double c3200,
                                                           double c8000,
                                                           double cAvg) noexcept
{
    state.lp80 += (mono - state.lp80) * c80;
    state.lp250 += (mono - state.lp250) * c250;
    state.lp900 += (mono - state.lp900) * c900;
    state.lp3200 += (mono - state.lp3200) * c3200;
    state.lp8000 += (mono - state.lp8000) * c8000;

    const double b0 = state.lp80;
    const double b1 = state.lp250 - state.lp80;
    const double b2 = state.lp900 - state.lp250;
    const double b3 = state.lp3200 - state.lp900;
    const double b4 = state.lp8000 - state.lp3200;

    state.bandPower0 += (b0 * b0 - state.bandPower0) * cAvg;
    state.bandPower1 += (b1 * b1 - state.bandPower1) * cAvg;
    state.bandPower2 += (b2 * b2 - state.bandPower2) * cAvg;
    state.bandPower3 += (b3 * b3 - state.bandPower3) * cAvg;
    state.bandPower4 += (b4 * b4 - state.bandPower4) * cAvg;

    const double e0 = rmsDecibels (state.bandPower0);
    const double e1 = rmsDecibels (state.bandPower1);
    const double e2 = rmsDecibels (state.bandPower2);
    const double e3 = rmsDecibels (state.bandPower3);
    const double e4 = rmsDecibels (state.bandPower4);

    // Excess low end pulls the reading down, excess top end pushes it up.
    const double ref = std::max (e2, e3);
    const double sub = std::clamp (e0 - ref - 2.0, 0.0, 12.0);
    const double low = std::clamp (e1 - ref - 3.0, 0.0, 12.0);
    const double high = std::clamp (e4 - ref - 1.5, 0.0, 10.0);

    SpectralDetectorResult r;
    r.tiltDb = std::clamp (0.06 * high - 0.16 * sub - 0.1 * low, -2.4, 0.8);
    r.weightedLevel = std::max (0.45 * std::abs (b0) + 0.68 * std::abs (b1) + 0.92 * std::abs (b2) + 1.02 * std::abs (b3)
                                    + 0.88 * std::abs (b4) + 0.62 * std::abs (mono - state.lp8000),
                                0.2 * level);
    return r;
}

double lookaheadDb (const float* lookL,
                    const float* lookR,
                    std::int64_t from,
                    std::int64_t to,
                    bool msMode,
                    bool msLinked,
                    bool focusSide,
                    double scHpfHz,
                    double sampleRate) noexcept
{
    if (from >= to)
        return -90.0;

    const double a = highPassCoeff (sideChainCorner (scHpfHz), std::max (sampleRate, 1.0));
    double meanSquare = scanMeanSquare<false> (lookL, lookR, from, to, msMode, msLinked, focusSide, a);

    // Rare path: a non-finite ring sample counts as silence, as it does for the detector input.
    if (! std::isfinite (meanSquare))
        meanSquare = scanMeanSquare<true> (lookL, lookR, from, to, msMode, msLinked, focusSide, a);

    return rmsDecibels (meanSquare);
}
} // namespace zav::orvane
