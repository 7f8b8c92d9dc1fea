#pragma once

#include "FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

class OrvaneProcessor;

namespace zav::orvane
{
/** Puts every parameter at its default, then the preset's settings on top, as a host would set
    them. False when the preset names a parameter the processor does not have. */
bool applyFactoryPreset (OrvaneProcessor& processor, const FactoryPreset& preset);

/** The plug-in's state blob for a preset, as a fresh instance with the preset applied saves it.
    The release is recorded as seen, so loading a preset does not bring back the first-run card. */
juce::MemoryBlock factoryPresetState (const FactoryPreset& preset);

/** A VST3 preset file (.vstpreset) holding the state blob, laid out as a VST3 host saves one for
    this plug-in, with the preset's name in its meta information. */
juce::MemoryBlock makeVstPresetFile (const juce::MemoryBlock& stateBlob, const juce::String& presetName);

/** The plug-in's LV2 URI, and the URI of a factory preset under it. */
juce::String lv2PluginUri();
juce::String lv2PresetUri (const FactoryPreset& preset);

/** Turtle describing every factory preset (presets.ttl in the bundle), and the lines the bundle's
    manifest needs to announce them. */
juce::String lv2PresetsTurtle();
juce::String lv2ManifestPresetEntries (const juce::String& presetsFileName);
} // namespace zav::orvane
