#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace orvane::render
{
/** One of the plug-in's own parameters as a VST3 host sees it, named by the plug-in's string ID. */
struct HostedParameter
{
    enum class Kind
    {
        continuous,
        toggle,
        choice
    };

    juce::String id;
    juce::AudioProcessorParameter* parameter = nullptr;
    Kind kind = Kind::continuous;
    double minimum = 0.0; // plain units (a choice counts its entries from 0)
    double maximum = 1.0;
};

/** What became of a plain value handed to setPlainValue. */
struct SetResult
{
    double applied = 0.0; // the plain value the parameter received
    bool clamped = false; // the value lay outside the parameter's range
};

/** A VST3 bundle loaded through the framework's plug-in hosting, as a DAW loads it. */
class HostedPlugin
{
public:
    /** Loads the first plug-in in the bundle; nullptr and a one-line reason when that fails. */
    static std::unique_ptr<HostedPlugin> load (const juce::File& bundle, double sampleRate, int blockSize,
                                               juce::String& error);
    ~HostedPlugin();

    juce::AudioPluginInstance& getInstance() noexcept { return *instance; }
    const juce::PluginDescription& getDescription() const noexcept { return description; }

    /** The latency the plug-in reports right now, asked through its VST3 audio-processor interface
        as a DAW asks after a restart request. The framework's host learns of a change only later,
        through its message loop, so straight after prepareToPlay its own figure can be stale. */
    int queryLatencySamples();

    /** The plug-in's own parameters in the host's order (the host-side bypass is not one of them). */
    const std::vector<HostedParameter>& getParameters() const noexcept { return parameters; }
    const HostedParameter* findParameter (const juce::String& id) const;

    /** Sets a parameter from a value in its own units (a switch takes 0 or 1, a choice its index). */
    SetResult setPlainValue (const HostedParameter& parameter, double plainValue);
    double getPlainValue (const HostedParameter& parameter) const;

    /** The host's text for a normalised value, with the unit label. */
    static juce::String getValueText (const HostedParameter& parameter, float normalisedValue);

    /** The plug-in's state as a standard VST3 preset file (.vstpreset). */
    juce::MemoryBlock savePreset();
    /** Restores a .vstpreset; false with a reason, and nothing changed, when it does not apply. */
    bool loadPreset (const juce::MemoryBlock& preset, juce::String& error);

private:
    HostedPlugin() = default;
    void buildParameterList();

    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::vector<HostedParameter> parameters;
};

/** The module binary inside a VST3 bundle folder (Contents/<arch>-linux/<name>.so or
    Contents/<arch>-win/<name>.vst3); a file is its own module. Empty when the bundle holds none. */
juce::File vst3ModuleBinary (const juce::File& bundle);

/** Parses a whole string as a finite number; false for anything else ("", "4x", "nan", "1e999"). */
bool parseNumber (const juce::String& text, double& value);

/** The string IDs of the parameters in a framework plug-in's state blob (its parameter tree). */
juce::StringArray parameterIdsInState (const void* data, size_t size);
} // namespace orvane::render
