// State as a host stores and restores it with a project.

#include "HostTestSupport.h"

#include <gtest/gtest.h>

namespace orvane::test
{
namespace
{
const struct
{
    const char* id;
    double value;
} nonDefaultSettings[] = {
    { "zav-bypass", 1 },          { "zav-eq-enabled", 1 },         { "zav-eq-hpf-hz", 120.5 },
    { "zav-rider-target-db", -24 }, { "zav-comp-architecture", 3 }, { "zav-comp-ratio", 4 },
    { "zav-comp-tone", 0 },       { "zav-phaseguard-enabled", 0 }, { "zav-lim-lookahead-ms", 7.5 },
};

void applyNonDefaultSettings (render::HostedPlugin& plugin)
{
    for (const auto& s : nonDefaultSettings)
    {
        const auto* p = plugin.findParameter (s.id);
        ASSERT_NE (p, nullptr) << s.id;
        plugin.setPlainValue (*p, s.value);
    }
}

std::vector<float> parameterValues (render::HostedPlugin& plugin)
{
    std::vector<float> values;
    for (const auto& p : plugin.getParameters())
        values.push_back (p.parameter->getValue());
    return values;
}

void expectSameValues (render::HostedPlugin& plugin, const std::vector<float>& expected)
{
    const auto actual = parameterValues (plugin);
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1e-6f) << plugin.getParameters()[i].id;
}

// The framework's host keeps the plug-in's own state as base64 inside its XML.
juce::MemoryBlock componentState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState, component;
    instance.getStateInformation (hostState);
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize())))
        if (auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());
    return component;
}

juce::MemoryBlock hostBlobWithComponentState (const juce::MemoryBlock& component)
{
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (xml, blob);
    return blob;
}

TEST (HostState, EveryValueSurvivesARoundTripThroughTheHost)
{
    auto source = loadHosted();
    ASSERT_NE (source, nullptr);
    applyNonDefaultSettings (*source);
    const auto expected = parameterValues (*source);
    EXPECT_NE (expected, parameterValues (*loadHosted())) << "the settings must differ from the defaults";

    juce::MemoryBlock blob;
    source->getInstance().getStateInformation (blob);
    auto restored = loadHosted();
    ASSERT_NE (restored, nullptr);
    restored->getInstance().setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    expectSameValues (*restored, expected);

    // The same through a VST3 preset file, as the render tool saves and loads it.
    juce::String error;
    auto fromPreset = loadHosted();
    ASSERT_NE (fromPreset, nullptr);
    ASSERT_TRUE (fromPreset->loadPreset (source->savePreset(), error)) << error;
    expectSameValues (*fromPreset, expected);
}

TEST (HostState, ACorruptBlobChangesNothing)
{
    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);
    applyNonDefaultSettings (*plugin);
    auto& instance = plugin->getInstance();
    const auto expected = parameterValues (*plugin);

    const auto valid = componentState (instance);
    ASSERT_GT (valid.getSize(), 64u);

    juce::Random random (7);
    juce::MemoryBlock noise (512);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = static_cast<char> (random.nextInt (256));

    juce::MemoryBlock truncated (valid.getData(), valid.getSize() / 2);
    juce::MemoryBlock headerOnly (valid.getData(), 8);
    juce::MemoryBlock badXml;
    badXml.append ("VC2!", 4);
    const juce::uint32 size = 40;
    badXml.append (&size, sizeof (size));
    badXml.append ("<zav-orvane-state><PARAM id=\"zav-bypass\" ", 40);

    const struct
    {
        const char* what;
        juce::MemoryBlock component;
    } plugInBlobs[] = {
        { "random bytes", noise },
        { "the first half of a valid state", truncated },
        { "only the blob header", headerOnly },
        { "XML that breaks off", badXml },
        { "nothing", {} },
    };

    for (const auto& c : plugInBlobs)
    {
        SCOPED_TRACE (c.what);
        const auto blob = hostBlobWithComponentState (c.component);
        instance.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        expectSameValues (*plugin, expected);
    }

    // Damaged at the host's level too: the whole blob is noise.
    instance.setStateInformation (noise.getData(), static_cast<int> (noise.getSize()));
    expectSameValues (*plugin, expected);

    juce::String error;
    EXPECT_FALSE (plugin->loadPreset (noise, error));
    expectSameValues (*plugin, expected);
}
} // namespace
} // namespace orvane::test
