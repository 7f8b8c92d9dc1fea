// The shared code is built without the framework's FLAC codec, because Debian ships the framework
// without its bundled copy of libFLAC. This unit compiles the framework's own FLAC reader and writer
// once more, against the system libFLAC, for the tool alone.
#include <juce_audio_formats/juce_audio_formats.h>

// The codec's declarations sit inside the framework namespace; the C headers it needs must already
// be in the global one so that only libFLAC's own names land in there.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <sys/types.h>

#undef JUCE_USE_FLAC
#define JUCE_USE_FLAC 1
#define JUCE_INCLUDE_FLAC_CODE 0

#include <juce_audio_formats/codecs/juce_FlacAudioFormat.h>
#include <juce_audio_formats/codecs/juce_FlacAudioFormat.cpp>

#include "FlacFormat.h"

namespace orvane::render
{
std::unique_ptr<juce::AudioFormat> createFlacFormat()
{
    return std::make_unique<juce::FlacAudioFormat>();
}
} // namespace orvane::render
