#include "AudioFiles.h"

#include "FlacFormat.h"

namespace orvane::render
{
AudioFiles::AudioFiles()
{
    manager.registerFormat (new juce::WavAudioFormat(), true);
    manager.registerFormat (new juce::AiffAudioFormat(), false);
    manager.registerFormat (createFlacFormat().release(), false);
}

std::unique_ptr<juce::AudioFormatReader> AudioFiles::openReader (const juce::File& file, juce::String& error)
{
    const auto name = "'" + file.getFullPathName() + "'";
    if (file.isDirectory())
    {
        error = "cannot read " + name + ": it is a folder";
        return {};
    }
    if (! file.existsAsFile())
    {
        error = "cannot read " + name + ": no such file";
        return {};
    }

    auto stream = file.createInputStream();
    if (stream == nullptr || stream->failedToOpen())
    {
        error = "cannot read " + name + ": " + (stream != nullptr ? stream->getStatus().getErrorMessage() : juce::String ("cannot open it"));
        return {};
    }

    std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (std::move (stream)));
    if (reader == nullptr)
        error = name + " is not a WAV, AIFF or FLAC file";

    return reader;
}

juce::AudioFormat* AudioFiles::formatForOutput (const juce::File& file)
{
    return manager.findFormatForFileExtension (file.getFileExtension());
}

juce::String describeBits (int bits, bool isFloat)
{
    return juce::String (bits) + (isFloat ? "-bit float" : "-bit");
}

bool chooseOutputBits (juce::AudioFormat& format, int inputBits, bool inputIsFloat, const juce::String& requested,
                       int& bits, juce::String& error, juce::String& warning)
{
    const auto depths = format.getPossibleBitDepths();
    // The framework writes every 32-bit WAV as float and offers 32 bits in no other format.
    const bool canFloat = depths.contains (32) && dynamic_cast<juce::WavAudioFormat*> (&format) != nullptr;
    const auto formatName = format.getFormatName().upToFirstOccurrenceOf (" ", false, false);

    if (requested.isNotEmpty())
    {
        if (requested == "32f")
        {
            if (! canFloat)
            {
                error = formatName + " files cannot hold 32-bit float samples; use --bits 16 or 24";
                return false;
            }
            bits = 32;
            return true;
        }

        bits = requested.getIntValue();
        if (! depths.contains (bits))
        {
            error = formatName + " files cannot hold " + describeBits (bits, false) + " samples";
            return false;
        }
        return true;
    }

    if (inputIsFloat || inputBits == 32)
    {
        if (canFloat)
        {
            bits = 32;
            if (! inputIsFloat)
                warning = "32-bit integer input is written as 32-bit float";
        }
        else
        {
            bits = 24;
            warning = formatName + " files cannot hold " + describeBits (inputBits, inputIsFloat) + " samples; writing 24-bit";
        }
        return true;
    }

    if (depths.contains (inputBits))
    {
        bits = inputBits;
        return true;
    }

    // The nearest depth that loses nothing, else the deepest there is.
    bits = depths.isEmpty() ? 24 : depths.getLast();
    for (auto d : depths)
        if (d >= inputBits && ! (canFloat && d == 32))
        {
            bits = d;
            break;
        }
    if (canFloat && bits == 32)
        bits = 24;
    warning = formatName + " files cannot hold " + describeBits (inputBits, false) + " samples; writing "
              + describeBits (bits, false);
    return true;
}
} // namespace orvane::render
