#include "chain/Detector.h"

#include "chain/ChainMath.h"

#include <algorithm>
#include <cmath>

namespace zav::orvane
{
namespace
{
constexpr double k = 0.7071067811865476;
constexpr double meanSquareFloor = 1e-12;
constexpr std::int32_t scanInterval = 32;
constexpr std::int64_t scanLength = 512;
constexpr std::int64_t scanRunIn = 256;
constexpr std::int64_t scanStride = 8;

// dB of the root of a mean square floored at 1e-12, without the root.
inline double rmsDecibels (double meanSquare) noexcept
{
    return meanSquare > meanSquareFloor ? 0.5 * decibelsPerNeper * fastLog (meanSquare) : -90.0;
}

// clamp (dB (sqrt (p)) - dB (sqrt (ref)) - offset, 0, top) for band powers, with ref above the floor.
// The clamps are decided on the powers, so the logarithm is only needed between them.
inline double bandExcess (double p, double ref, double offsetDb, double topDb, double lowRatio,
                          double highRatio) noexcept
{
    if (p <= meanSquareFloor)
        return std::clamp (-90.0 - rmsDecibels (ref) - offsetDb, 0.0, topDb);

    if (p <= ref * lowRatio)
        return 0.0;

    if (p >= ref * highRatio)
        return topDb;

    return std::clamp (0.5 * decibelsPerNeper * fastLog (p / ref) - offsetDb, 0.0, topDb);
}

inline double sideChainCorner (double scHpfHz) noexcept { return std::clamp (scHpfHz, 20.0, 250.0); }

// First-order RC high-pass coefficient RC / (RC + 1 / fs).
inline double highPassCoeff (double cornerHz, double sampleRate) noexcept
{
    const double rc = 1.0 / (2.0 * pi * cornerHz);
    return rc / (rc + 1.0 / sampleRate);
}

inline double cornerCoeff (double hz, double sampleRate) noexcept
{
    return 1.0 - fastExp (-2.0 * pi * hz / std::max (sampleRate, 1.0));
}

inline double sanitised (double x) noexcept { return std::isfinite (x) ? x : 0.0; }

// Above +120 dBFS a sample is not audio; detection reads it, and anything non-finite, as silence
// so that one bad sample cannot overflow the mean squares and hold the dynamics down for seconds.
constexpr double detectableLimit = 1e6;

inline double detectable (double x) noexcept { return std::abs (x) <= detectableLimit ? x : 0.0; }

inline double scanPoint (double hpL, double hpR, bool msMode, bool msLinked, bool focusSide) noexcept
{
    if (!msMode)
        return std::max (std::abs (hpL), std::abs (hpR));

    const double mid = (hpL + hpR) * k;
    const double side = (hpL - hpR) * k;

    if (msLinked)
        return std::max (std::abs (mid), std::abs (side));

    return focusSide ? side : mid;
}

// The scan one sample at a time. Used for the rare cases: non-finite ring samples (read as
// silence) and a scan that starts before the ring does.
double scanMeanSquarePlain (const float* lookL, const float* lookR, std::int64_t from, std::int64_t to, bool msMode,
                            bool msLinked, bool focusSide, double a) noexcept
{
    const std::int64_t end = std::min (from + scanLength, to);
    const std::int64_t start = std::max (from, scanRunIn) - scanRunIn;
    double hpL = 0.0, hpR = 0.0, prevL = 0.0, prevR = 0.0;
    double sum = 0.0;
    double count = 0.0;

    for (std::int64_t i = start; i < end; ++i)
    {
        const double l = sanitised (lookL[i]);
        const double r = sanitised (lookR[i]);
        hpL = a * (hpL + l - prevL);
        prevL = l;
        hpR = a * (hpR + r - prevR);
        prevR = r;

        if (i >= from && (i - from) % scanStride == 0)
        {
            const double v = scanPoint (hpL, hpR, msMode, msLinked, focusSide);
            sum += v * v;
            count += 1.0;
        }
    }

    return sum / std::max (count, 1.0);
}

using lanes::splat;

// The same scan, jumping from one stride point to the next: eight filter steps unrolled into
// hp[n + 8] = a^8 hp[n] + sum of a^(9 - m) (x[n + m] - x[n + m - 1]), so the filter's feedback
// chain is one multiply-add per eight samples. Agrees with the plain scan to rounding.
class StrideScanner
{
public:
    StrideScanner (const float* l, const float* r, double a) noexcept : lookL (l), lookR (r), coeff (splat (a))
    {
        double p = 1.0;

        for (int m = 0; m <= 8; ++m, p *= a)
            power[m] = splat (p);
    }

    void step (std::int64_t i) noexcept
    {
        const Lanes x{ double (lookL[i]), double (lookR[i]) };
        hp = coeff * (hp + x - prev);
        prev = x;
    }

    // Samples i .. i + 7.
    void stepEight (std::int64_t i) noexcept
    {
        const auto sum = stepSum (i, prev);
        prev = at (i + 7);
        hp = power[8] * hp + sum;
    }

    // The same step with its sum already known (that of the samples before i + 8 and i - 1).
    void stepEight (std::int64_t i, Lanes sum) noexcept
    {
        prev = at (i + 7);
        hp = power[8] * hp + sum;
    }

    // What samples i .. i + 7 add to the filter, given the sample before them.
    Lanes stepSum (std::int64_t i, Lanes before) const noexcept
    {
        Lanes d[8];

        for (int m = 0; m < 8; ++m)
        {
            const auto x = at (i + m);
            d[m] = x - before;
            before = x;
        }

        return ((power[8] * d[0] + power[7] * d[1]) + (power[6] * d[2] + power[5] * d[3])) +
               ((power[4] * d[4] + power[3] * d[5]) + (power[2] * d[6] + power[1] * d[7]));
    }

    Lanes at (std::int64_t i) const noexcept { return Lanes{ double (lookL[i]), double (lookR[i]) }; }

    double left() const noexcept { return hp[0]; }
    double right() const noexcept { return hp[1]; }

private:
    const float* lookL;
    const float* lookR;
    Lanes coeff;
    Lanes power[9];
    Lanes hp{};
    Lanes prev{};
};

double scanMeanSquare (const float* lookL, const float* lookR, std::int64_t from, std::int64_t to, bool msMode,
                       bool msLinked, bool focusSide, double a) noexcept
{
    const std::int64_t end = std::min (from + scanLength, to);
    const std::int64_t start = std::max (from, scanRunIn) - scanRunIn;

    if (start > from)
        return scanMeanSquarePlain (lookL, lookR, from, to, msMode, msLinked, focusSide, a);

    StrideScanner scanner (lookL, lookR, a);
    std::int64_t i = start;

    for (; (from - i) % scanStride != 0; ++i)
        scanner.step (i);

    for (; i < from; i += scanStride)
        scanner.stepEight (i);

    scanner.step (i);
    double v = scanPoint (scanner.left(), scanner.right(), msMode, msLinked, focusSide);
    double sum = v * v;
    double count = 1.0;

    for (++i; i + scanStride - 1 < end; i += scanStride)
    {
        scanner.stepEight (i);
        v = scanPoint (scanner.left(), scanner.right(), msMode, msLinked, focusSide);
        sum += v * v;
        count += 1.0;
    }

    return sum / count;
}

// scanMeanSquare with the step sums taken from the cache where it holds them. Only steps that
// follow another step (not the scan's first) are shared between scans.
double scanMeanSquareCached (LookaheadScanCache& cache, const float* lookL, const float* lookR, std::int64_t from,
                             std::int64_t to, bool msMode, bool msLinked, bool focusSide, double a) noexcept
{
    const std::int64_t start = from - scanRunIn;
    if (start < 0)
        return scanMeanSquare (lookL, lookR, from, to, msMode, msLinked, focusSide, a);

    if (from != cache.lastFrom + scanInterval || cache.coeff != a)
    {
        for (auto* entries : { cache.beforeFrom, cache.afterFrom })
            for (int k = 0; k < LookaheadScanCache::size; ++k)
                entries[k].position = -1;
    }
    cache.lastFrom = from;
    cache.coeff = a;

    StrideScanner scanner (lookL, lookR, a);
    const auto cachedStep = [&scanner] (LookaheadScanCache::Entry* entries, std::int64_t i) noexcept
    {
        auto& e = entries[(i / scanStride) % LookaheadScanCache::size];
        if (e.position != i)
        {
            const auto sum = scanner.stepSum (i, scanner.at (i - 1));
            e = { i, sum[0], sum[1] };
        }
        scanner.stepEight (i, Lanes{ e.left, e.right });
    };

    const std::int64_t end = std::min (from + scanLength, to);
    scanner.stepEight (start);
    std::int64_t i = start + scanStride;
    for (; i < from; i += scanStride)
        cachedStep (cache.beforeFrom, i);

    scanner.step (i);
    double v = scanPoint (scanner.left(), scanner.right(), msMode, msLinked, focusSide);
    double sum = v * v;
    double count = 1.0;

    for (++i; i + scanStride - 1 < end; i += scanStride)
    {
        cachedStep (cache.afterFrom, i);
        v = scanPoint (scanner.left(), scanner.right(), msMode, msLinked, focusSide);
        sum += v * v;
        count += 1.0;
    }

    return sum / count;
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
    c.cAvg = 1.0 - fastExp (-1.0 / (0.08 * fs));
    c.cRms = 1.0 - fastExp (-1.0 / (tau * fs));
    return c;
}

DetectorReading processDetectorSample (DetectorState& state, const DetectorParams& params, double sampleRate,
                                       std::int32_t window, double inL, double inR, const float* lookL,
                                       const float* lookR, std::int64_t lookEnd, std::int64_t lookPos) noexcept
{
    return processDetectorSample (state, params, makeDetectorCoeffs (params, sampleRate), window, inL, inR, lookL,
                                  lookR, lookEnd, lookPos);
}

DetectorReading processDetectorSample (DetectorState& state, const DetectorParams& params, const DetectorCoeffs& coeffs,
                                       std::int32_t window, double inL, double inR, const float* lookL,
                                       const float* lookR, std::int64_t lookEnd, std::int64_t lookPos) noexcept
{
    inL = detectable (inL);
    inR = detectable (inR);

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
    const auto spectral = updateSpectralIntelligenceDetector (state, mono, level, coeffs.c80, coeffs.c250, coeffs.c900,
                                                              coeffs.c3200, coeffs.c8000, coeffs.cAvg);

    // The higher the side-chain corner, the more the plain high-passed level counts.
    const double hpN = coeffs.hpCorner;
    const double lin =
        std::max (level * (0.78 + 0.1 * hpN) + spectral.weightedLevel * (0.32 - 0.2 * hpN), 0.34 * level);
    const double p = decibels (std::max (lin, 1e-9));

    state.meanSquare += (lin * lin - state.meanSquare) * coeffs.cRms;
    const double rmsDb = rmsDecibels (state.meanSquare);

    const std::int32_t c = state.countdown;
    state.countdown = c - 1;

    if (c < 2)
    {
        state.aheadDb = lookaheadDb (state.scanCache, lookL, lookR, lookPos + window, lookEnd, params.msMode,
                                     params.msLinked, params.focusSide, params.scHpfHz, coeffs.sampleRate);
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

SpectralDetectorResult updateSpectralIntelligenceDetector (DetectorState& state, double mono, double level, double c80,
                                                           double c250, double c900, double c3200, double c8000,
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

    // Excess low end pulls the reading down, excess top end pushes it up. The band levels are
    // compared against the 250-3200 Hz region as power ratios; dB thresholds 2, 3 and 1.5 below,
    // and the clamp tops 12, 12 and 10 above them.
    const double ref = std::max (state.bandPower2, state.bandPower3);
    double sub, low, high;

    if (ref > meanSquareFloor)
    {
        sub = bandExcess (state.bandPower0, ref, 2.0, 12.0, 1.5848931924611136, 25.118864315095795);
        low = bandExcess (state.bandPower1, ref, 3.0, 12.0, 1.9952623149688795, 31.622776601683793);
        high = bandExcess (state.bandPower4, ref, 1.5, 10.0, 1.4125375446227544, 14.125375446227544);
    }
    else
    {
        sub = std::clamp (rmsDecibels (state.bandPower0) + 90.0 - 2.0, 0.0, 12.0);
        low = std::clamp (rmsDecibels (state.bandPower1) + 90.0 - 3.0, 0.0, 12.0);
        high = std::clamp (rmsDecibels (state.bandPower4) + 90.0 - 1.5, 0.0, 10.0);
    }

    SpectralDetectorResult r;
    r.tiltDb = std::clamp (0.06 * high - 0.16 * sub - 0.1 * low, -2.4, 0.8);
    r.weightedLevel = std::max (0.45 * std::abs (b0) + 0.68 * std::abs (b1) + 0.92 * std::abs (b2) +
                                    1.02 * std::abs (b3) + 0.88 * std::abs (b4) + 0.62 * std::abs (mono - state.lp8000),
                                0.2 * level);
    return r;
}

double lookaheadDb (const float* lookL, const float* lookR, std::int64_t from, std::int64_t to, bool msMode,
                    bool msLinked, bool focusSide, double scHpfHz, double sampleRate) noexcept
{
    if (from >= to)
        return -90.0;

    const double a = highPassCoeff (sideChainCorner (scHpfHz), std::max (sampleRate, 1.0));
    double meanSquare = scanMeanSquare (lookL, lookR, from, to, msMode, msLinked, focusSide, a);

    // Rare path: a non-finite ring sample counts as silence, as it does for the detector input.
    if (!std::isfinite (meanSquare))
        meanSquare = scanMeanSquarePlain (lookL, lookR, from, to, msMode, msLinked, focusSide, a);

    return rmsDecibels (meanSquare);
}

double lookaheadDb (LookaheadScanCache& cache, const float* lookL, const float* lookR, std::int64_t from,
                    std::int64_t to, bool msMode, bool msLinked, bool focusSide, double scHpfHz,
                    double sampleRate) noexcept
{
    if (from >= to)
        return -90.0;

    const double a = highPassCoeff (sideChainCorner (scHpfHz), std::max (sampleRate, 1.0));
    double meanSquare = scanMeanSquareCached (cache, lookL, lookR, from, to, msMode, msLinked, focusSide, a);

    if (!std::isfinite (meanSquare))
        meanSquare = scanMeanSquarePlain (lookL, lookR, from, to, msMode, msLinked, focusSide, a);

    return rmsDecibels (meanSquare);
}
} // namespace zav::orvane
