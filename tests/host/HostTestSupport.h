#pragma once

#include "HostedPlugin.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace orvane::test
{
/** The bundle the build made (ctest passes it in ORVANE_VST3). */
juce::File builtBundle();

/** The render tool next to it (in ORVANE_BINARY_DIR). */
juce::File renderTool();

/** The built bundle loaded through the framework's VST3 hosting, as a DAW loads it. */
std::unique_ptr<render::HostedPlugin> loadHosted (double sampleRate = 48000.0, int blockSize = 512);

/** Runs the host's message loop until the latency it knows of is `expected` or the time is up;
    returns the host's figure. The plug-in's report travels through its own message thread. */
int waitForHostLatency (juce::AudioPluginInstance& instance, int expected, int timeoutMs = 5000);

/** A folder of scratch files, removed with everything in it. */
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    juce::File operator[] (const juce::String& name) const { return folder.getChildFile (name); }
    const juce::File& get() const noexcept { return folder; }

private:
    juce::File folder;
};

struct ToolRun
{
    int exitCode = -1;
    juce::String output; // standard output and error together

    /** The lines the tool wrote itself, without the framework's debug-build chatter. */
    juce::StringArray lines() const;
};

ToolRun runTool (const juce::StringArray& args);

/** Writes a file in the format its extension names; 32 bits means float. */
void writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits);

struct AudioFileContents
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    int bits = 0;
    bool isFloat = false;
    juce::String format;
};

AudioFileContents readAudioFile (const juce::File& file);
} // namespace orvane::test
