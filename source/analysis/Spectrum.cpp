#include "Spectrum.h"

#include "chain/ChainMath.h"

#include <cstring>
#include <utility>

namespace zav::orvane
{
void prepareFft (FftPlan& plan, int log2Size)
{
    const int n = 1 << log2Size;
    plan.size = n;
    plan.twiddleRe.resize (static_cast<size_t> (n / 2));
    plan.twiddleIm.resize (static_cast<size_t> (n / 2));
    for (int j = 0; j < n / 2; ++j)
    {
        const auto sc = fastSinCos (2.0 * pi * j / n);
        plan.twiddleRe[static_cast<size_t> (j)] = sc.cos;
        plan.twiddleIm[static_cast<size_t> (j)] = -sc.sin;
    }
}

void fft (const FftPlan& plan, double* re, double* im, double* scratchRe, double* scratchIm) noexcept
{
    const int size = plan.size;
    const double* wr = plan.twiddleRe.data();
    const double* wi = plan.twiddleIm.data();
    double *xr = re, *xi = im, *yr = scratchRe, *yi = scratchIm;

    // Pass by pass, a length-n transform at stride s becomes two of length n / 2 at stride 2 s.
    for (int n = size, s = 1; n > 1; n /= 2, s *= 2)
    {
        const int m = n / 2;
        for (int p = 0; p < m; ++p)
        {
            const double cr = wr[p * s], ci = wi[p * s];
            const double* ar = xr + s * p;
            const double* ai = xi + s * p;
            const double* br = xr + s * (p + m);
            const double* bi = xi + s * (p + m);
            double* sumR = yr + 2 * s * p;
            double* sumI = yi + 2 * s * p;
            double* difR = sumR + s;
            double* difI = sumI + s;
            for (int q = 0; q < s; ++q)
            {
                const double dr = ar[q] - br[q], di = ai[q] - bi[q];
                sumR[q] = ar[q] + br[q];
                sumI[q] = ai[q] + bi[q];
                difR[q] = dr * cr - di * ci;
                difI[q] = dr * ci + di * cr;
            }
        }
        std::swap (xr, yr);
        std::swap (xi, yi);
    }
    if (xr != re)
    {
        std::memcpy (re, xr, sizeof (double) * static_cast<size_t> (size));
        std::memcpy (im, xi, sizeof (double) * static_cast<size_t> (size));
    }
}

std::vector<double> hannWindow (int n)
{
    // Computed over the first half and mirrored, so the window is exactly symmetric.
    std::vector<double> w (static_cast<size_t> (n));
    for (int i = 0; i <= n / 2; ++i)
        w[static_cast<size_t> (i)] = 0.5 - 0.5 * fastCos (2.0 * pi * i / n);
    for (int i = n / 2 + 1; i < n; ++i)
        w[static_cast<size_t> (i)] = w[static_cast<size_t> (n - i)];
    return w;
}
} // namespace zav::orvane
