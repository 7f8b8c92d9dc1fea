#include "MixAnalyser.h"

namespace zav::orvane
{
void prepareMixAnalyser (MixAnalyser&, double) {}
void resetMixAnalyser (MixAnalyser&) noexcept {}
void analyseMixBlock (MixAnalyser&, const float*, const float*, int) noexcept {}
double mixAnalyserSeconds (const MixAnalyser&) noexcept { return 0.0; }
MixAnalysis finishMixAnalysis (const MixAnalyser&) { return {}; }
ToneComparison compareTone (const ToneFigures&, const ToneCurve&) noexcept { return {}; }
ToneComparison compareTone (const ToneFigures&, const ToneFigures&) noexcept { return {}; }
double deviationRmsDb (const ToneComparison&, int, int) noexcept { return 0.0; }
const ToneCurve& toneTargetCurve (ToneTarget) noexcept
{
    static const ToneCurve flat {};
    return flat;
}
const char* describeProblem (AnalysisProblem) noexcept { return ""; }
} // namespace zav::orvane
