#include "analysis/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

namespace zav::orvane::test
{
namespace
{
// Against a plain DFT in long double, across sizes from the smallest to the analyser's at 384 kHz.
TEST (Fft, MatchesTheDefinition)
{
    for (int log2Size : { 1, 2, 3, 6, 10, 13 })
    {
        const int n = 1 << log2Size;
        FftPlan plan;
        prepareFft (plan, log2Size);
        std::vector<double> re (static_cast<std::size_t> (n)), im (re), spareRe (re), spareIm (re);
        std::uint32_t seed = 5;
        for (int i = 0; i < n; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            re[std::size_t (i)] = double (seed >> 8) / double (1u << 23) - 1.0;
            seed = seed * 1664525u + 1013904223u;
            im[std::size_t (i)] = double (seed >> 8) / double (1u << 23) - 1.0;
        }
        const auto inRe = re, inIm = im;
        fft (plan, re.data(), im.data(), spareRe.data(), spareIm.data());

        const long double twoPi = 6.283185307179586476925286766559L;
        const int checked = std::min (n, 64); // every bin of the small ones, the first 64 of the large
        double worst = 0.0;
        for (int k = 0; k < checked; ++k)
        {
            std::complex<long double> sum = 0.0L;
            for (int i = 0; i < n; ++i)
            {
                const long double angle = -twoPi * (static_cast<long long> (k) * i % n) / n;
                sum += std::complex<long double> (inRe[std::size_t (i)], inIm[std::size_t (i)])
                       * std::complex<long double> (std::cos (angle), std::sin (angle));
            }
            worst = std::max ({ worst, double (std::abs (sum.real() - re[std::size_t (k)])),
                                double (std::abs (sum.imag() - im[std::size_t (k)])) });
        }
        EXPECT_LT (worst, 1e-13 * std::sqrt (double (n)) * log2Size) << "size " << n;
    }
}

TEST (Fft, HannWindowIsPeriodic)
{
    const auto w = hannWindow (16);
    EXPECT_EQ (w[0], 0.0);
    EXPECT_DOUBLE_EQ (w[8], 1.0);
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ (w[std::size_t (i)], w[std::size_t (16 - i)]) << i;
}
} // namespace
} // namespace zav::orvane::test
