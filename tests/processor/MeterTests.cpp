#include "ProcessorHarness.h"

TEST (Meters, InputLevelAndCorrelationOfBypassedBlocks)
{
    struct Case
    {
        const char* name;
        float left, right;
        float inputDb, correlation;
    };
    const Case cases[] = {
        { "silence", 0.0f, 0.0f, -90.0f, 0.0f },
        { "identical", 0.5f, 0.5f, -6.0206f, 1.0f },
        { "opposite", 0.5f, -0.5f, -6.0206f, -1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        orvane::test::ProcessorHarness h (48000.0, 512);
        h.set ("zav-bypass", 1.0f);
        const size_t n = 48000;
        std::vector<float> l (n), r (n);
        for (size_t i = 0; i < n; ++i)
        {
            const float s = std::sin (2.0f * 3.14159265f * 440.0f * (float) i / 48000.0f);
            l[i] = c.left * s;
            r[i] = c.right * s;
        }
        h.process (l, r);
        // the oversampled peak may sit a hair above the host-rate one
        EXPECT_NEAR (h.processor.meterInputDb.load(), c.inputDb, 0.05f);
        EXPECT_NEAR (h.processor.meterCorrelation.load(), c.correlation, 1e-4f);
    }
}

TEST (Meters, FreshProcessorPublishesTheDeclaredInitialValues)
{
    OrvaneProcessor p;
    EXPECT_EQ (p.meterRiderGainDb.load(), 0.0f);
    EXPECT_EQ (p.meterCompGainDb.load(), 0.0f);
    EXPECT_EQ (p.meterLimiterGainDb.load(), 0.0f);
    EXPECT_EQ (p.meterOutputDb.load(), -90.0f);
    EXPECT_EQ (p.meterOutputLeftDb.load(), -90.0f);
    EXPECT_EQ (p.meterOutputRightDb.load(), -90.0f);
    EXPECT_EQ (p.meterInputDb.load(), -90.0f);
    EXPECT_EQ (p.meterCorrelation.load(), 1.0f);
    EXPECT_EQ (p.meterCompProgramMemory.load(), 0.0f);
    EXPECT_EQ (p.meterCompGrMemory.load(), 0.0f);
    EXPECT_EQ (p.meterCompCrest.load(), 0.0f);
}
