// The assistant's card in the editor: opened from the console's key, following the assistant
// through listening and the proposal, and its keys acting on the processor.

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "support/AssistantMix.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct EditorDeleter
{
    OrvaneProcessor* processor;
    void operator() (OrvaneEditor* editor) const
    {
        processor->editorBeingDeleted (editor);
        delete editor;
    }
};
using EditorPtr = std::unique_ptr<OrvaneEditor, EditorDeleter>;

struct PreparedProcessor
{
    PreparedProcessor()
    {
        processor.setPlayConfigDetails (2, 2, 48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        processor.setLastSeenVersion (OrvaneProcessor::versionString); // no first-open card
    }
    OrvaneProcessor processor;
};
} // namespace

TEST (AssistantCard, ConsoleKeysOpenTheCardAndSwitchTheCompare)
{
    PreparedProcessor p;
    EditorPtr editor (new OrvaneEditor (p.processor), EditorDeleter { &p.processor });
    auto& card = editor->assistantCard;
    auto& panel = editor->channelPanel;
    EXPECT_FALSE (card.isVisible());
    EXPECT_TRUE (panel.assistKey.isVisible());
    EXPECT_TRUE (panel.compareKey.isVisible());
    // Both keys sit in the top bar, clear of the page keys and the help keys.
    EXPECT_TRUE (panel.topBarArea.toNearestInt().contains (panel.assistKey.getBounds()));
    EXPECT_TRUE (panel.topBarArea.toNearestInt().contains (panel.compareKey.getBounds()));
    EXPECT_FALSE (panel.assistKey.getBounds().intersects (panel.helpButtonArea));
    EXPECT_FALSE (panel.assistKey.getBounds().intersects (panel.softKeys.back()->getBounds()));

    panel.assistKey.onClick();
    EXPECT_TRUE (card.isVisible());
    for (auto* other : std::initializer_list<juce::Component*> { &panel, &editor->helpModal, &editor->shortcutsModal,
                                                                  &editor->welcomeModal, &editor->scaleStepper })
        EXPECT_GT (editor->getIndexOfChildComponent (&card), editor->getIndexOfChildComponent (other)) << "on top";
    EXPECT_TRUE (card.body.getText().contains ("LISTEN")) << "how to start, before any proposal";

    // The compare from the console with the card open, then from the card: one state, both keys lit.
    panel.compareKey.onClick();
    EXPECT_TRUE (p.processor.isLevelMatchedCompare());
    card.refresh();
    panel.tick();
    EXPECT_TRUE (card.compareButton.active);
    EXPECT_TRUE (panel.compareKey.active);
    card.compareButton.onClick();
    panel.tick();
    EXPECT_FALSE (p.processor.isLevelMatchedCompare());
    EXPECT_FALSE (panel.compareKey.active);

    card.closeButton.onClick();
    EXPECT_FALSE (card.isVisible());
}

TEST (AssistantCard, FollowsListeningAndShowsTheProposalWithItsReasons)
{
    PreparedProcessor p;
    EditorPtr editor (new OrvaneEditor (p.processor), EditorDeleter { &p.processor });
    auto& card = editor->assistantCard;
    auto& a = p.processor.assistant;
    editor->channelPanel.assistKey.onClick();

    EXPECT_EQ (card.applyButton.textColour, juce::Colour (0xff2a4456)) << "nothing to apply yet: dimmed";
    card.listenButton.onClick();
    ASSERT_EQ (a.getPhase(), MixAssistant::Phase::listening);
    EXPECT_EQ (card.listenButton.text, "STOP");
    EXPECT_TRUE (card.listenButton.active);
    editor->channelPanel.tick();
    EXPECT_TRUE (editor->channelPanel.assistKey.active) << "the console shows that it listens";

    std::vector<float> l, r;
    orvane::test::generateAssistantMix (l, r, 48000.0, 6.0);
    ASSERT_TRUE (orvane::test::playToAssistant (p.processor, l, r));
    card.refresh();
    EXPECT_TRUE (card.statusText.contains ("0:06.0")) << card.statusText;

    card.listenButton.onClick(); // STOP
    ASSERT_TRUE (orvane::test::waitUntil ([&] { return a.getPhase() != MixAssistant::Phase::proposing; }));
    ASSERT_EQ (a.getPhase(), MixAssistant::Phase::ready) << a.message();
    card.refresh();
    EXPECT_EQ (card.listenButton.text, "LISTEN");
    EXPECT_TRUE (card.statusText.startsWith ("READY")) << card.statusText;
    EXPECT_TRUE (card.intentButtons[0].active);

    // Every move's reason and every note is in the text the user reads.
    const auto proposal = a.proposal();
    ASSERT_TRUE (proposal);
    for (const auto& move : proposal->moves)
        EXPECT_TRUE (card.body.getText().contains (juce::String::fromUTF8 (move.why.c_str()))) << move.why;
    for (const auto& note : proposal->notes)
        EXPECT_TRUE (card.body.getText().contains (juce::String::fromUTF8 (note.c_str()))) << note;

    card.intentButtons[2].onClick();
    EXPECT_EQ (a.proposal()->intent, zav::orvane::AssistIntent::dynamic);
    EXPECT_TRUE (card.intentButtons[2].active);
    EXPECT_FALSE (card.intentButtons[0].active);
    EXPECT_TRUE (card.body.getText().contains ("dynamic"));

    card.applyButton.onClick();
    EXPECT_TRUE (a.isApplied());
    EXPECT_TRUE (card.statusText.contains ("applied"));
    EXPECT_EQ (card.revertButton.textColour, juce::Colour (0xff8fd8ff));
    card.revertButton.onClick();
    EXPECT_FALSE (a.isApplied());
    EXPECT_FALSE (a.canRevert());
}
