#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvane::test
{
/** One patch parameter as the bundle's Turtle describes it. */
struct Lv2Parameter
{
    std::string uri, label;
    float minimum = 0.0f, maximum = 0.0f, defaultValue = 0.0f;
};

/** A small LV2 host on lilv: loads one plug-in from a bundle, as a Linux DAW does, and runs it
    offline in fixed blocks with the features a DAW gives (URID map, options, bounded blocks). */
class Lv2Host
{
public:
    /** nullptr and a reason when the bundle or the plug-in does not load. */
    static std::unique_ptr<Lv2Host> load (const std::string& bundleDir, const std::string& pluginUri, double sampleRate,
                                          int blockSize, std::string& error);
    ~Lv2Host();

    std::vector<Lv2Parameter> parameters() const;
    /** Preset URI to label, from the bundle. */
    std::map<std::string, std::string> presets() const;

    bool loadPreset (const std::string& presetUri);
    /** Saves the state as a host does (a state bundle in folder) and restores it from there. */
    bool saveState (const std::string& folder, const std::string& fileName);
    bool loadStateFile (const std::string& path);
    /** The properties the plug-in stores through its state interface: key URI to string value. */
    std::map<std::string, std::string> storedProperties();

    /** Sends a parameter a plain value (patch:Set on the control port) with the next block, as a
        host's automation or generic controls do. */
    void setParameter (const std::string& uri, float plainValue);
    /** The patch:Set messages the plug-in wrote on its notification port since the last call, in
        order: parameter URI and plain value. */
    std::vector<std::pair<std::string, float>> takeWrittenParameters();

    /** Plays stereo audio through in blocks of the host's block size; the output keeps the
        plug-in's delay. */
    void process (const std::vector<float>& inL, const std::vector<float>& inR, std::vector<float>& outL,
                  std::vector<float>& outR);
    /** The latency port after the last block. */
    int latency() const;

private:
    Lv2Host();
    struct Impl;
    std::unique_ptr<Impl> impl;
};
} // namespace orvane::test
