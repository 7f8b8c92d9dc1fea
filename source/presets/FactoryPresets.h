#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zav::orvane
{
/** One parameter of a factory preset, in the parameter's own units (a switch 0 or 1, a choice its
    index). */
struct PresetSetting
{
    const char* id;
    float value;
};

/** A named starting point: every parameter at its default except the settings listed. */
struct FactoryPreset
{
    const char* name;    // shown in hosts' preset browsers and used as the file name
    const char* summary; // one line for listings
    std::vector<PresetSetting> settings;
};

/** The factory presets, in the order browsers list them. The build writes the VST3 preset files
    and the LV2 bundle's presets from this table; the render tool reads it directly. */
const std::vector<FactoryPreset>& factoryPresets();

/** Lower case, words joined by hyphens: "Bass-Heavy Mix" gives "bass-heavy-mix". */
std::string presetSlug (std::string_view name);

/** The preset whose name or slug matches, ignoring case; nullptr when there is none. */
const FactoryPreset* findFactoryPreset (std::string_view nameOrSlug);
} // namespace zav::orvane
