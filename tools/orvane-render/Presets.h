#pragma once

#include "HostedPlugin.h"

namespace orvane::render
{
/** The factory presets, one per line: name and what it is for. */
juce::String describeFactoryPresets();

/** Whether a factory preset has this name (or its hyphenated form, any case). */
bool factoryPresetExists (const juce::String& name);

/** Loads a factory preset (by name or its hyphenated form, any case) into the hosted plug-in the
    way a host loads the shipped preset file; false with a reason when it does not exist or apply. */
bool loadFactoryPreset (HostedPlugin& plugin, const juce::String& name, juce::String& error);
} // namespace orvane::render
