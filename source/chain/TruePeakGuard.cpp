#include "chain/TruePeakGuard.h"

#include "chain/ChainMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zav::orvane
{
namespace
{
constexpr int phases = truePeakGuardPhases;
constexpr int taps = truePeakGuardTaps;
constexpr int history = truePeakGuardHistory;
constexpr int centre = history / 2;          // the sample whose interval is estimated: x[n - centre]
static_assert (taps == history && phases == 8); // the folded layout below: the filter spans the history
constexpr int meterFilterLength = 49;        // the BS.1770 meters' interpolator, in over-sampled taps

constexpr double firstAverageMs = 0.7; // the two ramps: together about 1 ms into a peak
constexpr double secondAverageMs = 0.35;
constexpr double releaseMs = 40.0;
// The release aims this far past unity, so it reaches unity in finite time (about 4 time
// constants from -5 dB) instead of creeping toward it.
constexpr double releaseOvershoot = 0.01;
constexpr double kaiserBeta = 5.0;

// The estimate can fall short of the true peak by a few hundredths of a dB (the filter's ripple),
// and the interpolator of a meter that checks the output may read a little higher than ours.
constexpr double truePeakMarginDb = 0.05;
// A gain computed in double and applied in float may round up by half a float step.
constexpr double samplePeakMargin = 1.0 - 1.0e-6;

// Modified Bessel function of the first kind, order 0 (power series; converges fast for the
// arguments a Kaiser window needs).
double besselI0 (double x) noexcept
{
    double sum = 1.0, term = 1.0;
    const auto quarterSquare = x * x / 4.0;
    for (int k = 1; k < 50 && term > 1.0e-17 * sum; ++k)
    {
        term *= quarterSquare / (static_cast<double> (k) * k);
        sum += term;
    }
    return sum;
}

double sinc (double x) noexcept { return x == 0.0 ? 1.0 : fastSin (pi * x) / (pi * x); }

std::int32_t samplesFor (double ms, double hostSampleRate) noexcept
{
    return std::max (static_cast<std::int32_t> (std::lround (ms * hostSampleRate / 1000.0)), 1);
}

std::int32_t powerOfTwoAbove (std::int32_t n) noexcept
{
    std::int32_t size = 1;
    while (size <= n)
        size *= 2;
    return size;
}

float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

using Floats = float __attribute__ ((vector_size (16))); // four points side by side

Floats loadFloats (const float* p) noexcept
{
    Floats v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

Floats absFloats (Floats v) noexcept { return v < 0.0f ? -v : v; }

// Largest magnitude of the interpolated points strictly between x[n - centre] and its successor,
// from the 8x points in time order (v8[0] and v8[8] are the interval's two samples) and the
// meter's points. A parabola through the largest point and its neighbours finds the peak between
// the points, which the grid alone can miss by up to 0.15 dB near the top of the band.
inline float intervalPeak (const float* v8, const Floats& meter) noexcept
{
    const auto low = absFloats (loadFloats (v8)), high = absFloats (loadFloats (v8 + 4));
    const Floats pairs = low > high ? low : high; // lane 0 would mix in the sample: high[0] instead
    const float largest = std::max (std::max (pairs[1], pairs[2]), std::max (pairs[3], high[0]));
    int top = 1;
    for (int p = phases - 1; p >= 1; --p)
        top = std::abs (v8[p]) == largest ? p : top; // a select, not a branch
    const float sign = v8[top] < 0.0f ? -1.0f : 1.0f;
    const float a = sign * v8[top - 1], b = sign * v8[top], c = sign * v8[top + 1];
    const float curve = a - 2.0f * b + c;
    const float offset = curve < 0.0f ? std::clamp (0.5f * (a - c) / std::min (curve, -1.0e-30f), -0.5f, 0.5f) : 0.0f;
    const auto meterMagnitude = absFloats (meter);
    return std::max ({ b - 0.25f * (a - c) * offset, largest, meterMagnitude[0], meterMagnitude[1],
                       meterMagnitude[2], meterMagnitude[3] });
}

// The points a BS.1770 meter computes in the interval, both channels.
void meterSums (const TruePeakGuardState& s, const float* histL, const float* histR, Floats& ml, Floats& mr) noexcept
{
    for (int j = s.meterFirstTap; j < s.meterFirstTap + s.meterTapCount; ++j)
    {
        const auto w = loadFloats (s.meterWeights.data() + j * TruePeakGuardState::meterPoints);
        ml += w * histL[j];
        mr += w * histR[j];
    }
}

// Both channels' interval peaks. Phases p and 8 - p mirror each other about the interval's
// middle, so the sums run over the folded history (x[j] + x[mirror], x[j] - mirror) and give both:
// half the work. The two channels run side by side, so the additions do not wait on one another.
void intervalPeaks (const TruePeakGuardState& s, const float* histL, const float* histR, double& peakL,
                    double& peakR) noexcept
{
    constexpr int half = history / 2;
    static_assert (half % 4 == 0);
    Floats evenL = {}, oddL = {}, evenR = {}, oddR = {};
    for (int j = 0; j < half; j += 4)
    {
        // Four rows and their mirrors at once: the mirror run reversed into the rows' order.
        const auto mirrorL = __builtin_shufflevector (loadFloats (histL + history - 4 - j), Floats{}, 3, 2, 1, 0);
        const auto mirrorR = __builtin_shufflevector (loadFloats (histR + history - 4 - j), Floats{}, 3, 2, 1, 0);
        const auto rowsL = loadFloats (histL + j), rowsR = loadFloats (histR + j);
        const Floats foldL = rowsL + mirrorL, splitL = rowsL - mirrorL;
        const Floats foldR = rowsR + mirrorR, splitR = rowsR - mirrorR;
        for (int k = 0; k < 4; ++k)
        {
            const float* w = s.weights.data() + (j + k) * 8;
            const auto we = loadFloats (w), wo = loadFloats (w + 4);
            evenL += we * foldL[k];
            oddL += wo * splitL[k];
            evenR += we * foldR[k];
            oddR += wo * splitR[k];
        }
    }
    Floats ml = {}, mr = {};
    meterSums (s, histL, histR, ml, mr);

    // Points 1..3 are even + odd, 7..5 even - odd, 4 the even part alone.
    const Floats sumL = evenL + oddL, differenceL = evenL - oddL;
    const Floats sumR = evenR + oddR, differenceR = evenR - oddR;
    const float vl[phases + 1] = { histL[centre],   sumL[0],        sumL[1],        sumL[2],
                                   evenL[3],        differenceL[2], differenceL[1], differenceL[0],
                                   histL[centre - 1] };
    const float vr[phases + 1] = { histR[centre],   sumR[0],        sumR[1],        sumR[2],
                                   evenR[3],        differenceR[2], differenceR[1], differenceR[0],
                                   histR[centre - 1] };
    peakL = intervalPeak (vl, ml);
    peakR = intervalPeak (vr, mr);
}

// What a BS.1770 meter reads in the interval, for stretches where nothing can come near the target.
void meterPeaks (const TruePeakGuardState& s, const float* histL, const float* histR, double& peakL,
                 double& peakR) noexcept
{
    Floats ml = {}, mr = {};
    meterSums (s, histL, histR, ml, mr);
    ml = absFloats (ml);
    mr = absFloats (mr);
    peakL = std::max ({ ml[0], ml[1], ml[2], ml[3] });
    peakR = std::max ({ mr[0], mr[1], mr[2], mr[3] });
}

// One step of a moving average over a ring whose entries start at 1; exactly 1 while no entry in
// the ring is below 1, so an idle guard multiplies by nothing.
double pushAverage (std::vector<double>& ring, std::int32_t& pos, double& sum, std::int32_t& below,
                    double value) noexcept
{
    const auto length = static_cast<std::int32_t> (ring.size());
    const auto old = ring[static_cast<std::size_t> (pos)];
    ring[static_cast<std::size_t> (pos)] = value;
    pos = pos + 1 == length ? 0 : pos + 1;
    below += (value < 1.0 ? 1 : 0) - (old < 1.0 ? 1 : 0);
    if (below == 0)
    {
        sum = static_cast<double> (length);
        return 1.0;
    }
    sum += value - old;
    return std::min (sum / static_cast<double> (length), 1.0);
}
} // namespace

std::int32_t truePeakGuardLatency (double hostSampleRate) noexcept
{
    const auto hold = samplesFor (firstAverageMs, hostSampleRate) + samplesFor (secondAverageMs, hostSampleRate) - 1;
    return centre + hold - 1;
}

void prepareTruePeakGuard (TruePeakGuardState& state, double hostSampleRate)
{
    state = TruePeakGuardState{};
    state.averageLength1 = samplesFor (firstAverageMs, hostSampleRate);
    state.averageLength2 = samplesFor (secondAverageMs, hostSampleRate);
    state.holdLength = state.averageLength1 + state.averageLength2 - 1;
    state.latency = truePeakGuardLatency (hostSampleRate);

    // Kaiser-windowed sinc over the taps around the point, each phase normalised to unity gain at DC.
    // 32 taps keep every phase within 0.04 dB of unity up to 0.44 of the sample rate (21 kHz at
    // 48 kHz), where mastered material still carries energy a reconstruction filter passes.
    // Stored folded: row j < 16 holds, for points 1..4, half the sum of the weights of x[j] and its
    // mirror x[31 - j], then for points 1..3 half their difference.
    const auto i0Beta = besselI0 (kaiserBeta);
    double w[phases][taps] = {};
    for (int p = 1; p < phases; ++p)
    {
        const auto fraction = static_cast<double> (p) / phases;
        double total = 0.0;
        for (int k = 0; k < taps; ++k)
        {
            const auto t = k - taps / 2 + fraction; // from x[n - k] to the point
            const auto r = t / (taps / 2);
            w[p][k] = sinc (t) * besselI0 (kaiserBeta * std::sqrt (std::max (1.0 - r * r, 0.0))) / i0Beta;
            total += w[p][k];
        }
        for (int k = 0; k < taps; ++k)
            w[p][k] /= total;
    }
    for (int j = 0; j < history / 2; ++j)
    {
        const auto mirror = history - 1 - j;
        for (int p = 1; p <= phases / 2; ++p)
            state.weights[static_cast<std::size_t> (j * TruePeakGuardState::points + p - 1)] =
                static_cast<float> (0.5 * (w[p][j] + w[p][mirror]));
        for (int p = 1; p < phases / 2; ++p)
            state.weights[static_cast<std::size_t> (j * TruePeakGuardState::points + 4 + p - 1)] =
                static_cast<float> (0.5 * (w[p][j] - w[p][mirror]));
    }

    // The meters' Hann-windowed sinc, unnormalised as they use it: a point t host samples from a
    // sample weighs it sinc (t) x hann, over +-24 over-sampled taps.
    const int factor = hostSampleRate < 96000.0 ? 4 : (hostSampleRate < 192000.0 ? 2 : 1);
    int first = history, last = -1;
    for (int p = 1; p < factor; ++p)
        for (int j = 0; j < history; ++j)
        {
            const auto t = j - centre + static_cast<double> (p) / factor;
            const auto m = t * factor + (meterFilterLength - 1) / 2.0; // position in the meter's filter
            if (m < 0.0 || m > meterFilterLength - 1.0)
                continue;
            const auto w = sinc (t) * 0.5 * (1.0 - fastCos (2.0 * pi * m / (meterFilterLength - 1)));
            state.meterWeights[static_cast<std::size_t> (j * TruePeakGuardState::meterPoints + p - 1)] =
                static_cast<float> (w);
            if (w != 0.0)
            {
                first = std::min (first, j);
                last = std::max (last, j);
            }
        }
    state.meterFirstTap = last < 0 ? 0 : first;
    state.meterTapCount = last < 0 ? 0 : last - first + 1;

    // The most any point can gain over the largest sample it reads: the largest sum of absolute
    // weights, a quarter more for the parabola (it rises at most an eighth of two points' spread).
    double gainBound = 1.0;
    for (int p = 1; p < phases; ++p)
    {
        double sum = 0.0;
        for (int k = 0; k < taps; ++k)
            sum += std::abs (w[p][k]);
        gainBound = std::max (gainBound, 1.25 * sum);
    }
    for (int p = 0; p < TruePeakGuardState::meterPoints; ++p)
    {
        double sum = 0.0;
        for (int j = 0; j < history; ++j)
            sum += std::abs (state.meterWeights[static_cast<std::size_t> (j * TruePeakGuardState::meterPoints + p)]);
        gainBound = std::max (gainBound, sum);
    }
    state.quietFraction = 0.999 / gainBound;

    const auto delaySize = powerOfTwoAbove (state.latency + 1);
    state.delayMask = delaySize - 1;
    state.delayL.assign (static_cast<std::size_t> (delaySize), 0.0f);
    state.delayR.assign (static_cast<std::size_t> (delaySize), 0.0f);
    state.levelL.assign (static_cast<std::size_t> (delaySize), 0.0);
    state.levelR.assign (static_cast<std::size_t> (delaySize), 0.0);
    state.needed.assign (static_cast<std::size_t> (state.holdLength), 1.0);
    state.average1.assign (static_cast<std::size_t> (state.averageLength1), 1.0);
    state.average2.assign (static_cast<std::size_t> (state.averageLength2), 1.0);
    resetTruePeakGuard (state);
}

void resetTruePeakGuard (TruePeakGuardState& state) noexcept
{
    state.historyL.fill (0.0f);
    state.historyR.fill (0.0f);
    state.historyPos = 0;
    state.intervalL = state.intervalR = 0.0;
    std::fill (state.needed.begin(), state.needed.end(), 1.0);
    state.neededPos = 0;
    state.samplesSinceReduction = state.holdLength;
    state.held = 1.0;
    std::fill (state.average1.begin(), state.average1.end(), 1.0);
    std::fill (state.average2.begin(), state.average2.end(), 1.0);
    state.average1Pos = state.average2Pos = 0;
    state.sum1 = state.averageLength1;
    state.sum2 = state.averageLength2;
    state.below1 = state.below2 = 0;
    std::fill (state.delayL.begin(), state.delayL.end(), 0.0f);
    std::fill (state.delayR.begin(), state.delayR.end(), 0.0f);
    std::fill (state.levelL.begin(), state.levelL.end(), 0.0);
    std::fill (state.levelR.begin(), state.levelR.end(), 0.0);
    state.written = 0;
    state.samplesSinceLoud = history;
}

TruePeakGuardCoeffs makeTruePeakGuardCoeffs (double ceilingDb, bool truePeak, double hostSampleRate) noexcept
{
    TruePeakGuardCoeffs c;
    const auto ceiling = decibelsToGain (std::clamp (ceilingDb, -3.0, -0.02));
    c.truePeak = truePeak;
    c.target = truePeak ? ceiling * decibelsToGain (-truePeakMarginDb) : ceiling * samplePeakMargin;
    c.releaseCoeff = 1.0 - fastExp (-1.0 / std::max (releaseMs * hostSampleRate / 1000.0, 1.0));
    return c;
}

TruePeakGuardReading processTruePeakGuard (TruePeakGuardState& s, const TruePeakGuardCoeffs& c, float* left,
                                           float* right, int n, bool apply) noexcept
{
    TruePeakGuardReading reading;
    if (s.delayL.empty())
        return reading; // never prepared: nothing to delay with

    const auto hold = static_cast<std::size_t> (s.holdLength);
    for (int i = 0; i < n; ++i)
    {
        const auto inL = finiteOrZero (left[i]);
        const auto inR = finiteOrZero (right[i]);

        s.historyPos = s.historyPos == 0 ? history - 1 : s.historyPos - 1;
        const auto hp = static_cast<std::size_t> (s.historyPos);
        s.historyL[hp] = s.historyL[hp + history] = inL;
        s.historyR[hp] = s.historyR[hp + history] = inR;
        const float* histL = s.historyL.data() + hp; // histL[j] is x[n - j]
        const float* histR = s.historyR.data() + hp;

        // The sample centre back now has both neighbouring intervals estimated.
        double levelL = std::abs (histL[centre]);
        double levelR = std::abs (histR[centre]);
        const auto quiet = c.target * s.quietFraction;
        s.samplesSinceLoud = std::abs (inL) >= quiet || std::abs (inR) >= quiet
                                 ? 0
                                 : std::min (s.samplesSinceLoud + 1, history);
        if (c.truePeak)
        {
            double nextL = 0.0, nextR = 0.0;
            if (s.samplesSinceLoud < history)
                intervalPeaks (s, histL, histR, nextL, nextR);
            else
                meterPeaks (s, histL, histR, nextL, nextR);
            levelL = std::max ({ levelL, s.intervalL, nextL });
            levelR = std::max ({ levelR, s.intervalR, nextR });
            s.intervalL = nextL;
            s.intervalR = nextR;
        }
        const auto at = static_cast<std::size_t> ((s.written - centre) & s.delayMask);
        s.levelL[at] = levelL;
        s.levelR[at] = levelR;

        // The gain that sample needs, the smallest over the hold window, then the release.
        const auto level = std::max (levelL, levelR);
        const auto needed = level > c.target ? c.target / level : 1.0;
        s.needed[static_cast<std::size_t> (s.neededPos)] = needed;
        s.neededPos = s.neededPos + 1 == s.holdLength ? 0 : s.neededPos + 1;
        s.samplesSinceReduction = needed < 1.0 ? 0 : s.samplesSinceReduction + 1;
        auto windowMin = 1.0;
        if (s.samplesSinceReduction < s.holdLength)
            for (std::size_t k = 0; k < hold; ++k)
                windowMin = std::min (windowMin, s.needed[k]);
        const auto released = std::min (s.held + (1.0 + releaseOvershoot - s.held) * c.releaseCoeff, 1.0);
        s.held = std::min (windowMin, released);

        const auto first = pushAverage (s.average1, s.average1Pos, s.sum1, s.below1, s.held);
        const auto gain = pushAverage (s.average2, s.average2Pos, s.sum2, s.below2, first);

        // Take the new sample in and let out the one latency samples older.
        const auto in = static_cast<std::size_t> (s.written & s.delayMask);
        s.delayL[in] = inL;
        s.delayR[in] = inR;
        const auto out = static_cast<std::size_t> ((s.written - s.latency) & s.delayMask);
        ++s.written;
        auto outL = s.delayL[out];
        auto outR = s.delayR[out];
        auto outLevelL = s.levelL[out];
        auto outLevelR = s.levelR[out];
        if (apply && gain < 1.0)
        {
            outL = static_cast<float> (outL * gain);
            outR = static_cast<float> (outR * gain);
            outLevelL *= gain;
            outLevelR *= gain;
            reading.minGain = std::min (reading.minGain, gain);
        }
        left[i] = outL;
        right[i] = outR;
        reading.peakL = std::max (reading.peakL, outLevelL);
        reading.peakR = std::max (reading.peakR, outLevelR);
    }
    return reading;
}
} // namespace zav::orvane
