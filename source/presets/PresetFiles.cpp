#include "PresetFiles.h"

#include "PluginProcessor.h"

#ifndef ORVANE_LV2_URI
 #error "the build must define ORVANE_LV2_URI, the plug-in's LV2 URI"
#endif

namespace zav::orvane
{
namespace
{
// The framework's VST3 client names its component class from these two words and the plug-in's
// manufacturer and plug-in codes; a preset file carries that class as 32 hex digits.
constexpr juce::uint32 vst3ComponentWord1 = 0xABCDEF01u;
constexpr juce::uint32 vst3ComponentWord2 = 0x9182FAEBu;

juce::String vst3ComponentClassId()
{
    juce::String id;
    for (const auto word : { vst3ComponentWord1, vst3ComponentWord2, static_cast<juce::uint32> (JucePlugin_ManufacturerCode),
                             static_cast<juce::uint32> (JucePlugin_PluginCode) })
        id << juce::String::toHexString (static_cast<juce::int64> (word)).toUpperCase().paddedLeft ('0', 8);
    return id;
}

// The framework's VST3 client appends a private-data trailer behind the plug-in's blob. It is empty
// because "zav-bypass" is the plug-in's bypass parameter (the client then keeps no bypass of its own).
juce::MemoryBlock vst3ComponentState (const juce::MemoryBlock& stateBlob)
{
    static constexpr const char* privateDataTag = "JUCEPrivateData";
    juce::MemoryOutputStream out;
    out.write (stateBlob.getData(), stateBlob.getSize());
    out.writeInt64 (0);
    out.writeInt64 (0);
    out.write (privateDataTag, std::strlen (privateDataTag));
    return out.getMemoryBlock();
}

juce::String presetMetaInfo (const juce::String& presetName)
{
    juce::XmlElement info ("MetaInfo");
    auto attribute = [&info] (const char* id, const juce::String& value)
    {
        auto* attr = info.createNewChildElement ("Attr");
        attr->setAttribute ("id", id);
        attr->setAttribute ("value", value);
        attr->setAttribute ("type", "string");
    };
    attribute ("MediaType", "VstPreset");
    attribute ("PlugInName", JucePlugin_Name);
    attribute ("PlugInCategory", JucePlugin_Vst3Category);
    attribute ("Name", presetName);
    return info.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
}

juce::String turtleString (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}
} // namespace

bool applyFactoryPreset (OrvaneProcessor& processor, const FactoryPreset& preset)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

    bool allFound = true;
    for (const auto& setting : preset.settings)
    {
        if (auto* parameter = processor.apvts.getParameter (setting.id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.value));
        else
            allFound = false;
    }
    return allFound;
}

juce::MemoryBlock factoryPresetState (const FactoryPreset& preset)
{
    OrvaneProcessor processor;
    applyFactoryPreset (processor, preset);
    processor.setLastSeenVersion (OrvaneProcessor::versionString);
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

juce::MemoryBlock makeVstPresetFile (const juce::MemoryBlock& stateBlob, const juce::String& presetName)
{
    struct Chunk
    {
        const char* id;
        juce::int64 offset, size;
    };
    std::vector<Chunk> chunks;
    juce::MemoryOutputStream out;

    auto addChunk = [&] (const char* id, const void* data, size_t size)
    {
        chunks.push_back ({ id, out.getPosition(), static_cast<juce::int64> (size) });
        out.write (data, size);
    };

    // Header: magic, format version 1, the component's class, then where the chunk list starts.
    out.write ("VST3", 4);
    out.writeInt (1);
    const auto classId = vst3ComponentClassId();
    out.write (classId.toRawUTF8(), 32);
    const auto listOffsetPosition = out.getPosition();
    out.writeInt64 (0);

    const auto component = vst3ComponentState (stateBlob);
    addChunk ("Comp", component.getData(), component.getSize());
    addChunk ("Cont", nullptr, 0); // the framework's controller keeps no state of its own
    const auto info = presetMetaInfo (presetName);
    addChunk ("Info", info.toRawUTF8(), info.getNumBytesAsUTF8());

    const auto listOffset = out.getPosition();
    out.write ("List", 4);
    out.writeInt (static_cast<int> (chunks.size()));
    for (const auto& chunk : chunks)
    {
        out.write (chunk.id, 4);
        out.writeInt64 (chunk.offset);
        out.writeInt64 (chunk.size);
    }

    juce::MemoryBlock file (out.getData(), out.getDataSize());
    for (int i = 0; i < 8; ++i)
        file[listOffsetPosition + i] = static_cast<char> ((listOffset >> (8 * i)) & 0xff);
    return file;
}

juce::String lv2PluginUri()
{
    return ORVANE_LV2_URI;
}

juce::String lv2PresetUri (const FactoryPreset& preset)
{
    return lv2PluginUri() + ":factory-" + juce::String (presetSlug (preset.name));
}

juce::String lv2PresetsTurtle()
{
    juce::String ttl;
    ttl << "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
           "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
           "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
           "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n\n";

    // The two state properties of the framework's client, described so that validators and
    // hosts know what they are.
    ttl << "<" << lv2PluginUri() << ":StateString>\n"
        << "\ta rdf:Property ;\n"
        << "\trdfs:label \"plug-in state\" ;\n"
        << "\trdfs:comment \"The plug-in's whole state, every parameter included, as the framework encodes it.\" ;\n"
        << "\trdfs:range atom:String .\n\n"
        << "<" << lv2PluginUri() << ":Program>\n"
        << "\ta rdf:Property ;\n"
        << "\trdfs:label \"program\" ;\n"
        << "\trdfs:comment \"Index of one of the plug-in's own programs.\" ;\n"
        << "\trdfs:range xsd:int .\n\n";
    for (const auto& preset : factoryPresets())
    {
        // The framework's LV2 client restores its whole state from this one base64 property.
        const auto state = factoryPresetState (preset).toBase64Encoding();
        ttl << "<" << lv2PresetUri (preset) << ">\n"
            << "\ta pset:Preset ;\n"
            << "\tlv2:appliesTo <" << lv2PluginUri() << "> ;\n"
            << "\trdfs:label " << turtleString (preset.name) << " ;\n"
            << "\trdfs:comment " << turtleString (preset.summary) << " ;\n"
            << "\tstate:state [\n"
            << "\t\t<" << lv2PluginUri() << ":StateString> " << turtleString (state) << "\n"
            << "\t] .\n\n";
    }
    return ttl;
}

juce::String lv2ManifestPresetEntries (const juce::String& presetsFileName)
{
    juce::String ttl;
    for (const auto& preset : factoryPresets())
        ttl << "<" << lv2PresetUri (preset) << ">\n"
            << "\ta <http://lv2plug.in/ns/ext/presets#Preset> ;\n"
            << "\t<http://lv2plug.in/ns/lv2core#appliesTo> <" << lv2PluginUri() << "> ;\n"
            << "\t<http://www.w3.org/2000/01/rdf-schema#seeAlso> <" << presetsFileName << "> .\n\n";
    return ttl;
}
} // namespace zav::orvane
