#pragma once

#include "MixFigures.h"
#include "Spectrum.h"

#include "chain/Loudness.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zav::orvane
{
// Listens to a stereo stream and collects what MixAnalysis reports. Fed block by block, from a file
// or from a plug-in's audio, it allocates only in prepareMixAnalyser, so it may run on an audio
// thread; finishMixAnalysis reads the collected figures out (it allocates: never on that thread).
// The result depends only on the samples and the rate: the same bits on every platform.
//
// Inside, the samples are gathered into hops of half an analysis frame and everything is measured a
// hop at a time (the last partial hop only in finishMixAnalysis), so the figures do not depend on
// how the stream was cut into blocks. The block that completes a hop pays for all of it: about
// 2 ms at 48 kHz (every 0.34 s; a 32768-point frame) and about 20 ms at 384 kHz (a 262144-point
// one), measured on a loaded machine. That is well beyond a small block's budget at high rates,
// so a plug-in feeds the analyser from a worker thread. Reading the figures out must not overlap a
// block being analysed.
struct MixSampleSums
{
    std::int64_t samples = 0;
    double sumL = 0.0, sumR = 0.0;               // for the offsets
    double sumLL = 0.0, sumRR = 0.0, sumLR = 0.0; // energies and correlation
    bool identical = true;                        // every left sample equals its right one
};

// Runs of samples at the running peak; a higher peak later voids the runs counted below it.
struct ClipRuns
{
    double peak = 0.0;
    double countedFloor = 0.0; // quietest sample in a counted run (meaningful while runs are counted)
    std::array<int, 2> run {};
    std::array<double, 2> runMin {};
    std::array<std::int64_t, 2> runs {}, clipped {};
};

// Welch sums per bin (0 to size / 2): |X|^2 of each channel and Re (XL conj XR), each times 4.
struct MixSpectra
{
    std::vector<double> powerL, powerR, cross;
    double windowPower = 0.0; // sum over frames of the squared window over the samples each frame held
    std::int64_t frames = 0;
};

struct MixAnalyser
{
    double requestedRate = 48000.0; // as given, for the supported-rate check
    double sampleRate = 48000.0;    // as used (a nonsensical rate is replaced)
    int hop = 0;                    // half a frame
    FftPlan fft;
    std::vector<double> window;
    std::vector<float> frameL, frameR; // the previous hop, then the hop being filled
    int fill = 0;                      // samples in the hop being filled
    std::int64_t hops = 0;
    std::vector<double> re, im, spareRe, spareIm; // the transform's buffers
    MixSpectra spectra;
    MixSampleSums sums;
    ClipRuns clips;
    LoudnessState loudness;
    double shortTermMax = loudnessNone;
};

// Sizes everything for a sample rate and starts empty; allocates.
void prepareMixAnalyser (MixAnalyser& analyser, double sampleRate);

// Forgets everything heard since prepare; no allocation.
void resetMixAnalyser (MixAnalyser& analyser) noexcept;

// Takes n samples of each channel (pass the same pointer twice for mono). Non-finite samples are
// counted as silence. No allocation, no lock.
void analyseMixBlock (MixAnalyser& analyser, const float* left, const float* right, int n) noexcept;

// Seconds heard so far.
double mixAnalyserSeconds (const MixAnalyser& analyser) noexcept;

// The figures of everything heard since prepare or reset.
MixAnalysis finishMixAnalysis (const MixAnalyser& analyser);

// Tonal balance against a target: the mix's levels minus the target's, with the overall level
// difference (the median over 63 Hz to 8 kHz) taken out, so 0 means "on the curve".
struct ToneComparison
{
    ToneCurve deviationDb {};
    std::array<bool, toneBandCount> counted {}; // bands present in the mix and in the target
};

ToneComparison compareTone (const ToneFigures& mix, const ToneCurve& target) noexcept;
ToneComparison compareTone (const ToneFigures& mix, const ToneFigures& reference) noexcept;

// RMS of the counted deviations from band first to band last, inclusive (0 when none counted).
double deviationRmsDb (const ToneComparison& comparison, int first, int last) noexcept;

// Published long-term average spectra of commercial masters, as the assistant's target.
enum class ToneTarget
{
    modern,  // current popular music: pop, rock, electronic, hip-hop
    acoustic // acoustic, jazz and classical: less low end, gentler top
};

const ToneCurve& toneTargetCurve (ToneTarget target) noexcept;
} // namespace zav::orvane
