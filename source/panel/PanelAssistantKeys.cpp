#include "panel/MfdChannelPanel.h"

#include "processor/PluginProcessor.h"

// The two assistant keys in the top bar's free right end: ASSIST opens the card, A/B switches the
// level-matched compare without it.
namespace
{
constexpr float spareWidth = 140.0f; // the top bar's right end, which nothing else uses
constexpr float assistKeyWidth = 80.0f;
constexpr float keyGap = 6.0f;
const juce::Colour green { 0xff3bf58e };
const juce::Colour magenta { 0xffff4fd8 };
} // namespace

void MfdChannelPanel::setUpAssistantKeys()
{
    assistKey.activeColour = green;
    assistKey.onClick = [this]
    {
        if (onShowAssistant)
            onShowAssistant();
    };
    assistKey.setTooltip ("The mastering assistant: listens to the mix, proposes a setting and says why.");
    compareKey.activeColour = magenta;
    compareKey.onClick = [this]
    {
        processor.setLevelMatchedCompare (! processor.isLevelMatchedCompare());
        tickAssistantKeys();
    };
    compareKey.setTooltip ("Level-matched compare: the unprocessed mix at the processed output's loudness.");
    addAndMakeVisible (assistKey);
    addAndMakeVisible (compareKey);
}

void MfdChannelPanel::layoutAssistantKeys()
{
    auto spare = topBarArea.withLeft (topBarArea.getRight() - juce::jmin (spareWidth, topBarArea.getWidth()))
                     .reduced (4.0f, 5.0f);
    assistKey.setBounds (spare.removeFromLeft (juce::jmin (assistKeyWidth, spare.getWidth())).toNearestInt());
    spare.removeFromLeft (juce::jmin (keyGap, spare.getWidth()));
    compareKey.setBounds (spare.toNearestInt());
}

void MfdChannelPanel::tickAssistantKeys()
{
    // Lit while listening, and while comparing: a state the ear must not forget.
    const bool listening = processor.assistant.getPhase() == MixAssistant::Phase::listening;
    if (assistKey.active != listening)
    {
        assistKey.active = listening;
        assistKey.repaint();
    }
    const bool comparing = processor.isLevelMatchedCompare();
    if (compareKey.active != comparing)
    {
        compareKey.active = comparing;
        compareKey.repaint();
    }
}
