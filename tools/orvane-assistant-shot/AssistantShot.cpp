// Pictures the assistant's card the way a user meets it: the editor at 100 %, after listening to
// the demo mix through the processor and asking for a streaming master, to a PNG file.
//
//   orvane-assistant-shot [output.png]      (default: docs/screenshots/orvane-assistant.png)

#include "DemoMix.h"
#include "common/Environment.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

int main (int argc, char** argv)
{
    // Software painting needs no screen; without one the picture does not depend on a display.
    orvane::tools::unsetEnvironmentVariable ("DISPLAY");
    juce::ScopedJuceInitialiser_GUI juce;

    constexpr double rate = 48000.0;
    constexpr int block = 800; // one 60 Hz frame
    OrvaneProcessor processor;
    processor.setPlayConfigDetails (2, 2, rate, block);
    processor.prepareToPlay (rate, block);
    processor.setLastSeenVersion (OrvaneProcessor::versionString);
    processor.setUiScalePercent (100);

    auto* editor = new OrvaneEditor (processor);
    editor->channelPanel.assistKey.onClick();
    editor->assistantCard.listenButton.onClick();

    // The demo as a host would play it, the console ticking along.
    const auto mix = orvane::render::makeDemoMix (rate);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (int start = 0; start + block <= mix.getNumSamples(); start += block)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, mix, ch, start, block);
        processor.processBlock (buffer, midi);
        editor->channelPanel.tick();
        // Keep pace with the worker so nothing is missed on a busy machine.
        while (processor.assistant.secondsHeard() < (start + block) / rate - 1.0)
            juce::Thread::sleep (1);
    }

    editor->assistantCard.listenButton.onClick(); // STOP
    for (int i = 0; i < 20000 && processor.assistant.getPhase() == MixAssistant::Phase::proposing; ++i)
        juce::Thread::sleep (1);
    if (processor.assistant.getPhase() != MixAssistant::Phase::ready)
    {
        std::cerr << "no proposal: " << processor.assistant.message() << "\n";
        processor.editorBeingDeleted (editor);
        delete editor;
        return 1;
    }
    editor->assistantCard.refresh();
    editor->channelPanel.tick();

    const juce::File file =
        juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "docs/screenshots/orvane-assistant.png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    int status = 0;
    {
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        if (! out.openedOk() || ! png.writeImageToStream (image, out))
        {
            std::cerr << "could not write " << file.getFullPathName() << "\n";
            status = 1;
        }
    }
    if (status == 0)
        std::cout << file.getFullPathName() << "\n";
    processor.editorBeingDeleted (editor);
    delete editor;
    return status;
}
