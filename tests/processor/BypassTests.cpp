#include "ProcessorHarness.h"

namespace
{
enum class BypassKind { Parameter, Host };

struct ImpulseResult
{
    int impulses = 0;
    int misaligned = 0;
    double smallestPeak = 1.0;
};

// Impulses every `spacing` samples (offset so they land at every phase of the host blocks);
// each must come back at exactly the reported latency, its height within the oversampling
// filters' ripple.
ImpulseResult runImpulses (double rate, int maxBlock, int block, float lookaheadMs, bool lookaheadOn,
                           BypassKind kind, double seconds)
{
    orvane::test::ProcessorHarness h (rate, maxBlock);
    h.set ("zav-lim-lookahead-enabled", lookaheadOn ? 1.0f : 0.0f);
    h.set ("zav-lim-lookahead-ms", lookaheadMs);
    if (kind == BypassKind::Parameter)
        h.set ("zav-bypass", 1.0f);

    const size_t n = (size_t) (rate * seconds);
    const size_t spacing = (size_t) (rate * 0.05) + 7;
    std::vector<float> l (n, 0.0f), r (n, 0.0f);
    for (size_t i = spacing; i < n; i += spacing)
    {
        l[i] = 0.5f;
        r[i] = -0.5f;
    }
    const auto inL = l;

    // The first block reports the latency for the lookahead set above.
    h.process (l, r, block, kind == BypassKind::Host);
    const int latency = h.processor.getLatencySamples();

    ImpulseResult result;
    for (size_t i = spacing; i + (size_t) latency + 64 < n; i += spacing)
    {
        const size_t expected = i + (size_t) latency;
        size_t best = expected - 32;
        for (size_t j = expected - 32; j < expected + 32; ++j)
            if (std::abs (l[j]) > std::abs (l[best]))
                best = j;
        ++result.impulses;
        if (best != expected || std::abs (r[best] + l[best]) > 1e-6f)
            ++result.misaligned;
        result.smallestPeak = std::min (result.smallestPeak, (double) l[best] / inL[i]);
    }
    return result;
}
} // namespace

TEST (Bypass, ImpulseReturnsAfterExactlyTheReportedLatency)
{
    struct Case
    {
        double rate;
        int maxBlock, block;
        float lookaheadMs;
        bool lookaheadOn;
    };
    const Case cases[] = {
        { 44100, 512, 512, 2.0f, true },   { 44100, 512, 512, 2.0f, false },  { 44100, 512, 512, 20.0f, true },
        { 48000, 17, 17, 2.0f, true },     { 48000, 4096, 4096, 20.0f, true }, { 48000, 1, 1, 2.0f, true },
        { 88200, 512, 512, 0.0f, true },   { 88200, 512, 512, 2.0f, false },  { 96000, 512, 512, 7.3f, true },
        { 176400, 512, 512, 2.0f, true },  { 192000, 512, 512, 20.0f, true }, { 22050, 512, 512, 2.0f, false },
        { 48000, 512, 3000, 2.0f, true },  // blocks larger than announced
    };
    for (const auto kind : { BypassKind::Parameter, BypassKind::Host })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << (kind == BypassKind::Host ? "host bypass " : "zav-bypass ") << c.rate
                                             << " Hz, block " << c.block << "/" << c.maxBlock << ", lookahead "
                                             << c.lookaheadOn << " " << c.lookaheadMs << " ms");
            // Long enough for several ring compactions (about every 0.2 s at 44.1 kHz).
            const auto res = runImpulses (c.rate, c.maxBlock, c.block, c.lookaheadMs, c.lookaheadOn, kind,
                                          c.block == 1 ? 0.6 : 1.5);
            EXPECT_GT (res.impulses, 8);
            EXPECT_EQ (res.misaligned, 0);
            EXPECT_GT (res.smallestPeak, 0.75); // the up/down filter pair turns a unit impulse into a 0.767 peak
        }
}

TEST (Bypass, FirstRingDelaySamplesAreSilentAndTheSignalFollows)
{
    orvane::test::ProcessorHarness h (48000.0, 512);
    h.set ("zav-bypass", 1.0f);
    std::vector<float> l (48000, 0.25f), r (48000, 0.25f);
    h.process (l, r);
    const int latency = h.processor.getLatencySamples();
    for (int i = 0; i < latency - 80; ++i)
        ASSERT_EQ (l[(size_t) i], 0.0f) << i;
    for (size_t i = (size_t) latency + 200; i < l.size(); ++i)
        ASSERT_NEAR (l[i], 0.25f, 1e-3f) << i;
}

TEST (Processor, BuffersWithTooFewChannelsOrNoSamplesAreUntouched)
{
    orvane::test::ProcessorHarness h;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> mono (1, 256);
    for (int i = 0; i < 256; ++i)
        mono.setSample (0, i, 0.1f * (float) (i % 7));
    juce::AudioBuffer<float> copy (mono);
    h.processor.processBlock (mono, midi);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (mono.getSample (0, i), copy.getSample (0, i));

    juce::AudioBuffer<float> empty (2, 0);
    h.processor.processBlock (empty, midi);
    EXPECT_FLOAT_EQ (h.processor.meterInputDb.load(), -90.0f);
}

TEST (Processor, NonFiniteInputIsSilencedAndDoesNotLinger)
{
    orvane::test::ProcessorHarness h;
    std::vector<float> l (48000), r (48000);
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = r[i] = 0.3f * std::sin (0.05f * (float) i);
    l[1000] = std::numeric_limits<float>::quiet_NaN();
    r[2000] = std::numeric_limits<float>::infinity();
    l[3000] = -std::numeric_limits<float>::infinity();
    h.process (l, r);
    for (size_t i = 0; i < l.size(); ++i)
        ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i])) << i;
    EXPECT_TRUE (std::isfinite (h.processor.meterInputDb.load()));
}

TEST (Latency, ProcessedPathDelaysByExactlyTheReportedLatency)
{
    // Quiet impulses through the whole chain at its defaults: each comes back where the host
    // expects it, the limiter's lookahead and the output guard's included.
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (testing::Message() << rate << " Hz");
        orvane::test::ProcessorHarness h (rate, 512);
        const size_t n = (size_t) (rate * 0.8);
        const size_t spacing = (size_t) (rate * 0.05) + 7;
        std::vector<float> l (n, 0.0f), r (n, 0.0f);
        for (size_t i = spacing; i < n; i += spacing)
            l[i] = r[i] = 0.1f;
        h.process (l, r);
        const auto latency = (size_t) h.processor.getLatencySamples();
        int impulses = 0;
        for (size_t i = spacing; i + latency + 64 < n; i += spacing)
        {
            const size_t expected = i + latency;
            size_t best = expected - 32;
            for (size_t j = expected - 32; j < expected + 32; ++j)
                if (std::abs (l[j]) > std::abs (l[best]))
                    best = j;
            EXPECT_EQ ((long) best - (long) expected, 0) << "impulse at " << i;
            ++impulses;
        }
        EXPECT_GT (impulses, 8);
    }
}
