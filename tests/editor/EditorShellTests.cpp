#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace
{
// The host owns the editor; tests must tell the processor before deleting it, as a host does.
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

EditorPtr openEditor (OrvaneProcessor& processor)
{
    return EditorPtr (new OrvaneEditor (processor), EditorDeleter { &processor });
}

// Writes root properties the way a saved project carries them, bypassing the setters' clamps.
void restoreWithRootProperties (OrvaneProcessor& processor, std::optional<int> scale,
                                std::optional<juce::String> version)
{
    auto state = processor.apvts.copyState();
    state.removeProperty ("uiScalePercent", nullptr);
    state.removeProperty ("lastSeenVersion", nullptr);
    if (scale)
        state.setProperty ("uiScalePercent", *scale, nullptr);
    if (version)
        state.setProperty ("lastSeenVersion", *version, nullptr);
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*state.createXml(), blob);
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
}

int childIndex (const OrvaneEditor& editor, const juce::Component& child)
{
    return editor.getIndexOfChildComponent (&child);
}
} // namespace

TEST (EditorShell, FirstOpenShowsAtMostOneCardOncePerState)
{
    struct Row
    {
        const char* name;
        std::optional<juce::String> stored;
        bool welcome;
        bool whatsNew;
    };
    const Row rows[] = {
        { "never opened", std::nullopt, true, false },
        { "empty text", juce::String(), true, false },
        { "older version", juce::String ("0.8.1"), false, true },
        { "same digits with a trailing blank", juce::String ("0.8.2 "), false, true },
        { "a pre-release tag", juce::String ("0.8.2-beta"), false, true },
        { "this version", juce::String ("0.8.2"), false, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        OrvaneProcessor processor;
        restoreWithRootProperties (processor, std::nullopt, row.stored);
        {
            auto editor = openEditor (processor);
            EXPECT_EQ (editor->welcomeModal.isVisible(), row.welcome);
            EXPECT_EQ (editor->whatsNewModal.isVisible(), row.whatsNew);
            EXPECT_FALSE (editor->helpModal.isVisible());
            EXPECT_FALSE (editor->shortcutsModal.isVisible());
            EXPECT_EQ (processor.getLastSeenVersion(), juce::String ("0.8.2"));

            // A shown card lies above the scale control, so it covers the whole window.
            if (row.welcome)
            {
                EXPECT_GT (childIndex (*editor, editor->welcomeModal), childIndex (*editor, editor->scaleStepper));
            }
            if (row.whatsNew)
            {
                EXPECT_GT (childIndex (*editor, editor->whatsNewModal), childIndex (*editor, editor->scaleStepper));
            }
        }

        // Recorded when shown, so the card does not return even though it was never closed.
        auto reopened = openEditor (processor);
        EXPECT_FALSE (reopened->welcomeModal.isVisible());
        EXPECT_FALSE (reopened->whatsNewModal.isVisible());
    }
}

TEST (EditorShell, StoredScaleIsClampedWrittenBackAndSizesTheWindow)
{
    struct Row
    {
        std::optional<int> stored;
        int side;
        int storedAfter;
    };
    const Row rows[] = { { 40, 500, 50 }, { 200, 1500, 150 }, { std::nullopt, 750, 75 }, { 120, 1200, 120 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.stored ? juce::String (*row.stored).toStdString() : "missing");
        OrvaneProcessor processor;
        restoreWithRootProperties (processor, row.stored, juce::String ("0.8.2"));
        auto editor = openEditor (processor);

        EXPECT_EQ (editor->getWidth(), row.side);
        EXPECT_EQ (editor->getHeight(), row.side);
        EXPECT_EQ (editor->scalePercent, row.storedAfter);
        EXPECT_EQ (editor->scaleStepper.percent, row.storedAfter);
        EXPECT_EQ (processor.getUiScalePercent(), row.storedAfter);
    }
}

TEST (EditorShell, ConsoleAndCardsFillTheWindowWhileTheStepperKeepsItsPixels)
{
    OrvaneProcessor processor;
    auto editor = openEditor (processor);

    for (int percent = 50; percent <= 150; percent += 5)
    {
        SCOPED_TRACE (percent);
        editor->applyScale (percent);
        const auto side = juce::roundToInt (static_cast<float> (percent) * 10.0f);
        ASSERT_EQ (editor->getBounds().getWidth(), side);

        for (auto* layer : std::initializer_list<juce::Component*> { &editor->channelPanel, &editor->shortcutsModal,
                                                                      &editor->helpModal, &editor->whatsNewModal,
                                                                      &editor->welcomeModal })
        {
            EXPECT_EQ (layer->getLocalBounds(), juce::Rectangle<int> (0, 0, 1000, 1000));
            EXPECT_EQ (layer->getBoundsInParent(), editor->getLocalBounds());
        }
        EXPECT_EQ (editor->scaleStepper.getBounds(), juce::Rectangle<int> (side - 96, side - 34, 90, 26));
        EXPECT_TRUE (editor->scaleStepper.getTransform().isIdentity());
    }
}

TEST (EditorShell, StepperWalksTheScaleAndStopsAtTheLimits)
{
    OrvaneProcessor processor;
    auto editor = openEditor (processor);
    ASSERT_EQ (editor->scalePercent, 75);

    int changes = 0;
    const auto applied = editor->scaleStepper.onChange;
    editor->scaleStepper.onChange = [&] (int p)
    {
        ++changes;
        applied (p);
    };

    const int expectedUp[] = { 85, 95, 105, 115, 125, 135, 145, 150 };
    for (auto expected : expectedUp)
    {
        editor->scaleStepper.upButton.onClick();
        EXPECT_EQ (editor->scalePercent, expected);
        EXPECT_EQ (processor.getUiScalePercent(), expected);
        EXPECT_EQ (editor->getWidth(), expected * 10);
    }
    editor->scaleStepper.upButton.onClick();
    EXPECT_EQ (changes, 8);
    EXPECT_EQ (editor->scalePercent, 150);

    for (int i = 0; i < 12; ++i)
        editor->scaleStepper.downButton.onClick();
    EXPECT_EQ (editor->scalePercent, 50);
    EXPECT_EQ (editor->getWidth(), 500);
    EXPECT_EQ (changes, 18); // 140 .. 50: ten real steps, then nothing
}

TEST (EditorShell, PanelCallbacksOpenTheCardsAndCloseButtonsOnlyHide)
{
    OrvaneProcessor processor;
    processor.setLastSeenVersion ("0.8.2");
    auto editor = openEditor (processor);
    auto& help = editor->helpModal;

    editor->channelPanel.onShowHelpChapter ("limiter");
    EXPECT_TRUE (help.isVisible());
    EXPECT_EQ (help.selectedChapter, 5);
    EXPECT_GT (childIndex (*editor, help), childIndex (*editor, editor->scaleStepper));

    editor->channelPanel.onShowHelpChapter ("NO SUCH CHAPTER");
    EXPECT_EQ (help.selectedChapter, 5);

    help.closeButton.onClick();
    EXPECT_FALSE (help.isVisible());
    editor->channelPanel.onShowHelp();
    EXPECT_TRUE (help.isVisible());
    EXPECT_EQ (help.selectedChapter, 5) << "reopening keeps the chapter last read";

    editor->channelPanel.onShowHelpChapter ("Phase Guard 2");
    EXPECT_EQ (help.selectedChapter, 4);

    // The shortcuts card opens over the manual; both stay until their own close button.
    editor->channelPanel.onShowShortcuts();
    EXPECT_TRUE (editor->shortcutsModal.isVisible());
    EXPECT_GT (childIndex (*editor, editor->shortcutsModal), childIndex (*editor, help));
    editor->shortcutsModal.closeButton.onClick();
    EXPECT_FALSE (editor->shortcutsModal.isVisible());
    EXPECT_TRUE (help.isVisible());

    // A shown card takes the clicks meant for the console under it.
    editor->setVisible (true);
    const auto* hit = editor->getComponentAt (editor->getLocalBounds().getCentre());
    ASSERT_NE (hit, nullptr);
    EXPECT_TRUE (hit == &help || help.isParentOf (hit));

    // The memo's chapter hint goes through the same callback.
    editor->channelPanel.onShowHelpChapter (editor->channelPanel.memoSectionHint());
    EXPECT_EQ (help.chapters()[static_cast<size_t> (help.selectedChapter)].key, juce::String ("CONTROLS"));
}

TEST (EditorShell, ReopenedEditorKeepsTheScaleChosenBefore)
{
    OrvaneProcessor processor;
    {
        auto editor = openEditor (processor);
        editor->scaleStepper.upButton.onClick();
        editor->scaleStepper.upButton.onClick();
    }
    auto editor = openEditor (processor);
    EXPECT_EQ (editor->scalePercent, 95);
    EXPECT_EQ (editor->getWidth(), 950);
}
