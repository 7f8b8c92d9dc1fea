// orvane-presets: writes the factory presets from their table, for the build.
//   orvane-presets --vst3 DIR     DIR/<name>.vstpreset for every preset (older ones removed)
//   orvane-presets --lv2 BUNDLE   BUNDLE/presets.ttl, announced in BUNDLE/manifest.ttl, and the
//                                 framework's dsp.ttl and ui.ttl brought in line with the LV2 schemas
//   orvane-presets --list         the presets, one line each
//   orvane-presets --measure WAV  loudness, true peak, crest and gain reduction of WAV per preset

#include "BundleTurtle.h"
#include "Measure.h"
#include "presets/PresetFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
constexpr const char* presetsTurtleName = "presets.ttl";

bool writeVst3Presets (const juce::File& folder)
{
    if (! folder.createDirectory())
        return false;
    for (const auto& old : folder.findChildFiles (juce::File::findFiles, false, "*.vstpreset"))
        old.deleteFile();

    for (const auto& preset : zav::orvane::factoryPresets())
    {
        const auto file = zav::orvane::makeVstPresetFile (zav::orvane::factoryPresetState (preset), preset.name);
        if (! folder.getChildFile (juce::String (preset.name) + ".vstpreset").replaceWithData (file.getData(), file.getSize()))
            return false;
    }
    return true;
}

bool writeLv2Presets (const juce::File& bundle)
{
    const auto manifest = bundle.getChildFile ("manifest.ttl");
    if (! manifest.existsAsFile())
    {
        std::cerr << "orvane-presets: no manifest.ttl in " << bundle.getFullPathName() << std::endl;
        return false;
    }
    if (! bundle.getChildFile (presetsTurtleName).replaceWithText (zav::orvane::lv2PresetsTurtle(), false, false, "\n"))
        return false;

    // The framework rewrites the manifest on every link; announce the presets once per rewrite.
    const auto entries = zav::orvane::lv2ManifestPresetEntries (presetsTurtleName);
    auto text = manifest.loadFileAsString();
    if (text.contains (entries))
        return true;
    if (! text.endsWith ("\n"))
        text << "\n";
    return manifest.replaceWithText (text + "\n" + entries, false, false, "\n");
}

// The project behind the plug-in, as LV2 hosts show its author. Its page is the LV2 URI's parent.
Lv2Project orvaneProject()
{
    Lv2Project project;
    project.uri = zav::orvane::lv2PluginUri().upToLastOccurrenceOf ("/", false, false);
    project.name = JucePlugin_Name;
    project.summary = "Stereo mastering channel strip";
    project.licence = "http://spdx.org/licenses/GPL-3.0-or-later";
    project.version = JucePlugin_VersionString;
    project.vendor = JucePlugin_Manufacturer;
    project.vendorWebsite = ORVANE_VENDOR_WEBSITE;
    project.vendorEmail = ORVANE_VENDOR_EMAIL;
    return project;
}

bool writeLv2Bundle (const juce::File& bundle)
{
    return writeLv2Presets (bundle) && tidyLv2Bundle (bundle, zav::orvane::lv2PluginUri(), orvaneProject());
}

int run (const juce::StringArray& args)
{
    if (args.size() == 1 && args[0] == "--list")
    {
        for (const auto& preset : zav::orvane::factoryPresets())
            std::cout << preset.name << ": " << preset.summary << "\n";
        return 0;
    }
    if (args.size() == 2 && args[0] == "--vst3")
        return writeVst3Presets (juce::File::getCurrentWorkingDirectory().getChildFile (args[1])) ? 0 : 1;
    if (args.size() == 2 && args[0] == "--measure")
        return measureFactoryPresets (juce::File::getCurrentWorkingDirectory().getChildFile (args[1])) ? 0 : 1;
    if (args.size() == 2 && args[0] == "--lv2")
        return writeLv2Bundle (juce::File::getCurrentWorkingDirectory().getChildFile (args[1])) ? 0 : 1;

    std::cerr << "usage: orvane-presets --vst3 DIR | --lv2 BUNDLE | --list | --measure WAV" << std::endl;
    return 2;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));
    const auto result = run (args);
    if (result == 1)
        std::cerr << "orvane-presets: could not write the presets" << std::endl;
    return result;
}
