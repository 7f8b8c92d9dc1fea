#pragma once

#include <juce_core/juce_core.h>

/** Plays a WAV file through the processor with each factory preset (and the defaults) and prints
    loudness, true peak, crest factor and gain reduction per preset: the numbers the presets were
    chosen by. False when the file cannot be read. */
bool measureFactoryPresets (const juce::File& wavFile);
