#include "Spectrum.h"

#include "chain/ChainMath.h"

namespace zav::orvane
{
void prepareFft (FftPlan& plan, int log2Size)
{
    const int n = 1 << log2Size;
    plan.size = n;
    plan.log2Size = log2Size;

    plan.bitReversed.assign (static_cast<size_t> (n), 0);
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t r = 0;
        for (int b = 0; b < log2Size; ++b)
            r |= ((static_cast<std::uint32_t> (i) >> b) & 1u) << (log2Size - 1 - b);
        plan.bitReversed[static_cast<size_t> (i)] = r;
    }

    // One table of the whole circle's first half; each stage takes every (size / len)-th entry, copied
    // out so that its butterflies read their twiddles in a row.
    std::vector<double> c (static_cast<size_t> (n / 2)), s (static_cast<size_t> (n / 2));
    for (int j = 0; j < n / 2; ++j)
    {
        const auto sc = fastSinCos (2.0 * pi * j / n);
        c[static_cast<size_t> (j)] = sc.cos;
        s[static_cast<size_t> (j)] = -sc.sin;
    }
    plan.twiddleRe.clear();
    plan.twiddleIm.clear();
    for (int len = 4; len <= n; len *= 2)
        for (int j = 0; j < len / 2; ++j)
        {
            plan.twiddleRe.push_back (c[static_cast<size_t> (j * (n / len))]);
            plan.twiddleIm.push_back (s[static_cast<size_t> (j * (n / len))]);
        }
}

void fftFromBitReversed (const FftPlan& plan, double* re, double* im) noexcept
{
    const int n = plan.size;

    // Length 2: the twiddle is 1.
    for (int i = 0; i < n; i += 2)
    {
        const double ar = re[i], ai = im[i], br = re[i + 1], bi = im[i + 1];
        re[i] = ar + br;
        im[i] = ai + bi;
        re[i + 1] = ar - br;
        im[i + 1] = ai - bi;
    }

    const double* wr = plan.twiddleRe.data();
    const double* wi = plan.twiddleIm.data();
    for (int len = 4; len <= n; len *= 2)
    {
        const int half = len / 2;
        for (int start = 0; start < n; start += len)
        {
            double* ar = re + start;
            double* ai = im + start;
            double* br = ar + half;
            double* bi = ai + half;
            for (int j = 0; j < half; ++j)
            {
                const double tr = br[j] * wr[j] - bi[j] * wi[j];
                const double ti = br[j] * wi[j] + bi[j] * wr[j];
                br[j] = ar[j] - tr;
                bi[j] = ai[j] - ti;
                ar[j] = ar[j] + tr;
                ai[j] = ai[j] + ti;
            }
        }
        wr += half;
        wi += half;
    }
}

std::vector<double> hannWindow (int n)
{
    std::vector<double> w (static_cast<size_t> (n));
    for (int i = 0; i < n; ++i)
        w[static_cast<size_t> (i)] = 0.5 - 0.5 * fastCos (2.0 * pi * i / n);
    return w;
}
} // namespace zav::orvane
