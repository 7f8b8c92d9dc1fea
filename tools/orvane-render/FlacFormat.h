#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace orvane::render
{
/** FLAC through the system's libFLAC (the shared code is built without a FLAC codec). */
std::unique_ptr<juce::AudioFormat> createFlacFormat();
} // namespace orvane::render
