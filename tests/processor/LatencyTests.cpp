#include "ProcessorHarness.h"

namespace
{
std::vector<float> silence (size_t n) { return std::vector<float> (n, 0.0f); }
} // namespace

TEST (Latency, RingDelayAndReportedLatencyAtCommonRates)
{
    struct Case
    {
        double rate;
        bool lookaheadOn;
        float lookaheadMs;
        int ringDelay;
        int latencyWithoutOversampler;
    };
    const Case cases[] = {
        { 44100, true, 2.0f, 14748, 3775 },   // 15101 / 4 = 3775.25
        { 44100, false, 2.0f, 14748, 3687 },
        { 48000, true, 2.0f, 15872, 4064 },
        { 48000, false, 2.0f, 15872, 3968 },
        { 48000, true, 20.0f, 15872, 4928 },
        { 44100, true, 20.0f, 14748, 4569 },  // 14748 + 3528 = 18276
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, lookahead " << c.lookaheadOn << " " << c.lookaheadMs);
        OrvaneProcessor p;
        p.apvts.getParameter ("zav-lim-lookahead-enabled")->setValueNotifyingHost (c.lookaheadOn ? 1.0f : 0.0f);
        auto* ms = p.apvts.getParameter ("zav-lim-lookahead-ms");
        ms->setValueNotifyingHost (ms->convertTo0to1 (c.lookaheadMs));
        p.setPlayConfigDetails (2, 2, c.rate, 512);
        p.prepareToPlay (c.rate, 512);
        EXPECT_EQ (p.getRingDelay(), c.ringDelay);
        // the framework's 4x half-band FIR pair reports 61 samples once initialised; the output
        // guard adds its own lookahead at the host rate
        EXPECT_EQ (p.getLatencySamples(), c.latencyWithoutOversampler + 61 + zav::orvane::truePeakGuardLatency (c.rate));
    }
}

TEST (Latency, ReReportedFromTheNextBlockWhenTheLookaheadChanges)
{
    orvane::test::ProcessorHarness h (48000.0, 256);
    EXPECT_EQ (h.processor.getLatencySamples(), 4064 + 61 + 65);

    struct Listener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override
        {
            latencyChanges += d.latencyChanged ? 1 : 0;
        }
        int latencyChanges = 0;
    } listener;
    h.processor.addListener (&listener);

    auto l = silence (256), r = silence (256);
    h.set ("zav-lim-lookahead-enabled", 0.0f);
    EXPECT_EQ (h.processor.getLatencySamples(), 4064 + 61 + 65); // nothing until a block runs
    h.process (l, r);
    EXPECT_EQ (h.processor.getLatencySamples(), 3968 + 61 + 65);
    EXPECT_EQ (listener.latencyChanges, 1);

    h.process (l, r); // unchanged settings: no new report
    EXPECT_EQ (listener.latencyChanges, 1);

    h.set ("zav-lim-lookahead-enabled", 1.0f);
    h.set ("zav-lim-lookahead-ms", 20.0f);
    h.process (l, r);
    EXPECT_EQ (h.processor.getLatencySamples(), 4928 + 61 + 65);
    EXPECT_EQ (listener.latencyChanges, 2);
    h.processor.removeListener (&listener);
}

TEST (Latency, LookaheadIsClampedBeforeUse)
{
    OrvaneProcessor p;
    auto params = p.buildChainParams();
    p.setPlayConfigDetails (2, 2, 48000.0, 512);
    p.prepareToPlay (48000.0, 512);
    params.limiter.lookaheadMs = 35.0;
    EXPECT_EQ (p.limiterLookaheadSamples (params), 3840); // 20 ms at 192 kHz
    params.limiter.lookaheadMs = -3.0;
    EXPECT_EQ (p.limiterLookaheadSamples (params), 0);
    params.limiter.lookaheadEnabled = false;
    params.limiter.lookaheadMs = 10.0;
    EXPECT_EQ (p.limiterLookaheadSamples (params), 0);
}
