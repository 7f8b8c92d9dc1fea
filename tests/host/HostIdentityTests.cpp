// The plug-in as a VST3 host meets it: what it calls itself and which parameters it offers.

#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvane::test
{
namespace
{
using Kind = render::HostedParameter::Kind;
constexpr Kind toggle = Kind::toggle;
constexpr Kind choice = Kind::choice;
constexpr Kind continuous = Kind::continuous;

struct ExpectedParameter
{
    const char* id;
    const char* name;
    Kind kind;
    double minimum, maximum, defaultValue;
    const char* label;
};

// In the order the host must list them: stored projects and automation depend on it.
const ExpectedParameter expectedParameters[] = {
    { "zav-bypass", "Bypass", toggle, 0, 1, 0, "" },
    { "zav-preamp-enabled", "Preamp On", toggle, 0, 1, 0, "" },
    { "zav-preamp-drive-db", "Preamp Drive", continuous, -18, 18, 0, "dB" },
    { "zav-preamp-output-db", "Preamp Output", continuous, -18, 6, 0, "dB" },
    { "zav-preamp-mix", "Preamp Mix", continuous, 0, 1, 0, "%" },
    { "zav-preamp-post-comp", "Preamp Post-Comp", toggle, 0, 1, 0, "" },
    { "zav-eq-enabled", "EQ On", toggle, 0, 1, 0, "" },
    { "zav-eq-post-comp", "EQ Post-Comp", toggle, 0, 1, 0, "" },
    { "zav-eq-hpf-hz", "EQ HPF", continuous, 0, 300, 0, "Hz" },
    { "zav-eq-lf-gain-db", "EQ Low Gain", continuous, -15, 15, 0, "dB" },
    { "zav-eq-lf-freq-hz", "EQ Low Freq", continuous, 40, 700, 300, "Hz" },
    { "zav-eq-mid-gain-db", "EQ Mid Gain", continuous, -15, 15, 0, "dB" },
    { "zav-eq-mid-freq-hz", "EQ Mid Freq", continuous, 500, 7000, 4000, "Hz" },
    { "zav-eq-mid-q", "EQ Mid Q", continuous, 0.3, 4, 1.2, "" },
    { "zav-eq-hf-gain-db", "EQ High Gain", continuous, -15, 15, 0, "dB" },
    { "zav-eq-hf-freq-hz", "EQ High Freq", continuous, 3200, 15000, 10000, "Hz" },
    { "zav-eq-drive-db", "EQ Drive", continuous, 0, 12, 0, "dB" },
    { "zav-det-sc-hpf-hz", "Detector SC HPF", continuous, 20, 250, 100, "Hz" },
    { "zav-det-ms-mode", "Detector M/S Mode", toggle, 0, 1, 0, "" },
    { "zav-det-ms-linked", "Detector M/S Linked", toggle, 0, 1, 1, "" },
    { "zav-det-focus-side", "Detector Focus Side", toggle, 0, 1, 0, "" },
    { "zav-rider-adaptive", "Rider Adaptive", toggle, 0, 1, 1, "" },
    { "zav-rider-target-db", "Rider Target", continuous, -30, -6, -18, "dB" },
    { "zav-rider-speed", "Rider Speed", continuous, 0, 1, 0.5, "%" },
    { "zav-rider-weight-db", "Rider Weight", continuous, -30, -1, -16, "dB" },
    { "zav-rider-range", "Rider Range", continuous, 0.5, 3, 1.5, "" },
    { "zav-rider-attack-ms", "Rider Attack", continuous, 20, 300, 80, "ms" },
    { "zav-rider-release-delay-ms", "Rider Release Delay", continuous, 0, 500, 120, "ms" },
    { "zav-rider-release-fast-ms", "Rider Release Fast", continuous, 50, 500, 180, "ms" },
    { "zav-rider-average-ms", "Rider Average", continuous, 50, 1500, 350, "ms" },
    { "zav-rider-release-slow-ms", "Rider Release Slow", continuous, 200, 3000, 1200, "ms" },
    { "zav-comp-architecture", "Comp Architecture", choice, 0, 3, 1, "" }, // Clean, Radi-Dizodi I, Radi-Dizodi II, Radi-Dizodi III
    { "zav-comp-motion", "Comp Motion", continuous, 0, 1, 0.62, "%" },
    { "zav-comp-tube-dna", "Comp Tube DNA", continuous, 0, 1, 0.34, "%" },
    { "zav-comp-iron", "Comp Iron", continuous, 0, 1, 0.22, "%" },
    { "zav-comp-threshold-db", "Comp Threshold", continuous, -40, 0, -18, "dB" },
    { "zav-comp-ratio", "Comp Ratio", continuous, 1, 20, 2, ":1" },
    { "zav-comp-attack-ms", "Comp Attack", continuous, 0.1, 100, 8, "ms" },
    { "zav-comp-release-delay-ms", "Comp Release Delay", continuous, 0, 50, 0.4, "ms" },
    { "zav-comp-release-fast-ms", "Comp Release Fast", continuous, 5, 500, 10, "ms" },
    { "zav-comp-average-ms", "Comp Average", continuous, 10, 500, 50, "ms" },
    { "zav-comp-release-slow-ms", "Comp Release Slow", continuous, 50, 2000, 250, "ms" },
    { "zav-comp-soft-knee-db", "Comp Knee", continuous, 0, 24, 6, "dB" },
    { "zav-comp-parallel-mix", "Comp Parallel Mix", continuous, 0, 1, 1, "%" },
    { "zav-comp-tone", "Comp Tone", choice, 0, 2, 1, "" }, // Tone A, Tone B, Tone C
    { "zav-comp-auto-makeup", "Comp Auto Makeup", toggle, 0, 1, 1, "" },
    { "zav-comp-expander", "Comp Expander", toggle, 0, 1, 0, "" },
    { "zav-tube-thd-mix", "Tube THD Mix", continuous, 0, 1, 1, "%" },
    { "zav-dyn-auto-makeup", "Dynamics Auto Makeup", toggle, 0, 1, 1, "" },
    { "zav-dyn-output-db", "Dynamics Output", continuous, -12, 12, 0, "dB" },
    { "zav-phaseguard-enabled", "Phase Guard On", toggle, 0, 1, 1, "" },
    { "zav-lim-input-db", "Limiter Input", continuous, -24, 24, 0, "dB" },
    { "zav-lim-ceiling-db", "Limiter Ceiling", continuous, -6, 0, -0.95, "dB" },
    { "zav-lim-stage1-offset-db", "Limiter Stage1 Offset", continuous, 0, 12, 4, "dB" },
    { "zav-lim-stage2-offset-db", "Limiter Stage2 Offset", continuous, 0, 8, 2, "dB" },
    { "zav-lim-stage1-attack-ms", "Limiter Stage1 Attack", continuous, 1, 50, 12, "ms" },
    { "zav-lim-stage2-attack-ms", "Limiter Stage2 Attack", continuous, 0.1, 20, 4, "ms" },
    { "zav-lim-stage3-attack-ms", "Limiter Stage3 Attack", continuous, 0.05, 5, 0.35, "ms" },
    { "zav-lim-release-ms", "Limiter Release", continuous, 10, 1000, 120, "ms" },
    { "zav-lim-knee-db", "Limiter Knee", continuous, 0, 24, 4, "dB" },
    { "zav-lim-link-adaptive", "Limiter Link Adaptive", toggle, 0, 1, 1, "" },
    { "zav-lim-link-time-ms", "Limiter Link Time", continuous, 1, 100, 15, "ms" },
    { "zav-lim-hard-ceiling-enabled", "Limiter Hard Ceiling", toggle, 0, 1, 1, "" },
    { "zav-lim-hard-ceiling-db", "Limiter Hard Ceiling Lvl", continuous, -3, 0, -0.1, "dB" },
    { "zav-lim-true-peak", "Limiter True Peak", toggle, 0, 1, 1, "" },
    { "zav-lim-auto-makeup-enabled", "Limiter Auto Makeup", toggle, 0, 1, 1, "" },
    { "zav-lim-auto-makeup-amount", "Limiter Auto Makeup Amt", continuous, 0, 1, 0.6, "" },
    { "zav-lim-comp-link-amount", "Limiter Comp Link Amt", continuous, 0, 1, 0, "" },
    { "zav-lim-auto-makeup-time-ms", "Limiter Auto Makeup Time", continuous, 10, 2000, 300, "ms" },
    { "zav-lim-auto-makeup-duck-ms", "Limiter Auto Makeup Duck", continuous, 0.5, 50, 3, "ms" },
    { "zav-lim-auto-makeup-max-db", "Limiter Auto Makeup Max", continuous, 0, 12, 6, "dB" },
    { "zav-lim-freq-weighted", "Limiter Freq Weighted", toggle, 0, 1, 1, "" },
    { "zav-lim-detector-low-hz", "Limiter Detector Low", continuous, 40, 400, 150, "Hz" },
    { "zav-lim-detector-low-sens", "Limiter Detector Low Sens", continuous, 0, 1, 0.5, "" },
    { "zav-lim-detector-weight-time-ms", "Limiter Detector Weight Time", continuous, 5, 200, 50, "ms" },
    { "zav-lim-detector-hold-ms", "Limiter Detector Hold", continuous, 0, 20, 1, "ms" },
    { "zav-lim-release-adapt-enabled", "Limiter Release Adapt", toggle, 0, 1, 1, "" },
    { "zav-lim-release-adapt-range-db", "Limiter Release Adapt Range", continuous, 1, 30, 12, "dB" },
    { "zav-lim-release-adapt-max-mult", "Limiter Release Adapt Max", continuous, 1, 5, 2.5, "x" },
    { "zav-lim-auto-makeup-severity-range-db", "Limiter Auto Makeup Severity Range", continuous, 1, 30, 15, "dB" },
    { "zav-lim-auto-makeup-derate-amount", "Limiter Auto Makeup Derate", continuous, 0, 1, 0.7, "" },
    { "zav-lim-lookahead-enabled", "Limiter Lookahead", toggle, 0, 1, 1, "" },
    { "zav-lim-lookahead-ms", "Limiter Lookahead Time", continuous, 0, 20, 2, "ms" },
};

TEST (HostIdentity, DescribesItselfAsAStereoEffectWithoutMidi)
{
    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);
    const auto& description = plugin->getDescription();
    auto& instance = plugin->getInstance();

    EXPECT_EQ (description.name, "Orvane");
    EXPECT_EQ (description.manufacturerName, "ZAV Audio Engineering");
    EXPECT_EQ (description.version, "0.8.2");
    EXPECT_EQ (description.category, "Fx");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);

    EXPECT_EQ (instance.getName(), "Orvane");
    EXPECT_EQ (instance.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (instance.getMainBusNumOutputChannels(), 2);
    EXPECT_FALSE (instance.acceptsMidi());
    EXPECT_FALSE (instance.producesMidi());
    EXPECT_FALSE (instance.isMidiEffect());
    EXPECT_EQ (instance.getTailLengthSeconds(), 0.0);

    // A single program is not worth a program list: the framework's VST3 client then offers none.
    EXPECT_EQ (instance.getNumPrograms(), 0);
}

TEST (HostIdentity, OffersEveryParameterInOrderWithItsDefaultAndLabel)
{
    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);
    const auto& parameters = plugin->getParameters();
    constexpr auto expectedCount = std::size (expectedParameters);
    ASSERT_EQ (parameters.size(), expectedCount);

    // The framework's client adds the host's own bypass after the plug-in's parameters.
    auto& instance = plugin->getInstance();
    EXPECT_EQ (instance.getParameters().size(), static_cast<int> (expectedCount) + 1);
    EXPECT_EQ (instance.getBypassParameter(), instance.getParameters().getLast());

    for (size_t i = 0; i < expectedCount; ++i)
    {
        const auto& expected = expectedParameters[i];
        const auto& actual = parameters[i];
        SCOPED_TRACE (juce::String ("#") + juce::String (i + 1) + " " + expected.id);

        EXPECT_EQ (actual.id, expected.id);
        EXPECT_EQ (actual.parameter->getName (100), expected.name);
        EXPECT_EQ (actual.parameter->getLabel(), expected.label);
        EXPECT_TRUE (actual.parameter->isAutomatable());
        ASSERT_EQ (actual.kind, expected.kind);
        EXPECT_NEAR (actual.minimum, expected.minimum, 1e-6);
        EXPECT_NEAR (actual.maximum, expected.maximum, 1e-6);

        // Defaults are the single-precision values of the decimals in the table.
        const double tolerance = 1e-6 * std::max (1.0, std::abs (expected.maximum - expected.minimum));
        EXPECT_NEAR (plugin->getPlainValue (actual), expected.defaultValue, tolerance) << "current value";
        const double defaultPlain = expected.minimum + actual.parameter->getDefaultValue() * (expected.maximum - expected.minimum);
        EXPECT_NEAR (defaultPlain, expected.defaultValue, tolerance) << "default the host is given";
    }
}

TEST (HostIdentity, ChoicesShowTheirNamesToTheHost)
{
    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);

    const struct
    {
        const char* id;
        juce::StringArray names;
    } choices[] = {
        { "zav-comp-architecture", { "Clean", "Radi-Dizodi I", "Radi-Dizodi II", "Radi-Dizodi III" } },
        { "zav-comp-tone", { "Tone A", "Tone B", "Tone C" } },
    };

    for (const auto& c : choices)
    {
        const auto* p = plugin->findParameter (c.id);
        ASSERT_NE (p, nullptr) << c.id;
        for (int index = 0; index < c.names.size(); ++index)
        {
            plugin->setPlainValue (*p, index);
            EXPECT_EQ (p->parameter->getCurrentValueAsText(), c.names[index]) << c.id << " index " << index;
            EXPECT_EQ (plugin->getPlainValue (*p), index) << c.id;
        }
    }
}

TEST (HostIdentity, PlainValuesReachTheHostUnscaled)
{
    // Amounts shown in percent are held as 0..1: the host reads 0.62, not 62.
    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);
    const auto* motion = plugin->findParameter ("zav-comp-motion");
    const auto* mix = plugin->findParameter ("zav-preamp-mix");
    ASSERT_NE (motion, nullptr);
    ASSERT_NE (mix, nullptr);
    EXPECT_TRUE (motion->parameter->getCurrentValueAsText().startsWith ("0.62"));
    EXPECT_EQ (motion->parameter->getLabel(), "%");
    EXPECT_NEAR (plugin->getPlainValue (*mix), 0.0, 1e-9);
}
} // namespace
} // namespace orvane::test
