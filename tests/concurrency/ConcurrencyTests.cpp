// Every thread a host runs at once: audio, parameter automation, state save/restore, and the
// message thread painting the open editor. Built with ThreadSanitizer by the hardening script.
#include "panel/MfdChannelPanel.h"
#include "processor/PluginProcessor.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

TEST (Concurrency, AudioAutomationStateAndEditorRunTogether)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    OrvaneProcessor processor;
    processor.setPlayConfigDetails (2, 2, rate, block);
    processor.prepareToPlay (rate, block);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);
    MfdChannelPanel* panel = nullptr;
    for (auto* child : editor->getChildren())
        if (auto* p = dynamic_cast<MfdChannelPanel*> (child))
            panel = p;
    ASSERT_NE (panel, nullptr);

    std::atomic<bool> stop { false };
    std::atomic<int> audioBlocks { 0 }, parameterChanges { 0 }, stateRoundTrips { 0 };
    std::atomic<bool> outputFinite { true };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        std::int64_t t = 0;
        while (! stop.load())
        {
            for (int i = 0; i < block; ++i, ++t)
            {
                const float s = 0.6f * std::sin (0.013f * (float) t) + 0.3f * std::sin (0.21f * (float) t);
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, 0.8f * s);
            }
            processor.processBlock (buffer, midi);
            for (int i = 0; i < block; ++i)
                if (! std::isfinite (buffer.getSample (0, i)))
                    outputFinite = false;
            ++audioBlocks;
        }
    });

    std::thread automation ([&] {
        std::mt19937 rng (17);
        const auto& params = processor.getParameters();
        while (! stop.load())
        {
            auto* p = params[(int) (rng() % (unsigned) params.size())];
            p->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (rng));
            ++parameterChanges;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    std::thread state ([&] {
        while (! stop.load())
        {
            juce::MemoryBlock blob;
            processor.getStateInformation (blob);
            processor.setStateInformation (blob.getData(), (int) blob.getSize());
            ++stateRoundTrips;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    });

    // This thread is the message thread: the editor's own 60 Hz timer ticks the console while the
    // loop runs, and each pass paints the whole window.
    editor->setSize (editor->getWidth(), editor->getHeight());
    // At least three seconds and twenty full paints (slow under ThreadSanitizer), two minutes at most.
    const auto start = juce::Time::getMillisecondCounter();
    int paints = 0;
    for (;;)
    {
        const auto elapsed = juce::Time::getMillisecondCounter() - start;
        if (elapsed > 120000 || (elapsed >= 3000 && paints >= 20))
            break;
        orvane::hosting::runMessageLoop (16);
        // The pages that read the most of what the audio thread publishes, in turn: the compressor's,
        // and the meter page in loudness mode, where each later click restarts the measurement.
        if (paints % 10 == 0)
            panel->setPage (paints % 20 == 0 ? MfdChannelPanel::Meter : MfdChannelPanel::Comp);
        if (paints % 20 == 0)
            panel->lufsButton.onClick();
        auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        ++paints;
    }

    stop = true;
    audio.join();
    automation.join();
    state.join();
    processor.editorBeingDeleted (editor.get());
    editor.reset();

    EXPECT_TRUE (outputFinite.load());
    EXPECT_GT (audioBlocks.load(), 10);
    EXPECT_GT (parameterChanges.load(), 10);
    EXPECT_GT (stateRoundTrips.load(), 10);
    EXPECT_GE (paints, 20);
}
