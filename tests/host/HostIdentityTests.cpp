// The plug-in as a VST3 host meets it: what it calls itself and which parameters it offers.

#include "HostTestSupport.h"
#include "support/ExpectedParameters.h"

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

Kind hostKind (ParameterKind kind)
{
    switch (kind)
    {
        case ParameterKind::Switch: return toggle;
        case ParameterKind::Choice: return choice;
        case ParameterKind::Continuous: break;
    }
    return continuous;
}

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
    constexpr auto expectedCount = expectedParameterCount;
    ASSERT_EQ (parameters.size(), expectedCount);

    // "zav-bypass" is the host's bypass: the framework's client adds none of its own.
    auto& instance = plugin->getInstance();
    EXPECT_EQ (instance.getParameters().size(), static_cast<int> (expectedCount));
    EXPECT_EQ (instance.getBypassParameter(), parameters.front().parameter);

    for (size_t i = 0; i < expectedCount; ++i)
    {
        const auto& expected = expectedParameters[i];
        const auto& actual = parameters[i];
        SCOPED_TRACE (juce::String ("#") + juce::String (i + 1) + " " + expected.id);

        EXPECT_EQ (actual.id, expected.id);
        EXPECT_EQ (actual.parameter->getName (100), expected.name);
        EXPECT_EQ (actual.parameter->getLabel(), expected.label);
        EXPECT_TRUE (actual.parameter->isAutomatable());
        ASSERT_EQ (actual.kind, hostKind (expected.kind));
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

TEST (HostIdentity, AmountsAreHeldAsFractionsAndReadInPercent)
{
    // The host holds 0.62 for "Comp Motion" and shows it as 62 %; typed percent reads back.
    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);
    const auto* motion = plugin->findParameter ("zav-comp-motion");
    const auto* mix = plugin->findParameter ("zav-preamp-mix");
    ASSERT_NE (motion, nullptr);
    ASSERT_NE (mix, nullptr);
    EXPECT_NEAR (plugin->getPlainValue (*motion), 0.62, 1e-6);
    EXPECT_EQ (motion->parameter->getCurrentValueAsText(), "62");
    EXPECT_EQ (motion->parameter->getLabel(), "%");
    EXPECT_NEAR (plugin->getPlainValue (*mix), 0.0, 1e-9);
    EXPECT_NEAR (mix->parameter->getValueForText ("50 %"), 0.5f, 1e-6f);
}

TEST (HostIdentity, ValuesReadAsAPersonWritesThem)
{
    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);
    const struct
    {
        const char* id;
        const char* text;
    } rows[] = {
        { "zav-eq-mid-freq-hz", "4000 Hz" }, { "zav-lim-ceiling-db", "-0.95 dB" }, { "zav-comp-ratio", "2.0:1" },
        { "zav-rider-attack-ms", "80 ms" },  { "zav-rider-speed", "50 %" },        { "zav-eq-mid-q", "1.20" },
        { "zav-lim-stage3-attack-ms", "0.35 ms" }, { "zav-comp-architecture", "Radi-Dizodi I" }, { "zav-bypass", "Off" },
    };
    for (const auto& row : rows)
    {
        const auto* p = plugin->findParameter (row.id);
        ASSERT_NE (p, nullptr) << row.id;
        EXPECT_EQ (render::HostedPlugin::getValueText (*p, p->parameter->getValue()), row.text) << row.id;
    }

    // Typed in a host's value field.
    const auto* freq = plugin->findParameter ("zav-eq-mid-freq-hz");
    const auto* ceiling = plugin->findParameter ("zav-lim-ceiling-db");
    ASSERT_TRUE (freq != nullptr && ceiling != nullptr);
    EXPECT_NEAR (freq->parameter->getValueForText ("4.5k"), (4500.0f - 500.0f) / 6500.0f, 1e-6f);
    EXPECT_NEAR (ceiling->parameter->getValueForText ("-1 dB"), 5.0f / 6.0f, 1e-6f);
}
} // namespace
} // namespace orvane::test
