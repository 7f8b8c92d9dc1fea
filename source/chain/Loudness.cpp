#include "chain/Loudness.h"

#include "chain/ChainMath.h"

#include <algorithm>
#include <cmath>

namespace zav::orvane
{
namespace
{
constexpr int binsPerLu = 100;
constexpr double histogramFloorLufs = -70.0; // also the absolute gate
constexpr double histogramTopLufs = 10.0;    // louder blocks share the top bin (with their own energy)
constexpr int histogramBins = static_cast<int> ((histogramTopLufs - histogramFloorLufs) * binsPerLu);
constexpr double relativeGateIntegrated = 0.1; // -10 LU, as an energy ratio
constexpr double relativeGateRange = 0.01;     // -20 LU
constexpr double rangeLowPercentile = 0.10;
constexpr double rangeHighPercentile = 0.95;
// Below this the meter shows no number: what is left of silence in the filters is not loudness.
constexpr double displayFloorLufs = -90.0;
constexpr double ln10 = 2.302585092994046;
constexpr double decibelsPerNeperPower = 4.342944819032518; // 10 / ln 10

// The coefficients are designed at prepare time with the stream's own arithmetic (series instead of
// the C library), so the readings are the same on every platform.
double seriesSin (double x) noexcept
{
    double term = x, sum = x;
    for (int k = 1; k < 24; ++k)
    {
        term *= -x * x / (static_cast<double> (2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

double seriesCos (double x) noexcept
{
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 24; ++k)
    {
        term *= -x * x / (static_cast<double> (2 * k - 1) * (2 * k));
        sum += term;
    }
    return sum;
}

double tanOf (double x) noexcept { return seriesSin (x) / seriesCos (x); }

// BS.1770's K-weighting for any rate, by the bilinear transform of its two analogue prototypes.
// At 48 kHz these give the coefficients the recommendation tabulates.
void designKWeighting (LoudnessState& s, double rate) noexcept
{
    const auto warp = [rate] (double hz) { return tanOf (pi * std::min (hz, 0.49 * rate) / rate); };

    constexpr double shelfHz = 1681.974450955533, shelfDb = 3.999843853973347, shelfQ = 0.7071752369554196;
    constexpr double shelfBandExponent = 0.4996667741545416;
    const double k = warp (shelfHz);
    const double vh = fastExp (shelfDb / 20.0 * ln10);
    const double vb = fastExp (shelfBandExponent * shelfDb / 20.0 * ln10);
    const double a0 = 1.0 + k / shelfQ + k * k;
    s.shelf.b0 = (vh + vb * k / shelfQ + k * k) / a0;
    s.shelf.b1 = 2.0 * (k * k - vh) / a0;
    s.shelf.b2 = (vh - vb * k / shelfQ + k * k) / a0;
    s.shelf.a1 = 2.0 * (k * k - 1.0) / a0;
    s.shelf.a2 = (1.0 - k / shelfQ + k * k) / a0;

    constexpr double passHz = 38.13547087602444, passQ = 0.5003270373238773;
    const double kp = warp (passHz);
    const double p0 = 1.0 + kp / passQ + kp * kp;
    s.highPass.b0 = 1.0;
    s.highPass.b1 = -2.0;
    s.highPass.b2 = 1.0;
    s.highPass.a1 = 2.0 * (kp * kp - 1.0) / p0;
    s.highPass.a2 = (1.0 - kp / passQ + kp * kp) / p0;
}

// The common meters' 4x interpolator: a 49-tap Hann-windowed sinc, split into its four phases.
void designPeakInterpolator (LoudnessState& s) noexcept
{
    constexpr int length = 49, centre = 24, factor = 4;
    // sin (pi m / 4) for m mod 8, exact.
    constexpr double quarterSines[8] = { 0.0, sqrtHalf, 1.0, sqrtHalf, 0.0, -sqrtHalf, -1.0, -sqrtHalf };
    double bound = 1.0;
    for (int p = 1; p <= LoudnessState::peakPhases; ++p)
    {
        double magnitude = 0.0;
        for (int k = 0; k < LoudnessState::peakTaps; ++k)
        {
            const int j = factor * k + p;
            const int m = j - centre;
            const double x = pi * m / factor;
            const double sinc = quarterSines[((m % 8) + 8) % 8] / x;
            const int fold = std::min (j, length - 1 - j); // cos is even about the window's middle
            const double hann = 0.5 * (1.0 - seriesCos (2.0 * pi * fold / (length - 1)));
            // Stored oldest sample first: the history runs from x[n - 11] to x[n].
            s.peakWeights[static_cast<size_t> ((p - 1) * LoudnessState::peakTaps + LoudnessState::peakTaps - 1 - k)] =
                sinc * hann;
            magnitude += std::abs (sinc * hann);
        }
        bound = std::max (bound, magnitude);
    }
    s.peakGainBound = bound;
}

double aboveDisplayFloor (double lufs) noexcept { return lufs > displayFloorLufs ? lufs : loudnessNone; }

void addToHistogram (std::vector<double>& count, std::vector<double>& energy, double& totalCount, double& totalEnergy,
                     double blockEnergy, double absoluteGate) noexcept
{
    if (!(blockEnergy > absoluteGate))
        return;
    const double bin = (loudnessOfEnergy (blockEnergy) - histogramFloorLufs) * binsPerLu;
    const auto index = static_cast<size_t> (std::clamp (bin, 0.0, static_cast<double> (histogramBins - 1)));
    count[index] += 1.0;
    energy[index] += blockEnergy;
    totalCount += 1.0;
    totalEnergy += blockEnergy;
}

double integratedOf (const LoudnessState& s) noexcept
{
    if (s.blockTotalCount <= 0.0)
        return loudnessNone;
    const double gate = s.blockTotalEnergy / s.blockTotalCount * relativeGateIntegrated;
    double energy = 0.0, count = 0.0;
    for (size_t b = 0; b < s.blockCount.size(); ++b)
        if (s.blockEnergy[b] > gate * s.blockCount[b])
        {
            energy += s.blockEnergy[b];
            count += s.blockCount[b];
        }
    return count > 0.0 ? loudnessOfEnergy (energy / count) : loudnessNone;
}

double rangeOf (const LoudnessState& s) noexcept
{
    if (s.shortTotalCount <= 0.0)
        return loudnessNone;
    const double gate = s.shortTotalEnergy / s.shortTotalCount * relativeGateRange;
    double n = 0.0;
    for (size_t b = 0; b < s.shortCount.size(); ++b)
        if (s.shortEnergy[b] > gate * s.shortCount[b])
            n += s.shortCount[b];
    if (n <= 0.0)
        return loudnessNone;

    // Nearest ranks, counted from 0.
    const double lowRank = std::floor ((n - 1.0) * rangeLowPercentile + 0.5);
    const double highRank = std::floor ((n - 1.0) * rangeHighPercentile + 0.5);
    double below = 0.0, low = loudnessNone, high = loudnessNone;
    for (size_t b = 0; b < s.shortCount.size(); ++b)
    {
        if (!(s.shortEnergy[b] > gate * s.shortCount[b]))
            continue;
        below += s.shortCount[b];
        const double value = loudnessOfEnergy (s.shortEnergy[b] / s.shortCount[b]);
        if (low == loudnessNone && below > lowRank)
            low = value;
        if (below > highRank)
        {
            high = value;
            break;
        }
    }
    return high - low;
}

void closeStep (LoudnessState& s) noexcept
{
    constexpr int ring = LoudnessState::stepsPerShortTerm;
    s.stepEnergy[static_cast<size_t> (s.stepPos)] = s.stepSum / s.stepLength;
    s.stepPos = (s.stepPos + 1) % ring;
    s.stepSum = 0.0;
    s.stepFill = 0;
    ++s.stepsSinceRestart;

    double momentary = 0.0, shortTerm = 0.0;
    for (int i = 1; i <= ring; ++i)
    {
        const double e = s.stepEnergy[static_cast<size_t> ((s.stepPos - i + ring) % ring)];
        shortTerm += e;
        if (i <= LoudnessState::stepsPerBlock)
            momentary += e;
    }
    momentary /= LoudnessState::stepsPerBlock;
    shortTerm /= ring;

    if (s.stepsSinceRestart >= LoudnessState::stepsPerBlock)
        addToHistogram (s.blockCount, s.blockEnergy, s.blockTotalCount, s.blockTotalEnergy, momentary,
                        s.absoluteGateEnergy);
    if (s.stepsSinceRestart >= ring)
        addToHistogram (s.shortCount, s.shortEnergy, s.shortTotalCount, s.shortTotalEnergy, shortTerm,
                        s.absoluteGateEnergy);

    s.readings.momentaryLufs = aboveDisplayFloor (loudnessOfEnergy (momentary));
    s.readings.shortTermLufs = aboveDisplayFloor (loudnessOfEnergy (shortTerm));
    s.readings.integratedLufs = integratedOf (s);
    s.readings.rangeLu = rangeOf (s);
}

// Sum of the K-weighted squares of both channels over n samples.
double kWeightedEnergy (LoudnessState& s, const float* left, const float* right, int n) noexcept
{
    const auto& sh = s.shelf;
    const auto& hp = s.highPass;
    double sum = 0.0;
    for (int c = 0; c < 2; ++c)
    {
        const float* x = c == 0 ? left : right;
        double z1 = s.shelfZ1[static_cast<size_t> (c)], z2 = s.shelfZ2[static_cast<size_t> (c)];
        double q1 = s.passZ1[static_cast<size_t> (c)], q2 = s.passZ2[static_cast<size_t> (c)];
        for (int i = 0; i < n; ++i)
        {
            const double in = x[i];
            const double y = sh.b0 * in + z1;
            z1 = sh.b1 * in - sh.a1 * y + z2;
            z2 = sh.b2 * in - sh.a2 * y;
            const double w = y + q1;
            q1 = -2.0 * y - hp.a1 * w + q2;
            q2 = y - hp.a2 * w;
            sum += w * w;
        }
        s.shelfZ1[static_cast<size_t> (c)] = z1;
        s.shelfZ2[static_cast<size_t> (c)] = z2;
        s.passZ1[static_cast<size_t> (c)] = q1;
        s.passZ2[static_cast<size_t> (c)] = q2;
    }
    return sum;
}

void pushHistory (LoudnessState& s, float l, float r) noexcept
{
    const auto at = static_cast<size_t> (s.historyPos);
    s.historyL[at] = s.historyL[at + LoudnessState::peakTaps] = l;
    s.historyR[at] = s.historyR[at + LoudnessState::peakTaps] = r;
    s.historyPos = (s.historyPos + 1) % LoudnessState::peakTaps;
}

double interpolatedPeak (const LoudnessState& s, const double* history) noexcept
{
    double peak = 0.0;
    for (int p = 0; p < LoudnessState::peakPhases; ++p)
    {
        const double* w = s.peakWeights.data() + p * LoudnessState::peakTaps;
        double y = 0.0;
        for (int t = 0; t < LoudnessState::peakTaps; ++t)
            y += w[t] * history[t];
        peak = std::max (peak, std::abs (y));
    }
    return peak;
}

void measureTruePeak (LoudnessState& s, const float* left, const float* right, int n, double blockPeak) noexcept
{
    // No interpolated point can reach the maximum so far: only the history needs the samples.
    if (std::max (blockPeak, s.historyPeak) * s.peakGainBound <= s.truePeak)
    {
        for (int i = std::max (0, n - LoudnessState::peakTaps); i < n; ++i)
            pushHistory (s, left[i], right[i]);
    }
    else
    {
        double peak = s.truePeak;
        for (int i = 0; i < n; ++i)
        {
            pushHistory (s, left[i], right[i]);
            const auto from = static_cast<size_t> (s.historyPos);
            peak = std::max (
                { peak, static_cast<double> (std::abs (left[i])), static_cast<double> (std::abs (right[i])),
                  interpolatedPeak (s, s.historyL.data() + from), interpolatedPeak (s, s.historyR.data() + from) });
        }
        s.truePeak = peak;
    }

    double held = 0.0;
    for (int t = 0; t < LoudnessState::peakTaps; ++t)
        held = std::max (
            { held, std::abs (s.historyL[static_cast<size_t> (t)]), std::abs (s.historyR[static_cast<size_t> (t)]) });
    s.historyPeak = held;
}
} // namespace

double loudnessOfEnergy (double meanSquare) noexcept
{
    return meanSquare > 0.0 ? -0.691 + decibelsPerNeperPower * fastLog (meanSquare) : loudnessNone;
}

void prepareLoudness (LoudnessState& s, double hostSampleRate)
{
    const double rate = hostSampleRate > 0.0 ? hostSampleRate : 48000.0;
    s.sampleRate = rate;
    designKWeighting (s, rate);
    designPeakInterpolator (s);
    s.stepLength = std::max (1, static_cast<std::int32_t> (std::floor (rate / 10.0 + 0.5)));
    s.absoluteGateEnergy = fastExp ((histogramFloorLufs + 0.691) / 10.0 * ln10);
    for (auto* v : { &s.blockCount, &s.blockEnergy, &s.shortCount, &s.shortEnergy })
        v->assign (static_cast<size_t> (histogramBins), 0.0);

    resetLoudness (s);
}

void resetLoudness (LoudnessState& s) noexcept
{
    s.shelfZ1 = s.shelfZ2 = s.passZ1 = s.passZ2 = {};
    s.stepEnergy = {};
    s.stepPos = 0;
    s.stepFill = 0;
    s.stepSum = 0.0;
    s.historyL = s.historyR = {};
    s.historyPos = 0;
    s.historyPeak = 0.0;
    s.readings = {};
    restartLoudness (s);
}

void restartLoudness (LoudnessState& s) noexcept
{
    for (auto* v : { &s.blockCount, &s.blockEnergy, &s.shortCount, &s.shortEnergy })
        std::fill (v->begin(), v->end(), 0.0);
    s.blockTotalCount = s.blockTotalEnergy = s.shortTotalCount = s.shortTotalEnergy = 0.0;
    // A step already under way holds audio from before the restart: the blocks start after it.
    s.stepsSinceRestart = s.stepFill > 0 ? -1 : 0;
    s.truePeak = 0.0;
    s.samplesSinceRestart = 0;
    s.readings.integratedLufs = loudnessNone;
    s.readings.rangeLu = loudnessNone;
    s.readings.truePeakDb = loudnessNone;
    s.readings.seconds = 0.0;
}

bool measureLoudness (LoudnessState& s, const float* left, const float* right, int n) noexcept
{
    if (n <= 0 || s.blockCount.empty())
        return true;

    // x - x is 0 for every finite x and NaN otherwise; the same pass finds the block's peak.
    float check = 0.0f, peak = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        check += (left[i] - left[i]) + (right[i] - right[i]);
        peak = std::max (peak, std::max (std::abs (left[i]), std::abs (right[i])));
    }
    if (check != 0.0f)
    {
        ++s.readings.skippedBlocks;
        return false;
    }

    for (int i = 0; i < n;)
    {
        const int m = std::min (n - i, s.stepLength - s.stepFill);
        s.stepSum += kWeightedEnergy (s, left + i, right + i, m);
        s.stepFill += m;
        i += m;
        if (s.stepFill == s.stepLength)
            closeStep (s);
    }

    measureTruePeak (s, left, right, n, peak);
    s.samplesSinceRestart += n;
    s.readings.seconds = static_cast<double> (s.samplesSinceRestart) / s.sampleRate;
    s.readings.truePeakDb =
        s.truePeak > 0.0 ? aboveDisplayFloor (decibelsPerNeper * fastLog (s.truePeak)) : loudnessNone;
    return true;
}
} // namespace zav::orvane
