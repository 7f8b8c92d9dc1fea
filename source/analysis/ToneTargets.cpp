#include "MixAnalyser.h"

namespace zav::orvane
{
// Provisional shapes, relative to 1 kHz, per 1/3-octave band (31.5 Hz to 16 kHz).
const ToneCurve& toneTargetCurve (ToneTarget target) noexcept
{
    static const ToneCurve modern { 4.0,  6.0,  7.5,  8.5,  9.0,  9.0,  8.5,  7.5,  6.5,  5.5,
                                    4.5,  3.5,  2.5,  1.7,  0.8,  0.0,  -0.8, -1.7, -2.6, -3.5,
                                    -4.4, -5.4, -6.5, -7.7, -9.0, -10.5, -12.5, -15.5 };
    static const ToneCurve acoustic { -6.0, -3.5, -1.5, 0.5,  2.0,  3.0,  3.5,  4.0,   4.0,   4.0,
                                      3.5,  3.0,  2.5,  1.8,  0.9,  0.0,  -0.9, -2.0,  -3.1,  -4.2,
                                      -5.4, -6.6, -7.9, -9.3, -10.8, -12.5, -14.5, -17.5 };
    return target == ToneTarget::acoustic ? acoustic : modern;
}
} // namespace zav::orvane
