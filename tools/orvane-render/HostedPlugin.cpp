#include "HostedPlugin.h"

#include "processor/PluginProcessorParameterText.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string>

namespace orvane::render
{
namespace
{
// A framework plug-in names each VST3 parameter by the hash of its string ID, top bit cleared; the
// string itself never crosses the VST3 interface, so this is how a host finds it again.
juce::uint32 vst3IdForStringId (const juce::String& id)
{
    return static_cast<juce::uint32> (id.hashCode()) & 0x7fffffffu;
}

juce::StringArray parameterIdsOfHostedInstance (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);

    // The framework's VST3 host wraps the component's own state as base64 in this element.
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
    if (xml == nullptr)
        return {};

    auto* component = xml->getChildByName ("IComponent");
    if (component == nullptr)
        return {};

    juce::MemoryBlock componentState;
    if (! componentState.fromBase64Encoding (component->getAllSubText()))
        return {};

    return parameterIdsInState (componentState.getData(), componentState.getSize());
}

// The framework's loader asserts on a module without a plug-in factory, so anything that is plainly
// not a shared library of this platform is turned away before it gets there.
#if JUCE_LINUX || JUCE_BSD || JUCE_WINDOWS
bool looksLikeVst3Module (const juce::File& bundle)
{
   #if JUCE_WINDOWS
    const std::string magic ("MZ");
   #else
    const std::string magic ("\x7f" "ELF");
   #endif
    std::string start (magic.size(), '\0');
    juce::FileInputStream in (vst3ModuleBinary (bundle));
    return in.openedOk() && in.read (start.data(), static_cast<int> (start.size())) == static_cast<int> (start.size())
           && start == magic;
}
#else
bool looksLikeVst3Module (const juce::File&)
{
    return true;
}
#endif

// What the framework's VST3 host is given: on Linux it finds the module inside a bundle folder
// itself; on Windows it opens the path it is given as the module, so a bundle folder is handed over
// as the module inside it.
juce::String hostablePath (const juce::File& bundle)
{
#if JUCE_WINDOWS
    if (bundle.isDirectory())
        return vst3ModuleBinary (bundle).getFullPathName();
#endif
    return bundle.getFullPathName();
}

template <typename Function>
struct Vst3ClientVisitor : public juce::ExtensionsVisitor
{
    explicit Vst3ClientVisitor (Function f) : function (std::move (f)) {}
    void visitVST3Client (const VST3Client& client) override
    {
        visited = true;
        function (client);
    }

    Function function;
    bool visited = false;
};
} // namespace

juce::File vst3ModuleBinary (const juce::File& bundle)
{
    if (! bundle.isDirectory())
        return bundle;
    const auto name = bundle.getFileNameWithoutExtension();
    for (const auto& arch : bundle.getChildFile ("Contents").findChildFiles (juce::File::findDirectories, false, "*"))
        for (const auto& binary : { arch.getChildFile (name + ".so"), arch.getChildFile (name + ".vst3") })
            if ((arch.getFileName().endsWith ("-linux") || arch.getFileName().endsWith ("-win")) && binary.existsAsFile())
                return binary;
    return {};
}

bool parseNumber (const juce::String& text, double& value)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return false;

    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod (utf8.c_str(), &end);
    if (end != utf8.c_str() + utf8.size() || errno == ERANGE || ! std::isfinite (parsed))
        return false;

    value = parsed;
    return true;
}

juce::StringArray parameterIdsInState (const void* data, size_t size)
{
    juce::StringArray ids;
    if (data == nullptr || size == 0 || size > static_cast<size_t> (std::numeric_limits<int>::max()))
        return ids;

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (data, static_cast<int> (size)))
        for (auto* child : xml->getChildIterator())
            if (child->hasAttribute ("id"))
                ids.add (child->getStringAttribute ("id"));

    return ids;
}

std::unique_ptr<HostedPlugin> HostedPlugin::load (const juce::File& bundle, double sampleRate, int blockSize,
                                                  juce::String& error)
{
    const auto path = bundle.getFullPathName();
    if (! bundle.exists())
    {
        error = "no plug-in at '" + path + "'";
        return {};
    }

    if (! looksLikeVst3Module (bundle))
    {
        error = "'" + path + "' is not a VST3 plug-in bundle";
        return {};
    }

    std::unique_ptr<HostedPlugin> plugin (new HostedPlugin());
    auto* format = new juce::VST3PluginFormat();
    plugin->formats.addFormat (format);

    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile (types, hostablePath (bundle));
    if (types.isEmpty())
    {
        error = "'" + path + "' is not a VST3 plug-in that loads here";
        return {};
    }

    plugin->description = *types.getFirst();
    juce::String loadError;
    plugin->instance = plugin->formats.createPluginInstance (plugin->description, sampleRate, blockSize, loadError);
    if (plugin->instance == nullptr)
    {
        error = "cannot load '" + path + "'" + (loadError.isNotEmpty() ? ": " + loadError : juce::String());
        return {};
    }

    auto& instance = *plugin->instance;
    const auto stereo = juce::AudioChannelSet::stereo();
    if (instance.getMainBusNumInputChannels() != 2 || instance.getMainBusNumOutputChannels() != 2)
    {
        auto layout = instance.getBusesLayout();
        if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
        {
            error = "'" + path + "' has no stereo input and output";
            return {};
        }
        layout.getChannelSet (true, 0) = stereo;
        layout.getChannelSet (false, 0) = stereo;
        if (! instance.setBusesLayout (layout))
        {
            error = "'" + path + "' has no stereo input and output";
            return {};
        }
    }

    plugin->buildParameterList();
    return plugin;
}

HostedPlugin::~HostedPlugin()
{
    // The instance must go before the format that loaded its module.
    instance.reset();
}

void HostedPlugin::buildParameterList()
{
    std::map<juce::uint32, juce::String> stringIds;
    for (const auto& id : parameterIdsOfHostedInstance (*instance))
        stringIds.emplace (vst3IdForStringId (id), id);

    // A plug-in that offers no bypass of its own gets one from its VST3 client; that one is the
    // host's business. (Orvane's bypass is its own "zav-bypass", which the state names.)
    const auto* hostBypass = instance->getBypassParameter();
    for (auto* p : instance->getParameters())
    {
        if (p == hostBypass && stringIds.empty())
            continue;

        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
        if (hosted == nullptr)
            continue;

        HostedParameter entry;
        entry.parameter = p;

        const auto vst3Id = static_cast<juce::uint32> (hosted->getParameterID().getLargeIntValue()) & 0x7fffffffu;
        const auto found = stringIds.find (vst3Id);
        if (found != stringIds.end())
            entry.id = found->second;
        else if (stringIds.empty())
            entry.id = hosted->getParameterID(); // a plug-in that does not tell: its numeric VST3 ID
        else
            continue;

        const int steps = p->getNumSteps();
        if (p->isDiscrete() && steps == 2)
        {
            entry.kind = HostedParameter::Kind::toggle;
        }
        else if (p->isDiscrete() && steps > 2)
        {
            entry.kind = HostedParameter::Kind::choice;
            entry.maximum = steps - 1;
        }
        else
        {
            entry.kind = HostedParameter::Kind::continuous;
            // The ends of the range, read back from the plug-in's own text into its own units.
            const auto low = parameterText::parse (p->getText (0.0f, 128), p->getLabel());
            const auto high = parameterText::parse (p->getText (1.0f, 128), p->getLabel());
            if (low && high)
            {
                entry.minimum = std::min (*low, *high);
                entry.maximum = std::max (*low, *high);
            }
        }

        parameters.push_back (entry);
    }
}

const HostedParameter* HostedPlugin::findParameter (const juce::String& id) const
{
    for (const auto& p : parameters)
        if (p.id == id)
            return &p;

    return nullptr;
}

SetResult HostedPlugin::setPlainValue (const HostedParameter& parameter, double plainValue)
{
    SetResult result;
    const double value = juce::jlimit (parameter.minimum, parameter.maximum, plainValue);
    result.clamped = value != plainValue;

    float normalised = 0.0f;
    switch (parameter.kind)
    {
        case HostedParameter::Kind::toggle:
            normalised = value >= 0.5 ? 1.0f : 0.0f;
            result.applied = normalised;
            break;

        case HostedParameter::Kind::choice:
            result.applied = std::round (value);
            normalised = parameter.maximum > 0.0 ? static_cast<float> (result.applied / parameter.maximum) : 0.0f;
            break;

        case HostedParameter::Kind::continuous:
            // The plug-in's ranges are linear; its text is rounded for reading, so it is no way in.
            normalised = parameter.maximum > parameter.minimum
                             ? static_cast<float> ((value - parameter.minimum) / (parameter.maximum - parameter.minimum))
                             : 0.0f;
            result.applied = value;
            break;
    }

    parameter.parameter->setValue (juce::jlimit (0.0f, 1.0f, normalised));
    return result;
}

double HostedPlugin::getPlainValue (const HostedParameter& parameter) const
{
    const float normalised = parameter.parameter->getValue();
    switch (parameter.kind)
    {
        case HostedParameter::Kind::toggle:
            return normalised >= 0.5f ? 1.0 : 0.0;
        case HostedParameter::Kind::choice:
            // VST3's reading of a value on a parameter of n steps: min (n, floor (v * (n + 1))).
            return std::min (parameter.maximum, std::floor (static_cast<double> (normalised) * (parameter.maximum + 1.0)));
        case HostedParameter::Kind::continuous:
            break;
    }

    return parameter.minimum + normalised * (parameter.maximum - parameter.minimum);
}

juce::String HostedPlugin::getValueText (const HostedParameter& parameter, float normalisedValue)
{
    return parameterText::withLabel (parameter.parameter->getText (normalisedValue, 128), parameter.parameter->getLabel());
}

int HostedPlugin::queryLatencySamples()
{
    int latency = instance->getLatencySamples();
    Vst3ClientVisitor visitor ([&latency] (const juce::ExtensionsVisitor::VST3Client& client)
    {
        auto* component = client.getIComponentPtr();
        Steinberg::Vst::IAudioProcessor* processor = nullptr;
        if (component != nullptr
            && component->queryInterface (Steinberg::Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&processor)) == Steinberg::kResultOk
            && processor != nullptr)
        {
            latency = static_cast<int> (processor->getLatencySamples());
            processor->release();
        }
    });
    instance->getExtensions (visitor);
    return latency;
}

juce::MemoryBlock HostedPlugin::savePreset()
{
    juce::MemoryBlock preset;
    Vst3ClientVisitor visitor ([&preset] (const juce::ExtensionsVisitor::VST3Client& client) { preset = client.getPreset(); });
    instance->getExtensions (visitor);
    return preset;
}

bool HostedPlugin::loadPreset (const juce::MemoryBlock& preset, juce::String& error)
{
    if (preset.getSize() < 48 || std::memcmp (preset.getData(), "VST3", 4) != 0)
    {
        error = "not a VST3 preset file";
        return false;
    }

    bool loaded = false;
    Vst3ClientVisitor visitor ([&] (const juce::ExtensionsVisitor::VST3Client& client) { loaded = client.setPreset (preset); });
    instance->getExtensions (visitor);

    if (! visitor.visited)
    {
        error = "the plug-in takes no VST3 presets";
        return false;
    }

    if (! loaded)
    {
        error = "the preset is damaged or belongs to another plug-in";
        return false;
    }

    // Loading a preset bypasses the host's copy of the parameter values; a state round trip
    // through the host refreshes it from the plug-in.
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    return true;
}
} // namespace orvane::render
