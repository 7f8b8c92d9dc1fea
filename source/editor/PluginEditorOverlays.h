#pragma once

#include "controls/SimpleButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// Drawing and geometry shared by the cards laid over the console; they all work in the editor's
// 1000 x 1000 logical space.
namespace overlay
{
// The dimmed backdrop over the whole overlay and the outlined card on top of it.
void paintCard (juce::Graphics& g, juce::Rectangle<float> overlayBounds, juce::Rectangle<float> cardArea,
                float backdropAlpha);

// A bold title at the card's inner top-left, `titleHeight` high.
void paintTitle (juce::Graphics& g, juce::Rectangle<float> cardArea, const juce::String& title, float fontHeight,
                 float titleHeight);

// The 20 x 20 close square 2 px inside the card's top-right corner, shrinking with a tiny card.
juce::Rectangle<int> closeButtonBounds (juce::Rectangle<float> cardArea);

// The card of the manual and the release notes: 40 or 140 units in from every edge of the overlay.
juce::Rectangle<float> insetCard (juce::Rectangle<float> overlayBounds, float inset);

// A read-only, caret-less text area in the overlay style.
void styleReadOnlyBody (juce::TextEditor& body, float fontHeight, bool scrollable, bool framed);

void styleCloseButton (SimpleButton& button);
} // namespace overlay

// Six reminders of how the console is operated with the mouse.
class ShortcutsModal : public juce::Component
{
public:
    ShortcutsModal();

    void paint (juce::Graphics& g) override;
    void resized() override;

    struct Row
    {
        const char* keyText;
        const char* description;
    };
    static const std::array<Row, 6>& rows();

    std::function<void()> onClose;
    SimpleButton closeButton { "Close", juce::Colour (0xff8fd8ff).withAlpha (0.3f), juce::Colour (0xff8fd8ff) };
    juce::Rectangle<float> cardArea;

    static constexpr float cardWidth = 420.0f;
    static constexpr float cardHeight = 230.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShortcutsModal)
};

// The release notes, shown once when a state saved by another version is opened.
class WhatsNewModal : public juce::Component
{
public:
    WhatsNewModal();

    void paint (juce::Graphics& g) override;
    void resized() override;

    static const juce::String& releaseNotes();

    std::function<void()> onClose;
    juce::TextEditor body;
    SimpleButton closeButton { juce::CharPointer_UTF8 ("\xc3\x97"), juce::Colour (0xff8fd8ff).withAlpha (0.3f),
                               juce::Colour (0xff8fd8ff) };
    juce::Rectangle<float> cardArea;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WhatsNewModal)
};

// A short greeting, shown once for a state that has never had an editor.
class WelcomeModal : public juce::Component
{
public:
    WelcomeModal();

    void paint (juce::Graphics& g) override;
    void resized() override;

    static const juce::String& greeting();

    // The project's own page; the one address the plug-in ever opens.
    static constexpr const char* projectPageUrl = "https://zav-audio.example/orvane";
    static constexpr const char* projectPageCaption = "ZAV Audio Engineering -- Orvane project page";

    std::function<void()> onClose;
    juce::TextEditor body;
    juce::HyperlinkButton socialLink;
    SimpleButton closeButton { juce::CharPointer_UTF8 ("\xc3\x97"), juce::Colour (0xff8fd8ff).withAlpha (0.3f),
                               juce::Colour (0xff8fd8ff) };
    juce::Rectangle<float> cardArea;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WelcomeModal)
};
