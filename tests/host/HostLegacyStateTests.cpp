// Sessions and presets saved before switches and choices kept the value a host sends
// (tests/fixtures/states, saved by the build of commit 6ec2e2e) load into this build as they did
// there: every switch and choice on the step it was saved on, and the demo mix rendered from each
// with the same bits as that build rendered it.

#include "HostTestSupport.h"
#include "chain/GoldenSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace orvane::test
{
namespace
{
namespace golden = zav::orvane::golden;

const struct
{
    const char* file;
    std::uint64_t demoDigest; // of the demo's output, 32-bit float, left then right
} fixtures[] = {
    { "session-every-switch-flipped.vstpreset", 0xc4ba3b6522555081ull },
    { "session-radi-dizodi-ii-tone-a.vstpreset", 0xc3109f93e9bea714ull },
    { "factory-vintage-tube-colour.vstpreset", 0x2c6a44560b8e3a3aull },
    { "factory-wide-mix-mono-safe.vstpreset", 0x877e1df92b3a390bull },
};

juce::File fixtureFile (const char* name)
{
    return juce::File (ORVANE_SOURCE_DIR).getChildFile ("tests/fixtures/states").getChildFile (name);
}

TEST (HostLegacyState, SessionsAndPresetsSavedBeforeLoadOnTheirSteps)
{
    for (const auto& fixture : fixtures)
    {
        SCOPED_TRACE (fixture.file);
        juce::MemoryBlock preset;
        ASSERT_TRUE (fixtureFile (fixture.file).loadFileAsData (preset));
        auto plugin = loadHosted();
        ASSERT_NE (plugin, nullptr);
        juce::String error;
        ASSERT_TRUE (plugin->loadPreset (preset, error)) << error;

        // That build stored switches as 0 or 1 and choices as whole numbers: they come back so.
        for (const auto& p : plugin->getParameters())
        {
            if (p.kind == render::HostedParameter::Kind::continuous)
                continue;
            const auto steps = p.kind == render::HostedParameter::Kind::toggle ? 1.0 : p.maximum;
            const auto value = static_cast<double> (p.parameter->getValue()) * steps;
            EXPECT_NEAR (value, std::round (value), 1e-6) << p.id;
        }
    }
}

TEST (HostLegacyState, SessionsAndPresetsSavedBeforeRenderTheDemoWithTheSameBits)
{
    for (const auto& fixture : fixtures)
    {
        SCOPED_TRACE (fixture.file);
        ScratchFolder scratch;
        const auto run = runTool ({ "--demo", scratch.get().getFullPathName(), "--bits", "32f", "--quiet", "--state",
                                    fixtureFile (fixture.file).getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto output = readAudioFile (scratch["orvane-demo-output.wav"]);
        ASSERT_EQ (output.audio.getNumChannels(), 2);
        ASSERT_GT (output.audio.getNumSamples(), 48000 * 5);
        golden::Digest digest;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < output.audio.getNumSamples(); ++i)
                digest.add (output.audio.getSample (c, i));

        if (golden::printAllDigests())
            std::printf ("  legacy: { \"%s\", 0x%016llxull },\n", fixture.file, static_cast<unsigned long long> (digest.value()));
        EXPECT_EQ (digest.value(), fixture.demoDigest) << "the demo rendered from this state changed";
    }
}
} // namespace
} // namespace orvane::test
