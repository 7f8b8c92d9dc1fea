#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace orvane::render
{
/** The file formats the tool reads and writes: WAV, AIFF and FLAC. */
class AudioFiles
{
public:
    AudioFiles();

    /** Opens a file by its content, whatever its name; nullptr and a one-line reason otherwise. */
    std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file, juce::String& error);

    /** The format an output file gets from its extension, nullptr for an unknown one. */
    juce::AudioFormat* formatForOutput (const juce::File& file);

    juce::AudioFormatManager& getManager() noexcept { return manager; }

private:
    juce::AudioFormatManager manager;
};

/** The output's sample format: what --bits asks for ("16", "24", "32f"), else the input's where
    the output format can hold it. False with a reason when the request cannot be met. */
bool chooseOutputBits (juce::AudioFormat& format, int inputBits, bool inputIsFloat, const juce::String& requested,
                       int& bits, juce::String& error, juce::String& warning);

/** "24-bit", "32-bit float", ... */
juce::String describeBits (int bits, bool isFloat);
} // namespace orvane::render
