// The analysis to the last bit, for fixed material made with IEEE arithmetic only: the same digests
// must come out on every platform and compiler the suite runs on. When a figure changes on purpose,
// regenerate them (ORVANE_PRINT_GOLDEN=1) in the same commit and say why.

#include "AnalysisSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zav::orvane::test
{
namespace
{
// FNV-1a over every figure's bytes.
std::uint64_t digestOf (const MixAnalysis& m)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    const auto add = [&h] (double v)
    {
        unsigned char bytes[sizeof v];
        std::memcpy (bytes, &v, sizeof v);
        for (auto b : bytes)
            h = (h ^ b) * 0x100000001b3ull;
    };
    for (double v : { double (m.problem), m.seconds, double (m.mono), m.loudness.integratedLufs,
                      m.loudness.shortTermMaxLufs, m.loudness.rangeLu, m.loudness.truePeakDb, m.loudness.plrDb,
                      m.stereo.correlation, m.stereo.sideToMidDb, m.stereo.sideToMidBelow150Db,
                      m.stereo.monoLossBelow120Db, m.dynamics.peakDb, m.dynamics.rmsDb, m.dynamics.crestDb,
                      m.dynamics.shortTermSpreadLu, m.faults.dcOffset[0], m.faults.dcOffset[1],
                      double (m.faults.clippedRuns), double (m.faults.clippedSamples), m.faults.rumbleDb })
        add (v);
    for (int b = 0; b < toneBandCount; ++b)
    {
        add (m.tone.levelDb[std::size_t (b)]);
        add (m.tone.present[std::size_t (b)]);
        add (m.stereo.monoLossDb[std::size_t (b)]);
    }
    for (const auto& f : m.faults.found)
    {
        add (double (f.kind));
        add (f.band);
        add (f.amount);
    }
    return h;
}

TEST (GoldenAnalysis, SameDigestsEverywhere)
{
    struct Row
    {
        double rate;
        std::uint64_t digest;
    };
    const Row rows[] = {
        { 44100, 0x22469bca0bdd4bfcull },
        { 48000, 0x207485cebcbc5a74ull },
        { 96000, 0x1b3b7212a655fbdeull },
    };
    const bool print = std::getenv ("ORVANE_PRINT_GOLDEN") != nullptr;
    for (const auto& row : rows)
    {
        // Correlated pink noise, an offset on the left, the loud part clipped: every path of the analysis.
        const std::size_t n = samplesOf (5.0, row.rate) + 17;
        const auto common = pink (n, 0.2, 31);
        auto l = common + pink (n, 0.1, 32), r = common + pink (n, 0.1, 33);
        for (std::size_t i = 0; i < n; ++i)
        {
            const double swell = i < n / 2 ? 1.0 : 2.5;
            l[i] = std::clamp (l[i] * swell + 0.003, -1.0, 1.0);
            r[i] = std::clamp (r[i] * swell, -1.0, 1.0);
        }
        const auto digest = digestOf (analyse (dual (l, r), row.rate, 1000));
        if (print)
            std::printf ("    { %.0f, 0x%016llxull },\n", row.rate, static_cast<unsigned long long> (digest));
        else
            EXPECT_EQ (digest, row.digest) << "at " << row.rate << " Hz: 0x" << std::hex << digest;
    }
}
} // namespace
} // namespace zav::orvane::test
