#pragma once

#include "MixFigures.h"

namespace zav::orvane
{
// Listens to a stereo stream and collects what MixAnalysis reports. Fed block by block, from a file
// or from a plug-in's audio, it allocates only in prepareMixAnalyser, so it may run on an audio
// thread; finishMixAnalysis reads the collected figures out (it allocates: never on that thread).
// The result depends only on the samples and the rate: the same bits on every platform.
struct MixAnalyser
{
    // (members: defined with the implementation)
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
