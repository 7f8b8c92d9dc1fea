// Writes valid state blobs to a folder, as seeds for the state fuzzer:
//   orvane-state-seeds DIR
#include "processor/PluginProcessor.h"

#include <iostream>

namespace
{
void write (OrvaneProcessor& p, const juce::File& dir, const juce::String& name)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    dir.getChildFile (name).replaceWithData (blob.getData(), blob.getSize());
}

void setAll (OrvaneProcessor& p, float normalised)
{
    for (auto* param : p.getParameters())
        param->setValueNotifyingHost (normalised);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: orvane-state-seeds DIR\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File dir = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (! dir.createDirectory())
    {
        std::cerr << "orvane-state-seeds: cannot create " << argv[1] << "\n";
        return 1;
    }

    OrvaneProcessor p;
    write (p, dir, "defaults.bin");
    setAll (p, 0.0f);
    write (p, dir, "all-minimum.bin");
    setAll (p, 1.0f);
    write (p, dir, "all-maximum.bin");
    setAll (p, 0.5f);
    p.setUiScalePercent (125);
    p.setLastSeenVersion ("0.8.1");
    write (p, dir, "editor-properties.bin");
    return 0;
}
