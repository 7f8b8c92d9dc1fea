#include "Lv2Host.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace orvane::test
{
namespace
{
constexpr const char* patchWritable = "http://lv2plug.in/ns/ext/patch#writable";
constexpr const char* rdfsLabel = "http://www.w3.org/2000/01/rdf-schema#label";
constexpr const char* presetClass = "http://lv2plug.in/ns/ext/presets#Preset";
constexpr size_t atomBufferBytes = 1 << 16;

struct UridMap
{
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris { "" };

    LV2_URID map (const char* uri)
    {
        const auto found = ids.find (uri);
        if (found != ids.end())
            return found->second;
        uris.emplace_back (uri);
        return ids[uri] = static_cast<LV2_URID> (uris.size() - 1);
    }

    const char* unmap (LV2_URID id) const { return id < uris.size() ? uris[id].c_str() : nullptr; }
};

// Atom sequences are 64-bit aligned.
struct AtomBuffer
{
    std::vector<std::uint64_t> words = std::vector<std::uint64_t> (atomBufferBytes / 8);
    LV2_Atom_Sequence* sequence() { return reinterpret_cast<LV2_Atom_Sequence*> (words.data()); }
};
} // namespace

struct Lv2Host::Impl
{
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    double sampleRate = 48000.0;
    int blockSize = 512;

    UridMap urids;
    LV2_URID_Map mapFeatureData { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<Impl*> (h)->urids.map (uri); } };
    LV2_URID_Unmap unmapFeatureData { this, [] (LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<Impl*> (h)->urids.unmap (id); } };
    std::int32_t blockLength = 512;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature { LV2_URID__map, &mapFeatureData };
    LV2_Feature unmapFeature { LV2_URID__unmap, &unmapFeatureData };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    std::vector<const LV2_Feature*> features;

    std::vector<std::uint32_t> audioIn, audioOut;
    std::vector<std::vector<float>> audioBuffers;
    std::uint32_t atomIn = UINT32_MAX, atomOut = UINT32_MAX, latencyPort = UINT32_MAX;
    AtomBuffer atomInBuffer, atomOutBuffer;
    std::vector<float> controls;
    std::vector<std::pair<LV2_URID, float>> pendingSets;
    std::vector<std::pair<std::string, float>> written;

    ~Impl()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
        if (world != nullptr)
            lilv_world_free (world);
    }

    LilvNode* uri (const char* text) const { return lilv_new_uri (world, text); }

    void resetAtomPorts()
    {
        auto* in = atomInBuffer.sequence();
        in->atom.type = urids.map (LV2_ATOM__Sequence);
        in->atom.size = sizeof (LV2_Atom_Sequence_Body);
        in->body.unit = 0;
        in->body.pad = 0;
        auto* out = atomOutBuffer.sequence();
        out->atom.type = urids.map (LV2_ATOM__Chunk);
        out->atom.size = atomBufferBytes - sizeof (LV2_Atom);
    }

    // The input sequence for the next block: the pending patch:Set messages, at its start.
    void writePendingSets()
    {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &mapFeatureData);
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<std::uint8_t*> (atomInBuffer.words.data()), atomBufferBytes);
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        for (const auto& [property, value] : pendingSets)
        {
            lv2_atom_forge_frame_time (&forge, 0);
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, property);
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &object);
        }
        lv2_atom_forge_pop (&forge, &sequence);
        pendingSets.clear();
    }

    // What the plug-in wrote on its notification port in the last block.
    void readWrittenSets()
    {
        const auto set = urids.map (LV2_PATCH__Set);
        const auto propertyKey = urids.map (LV2_PATCH__property);
        const auto valueKey = urids.map (LV2_PATCH__value);
        const auto objectType = urids.map (LV2_ATOM__Object);
        const auto uridType = urids.map (LV2_ATOM__URID);
        const auto floatType = urids.map (LV2_ATOM__Float);
        auto* sequence = atomOutBuffer.sequence();
        if (sequence->atom.type != urids.map (LV2_ATOM__Sequence))
            return;
        LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
        {
            if (event->body.type != objectType)
                continue;
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (object->body.otype != set)
                continue;
            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, propertyKey, &property, valueKey, &value, 0);
            if (property == nullptr || property->type != uridType || value == nullptr || value->type != floatType)
                continue;
            const auto* uri = urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
            written.emplace_back (uri != nullptr ? uri : "", reinterpret_cast<const LV2_Atom_Float*> (value)->body);
        }
    }

    static void setPortValue (const char*, void*, const void*, std::uint32_t, std::uint32_t) {}
};

Lv2Host::Lv2Host() : impl (std::make_unique<Impl>()) {}
Lv2Host::~Lv2Host() = default;

std::unique_ptr<Lv2Host> Lv2Host::load (const std::string& bundleDir, const std::string& pluginUri, double sampleRate,
                                        int blockSize, std::string& error)
{
    std::unique_ptr<Lv2Host> host (new Lv2Host());
    auto& d = *host->impl;
    d.sampleRate = sampleRate;
    d.blockSize = blockSize;
    d.blockLength = blockSize;
    d.world = lilv_world_new();

    // The system's specifications (for the state and preset vocabularies) plus our bundle only.
    lilv_world_load_specifications (d.world);
    lilv_world_load_plugin_classes (d.world);
    auto path = bundleDir;
    if (path.empty() || path.back() != '/')
        path += '/';
    auto* bundleNode = lilv_new_file_uri (d.world, nullptr, path.c_str());
    lilv_world_load_bundle (d.world, bundleNode);
    lilv_node_free (bundleNode);

    auto* uriNode = d.uri (pluginUri.c_str());
    d.plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (d.world), uriNode);
    lilv_node_free (uriNode);
    if (d.plugin == nullptr)
    {
        error = "no plug-in " + pluginUri + " in " + bundleDir;
        return {};
    }

    d.options = {
        { LV2_OPTIONS_INSTANCE, 0, d.urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (std::int32_t), d.urids.map (LV2_ATOM__Int), &d.blockLength },
        { LV2_OPTIONS_INSTANCE, 0, d.urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (std::int32_t), d.urids.map (LV2_ATOM__Int), &d.blockLength },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    d.optionsFeature.data = d.options.data();
    d.features = { &d.mapFeature, &d.unmapFeature, &d.optionsFeature, &d.boundedFeature, nullptr };

    d.instance = lilv_plugin_instantiate (d.plugin, sampleRate, d.features.data());
    if (d.instance == nullptr)
    {
        error = "the plug-in did not instantiate";
        return {};
    }

    auto* audioClass = d.uri (LV2_CORE__AudioPort);
    auto* controlClass = d.uri (LV2_CORE__ControlPort);
    auto* atomClass = d.uri (LV2_ATOM__AtomPort);
    auto* inputClass = d.uri (LV2_CORE__InputPort);
    auto* latencyDesignation = d.uri (LV2_CORE__latency);
    auto* designationPredicate = d.uri (LV2_CORE__designation);

    const auto numPorts = lilv_plugin_get_num_ports (d.plugin);
    d.controls.assign (numPorts, 0.0f);
    d.audioBuffers.resize (numPorts);
    for (std::uint32_t i = 0; i < numPorts; ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (d.plugin, i);
        const bool input = lilv_port_is_a (d.plugin, port, inputClass);
        if (lilv_port_is_a (d.plugin, port, audioClass))
        {
            (input ? d.audioIn : d.audioOut).push_back (i);
            d.audioBuffers[i].assign (static_cast<size_t> (blockSize), 0.0f);
            lilv_instance_connect_port (d.instance, i, d.audioBuffers[i].data());
        }
        else if (lilv_port_is_a (d.plugin, port, atomClass))
        {
            (input ? d.atomIn : d.atomOut) = i;
            lilv_instance_connect_port (d.instance, i, input ? d.atomInBuffer.words.data() : d.atomOutBuffer.words.data());
        }
        else if (lilv_port_is_a (d.plugin, port, controlClass))
        {
            LilvNode* defaultValue = nullptr;
            lilv_port_get_range (d.plugin, port, &defaultValue, nullptr, nullptr);
            d.controls[i] = defaultValue != nullptr ? lilv_node_as_float (defaultValue) : 0.0f;
            lilv_node_free (defaultValue);
            auto* designation = lilv_port_get (d.plugin, port, designationPredicate);
            if (! input && designation != nullptr && lilv_node_equals (designation, latencyDesignation))
                d.latencyPort = i;
            lilv_node_free (designation);
            lilv_instance_connect_port (d.instance, i, &d.controls[i]);
        }
    }
    for (auto* node : { audioClass, controlClass, atomClass, inputClass, latencyDesignation, designationPredicate })
        lilv_node_free (node);

    if (d.audioIn.size() != 2 || d.audioOut.size() != 2)
    {
        error = "the plug-in is not stereo in and out";
        return {};
    }

    lilv_instance_activate (d.instance);
    return host;
}

std::vector<Lv2Parameter> Lv2Host::parameters() const
{
    auto& d = *impl;
    std::vector<Lv2Parameter> result;
    auto* writable = d.uri (patchWritable);
    auto* label = d.uri (rdfsLabel);
    auto* minimum = d.uri (LV2_CORE__minimum);
    auto* maximum = d.uri (LV2_CORE__maximum);
    auto* defaultValue = d.uri (LV2_CORE__default);
    auto* nodes = lilv_world_find_nodes (d.world, lilv_plugin_get_uri (d.plugin), writable, nullptr);
    LILV_FOREACH (nodes, i, nodes)
    {
        const auto* node = lilv_nodes_get (nodes, i);
        Lv2Parameter p;
        p.uri = lilv_node_as_uri (node);
        auto get = [&] (const LilvNode* predicate) { return lilv_world_get (d.world, node, predicate, nullptr); };
        if (auto* v = get (label)) { p.label = lilv_node_as_string (v); lilv_node_free (v); }
        if (auto* v = get (minimum)) { p.minimum = lilv_node_as_float (v); lilv_node_free (v); }
        if (auto* v = get (maximum)) { p.maximum = lilv_node_as_float (v); lilv_node_free (v); }
        if (auto* v = get (defaultValue)) { p.defaultValue = lilv_node_as_float (v); lilv_node_free (v); }
        result.push_back (p);
    }
    lilv_nodes_free (nodes);
    for (auto* n : { writable, label, minimum, maximum, defaultValue })
        lilv_node_free (n);
    return result;
}

std::map<std::string, std::string> Lv2Host::presets() const
{
    auto& d = *impl;
    std::map<std::string, std::string> result;
    auto* presetNode = d.uri (presetClass);
    auto* label = d.uri (rdfsLabel);
    auto* related = lilv_plugin_get_related (d.plugin, presetNode);
    LILV_FOREACH (nodes, i, related)
    {
        const auto* preset = lilv_nodes_get (related, i);
        lilv_world_load_resource (d.world, preset);
        auto* name = lilv_world_get (d.world, preset, label, nullptr);
        result[lilv_node_as_uri (preset)] = name != nullptr ? lilv_node_as_string (name) : "";
        lilv_node_free (name);
    }
    lilv_nodes_free (related);
    lilv_node_free (presetNode);
    lilv_node_free (label);
    return result;
}

bool Lv2Host::loadPreset (const std::string& presetUri)
{
    auto& d = *impl;
    auto* node = d.uri (presetUri.c_str());
    lilv_world_load_resource (d.world, node);
    auto* state = lilv_state_new_from_world (d.world, &d.mapFeatureData, node);
    lilv_node_free (node);
    if (state == nullptr)
        return false;
    lilv_state_restore (state, d.instance, Impl::setPortValue, nullptr, 0, d.features.data());
    lilv_state_free (state);
    return true;
}

bool Lv2Host::saveState (const std::string& folder, const std::string& fileName)
{
    auto& d = *impl;
    auto* state = lilv_state_new_from_instance (d.plugin, d.instance, &d.mapFeatureData, nullptr, nullptr, nullptr,
                                                folder.c_str(), nullptr, nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                                                d.features.data());
    if (state == nullptr)
        return false;
    const int result = lilv_state_save (d.world, &d.mapFeatureData, &d.unmapFeatureData, state, nullptr, folder.c_str(),
                                        fileName.c_str());
    lilv_state_free (state);
    return result == 0;
}

bool Lv2Host::loadStateFile (const std::string& path)
{
    auto& d = *impl;
    auto* state = lilv_state_new_from_file (d.world, &d.mapFeatureData, nullptr, path.c_str());
    if (state == nullptr)
        return false;
    lilv_state_restore (state, d.instance, Impl::setPortValue, nullptr, 0, d.features.data());
    lilv_state_free (state);
    return true;
}

std::map<std::string, std::string> Lv2Host::storedProperties()
{
    auto& d = *impl;
    struct Store
    {
        Impl* host;
        std::map<std::string, std::string> values;
    } store { &d, {} };

    const auto* iface = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (d.instance, LV2_STATE__interface));
    if (iface == nullptr || iface->save == nullptr)
        return {};
    iface->save (
        lilv_instance_get_handle (d.instance),
        [] (LV2_State_Handle handle, std::uint32_t key, const void* value, size_t size, std::uint32_t, std::uint32_t) -> LV2_State_Status
        {
            auto& s = *static_cast<Store*> (handle);
            std::string text (static_cast<const char*> (value), size);
            while (! text.empty() && text.back() == '\0')
                text.pop_back();
            s.values[s.host->urids.unmap (key)] = text;
            return LV2_STATE_SUCCESS;
        },
        &store, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, d.features.data());
    return store.values;
}

void Lv2Host::process (const std::vector<float>& inL, const std::vector<float>& inR, std::vector<float>& outL,
                       std::vector<float>& outR)
{
    auto& d = *impl;
    const auto total = std::min (inL.size(), inR.size());
    outL.assign (total, 0.0f);
    outR.assign (total, 0.0f);
    for (size_t start = 0; start < total; start += static_cast<size_t> (d.blockSize))
    {
        const auto n = std::min (total - start, static_cast<size_t> (d.blockSize));
        std::copy_n (inL.begin() + static_cast<std::ptrdiff_t> (start), n, d.audioBuffers[d.audioIn[0]].begin());
        std::copy_n (inR.begin() + static_cast<std::ptrdiff_t> (start), n, d.audioBuffers[d.audioIn[1]].begin());
        d.resetAtomPorts();
        d.writePendingSets();
        lilv_instance_run (d.instance, static_cast<std::uint32_t> (n));
        d.readWrittenSets();
        std::copy_n (d.audioBuffers[d.audioOut[0]].begin(), n, outL.begin() + static_cast<std::ptrdiff_t> (start));
        std::copy_n (d.audioBuffers[d.audioOut[1]].begin(), n, outR.begin() + static_cast<std::ptrdiff_t> (start));
    }
}

void Lv2Host::setParameter (const std::string& uri, float plainValue)
{
    impl->pendingSets.emplace_back (impl->urids.map (uri.c_str()), plainValue);
}

std::vector<std::pair<std::string, float>> Lv2Host::takeWrittenParameters()
{
    return std::exchange (impl->written, {});
}

int Lv2Host::latency() const
{
    return impl->latencyPort != UINT32_MAX ? static_cast<int> (impl->controls[impl->latencyPort]) : -1;
}
} // namespace orvane::test
