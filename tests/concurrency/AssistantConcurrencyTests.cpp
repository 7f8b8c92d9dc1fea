// The assistant while a host plays: the audio thread feeds the listening queue and the compare,
// the worker analyses and proposes, and the message thread clicks through the card. Built with
// ThreadSanitizer by the hardening script.
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

TEST (Concurrency, AssistantListensProposesAndComparesWhileAudioRuns)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    OrvaneProcessor processor;
    processor.setPlayConfigDetails (2, 2, rate, block);
    processor.prepareToPlay (rate, block);
    processor.setLastSeenVersion (OrvaneProcessor::versionString);
    auto* editor = new OrvaneEditor (processor);
    editor->channelPanel.assistKey.onClick();
    auto& card = editor->assistantCard;

    std::atomic<bool> stop { false }, outputFinite { true };
    std::atomic<int> audioBlocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        std::int64_t t = 0;
        while (! stop.load())
        {
            for (int i = 0; i < block; ++i, ++t)
            {
                const float s = 0.5f * std::sin (0.013f * (float) t) + 0.2f * std::sin (0.21f * (float) t);
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, 0.7f * s);
            }
            processor.processBlock (buffer, midi);
            for (int i = 0; i < block; ++i)
                if (! std::isfinite (buffer.getSample (0, i)) || ! std::isfinite (buffer.getSample (1, i)))
                    outputFinite = false;
            ++audioBlocks;
        }
    });

    // Rounds of listen, stop, apply, compare and revert, as fast as a hurried user, for at least
    // three seconds.
    int rounds = 0, proposals = 0;
    const auto start = juce::Time::getMillisecondCounter();
    while (juce::Time::getMillisecondCounter() - start < 3000 || rounds < 3)
    {
        card.listenButton.onClick(); // LISTEN
        orvane::hosting::runMessageLoop (300 + 100 * (rounds % 3));
        // Every other round long enough for a proposal, however slow the build runs the audio.
        for (int i = 0; i < 3000 && rounds % 2 == 0 && processor.assistant.secondsHeard() < 4.0; ++i)
            orvane::hosting::runMessageLoop (10);
        card.compareButton.onClick();
        card.listenButton.onClick(); // STOP
        for (int i = 0; i < 500 && processor.assistant.getPhase() == MixAssistant::Phase::proposing; ++i)
            orvane::hosting::runMessageLoop (10);
        if (processor.assistant.getPhase() == MixAssistant::Phase::ready)
            ++proposals;
        card.applyButton.onClick();
        card.intentButtons[(size_t) (rounds % 3)].onClick();
        orvane::hosting::runMessageLoop (50);
        card.compareButton.onClick();
        card.revertButton.onClick();
        auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        ++rounds;
    }

    stop = true;
    audio.join();
    processor.editorBeingDeleted (editor);
    delete editor;

    EXPECT_TRUE (outputFinite.load());
    EXPECT_GT (audioBlocks.load(), 10);
    EXPECT_GE (rounds, 3);
    EXPECT_EQ (processor.assistant.getPhase() == MixAssistant::Phase::proposing, false);
    EXPECT_GE (proposals, 1) << "the long rounds propose, so apply and revert run against the audio";
    std::cout << rounds << " rounds, " << proposals << " proposals, " << audioBlocks.load() << " blocks\n";
}
