// The chain's output to the last bit, for fixed material and settings: the same digests must come
// out on every platform and compiler the suite runs on. When the sound changes on purpose,
// regenerate them (ORVANE_PRINT_GOLDEN=1) in the same commit and say why.

#include "ChainConfigurations.h"
#include "GoldenSignals.h"
#include "chain/Chain.h"
#include "chain/Oversampler.h"
#include "chain/OversamplerTaps.h"
#include "chain/TruePeakGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace zav::orvane
{
namespace
{
using golden::Digest;
using test::goldenSettings;

struct Expected
{
    const char* name;
    double rate;
    std::uint64_t digest;
};

// Host rates; the chain runs at four times these.
constexpr double hostRates[] = { 44100.0, 48000.0 };

const Expected expected[] = {
    { "defaults", 44100, 0x54e35cc83e454c51ull },
    { "preamp and EQ before the compressor, Clean", 44100, 0x75c1183aba354130ull },
    { "preamp and EQ after the compressor, Radi-Dizodi II", 44100, 0xeab01a130079dcb3ull },
    { "Radi-Dizodi III with the expander, Phase Guard on wide material", 44100, 0x223f0ac83140b5e5ull },
    { "limiter driven 12 dB into -1 dB, lookahead off", 44100, 0x0fe9447208313b4eull },
    { "defaults", 48000, 0x68bbb5378043a31cull },
    { "preamp and EQ before the compressor, Clean", 48000, 0xbea7bd19c313021bull },
    { "preamp and EQ after the compressor, Radi-Dizodi II", 48000, 0x4fef587be645e42aull },
    { "Radi-Dizodi III with the expander, Phase Guard on wide material", 48000, 0x6febe8536438186eull },
    { "limiter driven 12 dB into -1 dB, lookahead off", 48000, 0x6f0f58c7f5511b7full },
    { "resampler and output guard", 44100, 0x5a00150652559502ull },
    { "resampler and output guard", 48000, 0xaaea901c111e3cc1ull },
};

std::uint64_t expectedDigest (const std::string& name, double rate)
{
    for (const auto& e : expected)
        if (name == e.name && rate == e.rate)
            return e.digest;
    return 0;
}

void check (const char* name, double rate, std::uint64_t digest)
{
    if (golden::printAllDigests())
        golden::printDigest (name, rate, digest);
    const auto want = expectedDigest (name, rate);
    if (digest != want)
    {
        ADD_FAILURE() << name << " at " << rate << " Hz: the output changed";
        golden::printDigest (name, rate, digest);
    }
}

// The chain as the processor runs it, at four times the host rate: coefficients per run of
// uneven length, the input itself as the lookahead ring.
TEST (Golden, ChainOutputDigests)
{
    const int runs[] = { 1, 17, 2048, 64, 333, 2, 1000 };
    for (const double hostRate : hostRates)
    {
        const double fs = 4.0 * hostRate;
        const auto ringDelay = static_cast<std::int64_t> (fs * 0.072) + 2048;
        for (const auto& setting : goldenSettings)
        {
            const auto in = golden::programme (fs, 0.4, setting.level, setting.side);
            const auto n = in.left.size();
            std::vector<float> ringL (in.left.begin(), in.left.end()), ringR (in.right.begin(), in.right.end());
            ringL.resize (n + static_cast<std::size_t> (ringDelay) + 1, 0.0f);
            ringR.resize (ringL.size(), 0.0f);

            ChainParams params;
            setting.apply (params);
            ChainState state;
            state.reset();
            state.reserve (fs);
            auto left = in.left, right = in.right;
            std::size_t i = 0;
            for (int b = 0; i < n; ++b)
            {
                const auto count = std::min<std::size_t> (static_cast<std::size_t> (runs[b % 7]), n - i);
                const auto coeffs = makeChainBlockCoeffs (state, params, fs);
                processChainBlock (state, params, coeffs, left.data() + i, right.data() + i, static_cast<int> (count),
                                   ringL.data(), ringR.data(), static_cast<std::int64_t> (i) + ringDelay + 1,
                                   static_cast<std::int64_t> (i));
                i += count;
            }

            Digest digest;
            digest.addAll (left);
            digest.addAll (right);
            check (setting.name, hostRate, digest.value());
        }
    }
}

// The host-rate frame around the chain: up, something nonlinear at 4x, down, and the output guard
// taking the result back under a true-peak ceiling.
TEST (Golden, ResamplerAndOutputGuardDigests)
{
    const int blocks[] = { 1, 17, 512, 64, 333, 2, 500 };
    for (const double hostRate : hostRates)
    {
        const auto in = golden::programme (hostRate, 0.5, 0.9, 0.2, 7);
        std::vector<float> left (in.left.begin(), in.left.end()), right (in.right.begin(), in.right.end());

        Oversampler os;
        prepareOversampler (os, oversamplerTaps(), 512);
        TruePeakGuardState guard;
        prepareTruePeakGuard (guard, hostRate);
        const auto guardCoeffs = makeTruePeakGuardCoeffs (-1.0, true, hostRate);

        for (std::size_t i = 0, b = 0; i < left.size(); ++b)
        {
            const int count =
                static_cast<int> (std::min<std::size_t> (static_cast<std::size_t> (blocks[b % 7]), left.size() - i));
            oversampleUp (os, left.data() + i, right.data() + i, count);
            for (auto& channel : os.fourTimes)
                for (int k = 0; k < 4 * count; ++k)
                    channel[static_cast<std::size_t> (k)] =
                        static_cast<float> (1.3 * fastTanh (2.0 * channel[static_cast<std::size_t> (k)]));
            oversampleDown (os, left.data() + i, right.data() + i, count);
            processTruePeakGuard (guard, guardCoeffs, left.data() + i, right.data() + i, count, true);
            i += static_cast<std::size_t> (count);
        }

        Digest digest;
        digest.addAll (left);
        digest.addAll (right);
        check ("resampler and output guard", hostRate, digest.value());
    }
}
} // namespace
} // namespace zav::orvane
