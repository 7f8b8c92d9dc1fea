#include "EqFit.h"

#include "chain/ChainMath.h"
#include "chain/Equaliser.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zav::orvane
{
namespace
{
constexpr double oversampling = 4.0;
constexpr double sixthOctave = 1.122462048309373;  // 2^(1/6): a band's edge over its centre
constexpr double ninthOctave = 1.0800597388923061; // 2^(1/9): the outer points a band is read at

double exactCentreHz (int band) noexcept
{
    // 1000 x 2^((band - 15) / 3), from a third-octave step multiplied out: exact enough and the same
    // bits everywhere.
    constexpr double thirdOctave = 1.2599210498948732;
    double hz = 1000.0;
    for (int b = toneBandOf1kHz; b < band; ++b)
        hz *= thirdOctave;
    for (int b = toneBandOf1kHz; b > band; --b)
        hz /= thirdOctave;
    return hz;
}

double powerAt (const BiquadCoeffs& c, double cw, double c2w) noexcept
{
    const double num = c.b0 * c.b0 + c.b1 * c.b1 + c.b2 * c.b2 + 2.0 * (c.b0 * c.b1 + c.b1 * c.b2) * cw
                       + 2.0 * c.b0 * c.b2 * c2w;
    const double den = 1.0 + c.a1 * c.a1 + c.a2 * c.a2 + 2.0 * (c.a1 + c.a1 * c.a2) * cw + 2.0 * c.a2 * c2w;
    return den > 0.0 ? num / den : 0.0;
}

double powerToDb (double p) noexcept { return decibels (std::sqrt (p)); }

// A weight per band: the outermost bands are read from few bins and matter less to a balance.
double bandWeight (int band) noexcept
{
    if (band <= 1 || band == toneBandCount - 1)
        return 0.5;
    return 1.0;
}

struct Candidate
{
    double lowHz, midHz, midQ, highHz;
    double lowDb, midDb, highDb;
    double score;
};

// Solves the small symmetric system a x = b in place (Gaussian elimination, partial pivoting).
template <int n>
bool solve (double (&a)[n][n], double (&b)[n], double (&x)[n]) noexcept
{
    for (int col = 0; col < n; ++col)
    {
        int pivot = col;
        for (int r = col + 1; r < n; ++r)
            if (std::abs (a[r][col]) > std::abs (a[pivot][col]))
                pivot = r;
        if (std::abs (a[pivot][col]) < 1e-12)
            return false;
        if (pivot != col)
        {
            for (int c = 0; c < n; ++c)
                std::swap (a[col][c], a[pivot][c]);
            std::swap (b[col], b[pivot]);
        }
        for (int r = col + 1; r < n; ++r)
        {
            const double f = a[r][col] / a[col][col];
            for (int c = col; c < n; ++c)
                a[r][c] -= f * a[col][c];
            b[r] -= f * b[col];
        }
    }
    for (int r = n - 1; r >= 0; --r)
    {
        double s = b[r];
        for (int c = r + 1; c < n; ++c)
            s -= a[r][c] * x[c];
        x[r] = s / a[r][r];
    }
    return true;
}

double roundToTenth (double v) noexcept { return std::round (v * 10.0) / 10.0; }

struct Residual
{
    double meanSquare;
    double offset;
};

// The weighted mean square of (response - wanted) once the best overall level is taken out.
using Weights = std::array<double, toneBandCount>;

Residual residualOf (const ToneCurve& response, const ToneCurve& wanted, const std::array<bool, toneBandCount>& counted,
                     const Weights& weight)
{
    double sw = 0.0, sd = 0.0;
    for (int b = 0; b < toneBandCount; ++b)
        if (counted[static_cast<size_t> (b)])
        {
            sw += weight[static_cast<size_t> (b)];
            sd += weight[static_cast<size_t> (b)] * (wanted[static_cast<size_t> (b)] - response[static_cast<size_t> (b)]);
        }
    if (sw <= 0.0)
        return { 0.0, 0.0 };
    const double offset = sd / sw;
    double se = 0.0;
    for (int b = 0; b < toneBandCount; ++b)
        if (counted[static_cast<size_t> (b)])
        {
            const double e = response[static_cast<size_t> (b)] + offset - wanted[static_cast<size_t> (b)];
            se += weight[static_cast<size_t> (b)] * e * e;
        }
    return { se / sw, offset };
}
} // namespace

ToneCurve eqResponse (const EqShape& shape, double hostRate) noexcept
{
    const double fs = oversampling * hostRate;

    // The chain's own design, with the smoother already at its targets (a glide to where it is
    // changes nothing), so the response is the one the audio gets.
    EqParams eq;
    eq.enabled = true;
    eq.hpfHz = shape.hpfHz;
    eq.lowGainDb = shape.lowGainDb;
    eq.lowFreqHz = shape.lowFreqHz;
    eq.midGainDb = shape.midGainDb;
    eq.midFreqHz = shape.midFreqHz;
    eq.midQ = shape.midQ;
    eq.highGainDb = shape.highGainDb;
    eq.highFreqHz = shape.highFreqHz;

    EqCoeffSmoother smoother;
    smoother.hpfHz = shape.hpfHz < 20.0 ? 10.0 : std::min (shape.hpfHz, std::min (0.45 * fs, 300.0));
    smoother.lowGainDb = std::clamp (shape.lowGainDb, -15.0, 15.0);
    smoother.lowFreqHz = std::clamp (shape.lowFreqHz, 40.0, 700.0);
    smoother.midGainDb = std::clamp (shape.midGainDb, -15.0, 15.0);
    smoother.midFreqHz = std::clamp (shape.midFreqHz, 500.0, 7000.0);
    smoother.midQ = std::clamp (shape.midQ, 0.3, 4.0);
    smoother.highGainDb = std::clamp (shape.highGainDb, -15.0, 15.0);
    smoother.highFreqHz = std::clamp (shape.highFreqHz, 3200.0, 15000.0);
    const EqCoeffSet set = prepareEqCoefficients (smoother, eq, fs);
    const bool highPassIn = set.hpfHz >= 20.0;

    ToneCurve response {};
    for (int b = 0; b < toneBandCount; ++b)
    {
        const double centre = exactCentreHz (b);
        if (centre > 0.45 * hostRate)
            continue;
        double sum = 0.0;
        for (double hz : { centre / ninthOctave, centre, centre * ninthOctave })
        {
            const auto sc = fastSinCos (2.0 * pi * hz / fs);
            const double cw = sc.cos;
            const double c2w = 2.0 * cw * cw - 1.0;
            double p = powerAt (set.lowShelf, cw, c2w) * powerAt (set.mid, cw, c2w) * powerAt (set.highShelf, cw, c2w)
                       * powerAt (set.topShelf, cw, c2w);
            if (highPassIn)
                p *= powerAt (set.hpf, cw, c2w);
            sum += p;
        }
        response[static_cast<size_t> (b)] = powerToDb (sum / 3.0);
    }
    return response;
}

EqFit fitEq (const ToneCurve& deviationDb, const std::array<bool, toneBandCount>& counted, double hostRate,
             const EqShape& start, const EqLimits& limits)
{
    static constexpr double lowCorners[] = { 60, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630 };
    static constexpr double midCorners[] = { 500, 630, 800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300 };
    static constexpr double midQs[] = { 0.5, 0.7, 1.0, 1.4, 2.0 };
    static constexpr double highCorners[] = { 3200, 4000, 5000, 6300, 8000, 10000, 12500 };
    // A move must pay for itself: each dB of gain costs this much mean-square deviation (dB^2).
    constexpr double gainCost = 0.004;
    // ... and each filter used costs this much, so a move is made by as few filters as it takes.
    constexpr double filterCost = 0.08;
    // The deviation is measured after matching overall levels, so lifting everything around a bump
    // would score as well as cutting the bump: a change of overall level costs too.
    constexpr double offsetCost = 0.03;
    constexpr double probeDb = 6.0;
    constexpr int finalists = 32;

    // What the EQ must do: the opposite of the deviation, over what the fixed parts already do.
    EqShape flat = start;
    flat.lowGainDb = flat.midGainDb = flat.highGainDb = 0.0;
    const ToneCurve fixed = eqResponse (flat, hostRate);
    ToneCurve wanted {};
    for (size_t b = 0; b < wanted.size(); ++b)
        wanted[b] = counted[b] ? -deviationDb[b] - fixed[b] : 0.0;

    // Where the balance is furthest off counts most, as an engineer hears the worst band first:
    // a band 4 dB out weighs three times one on the curve.
    Weights weight {};
    for (int b = 0; b < toneBandCount; ++b)
        weight[static_cast<size_t> (b)] =
            bandWeight (b) * (1.0 + 0.5 * std::min (std::abs (deviationDb[static_cast<size_t> (b)]), 6.0));

    auto basis = [&] (auto set) {
        EqShape s = flat;
        set (s);
        ToneCurve r = eqResponse (s, hostRate);
        for (size_t b = 0; b < r.size(); ++b)
            r[b] = (r[b] - fixed[b]) / probeDb;
        return r;
    };
    std::vector<ToneCurve> lowBasis, highBasis, midBasis;
    for (double f : lowCorners)
        lowBasis.push_back (basis ([f] (EqShape& s) { s.lowFreqHz = f; s.lowGainDb = probeDb; }));
    for (double f : highCorners)
        highBasis.push_back (basis ([f] (EqShape& s) { s.highFreqHz = f; s.highGainDb = probeDb; }));
    for (double f : midCorners)
        for (double q : midQs)
            midBasis.push_back (basis ([f, q] (EqShape& s) { s.midFreqHz = f; s.midQ = q; s.midGainDb = probeDb; }));

    double sw = 0.0;
    for (int b = 0; b < toneBandCount; ++b)
        if (counted[static_cast<size_t> (b)])
            sw += weight[static_cast<size_t> (b)];

    EqFit fit;
    fit.shape = flat;
    fit.responseDb = fixed;
    ToneCurve neg {};
    for (size_t b = 0; b < neg.size(); ++b)
        neg[b] = -deviationDb[b];
    Weights plain {};
    for (int b = 0; b < toneBandCount; ++b)
        plain[static_cast<size_t> (b)] = bandWeight (b);
    fit.beforeRmsDb = std::sqrt (residualOf (ToneCurve {}, neg, counted, plain).meanSquare);
    fit.afterRmsDb = std::sqrt (residualOf (fixed, neg, counted, plain).meanSquare);
    if (sw <= 0.0)
        return fit;

    // Linear least squares for the gains of each subset of the three filters and an overall level,
    // per grid point: one broad move reads better than three small ones that add up to it.
    std::vector<Candidate> candidates;
    for (size_t li = 0; li < std::size (lowCorners); ++li)
        for (size_t mi = 0; mi < midBasis.size(); ++mi)
            for (size_t hi = 0; hi < std::size (highCorners); ++hi)
                for (int used = 1; used < 8; ++used)
                {
                    const ToneCurve* phi[3] = { &lowBasis[li], &midBasis[mi], &highBasis[hi] };
                    int index[3] {};
                    int n = 0;
                    for (int k = 0; k < 3; ++k)
                        if ((used & (1 << k)) != 0)
                            index[n++] = k;
                    // Skip grid points that differ only in a filter this subset leaves out.
                    if (((used & 1) == 0 && li != 0) || ((used & 2) == 0 && mi != 0) || ((used & 4) == 0 && hi != 0))
                        continue;
                    double a[4][4] {}, rhs[4] {}, x[4] {};
                    for (int b = 0; b < toneBandCount; ++b)
                    {
                        if (! counted[static_cast<size_t> (b)])
                            continue;
                        const double w = weight[static_cast<size_t> (b)] / sw;
                        double v[4] {};
                        for (int k = 0; k < n; ++k)
                            v[k] = (*phi[index[k]])[static_cast<size_t> (b)];
                        v[n] = 1.0;
                        for (int r = 0; r <= n; ++r)
                        {
                            for (int c = 0; c <= n; ++c)
                                a[r][c] += w * v[r] * v[c];
                            rhs[r] += w * v[r] * wanted[static_cast<size_t> (b)];
                        }
                    }
                    for (int k = 0; k < n; ++k)
                        a[k][k] += gainCost;
                    a[n][n] += offsetCost;
                    // Unused rows and columns become the identity, so one solver serves every subset.
                    for (int k = n + 1; k < 4; ++k)
                        a[k][k] = 1.0;
                    if (! solve (a, rhs, x))
                        continue;
                    double gains[3] {};
                    for (int k = 0; k < n; ++k)
                        gains[index[k]] = x[k];
                    Candidate c;
                    c.lowHz = lowCorners[li];
                    c.midHz = midCorners[mi / std::size (midQs)];
                    c.midQ = midQs[mi % std::size (midQs)];
                    c.highHz = highCorners[hi];
                    c.lowDb = std::clamp (gains[0], -limits.shelfDb, limits.shelfDb);
                    c.midDb = std::clamp (gains[1], -limits.bellDb, limits.bellDb);
                    c.highDb = std::clamp (gains[2], -limits.shelfDb, limits.shelfDb);
                    // Approximate score from the linear model at the clamped gains.
                    ToneCurve approx {};
                    for (int b = 0; b < toneBandCount; ++b)
                    {
                        const auto i = static_cast<size_t> (b);
                        approx[i] = c.lowDb * (*phi[0])[i] + c.midDb * (*phi[1])[i] + c.highDb * (*phi[2])[i];
                    }
                    const Residual res = residualOf (approx, wanted, counted, weight);
                    c.score = res.meanSquare + offsetCost * res.offset * res.offset
                              + gainCost * (c.lowDb * c.lowDb + c.midDb * c.midDb + c.highDb * c.highDb) + filterCost * n;
                    candidates.push_back (c);
                }
    if (candidates.empty())
        return fit;

    // The best few by the linear model, judged again with the exact response at rounded gains.
    // Ties keep the grid's order, so the choice is the same everywhere.
    std::stable_sort (candidates.begin(), candidates.end(),
                      [] (const Candidate& x, const Candidate& y) { return x.score < y.score; });
    candidates.resize (std::min (candidates.size(), static_cast<size_t> (finalists)));

    const Residual none = residualOf (fixed, neg, counted, weight);
    double bestScore = none.meanSquare + offsetCost * none.offset * none.offset;
    for (const auto& c : candidates)
    {
        EqShape s = flat;
        s.lowFreqHz = c.lowHz;
        s.midFreqHz = c.midHz;
        s.midQ = c.midQ;
        s.highFreqHz = c.highHz;
        s.lowGainDb = std::abs (c.lowDb) < limits.smallestMoveDb ? 0.0 : roundToTenth (c.lowDb);
        s.midGainDb = std::abs (c.midDb) < limits.smallestMoveDb ? 0.0 : roundToTenth (c.midDb);
        s.highGainDb = std::abs (c.highDb) < limits.smallestMoveDb ? 0.0 : roundToTenth (c.highDb);
        const ToneCurve r = eqResponse (s, hostRate);
        const Residual res = residualOf (r, neg, counted, weight);
        const double ms = res.meanSquare;
        const int used = (s.lowGainDb != 0.0) + (s.midGainDb != 0.0) + (s.highGainDb != 0.0);
        const double score =
            ms + offsetCost * res.offset * res.offset + gainCost * (s.lowGainDb * s.lowGainDb + s.midGainDb * s.midGainDb + s.highGainDb * s.highGainDb)
            + filterCost * used;
        if (score < bestScore)
        {
            bestScore = score;
            fit.shape = s;
            fit.responseDb = r;
            fit.afterRmsDb = std::sqrt (ms);
        }
    }
    // Corners of unused filters go back to their defaults, so the setting reads cleanly.
    const EqShape defaults;
    if (fit.shape.lowGainDb == 0.0)
        fit.shape.lowFreqHz = defaults.lowFreqHz;
    if (fit.shape.midGainDb == 0.0)
    {
        fit.shape.midFreqHz = defaults.midFreqHz;
        fit.shape.midQ = defaults.midQ;
    }
    if (fit.shape.highGainDb == 0.0)
        fit.shape.highFreqHz = defaults.highFreqHz;
    return fit;
}
} // namespace zav::orvane
