#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace orvane::render
{
/** A short synthetic stereo mix (drums, bass, chords; a quiet intro, then the full band), the same
    on every run, for trying the plug-in without a file at hand. */
juce::AudioBuffer<float> makeDemoMix (double sampleRate, double seconds = 12.0);
} // namespace orvane::render
