#include "editor/PluginEditorHelp.h"

#include "editor/PluginEditorOverlays.h"
#include "controls/Mfd.h"

namespace
{
const juce::Colour accent { 0xff8fd8ff };
constexpr float cardInset = 40.0f;
constexpr float cardPadding = 20.0f;
constexpr float titleBand = 30.0f;
constexpr float chapterColumnWidth = 130.0f;
constexpr float chapterButtonHeight = 26.0f;
constexpr float chapterButtonGap = 4.0f;
constexpr float bodyGap = 14.0f;
} // namespace

HelpModal::HelpModal()
    : closeButton (juce::CharPointer_UTF8 ("\xc3\x97"), accent.withAlpha (0.3f), accent)
{
    overlay::styleReadOnlyBody (body, 12.5f, true, true);

    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };

    const auto& table = chapters();
    for (size_t i = 0; i < table.size(); ++i)
    {
        auto button = std::make_unique<SimpleButton> (table[i].key, accent.withAlpha (0.3f), juce::Colour (0xff4f7f9e));
        button->activeColour = juce::Colour (0xffff4fd8);
        button->onClick = [this, i] { selectChapter (static_cast<int> (i)); };
        chapterButtons.push_back (std::move (button));
    }

    addAndMakeVisible (body);
    for (auto& button : chapterButtons)
        addAndMakeVisible (*button);
    addAndMakeVisible (closeButton);

    selectChapter (0);
}

int HelpModal::findChapter (const juce::String& key)
{
    const auto& table = chapters();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].key.equalsIgnoreCase (key))
            return static_cast<int> (i);
    return -1;
}

void HelpModal::selectChapter (int index)
{
    const auto& table = chapters();
    if (index < 0 || index >= static_cast<int> (table.size()))
        return;

    selectedChapter = index;
    body.setText (table[static_cast<size_t> (index)].text, false);
    body.setCaretPosition (0);
    // Moving a caret that is already at 0 does not scroll, and re-reading a chapter must start at its
    // top: scroll the text area's own viewport.
    for (auto* child : body.getChildren())
        if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
            viewport->setViewPosition (0, 0);

    for (size_t i = 0; i < chapterButtons.size(); ++i)
    {
        chapterButtons[i]->active = static_cast<int> (i) == index;
        chapterButtons[i]->repaint();
    }
    repaint();
}

void HelpModal::resized()
{
    cardArea = overlay::insetCard (getLocalBounds().toFloat(), cardInset);
    closeButton.setBounds (overlay::closeButtonBounds (cardArea));

    const auto innerX = cardArea.getX() + cardPadding;
    const auto innerY = cardArea.getY() + cardPadding;
    const auto innerWidth = juce::jmax (cardArea.getWidth() - 2.0f * cardPadding, 0.0f);
    const auto innerHeight = juce::jmax (cardArea.getHeight() - 2.0f * cardPadding, 0.0f);
    const auto title = juce::jmin (innerHeight, titleBand);
    const auto column = juce::jmin (innerWidth, chapterColumnWidth);
    const auto bottom = innerY + innerHeight;

    auto y = innerY + title;
    for (auto& button : chapterButtons)
    {
        const auto height = juce::jmin (bottom - y, chapterButtonHeight);
        button->setBounds (juce::Rectangle<float> (innerX, y, column, height).toNearestInt());
        y += height;
        y += juce::jmin (bottom - y, chapterButtonGap);
    }

    const auto gap = juce::jmin (innerWidth - column, bodyGap);
    body.setBounds (juce::Rectangle<float> (innerX + column + gap, innerY + title, innerWidth - column - gap,
                                            innerHeight - title)
                        .toNearestInt());
}

void HelpModal::paint (juce::Graphics& g)
{
    overlay::paintCard (g, getLocalBounds().toFloat(), cardArea, 0.78f);

    juce::String title = juce::String (juce::CharPointer_UTF8 ("Help \xc2\xb7 "));
    if (selectedChapter >= 0)
        title << chapters()[static_cast<size_t> (selectedChapter)].key;
    const auto innerHeight = juce::jmax (cardArea.getHeight() - 2.0f * cardPadding, 0.0f);
    overlay::paintTitle (g, cardArea, title, 13.0f, juce::jmin (innerHeight, 20.0f));
}
