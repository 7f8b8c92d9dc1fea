#include "editor/PluginEditorHelp.h"
#include "editor/PluginEditorOverlays.h"

#include <gtest/gtest.h>

namespace
{
juce::Viewport* findViewport (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
            return viewport;
    return nullptr;
}
} // namespace

TEST (HelpManual, OpensOnRiderWithItsButtonLit)
{
    HelpModal help;
    help.setBounds (0, 0, 1000, 1000);
    ASSERT_EQ (help.chapterButtons.size(), 9u);
    EXPECT_EQ (help.selectedChapter, 0);
    EXPECT_EQ (help.body.getText(), HelpModal::chapters()[0].text);
    for (size_t i = 0; i < help.chapterButtons.size(); ++i)
    {
        EXPECT_EQ (help.chapterButtons[i]->active, i == 0) << i;
        EXPECT_EQ (help.chapterButtons[i]->activeColour, juce::Colour (0xffff4fd8));
    }

    help.chapterButtons[7]->onClick();
    EXPECT_EQ (help.selectedChapter, 7);
    EXPECT_TRUE (help.chapterButtons[7]->active);
    EXPECT_FALSE (help.chapterButtons[0]->active);
}

TEST (HelpManual, OutOfRangeSelectionChangesNothing)
{
    HelpModal help;
    help.selectChapter (3);
    for (int index : { 9, -1, 100 })
    {
        help.selectChapter (index);
        EXPECT_EQ (help.selectedChapter, 3) << index;
        EXPECT_EQ (help.body.getText(), HelpModal::chapters()[3].text) << index;
        EXPECT_TRUE (help.chapterButtons[3]->active) << index;
    }
}

TEST (HelpManual, ChapterLookupIgnoresCaseAndMissesCleanly)
{
    EXPECT_EQ (HelpModal::findChapter ("limiter"), 5);
    EXPECT_EQ (HelpModal::findChapter ("cmp - vari"), 3);
    EXPECT_EQ (HelpModal::findChapter ("Phase Guard 2"), 4);
    EXPECT_EQ (HelpModal::findChapter ("CONTROLS"), 8);
    EXPECT_EQ (HelpModal::findChapter ("CMP"), -1);
    EXPECT_EQ (HelpModal::findChapter (""), -1);
}

TEST (HelpManual, SelectingAlwaysShowsTheTextFromTheTop)
{
    HelpModal help;
    help.setBounds (0, 0, 1000, 1000);
    auto* viewport = findViewport (help.body);
    ASSERT_NE (viewport, nullptr);

    for (int index : { 5, 5, 8 })
    {
        viewport->setViewPosition (0, 400);
        ASSERT_GT (viewport->getViewPositionY(), 0) << "chapter long enough to scroll";
        help.selectChapter (index);
        EXPECT_EQ (viewport->getViewPositionY(), 0) << index;
        EXPECT_EQ (help.body.getCaretPosition(), 0);
    }
}

TEST (HelpManual, LayoutFollowsTheCardAndShrinksWithTheWindow)
{
    HelpModal help;
    help.setBounds (0, 0, 1000, 1000);
    EXPECT_EQ (help.cardArea, juce::Rectangle<float> (40, 40, 920, 920));
    EXPECT_EQ (help.closeButton.getBounds(), juce::Rectangle<int> (938, 42, 20, 20));
    EXPECT_EQ (help.chapterButtons[0]->getBounds(), juce::Rectangle<int> (60, 90, 130, 26));
    EXPECT_EQ (help.chapterButtons[1]->getBounds(), juce::Rectangle<int> (60, 120, 130, 26));
    EXPECT_EQ (help.body.getBounds(), juce::Rectangle<int> (204, 90, 736, 850));

    // A card too small for its contents clips every piece at zero instead of inverting it.
    help.setBounds (0, 0, 100, 100);
    EXPECT_EQ (help.cardArea, juce::Rectangle<float> (40, 40, 20, 20));
    EXPECT_EQ (help.closeButton.getBounds(), juce::Rectangle<int> (42, 42, 16, 16));
    for (auto& button : help.chapterButtons)
        EXPECT_GE (button->getHeight(), 0);
    EXPECT_GE (help.body.getWidth(), 0);
}

TEST (Overlays, ShortcutsCardIsCentredAtEverySize)
{
    ShortcutsModal card;
    for (auto size : { juce::Point<int> (1000, 1000), juce::Point<int> (1001, 999), juce::Point<int> (420, 230) })
    {
        card.setBounds (0, 0, size.x, size.y);
        const auto left = (size.x - 420) / 2;
        const auto top = (size.y - 230) / 2;
        EXPECT_EQ (card.cardArea, juce::Rectangle<float> ((float) left, (float) top, 420, 230));
        EXPECT_EQ (card.closeButton.getBounds(), juce::Rectangle<int> (left + 330, top + 176, 70, 34));
        EXPECT_EQ (card.cardArea.getRight() - (float) card.closeButton.getRight(), 20.0f);
        EXPECT_EQ (card.cardArea.getBottom() - (float) card.closeButton.getBottom(), 20.0f);
    }
    ASSERT_EQ (ShortcutsModal::rows().size(), 6u);
    EXPECT_STREQ (ShortcutsModal::rows()[2].description, "Repeat + accelerate after 0.45s");
}

TEST (Overlays, ReleaseNotesScrollAndTheGreetingHasNoFrame)
{
    WhatsNewModal notes;
    notes.setBounds (0, 0, 1000, 1000);
    EXPECT_EQ (notes.cardArea, juce::Rectangle<float> (140, 140, 720, 720));
    EXPECT_EQ (notes.body.getBounds(), juce::Rectangle<int> (160, 190, 680, 650));
    EXPECT_TRUE (notes.body.areScrollbarsShown());
    EXPECT_TRUE (notes.body.isReadOnly());

    const auto text = WhatsNewModal::releaseNotes();
    EXPECT_TRUE (text.startsWith ("\nOrvane v0.8.2\n\n- "));
    EXPECT_TRUE (text.contains ("\nPreviously in v"));
    for (const auto& line : juce::StringArray::fromLines (text))
    {
        if (line.isEmpty())
            continue;
        EXPECT_TRUE (line.startsWith ("- ") || line.startsWith ("  ") || line.startsWith ("Orvane v")
                     || (line.startsWith ("Previously in v") && line.endsWith (":")))
            << line;
    }

    WelcomeModal welcome;
    welcome.setBounds (0, 0, 1000, 1000);
    EXPECT_FALSE (welcome.body.areScrollbarsShown());
    EXPECT_EQ (welcome.body.findColour (juce::TextEditor::outlineColourId).getAlpha(), 0);
    EXPECT_EQ (welcome.body.findColour (juce::TextEditor::backgroundColourId).getAlpha(), 0);
    EXPECT_EQ (welcome.socialLink.getBounds(), juce::Rectangle<int> (160, 818, 680, 22));
    EXPECT_EQ (welcome.body.getBounds(), juce::Rectangle<int> (160, 190, 680, 622));
    EXPECT_EQ (welcome.socialLink.getURL().toString (false), juce::String (WelcomeModal::projectPageUrl));

    bool closed = false;
    welcome.onClose = [&] { closed = true; };
    welcome.closeButton.onClick();
    EXPECT_TRUE (closed);
}
