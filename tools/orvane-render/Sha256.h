#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace orvane::render
{
/** SHA-256 (FIPS 180-4), for the settings digest of a render: the same bytes give the same text on
    every machine, whatever its byte order. */
class Sha256
{
public:
    Sha256();
    void add (const void* data, size_t size);
    void add (const juce::String& text) { add (text.toRawUTF8(), text.getNumBytesAsUTF8()); }
    /** The digest as 64 lower-case hex digits; the object is spent afterwards. */
    juce::String finish();

    /** The digest of a whole file's contents; empty when it cannot be read. */
    static juce::String ofFile (const juce::File& file);
    static juce::String of (const juce::String& text);

private:
    void compress (const std::uint8_t* block);

    std::array<std::uint32_t, 8> state;
    std::array<std::uint8_t, 64> pending {};
    size_t pendingSize = 0;
    std::uint64_t totalBytes = 0;
};
} // namespace orvane::render
