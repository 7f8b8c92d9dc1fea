#include "MixAnalyser.h"

namespace zav::orvane
{
// The targets are long-term average spectra of commercial masters, as the mix's own levels are
// measured: power per 1/3-octave band, in dB, here relative to the 1 kHz band (only the shape
// counts; compareTone takes the overall level out).
//
// modern: A. Elowsson and A. Friberg, "Long-term average spectrum in popular music and its relation
// to the level of the percussion", AES 142nd Convention, paper 9762 (2017): the mean LTAS of 12,345
// popular-music tracks, fitted with quadratics in log frequency. Used: the fit's slope of the power
// density, -2.35 dB per octave at 200 Hz and steepening by 1.318 dB per octave for every octave up
// (about -8.9 dB per octave at 6.4 kHz), integrated to a density D(x) = -2.35 x - 0.659 x^2,
// x = log2 (f / 200 Hz). Cross-checked against P. D. Pestana, Z. Ma, J. D. Reiss, A. Barbosa and
// D. A. A. Black, "Spectral characteristics of popular commercial recordings 1950-2010", AES 135th
// Convention, paper 8960 (2013), 772 chart records: about 5 dB per octave of decay from 100 Hz to
// 4 kHz (the fit gives 4.6 there) and the density's maximum near 50 Hz (the fit peaks at 58 Hz).
// Below 50 Hz, where Pestana et al. report that only hip-hop carries much at 30 Hz, the density
// falls a further 6 dB per octave (our reading; neither paper gives a number there). Both papers'
// figures were read from their text as quoted in the published summaries, not off a plot. A band's
// level is the density plus 10 log10 of its width, which grows 3.01 dB per octave.
//
// acoustic: the same curve with the departures both papers report for acoustic genres, less bass
// and less top: Elowsson and Friberg find the low end (below about 100 Hz) and the top (above about
// 2 to 4.5 kHz) fall with the level of the percussion, and songs without a bass instrument up to
// 10 dB under the mean below 100 Hz; Pestana et al. find jazz and folk relatively louder in the mids,
// and jazz with the least bass and a falling top. The sizes are ours, as neither gives per-genre
// numbers: 2.6 dB less per octave below 160 Hz (at most 6 dB) and 1.5 dB less per octave above
// 2.5 kHz.
const ToneCurve& toneTargetCurve (ToneTarget target) noexcept
{
    static const ToneCurve modern { -8.5, -5.2, -2.0, -0.9, -0.1, 0.7,  1.3,   1.7,   2.0,   2.2,
                                    2.2,  2.0,  1.7,  1.3,  0.7,  0.0,  -0.9,  -1.9,  -3.1,  -4.4,
                                    -5.8, -7.4, -9.2, -11.1, -13.1, -15.3, -17.7, -20.1 };
    static const ToneCurve acoustic { -14.5, -10.5, -6.4, -4.5, -2.7, -1.1, 0.3,   1.7,   2.0,   2.2,
                                      2.2,   2.0,   1.7,  1.3,  0.7,  0.0,  -0.9,  -1.9,  -3.1,  -4.4,
                                      -6.3,  -8.5,  -10.7, -13.1, -15.6, -18.3, -21.2, -24.2 };
    return target == ToneTarget::acoustic ? acoustic : modern;
}
} // namespace zav::orvane
