#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <vector>

namespace orvane::render
{
/** Mixes with one planted fault each, for checking what the assistant proposes. Each starts from
    the same kind of arrangement (drums, bass, chords, a noise-like top), equalised onto the
    assistant's own target curve so that only the planted fault stands out. Built from IEEE
    arithmetic and the chain's maths functions: the same bits on every platform. */
struct TestMixInfo
{
    const char* name; // also the file name, without ".wav"
    const char* fault;
};

const std::vector<TestMixInfo>& testMixes();

constexpr double testMixSeconds = 12.0;
constexpr double testMixRate = 48000.0;

/** One mix by name; empty for an unknown name. */
juce::AudioBuffer<float> makeTestMix (const juce::String& name, double sampleRate = testMixRate,
                                      double seconds = testMixSeconds);

/** Writes every mix as NAME.wav (24-bit, 48 kHz) into folder, printing a line per file; the
    tool's hidden --make-test-mixes. Returns the exit status. */
int writeTestMixes (const juce::File& folder);
} // namespace orvane::render
