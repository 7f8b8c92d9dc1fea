/*
 * Equaliser for one channel, run in two phases. Once per block, prepareEqCoefficients moves each
 * smoothed parameter a fifth of the way toward its clamped target and designs five biquads from
 * the moved values. Per sample, processEqSample runs the input through the high-pass, low shelf,
 * mid peak, an optional tanh drive, high shelf and a fixed top shelf. It then applies the boost
 * compensation and crossfades with the dry input by a per-sample enable ramp. eqIsIdle repeats
 * that ramp's step without storing it, to tell when a sample would come back unchanged.
 */
#include "chain/Equaliser.h"

#include "chain/ChainMath.h"

#include <algorithm>
#include <cmath>

namespace zav::orvane
{
namespace
{
// Each block leaves 0.8 of the remaining distance, so after ten blocks about 11% of a step is
// still to go (0.8^10 ≈ 0.107).
constexpr double smootherStep = 0.2; // share of the way to the target per block
constexpr double hpfOffBelowHz = 20.0;
// A request under 20 Hz glides the corner toward 10 Hz, below the 20 Hz test in processEqSample,
// so the high-pass sweeps down and drops out once it crosses 20 Hz rather than vanishing at its
// set corner.
constexpr double hpfRestHz = 10.0;
constexpr double topShelfHz = 14000.0;
constexpr double topShelfA = 1.0592537251772889; // +1 dB
constexpr double boostCompensationShare = 0.33;

// Dividing the shaped term by this makes an input of 1 come back as 1, so full scale keeps its
// level at any drive mix.
const double driveNormalise = fastTanh (0.55);

inline void glide (double& value, double target) noexcept { value += (target - value) * smootherStep; }

struct Trig
{
    double cw;
    double sw;
};

inline Trig trigAt (double hz, double sampleRate) noexcept
{
    // Angle per sample: 1 kHz at 48 kHz gives w ≈ 0.1309 rad.
    const double w = 2.0 * pi * hz / sampleRate;
    const auto sc = fastSinCos (w);
    return { sc.cos, sc.sin };
}

inline BiquadCoeffs normalised (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    // Dividing through by a0 lets biquad run with an implicit leading feedback coefficient of 1.
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}

// Audio EQ Cookbook designs.
BiquadCoeffs highPass (double hz, double sampleRate) noexcept
{
    const auto t = trigAt (hz, sampleRate);
    const double alpha = t.sw / 2.0; // Q = 1
    return normalised ((1.0 + t.cw) / 2.0, -(1.0 + t.cw), (1.0 + t.cw) / 2.0, 1.0 + alpha, -2.0 * t.cw, 1.0 - alpha);
}

BiquadCoeffs lowShelf (double hz, double a, double slopeTerm, double sampleRate) noexcept
{
    const auto t = trigAt (hz, sampleRate);
    // With a = 1, each numerator term equals its denominator term (2 + beta, -4 cw, 2 - beta), so
    // a 0 dB shelf is exactly flat at any corner.
    const double alpha = (t.sw / 2.0) * std::sqrt ((a + 1.0 / a) * slopeTerm + 2.0);
    const double beta = 2.0 * std::sqrt (a) * alpha;
    return normalised (a * ((a + 1.0) - (a - 1.0) * t.cw + beta), 2.0 * a * ((a - 1.0) - (a + 1.0) * t.cw),
                       a * ((a + 1.0) - (a - 1.0) * t.cw - beta), (a + 1.0) + (a - 1.0) * t.cw + beta,
                       -2.0 * ((a - 1.0) + (a + 1.0) * t.cw), (a + 1.0) + (a - 1.0) * t.cw - beta);
}

// Mirror of lowShelf with the signs of the cw terms swapped. At a = 1 it is likewise exactly flat.
BiquadCoeffs highShelf (double hz, double a, double slopeTerm, double sampleRate) noexcept
{
    const auto t = trigAt (hz, sampleRate);
    const double alpha = (t.sw / 2.0) * std::sqrt ((a + 1.0 / a) * slopeTerm + 2.0);
    const double beta = 2.0 * std::sqrt (a) * alpha;
    return normalised (a * ((a + 1.0) + (a - 1.0) * t.cw + beta), -2.0 * a * ((a - 1.0) + (a + 1.0) * t.cw),
                       a * ((a + 1.0) + (a - 1.0) * t.cw - beta), (a + 1.0) - (a - 1.0) * t.cw + beta,
                       2.0 * ((a - 1.0) - (a + 1.0) * t.cw), (a + 1.0) - (a - 1.0) * t.cw - beta);
}

BiquadCoeffs peak (double hz, double a, double q, double sampleRate) noexcept
{
    const auto t = trigAt (hz, sampleRate);
    const double alpha = t.sw / (2.0 * q);
    // At a = 1 every b term equals its a term, so a 0 dB band passes flat. A larger q shrinks
    // alpha and narrows the bump.
    return normalised (1.0 + alpha * a, -2.0 * t.cw, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * t.cw, 1.0 - alpha / a);
}

inline double boostSumDb (const EqParams& eq) noexcept
{
    // Cuts count as zero, so only boosts are compensated: -10, +4 and +2 dB sum to 6 dB.
    return std::max (eq.lowGainDb, 0.0) + std::max (eq.midGainDb, 0.0) + std::max (eq.highGainDb, 0.0);
}

inline double boostGainFor (double sumDb) noexcept { return decibelsToGain (-boostCompensationShare * sumDb); }

// Transposed direct form II. A non-finite output passes 0 on and clears the filter, so one bad
// sample costs one sample rather than leaving the band silent until the next reset.
inline double biquad (double v, const BiquadCoeffs& c, double& s1, double& s2) noexcept
{
    // y uses the state left by the previous sample. Both state words are then refreshed from the
    // current input and output, with s1 taking over the old s2.
    const double y = c.b0 * v + s1;
    s1 = s2 + c.b1 * v - c.a1 * y;
    s2 = c.b2 * v - c.a2 * y;

    if (std::isfinite (y))
        return y;

    s1 = 0.0;
    s2 = 0.0;
    return 0.0;
}
} // namespace

EqCoeffSet prepareEqCoefficients (EqCoeffSmoother& smoother, const EqParams& eq, double sampleRate) noexcept
{
    const double fs = sampleRate;
    // Corners of 20 Hz and up are capped at 0.45 fs and at 300 Hz: 500 Hz at 44.1 kHz becomes 300
    // Hz.
    const double hpfTarget = eq.hpfHz < hpfOffBelowHz ? hpfRestHz : std::min (eq.hpfHz, std::min (0.45 * fs, 300.0));
    glide (smoother.hpfHz, hpfTarget);
    glide (smoother.lowGainDb, std::clamp (eq.lowGainDb, -15.0, 15.0));
    glide (smoother.lowFreqHz, std::clamp (eq.lowFreqHz, 40.0, 700.0));
    glide (smoother.midGainDb, std::clamp (eq.midGainDb, -15.0, 15.0));
    glide (smoother.midFreqHz, std::clamp (eq.midFreqHz, 500.0, 7000.0));
    glide (smoother.midQ, std::clamp (eq.midQ, 0.3, 4.0));
    glide (smoother.highGainDb, std::clamp (eq.highGainDb, -15.0, 15.0));
    glide (smoother.highFreqHz, std::clamp (eq.highFreqHz, 3200.0, 15000.0));
    glide (smoother.driveDb, std::clamp (eq.driveDb, 0.0, 12.0));

    // Holding every corner below 0.49 fs keeps w below pi, so sin (w), and with it every alpha,
    // stays positive.
    const double nyq = 0.49 * fs;
    // The (1/S - 1) term of the cookbook's shelf alpha: S = 0.8 for the shelves, 1.2 for the top.
    constexpr double shelfSlopeTerm = 0.25;
    constexpr double topShelfSlopeTerm = 1.0 / 1.2 - 1.0;

    EqCoeffSet set;
    // The 5 Hz floor keeps w, and so alpha, away from zero.
    set.hpf = highPass (std::min (nyq, std::max (smoother.hpfHz, 5.0)), fs);
    set.lowShelf =
        lowShelf (std::min (nyq, smoother.lowFreqHz), decibelsToGain (0.5 * smoother.lowGainDb), shelfSlopeTerm, fs);
    set.mid = peak (std::min (nyq, smoother.midFreqHz), decibelsToGain (0.5 * smoother.midGainDb), smoother.midQ, fs);
    set.highShelf = highShelf (std::min (nyq, smoother.highFreqHz), decibelsToGain (0.5 * smoother.highGainDb),
                               shelfSlopeTerm, fs);
    // The top shelf is fixed at 14 kHz and +1 dB. Only the 0.49 fs cap moves it, to about 10.8 kHz
    // at 22.05 kHz.
    set.topShelf = highShelf (std::min (nyq, topShelfHz), topShelfA, topShelfSlopeTerm, fs);
    set.hpfHz = smoother.hpfHz;
    set.driveDb = smoother.driveDb;
    // Kept with its sum so processEqSample can reuse the gain as long as the gains it is called
    // with match these.
    set.boostSumDb = boostSumDb (eq);
    set.boostGain = boostGainFor (set.boostSumDb);
    return set;
}

bool eqIsIdle (const EqChannelState& state, const EqParams& eq, double smoothing) noexcept
{
    // Takes the same enable step as processEqSample but does not store it. Equality with the
    // current value means the ramp no longer moves in floating point, so skipped samples leave
    // nothing behind.
    const auto next = state.enable + ((eq.enabled ? 1.0 : 0.0) - state.enable) * smoothing;
    return !eq.enabled && next <= 0.000001 && next == state.enable;
}

double processEqSample (double x, EqChannelState& state, const EqParams& eq, const EqCoeffSet& set,
                        double smoothing) noexcept
{
    state.enable += ((eq.enabled ? 1.0 : 0.0) - state.enable) * smoothing;

    // Off and faded out: the input comes back unchanged, and every filter state keeps the value
    // from the last processed sample.
    if (!eq.enabled && state.enable <= 0.000001)
        return x;

    double v = x;

    // Below 20 Hz the high-pass is neither run nor cleared, so its state holds still until the
    // corner rises again.
    if (set.hpfHz >= hpfOffBelowHz)
        v = biquad (v, set.hpf, state.hpfS1, state.hpfS2);

    v = biquad (v, set.lowShelf, state.lowS1, state.lowS2);
    v = biquad (v, set.mid, state.midS1, state.midS2);

    const double d = std::clamp (set.driveDb, 0.0, 12.0);

    if (d > 0.0001)
    {
        // The drive mixes in at most a quarter of shaped signal, reached at 12 dB; 6 dB gives a =
        // 0.125.
        const double a = 0.25 * std::min (d / 12.0, 1.0);
        v = (1.0 - a) * v + a * fastTanh (0.55 * v) / driveNormalise;
    }

    v = biquad (v, set.highShelf, state.highS1, state.highS2);
    v = biquad (v, set.topShelf, state.topS1, state.topS2);

    // Boosts are compensated from the set values at once, not from the gliding ones.
    const double sum = boostSumDb (eq);
    // The gain is recomputed only when this call's gains differ from those the set was prepared
    // with.
    const double c = sum == set.boostSumDb ? set.boostGain : boostGainFor (sum);

    // Linear crossfade: at enable 0.5 the output is half dry input and half processed, compensated
    // signal.
    return x * (1.0 - state.enable) + state.enable * (v * c);
}
} // namespace zav::orvane
