#include "MixAnalyser.h"

#include "chain/ChainMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zav::orvane
{
namespace
{
constexpr double minSupportedRate = 22050.0;
constexpr double maxSupportedRate = 384000.0;
constexpr double minSeconds = 3.0;
constexpr double noLevelDb = -90.0;
constexpr double bandFloorDb = -120.0;       // a band quieter than this carries nothing (below 16-bit dither)
constexpr double bandFloorPower = 1.0e-12;    // the same as a mean square
constexpr double bandRangeOfLoudest = 1.0e-6; // nor one 60 dB under the loudest band
constexpr double binSpacingHz = 1.5;         // frame length: the 31.5 Hz band (7.3 Hz wide) spans several bins
constexpr float sampleLimit = 1.0e6f;        // +120 dBFS: beyond it a sample is an error, not audio
constexpr double clipRunFraction = 0.999;    // "at the peak": within 0.01 dB of it
constexpr int clipRunLength = 3;
constexpr double clipPeakFloor = 0.98855309; // -0.1 dBFS
constexpr double shortTermRelativeGate = 0.01; // -20 LU, as loudness range gates its blocks
constexpr double ln2 = 0.6931471805599453;
constexpr double powerDbPerNeper = 4.342944819032518; // 10 / ln 10

double powerDb (double p, double floorDb) noexcept
{
    return p > 0.0 ? std::max (floorDb, powerDbPerNeper * fastLog (p)) : floorDb;
}

double amplitudeDb (double a) noexcept { return a > 0.0 ? std::max (noLevelDb, decibelsPerNeper * fastLog (a)) : noLevelDb; }

double orNone (double v, double none) noexcept { return std::isfinite (v) ? v : none; }

float cleanSample (float x) noexcept { return std::isfinite (x) ? std::clamp (x, -sampleLimit, sampleLimit) : 0.0f; }

double powerOf2 (double exponent) noexcept { return fastExp (ln2 * exponent); }

double bandCentreHz (int band) noexcept { return 1000.0 * powerOf2 ((band - toneBandOf1kHz) / 3.0); }

void takeSums (MixSampleSums& s, ClipRuns& c, const float* l, const float* r, int n) noexcept
{
    double sl = 0.0, sr = 0.0, sll = 0.0, srr = 0.0, slr = 0.0;
    bool same = s.identical;
    for (int i = 0; i < n; ++i)
    {
        const double a = l[i], b = r[i];
        sl += a;
        sr += b;
        sll += a * a;
        srr += b * b;
        slr += a * b;
        same = same && l[i] == r[i];

        for (int ch = 0; ch < 2; ++ch)
        {
            const double m = std::abs (ch == 0 ? a : b);
            if (m > c.peak)
            {
                c.peak = m;
                const double atPeak = clipRunFraction * m;
                if (c.runs[0] + c.runs[1] > 0 && c.countedFloor < atPeak)
                    c.runs = c.clipped = {};
                for (int k = 0; k < 2; ++k)
                    if (c.run[static_cast<size_t> (k)] > 0 && c.runMin[static_cast<size_t> (k)] < atPeak)
                        c.run[static_cast<size_t> (k)] = 0;
            }
            auto& run = c.run[static_cast<size_t> (ch)];
            auto& runMin = c.runMin[static_cast<size_t> (ch)];
            if (m > 0.0 && m >= clipRunFraction * c.peak)
            {
                runMin = run == 0 ? m : std::min (runMin, m);
                ++run;
            }
            else if (run > 0)
            {
                if (run >= clipRunLength)
                {
                    c.countedFloor = c.runs[0] + c.runs[1] > 0 ? std::min (c.countedFloor, runMin) : runMin;
                    ++c.runs[static_cast<size_t> (ch)];
                    c.clipped[static_cast<size_t> (ch)] += run;
                }
                run = 0;
            }
        }
    }
    s.samples += n;
    s.sumL += sl;
    s.sumR += sr;
    s.sumLL += sll;
    s.sumRR += srr;
    s.sumLR += slr;
    s.identical = same;
}

void closeClipRuns (ClipRuns& c) noexcept
{
    for (size_t ch = 0; ch < 2; ++ch)
    {
        if (c.run[ch] >= clipRunLength)
        {
            ++c.runs[ch];
            c.clipped[ch] += c.run[ch];
        }
        c.run[ch] = 0;
    }
}

// The meter is fed up to each 100 ms step's end, so every step's short-term reading is seen.
void takeLoudness (LoudnessState& s, double& shortTermMax, const float* l, const float* r, int n) noexcept
{
    for (int i = 0; i < n;)
    {
        const int m = std::min (n - i, s.stepLength - s.stepFill);
        measureLoudness (s, l + i, r + i, m);
        i += m;
        if (s.stepFill == 0)
            shortTermMax = std::max (shortTermMax, s.readings.shortTermLufs);
    }
}

struct FftBuffers
{
    double *re, *im, *spareRe, *spareIm;
};

// One Welch frame; samples outside [from, to) must be zero and do not count in the window's power.
void takeFrame (const FftPlan& plan, const std::vector<double>& window, const float* l, const float* r, int from,
                int to, FftBuffers buffers, MixSpectra& spectra) noexcept
{
    const int n = plan.size;
    double* re = buffers.re;
    double* im = buffers.im;
    const auto* w = window.data();
    for (int i = 0; i < n; ++i)
    {
        re[i] = l[i] * w[i];
        im[i] = r[i] * w[i];
    }
    double power = 0.0;
    for (int i = from; i < to; ++i)
        power += w[i] * w[i];
    spectra.windowPower += power;
    ++spectra.frames;

    fft (plan, re, im, buffers.spareRe, buffers.spareIm);

    // Left and right went in as the real and imaginary parts: XL = (Z[k] + Z*[n-k]) / 2 and
    // XR = (Z[k] - Z*[n-k]) / 2i. The halves are left out here and put back with the scaling.
    double* pl = spectra.powerL.data();
    double* pr = spectra.powerR.data();
    double* pc = spectra.cross.data();
    for (int k = 0; k <= n / 2; ++k)
    {
        const int j = (n - k) & (n - 1);
        const double a = re[k], b = im[k], c = re[j], d = im[j];
        const double lr = a + c, li = b - d, rr = b + d, ri = c - a;
        pl[k] += lr * lr + li * li;
        pr[k] += rr * rr + ri * ri;
        pc[k] += lr * rr + li * ri;
    }
}

void takeHop (MixAnalyser& a) noexcept
{
    const int h = a.hop;
    const float* l = a.frameL.data() + h;
    const float* r = a.frameR.data() + h;
    takeSums (a.sums, a.clips, l, r, h);
    takeLoudness (a.loudness, a.shortTermMax, l, r, h);
    // Only whole frames: one cut off by the start or the end would splatter the cut across the
    // spectrum (a noise cut off in mid-flow reads about 60 dB under its level everywhere).
    if (a.hops > 0)
        takeFrame (a.fft, a.window, a.frameL.data(), a.frameR.data(), 0, 2 * h,
                   { a.re.data(), a.im.data(), a.spareRe.data(), a.spareIm.data() }, a.spectra);
    ++a.hops;
    std::memcpy (a.frameL.data(), l, sizeof (float) * static_cast<size_t> (h));
    std::memcpy (a.frameR.data(), r, sizeof (float) * static_cast<size_t> (h));
    a.fill = 0;
}

// The spectra's per-bin sums turned into mean squares per Hz range, with bins that straddle an edge
// weighted by their overlap.
struct SpectrumReader
{
    const MixSpectra& spectra;
    double binHz = 1.0;
    int bins = 0;    // size / 2 + 1
    double scale = 0.0; // one-sided mean square per unit of the sums

    struct Sums
    {
        double left = 0.0, right = 0.0, cross = 0.0;
        double channels() const noexcept { return 0.5 * (left + right); }
        double mid() const noexcept { return 0.25 * (left + right + 2.0 * cross); }
        double side() const noexcept { return 0.25 * (left + right - 2.0 * cross); }
    };

    Sums over (double loHz, double hiHz) const noexcept
    {
        Sums s;
        if (!(hiHz > loHz))
            return s;
        const int first = std::max (0, static_cast<int> (std::floor (loHz / binHz + 0.5)));
        const int last = std::min (bins - 1, static_cast<int> (std::floor (hiHz / binHz + 0.5)));
        for (int k = first; k <= last; ++k)
        {
            const double lo = std::max (loHz, (k - 0.5) * binHz), hi = std::min (hiHz, (k + 0.5) * binHz);
            if (!(hi > lo))
                continue;
            // DC and the Nyquist bin have no mirror image in the one-sided spectrum.
            const double weight = (hi - lo) / binHz * (k == 0 || k == bins - 1 ? 1.0 : 2.0) * scale;
            s.left += weight * spectra.powerL[static_cast<size_t> (k)];
            s.right += weight * spectra.powerR[static_cast<size_t> (k)];
            s.cross += weight * spectra.cross[static_cast<size_t> (k)];
        }
        return s;
    }
};

void findFaults (MixAnalysis& m)
{
    auto& f = m.faults;
    constexpr double dcFaultFrom = 0.001; // -60 dBFS: more than music's own asymmetry ever averages to
    const double dc = std::max (std::abs (f.dcOffset[0]), std::abs (f.dcOffset[1]));
    if (dc >= dcFaultFrom)
        f.found.push_back ({ FaultKind::dcOffset, -1, amplitudeDb (dc) });
    if (f.clippedRuns > 0)
        f.found.push_back ({ FaultKind::clipping, -1, static_cast<double> (f.clippedRuns) });
    // The modern target's density carries -22 dB of a master's energy below 30 Hz, and -14 dB if its
    // sub stayed flat down to 5 Hz, more than the deepest hip-hop: -15 dB is rumble, not bass.
    constexpr double rumbleFaultDb = -15.0;
    if (f.rumbleDb > rumbleFaultDb)
        f.found.push_back ({ FaultKind::rumble, -1, f.rumbleDb });

    // A band standing out of the curve: a local peak of the deviation, 3 dB or more above the mean
    // of its two neighbours.
    constexpr double standOutDb = 3.0;
    const auto dev = compareTone (m.tone, toneTargetCurve (ToneTarget::modern));
    const auto standOut = [&dev] (int b)
    {
        const auto at = [&dev] (int i) { return dev.deviationDb[static_cast<size_t> (i)]; };
        const auto counted = [&dev] (int i) { return dev.counted[static_cast<size_t> (i)]; };
        if (b + 1 >= toneBandCount || !counted (b - 1) || !counted (b) || !counted (b + 1))
            return 0.0;
        if (at (b) < at (b - 1) || at (b) < at (b + 1))
            return 0.0;
        return at (b) - 0.5 * (at (b - 1) + at (b + 1));
    };
    constexpr int harshFirst = 18, harshLast = 21; // 2 to 4 kHz
    constexpr int sibilantFirst = 22, sibilantLast = 25; // 5 to 10 kHz
    for (int b = harshFirst; b <= harshLast; ++b)
        if (const double above = standOut (b); above >= standOutDb)
            f.found.push_back ({ FaultKind::harshBand, b, above });
    for (int b = sibilantFirst; b <= sibilantLast; ++b)
        if (const double above = standOut (b); above >= standOutDb)
            f.found.push_back ({ FaultKind::sibilance, b, above });
}

// Mean and standard deviation of the short-term readings above both gates, from the meter's own
// histogram of them (0.01 LU bins holding each bin's summed energy).
double shortTermSpread (const LoudnessState& s) noexcept
{
    if (s.shortTotalCount <= 0.0)
        return 0.0;
    const double gate = s.shortTotalEnergy / s.shortTotalCount * shortTermRelativeGate;
    double n = 0.0, sum = 0.0;
    for (size_t b = 0; b < s.shortCount.size(); ++b)
        if (s.shortCount[b] > 0.0 && s.shortEnergy[b] > gate * s.shortCount[b])
        {
            n += s.shortCount[b];
            sum += s.shortCount[b] * loudnessOfEnergy (s.shortEnergy[b] / s.shortCount[b]);
        }
    if (n <= 1.0)
        return 0.0;
    const double mean = sum / n;
    double squares = 0.0;
    for (size_t b = 0; b < s.shortCount.size(); ++b)
        if (s.shortCount[b] > 0.0 && s.shortEnergy[b] > gate * s.shortCount[b])
        {
            const double d = loudnessOfEnergy (s.shortEnergy[b] / s.shortCount[b]) - mean;
            squares += s.shortCount[b] * d * d;
        }
    return std::sqrt (squares / n);
}
} // namespace

void prepareMixAnalyser (MixAnalyser& a, double sampleRate)
{
    a.requestedRate = sampleRate;
    // Outside the supported range the figures are still computed, from a rate the sizes can take.
    a.sampleRate = std::isfinite (sampleRate) && sampleRate > 0.0 ? std::clamp (sampleRate, 1000.0, 1.0e6) : 48000.0;

    constexpr int minLog2 = 12, maxLog2 = 18; // 4096 to 262144 points
    int log2Size = minLog2;
    while (log2Size < maxLog2 && (1 << log2Size) * binSpacingHz < a.sampleRate)
        ++log2Size;
    prepareFft (a.fft, log2Size);
    const int n = a.fft.size;
    a.hop = n / 2;
    a.window = hannWindow (n);
    a.frameL.assign (static_cast<size_t> (n), 0.0f);
    a.frameR.assign (static_cast<size_t> (n), 0.0f);
    for (auto* v : { &a.re, &a.im, &a.spareRe, &a.spareIm })
        v->assign (static_cast<size_t> (n), 0.0);
    for (auto* v : { &a.spectra.powerL, &a.spectra.powerR, &a.spectra.cross })
        v->assign (static_cast<size_t> (n / 2 + 1), 0.0);
    prepareLoudness (a.loudness, a.sampleRate);
    resetMixAnalyser (a);
}

void resetMixAnalyser (MixAnalyser& a) noexcept
{
    std::fill (a.frameL.begin(), a.frameL.end(), 0.0f);
    std::fill (a.frameR.begin(), a.frameR.end(), 0.0f);
    a.fill = 0;
    a.hops = 0;
    for (auto* v : { &a.spectra.powerL, &a.spectra.powerR, &a.spectra.cross })
        std::fill (v->begin(), v->end(), 0.0);
    a.spectra.windowPower = 0.0;
    a.spectra.frames = 0;
    a.sums = {};
    a.clips = {};
    a.shortTermMax = loudnessNone;
    // The meter's filters and windows start from silence as well, not only its integration.
    resetLoudness (a.loudness);
}

void analyseMixBlock (MixAnalyser& a, const float* left, const float* right, int n) noexcept
{
    if (n <= 0 || left == nullptr || a.hop == 0)
        return;
    if (right == nullptr)
        right = left;

    const int h = a.hop;
    for (int i = 0; i < n;)
    {
        const int m = std::min (n - i, h - a.fill);
        float* l = a.frameL.data() + h + a.fill;
        float* r = a.frameR.data() + h + a.fill;
        for (int j = 0; j < m; ++j)
        {
            l[j] = cleanSample (left[i + j]);
            r[j] = cleanSample (right[i + j]);
        }
        a.fill += m;
        i += m;
        if (a.fill == h)
            takeHop (a);
    }
}

double mixAnalyserSeconds (const MixAnalyser& a) noexcept
{
    return static_cast<double> (a.sums.samples + a.fill) / a.sampleRate;
}

MixAnalysis finishMixAnalysis (const MixAnalyser& a)
{
    MixAnalysis m;
    m.sampleRate = std::isfinite (a.requestedRate) ? a.requestedRate : 0.0;
    if (a.hop == 0) // never prepared: nothing heard
    {
        m.problem = AnalysisProblem::tooShort;
        return m;
    }

    // What is still in the unfinished hop is measured on copies, so the analyser can go on listening.
    LoudnessState loudness = a.loudness;
    double shortTermMax = a.shortTermMax;
    MixSampleSums sums = a.sums;
    ClipRuns clips = a.clips;
    MixSpectra spectra = a.spectra;
    const int h = a.hop, n = a.fft.size, p = a.fill;
    if (p > 0)
    {
        takeSums (sums, clips, a.frameL.data() + h, a.frameR.data() + h, p);
        takeLoudness (loudness, shortTermMax, a.frameL.data() + h, a.frameR.data() + h, p);
    }
    closeClipRuns (clips);
    if (spectra.frames == 0 && (a.hops > 0 || p > 0))
    {
        // Shorter than a frame: the one frame there is, zero-padded.
        std::vector<float> l (static_cast<size_t> (n), 0.0f), r (static_cast<size_t> (n), 0.0f);
        std::copy (a.frameL.begin(), a.frameL.begin() + h + p, l.begin());
        std::copy (a.frameR.begin(), a.frameR.begin() + h + p, r.begin());
        std::vector<double> re (static_cast<size_t> (n)), im (re), spareRe (re), spareIm (re);
        takeFrame (a.fft, a.window, l.data(), r.data(), a.hops > 0 ? 0 : h, h + p,
                   { re.data(), im.data(), spareRe.data(), spareIm.data() }, spectra);
    }

    const double rate = a.sampleRate;
    m.seconds = static_cast<double> (sums.samples) / rate;
    m.mono = sums.samples > 0 && sums.identical;

    // Loudness.
    const auto& rd = loudness.readings;
    m.loudness.integratedLufs = orNone (rd.integratedLufs, noLevelDb);
    m.loudness.shortTermMaxLufs = orNone (shortTermMax, noLevelDb);
    m.loudness.rangeLu = orNone (rd.rangeLu, 0.0);
    m.loudness.truePeakDb = orNone (rd.truePeakDb, noLevelDb);
    m.loudness.plrDb = std::isfinite (rd.integratedLufs) && std::isfinite (rd.truePeakDb)
                           ? rd.truePeakDb - rd.integratedLufs
                           : 0.0;

    // Dynamics.
    const double count = static_cast<double> (std::max<std::int64_t> (1, sums.samples));
    const double meanSquare = (sums.sumLL + sums.sumRR) / (2.0 * count);
    m.dynamics.peakDb = amplitudeDb (clips.peak);
    m.dynamics.rmsDb = powerDb (meanSquare, noLevelDb);
    m.dynamics.crestDb = meanSquare > 0.0 && clips.peak > 0.0 ? m.dynamics.peakDb - m.dynamics.rmsDb : 0.0;
    m.dynamics.shortTermSpreadLu = shortTermSpread (loudness);

    // Tone.
    SpectrumReader spectrum { spectra, rate / n, n / 2 + 1, 0.0 };
    if (spectra.windowPower > 0.0)
        spectrum.scale = 0.25 / (static_cast<double> (n) * spectra.windowPower);
    const double sixthOctave = powerOf2 (1.0 / 6.0);
    std::array<SpectrumReader::Sums, toneBandCount> bands {};
    double loudestBand = 0.0;
    for (int b = 0; b < toneBandCount; ++b)
    {
        const double centre = bandCentreHz (b);
        if (centre < 0.45 * rate)
            bands[static_cast<size_t> (b)] = spectrum.over (centre / sixthOctave, centre * sixthOctave);
        loudestBand = std::max (loudestBand, bands[static_cast<size_t> (b)].channels());
    }
    // A band far under the loudest holds only leakage, noise or a codec's cut-off: nothing an
    // equaliser should chase.
    const double bandFloor = std::max (bandFloorPower, loudestBand * bandRangeOfLoudest);
    for (size_t i = 0; i < static_cast<size_t> (toneBandCount); ++i)
    {
        const auto& s = bands[i];
        const double power = s.channels();
        const bool present = power > bandFloor;
        m.tone.present[i] = present;
        m.tone.levelDb[i] = present ? powerDb (power, bandFloorDb) : noLevelDb;
        m.stereo.monoLossDb[i] = present && !m.mono ? powerDb (s.mid() / power, noLevelDb) : 0.0;
    }

    // Stereo. The low-end figures start at 20 Hz, so an offset or rumble does not pass for bass.
    constexpr double lowEndFromHz = 20.0;
    const double energy = sums.sumLL + sums.sumRR;
    if (!m.mono && energy > 0.0)
    {
        m.stereo.correlation = 2.0 * sums.sumLR / energy;
        const double mid = energy + 2.0 * sums.sumLR, side = energy - 2.0 * sums.sumLR;
        m.stereo.sideToMidDb = mid > 0.0 ? powerDb (side / mid, noLevelDb) : -noLevelDb;
        const auto below150 = spectrum.over (lowEndFromHz, 150.0);
        if (below150.mid() > 0.0)
            m.stereo.sideToMidBelow150Db = powerDb (below150.side() / below150.mid(), noLevelDb);
        else if (below150.side() > 0.0)
            m.stereo.sideToMidBelow150Db = -noLevelDb;
        const auto below120 = spectrum.over (lowEndFromHz, 120.0);
        constexpr double quietBassBelow = 1.0e-12; // -120 dB: no bass to lose
        if (below120.channels() > quietBassBelow)
            m.stereo.monoLossBelow120Db = powerDb (below120.mid() / below120.channels(), noLevelDb);
    }

    // Faults.
    m.faults.dcOffset = { sums.sumL / count, sums.sumR / count };
    if (clips.peak >= clipPeakFloor)
    {
        m.faults.clippedRuns = clips.runs[0] + (m.mono ? 0 : clips.runs[1]);
        m.faults.clippedSamples = clips.clipped[0] + (m.mono ? 0 : clips.clipped[1]);
    }
    constexpr double rumbleFromHz = 5.0, rumbleToHz = 30.0;
    const double whole = spectrum.over (rumbleFromHz, 0.5 * rate).channels();
    if (whole > 0.0)
        m.faults.rumbleDb = powerDb (spectrum.over (rumbleFromHz, rumbleToHz).channels() / whole, noLevelDb);
    findFaults (m);

    // Problems, the most fundamental first.
    if (!(a.requestedRate >= minSupportedRate && a.requestedRate <= maxSupportedRate))
        m.problem = AnalysisProblem::unsupportedRate;
    else if (m.seconds < minSeconds)
        m.problem = AnalysisProblem::tooShort;
    else if (!std::isfinite (rd.integratedLufs))
        m.problem = AnalysisProblem::silent;
    return m;
}

namespace
{
ToneComparison compareCurves (const ToneCurve& mix, const std::array<bool, toneBandCount>& mixPresent,
                              const ToneCurve& target, const std::array<bool, toneBandCount>& targetPresent) noexcept
{
    ToneComparison c;
    for (size_t b = 0; b < static_cast<size_t> (toneBandCount); ++b)
    {
        c.counted[b] = mixPresent[b] && targetPresent[b];
        c.deviationDb[b] = c.counted[b] ? mix[b] - target[b] : 0.0;
    }

    // The overall level difference: the median deviation over 63 Hz to 8 kHz.
    constexpr int levelFirst = 3, levelLast = 24;
    std::array<double, toneBandCount> v {};
    size_t count = 0;
    for (int b = levelFirst; b <= levelLast; ++b)
        if (c.counted[static_cast<size_t> (b)])
            v[count++] = c.deviationDb[static_cast<size_t> (b)];
    if (count == 0)
        return c;
    std::sort (v.begin(), v.begin() + static_cast<std::ptrdiff_t> (count));
    const double median = count % 2 == 1 ? v[count / 2] : 0.5 * (v[count / 2 - 1] + v[count / 2]);
    for (size_t b = 0; b < static_cast<size_t> (toneBandCount); ++b)
        if (c.counted[b])
            c.deviationDb[b] -= median;
    return c;
}
} // namespace

ToneComparison compareTone (const ToneFigures& mix, const ToneCurve& target) noexcept
{
    std::array<bool, toneBandCount> all {};
    all.fill (true);
    return compareCurves (mix.levelDb, mix.present, target, all);
}

ToneComparison compareTone (const ToneFigures& mix, const ToneFigures& reference) noexcept
{
    return compareCurves (mix.levelDb, mix.present, reference.levelDb, reference.present);
}

double deviationRmsDb (const ToneComparison& c, int first, int last) noexcept
{
    first = std::max (first, 0);
    last = std::min (last, toneBandCount - 1);
    double sum = 0.0;
    int count = 0;
    for (int b = first; b <= last; ++b)
        if (c.counted[static_cast<size_t> (b)])
        {
            const double d = c.deviationDb[static_cast<size_t> (b)];
            sum += d * d;
            ++count;
        }
    return count > 0 ? std::sqrt (sum / count) : 0.0;
}

const char* describeProblem (AnalysisProblem problem) noexcept
{
    switch (problem)
    {
        case AnalysisProblem::ok: return "the mix can be analysed";
        case AnalysisProblem::silent:
            return "the file is silent: nothing in it rises above -70 LUFS, so there is nothing to analyse";
        case AnalysisProblem::tooShort:
            return "the file is shorter than 3 seconds: too short to judge its loudness and balance";
        case AnalysisProblem::unsupportedRate:
            return "the sample rate is outside 22.05 to 384 kHz, which the analysis does not support";
    }
    return "unknown problem";
}
} // namespace zav::orvane
