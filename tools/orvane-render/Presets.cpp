#include "Presets.h"

#include "presets/PresetFiles.h"

namespace orvane::render
{
juce::String describeFactoryPresets()
{
    const auto& presets = zav::orvane::factoryPresets();
    int width = 0;
    for (const auto& preset : presets)
        width = std::max (width, juce::String (preset.name).length());

    juce::String text;
    for (const auto& preset : presets)
        text << juce::String (preset.name).paddedRight (' ', width) << "  " << preset.summary << "\n";
    return text;
}

bool factoryPresetExists (const juce::String& name)
{
    return zav::orvane::findFactoryPreset (name.toStdString()) != nullptr;
}

bool loadFactoryPreset (HostedPlugin& plugin, const juce::String& name, juce::String& error)
{
    const auto* preset = zav::orvane::findFactoryPreset (name.toStdString());
    if (preset == nullptr)
    {
        error = "no factory preset '" + name + "' (see --list-presets)";
        return false;
    }

    const auto file = zav::orvane::makeVstPresetFile (zav::orvane::factoryPresetState (*preset), preset->name);
    juce::String reason;
    if (! plugin.loadPreset (file, reason))
    {
        error = "factory preset '" + juce::String (preset->name) + "': " + reason;
        return false;
    }
    return true;
}
} // namespace orvane::render
