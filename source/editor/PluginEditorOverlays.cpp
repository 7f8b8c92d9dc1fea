/*
 * Draws three modal overlays over the editor (a shortcut list, release notes and a welcome card)
 * using shared helpers in `overlay` that paint a dimmed backdrop with an outlined card, draw its
 * title, place a corner close button and style read-only text bodies. Each modal's `resized`
 * stores `cardArea`, and `paint` reads it back, so painting relies on a layout pass having run
 * first. Child text bodies and link buttons are laid out inside the card's padded inner area,
 * below a title band. Every close button only forwards to the optional `onClose` callback.
 */
#include "editor/PluginEditorOverlays.h"

#include "controls/Mfd.h"

namespace
{
// Shared palette: the accent colours outlines, titles and links, the caption colour marks shortcut
// keys, and the text field fill backs only framed bodies.
const juce::Colour backdropColour { 0xff020408 };
const juce::Colour cardFill { 0xff050c14 };
const juce::Colour accent { 0xff8fd8ff };
const juce::Colour captionColour { 0xff4f7f9e };
const juce::Colour bodyTextColour { 0xffc7e2f2 };
const juce::Colour textFieldFill { 0xff02040a };

// `cardPadding` is used both by `paintTitle` and by `innerArea`, so titles and bodies line up on
// the same left edge.
constexpr float cardCornerRadius = 10.0f;
constexpr float cardOutlineWidth = 1.5f;
constexpr float cardPadding = 20.0f;
constexpr float titleBand = 30.0f;
} // namespace

namespace overlay
{
// The backdrop is filled first across the whole overlay at `backdropAlpha`, then the opaque card
// and its outline are drawn on top; reversing the order would dim the card itself.
void paintCard (juce::Graphics& g, juce::Rectangle<float> overlayBounds, juce::Rectangle<float> cardArea,
                float backdropAlpha)
{
    g.setColour (backdropColour.withAlpha (backdropAlpha));
    g.fillRect (overlayBounds);

    g.setColour (cardFill);
    g.fillRoundedRectangle (cardArea, cardCornerRadius);

    // Inset by half the stroke so the whole outline stays inside the card.
    const auto half = cardOutlineWidth * 0.5f;
    // For a 400x200 card at (10,10), the outline rectangle is (10.75,10.75) and 398.5x198.5; the
    // `jmax` keeps the size at zero for cards thinner than the stroke.
    const juce::Rectangle<float> outline { cardArea.getX() + half, cardArea.getY() + half,
                                           juce::jmax (cardArea.getWidth() - cardOutlineWidth, 0.0f),
                                           juce::jmax (cardArea.getHeight() - cardOutlineWidth, 0.0f) };
    g.setColour (accent);
    g.drawRoundedRectangle (outline, cardCornerRadius, cardOutlineWidth);
}

// The title box starts one padding in from the card's corner, spans the padded width and uses the
// caller's height; text that does not fit is cut short with an ellipsis.
void paintTitle (juce::Graphics& g, juce::Rectangle<float> cardArea, const juce::String& title, float fontHeight,
                 float titleHeight)
{
    g.setColour (accent);
    g.setFont (mfd::monoFont (fontHeight, true));
    g.drawText (title,
                juce::Rectangle<float> (cardArea.getX() + cardPadding, cardArea.getY() + cardPadding,
                                        juce::jmax (cardArea.getWidth() - 2.0f * cardPadding, 0.0f), titleHeight),
                juce::Justification::centredLeft, true);
}

// For a card at x=140, y=140 with width 500, the side is 24, giving a 20x20 button at (616,142). A
// card shorter than 24 gets a button 4 less than its height, and one shorter than 4 gets zero
// height.
juce::Rectangle<int> closeButtonBounds (juce::Rectangle<float> cardArea)
{
    const auto side = juce::jmin (cardArea.getWidth(), 24.0f);
    const auto cardHeight = cardArea.getHeight();
    const auto height = cardHeight >= 24.0f ? 20.0f : (cardHeight >= 4.0f ? cardHeight - 4.0f : 0.0f);
    return juce::Rectangle<float> (cardArea.getRight() - side + 2.0f, cardArea.getY() + 2.0f,
                                   juce::jmax (side - 4.0f, 0.0f), height)
        .toNearestInt();
}

// An 800x600 overlay inset by 140 gives a card at (140,140) sized 520x320; an overlay narrower
// than twice the inset yields zero width rather than a negative one.
juce::Rectangle<float> insetCard (juce::Rectangle<float> overlayBounds, float inset)
{
    return { overlayBounds.getX() + inset, overlayBounds.getY() + inset,
             juce::jmax (overlayBounds.getWidth() - 2.0f * inset, 0.0f),
             juce::jmax (overlayBounds.getHeight() - 2.0f * inset, 0.0f) };
}

void styleReadOnlyBody (juce::TextEditor& body, float fontHeight, bool scrollable, bool framed)
{
    // Word-wrapped, read-only and without a caret, while the right-click menu stays enabled.
    body.setMultiLine (true, true);
    body.setReadOnly (true);
    body.setScrollbarsShown (scrollable);
    body.setCaretVisible (false);
    body.setPopupMenuEnabled (true);

    // When `framed` is false, the background and both outlines are transparent, so the text sits
    // directly on the card fill. The same frame colour is used focused and unfocused, so clicking
    // into the body does not change its look.
    const auto frame = framed ? accent.withAlpha (0.16f) : juce::Colours::transparentBlack;
    body.setColour (juce::TextEditor::backgroundColourId, framed ? textFieldFill : juce::Colours::transparentBlack);
    body.setColour (juce::TextEditor::textColourId, bodyTextColour);
    body.setColour (juce::TextEditor::outlineColourId, frame);
    body.setColour (juce::TextEditor::focusedOutlineColourId, frame);
    body.setFont (mfd::monoFont (fontHeight, false));

    // The console keeps repainting small areas under a shown card. Drawn straight through the
    // framework's software renderer, a text body repainted in such a fragment places its glyphs
    // differently from the rest of the line; drawn once into an image, every fragment matches.
    body.setBufferedToImage (true);
}

// Gives a `SimpleButton` a faint accent border and accent text to match the card outline.
void styleCloseButton (SimpleButton& button)
{
    button.borderColour = accent.withAlpha (0.3f);
    button.textColour = accent;
}
} // namespace overlay

namespace
{
// Inner area of a 20-unit padded card.
juce::Rectangle<float> innerArea (juce::Rectangle<float> card)
{
    // Cards smaller than twice the padding clamp to an empty area instead of a negative size.
    return { card.getX() + cardPadding, card.getY() + cardPadding,
             juce::jmax (card.getWidth() - 2.0f * cardPadding, 0.0f),
             juce::jmax (card.getHeight() - 2.0f * cardPadding, 0.0f) };
}
} // namespace

//==============================================================================
ShortcutsModal::ShortcutsModal()
{
    // The button never closes the overlay itself. With no `onClose` set, clicking does nothing.
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);
}

// The table is built on the first call and returned by reference after that. Its row count is
// fixed in the return type, so adding a row means changing both the declaration and this table.
const std::array<ShortcutsModal::Row, 6>& ShortcutsModal::rows()
{
    static const std::array<Row, 6> table { {
        { "1-6", "Jump to page (Rider...Meter)" },
        { "< >", "Cycle sub-panel" },
        { "Hold up/down", "Repeat + accelerate after 0.45s" },
        { "Click Target/box", "Manual override -> Selected (magenta)" },
        { "Adaptive ON", "Returns Target to Managed (cyan)" },
        { "L/R . M/S", "Toggle stereo vs mid/side rack" },
    } };
    return table;
}

void ShortcutsModal::resized()
{
    const auto b = getLocalBounds();
    // Centres the fixed-size card using integer division, so an odd leftover pixel goes to the
    // right or bottom. Bounds smaller than the card give negative offsets, and the card overflows
    // equally on both sides.
    cardArea = { static_cast<float> (b.getX() + (b.getWidth() - static_cast<int> (cardWidth)) / 2),
                 static_cast<float> (b.getY() + (b.getHeight() - static_cast<int> (cardHeight)) / 2), cardWidth,
                 cardHeight };
    const auto cardX = juce::roundToInt (cardArea.getX());
    const auto cardY = juce::roundToInt (cardArea.getY());
    // The button sits at fixed offsets from the card's corner. These offsets do not follow
    // `cardWidth` or `cardHeight`, so resizing the card means revisiting them.
    closeButton.setBounds (cardX + 330, cardY + 176, 70, 34);
}

void ShortcutsModal::paint (juce::Graphics& g)
{
    overlay::paintCard (g, getLocalBounds().toFloat(), cardArea, 0.72f);

    const auto inner = innerArea (cardArea);
    const auto titleHeight = juce::jmin (inner.getHeight(), 18.0f);
    overlay::paintTitle (g, cardArea, "Shortcuts", 12.0f, titleHeight);

    // Each vertical step below is clamped to the space left above `bottom`, so nothing is drawn
    // past the inner area. Rows that no longer fit get zero height.
    auto y = inner.getY() + titleHeight;
    const auto bottom = inner.getBottom();
    y += juce::jmin (bottom - y, 10.0f);

    // Keys take a column up to 120 wide and descriptions take the rest; with an inner width of
    // 380, descriptions get 260.
    const auto keyWidth = juce::jmin (inner.getWidth(), 120.0f);
    g.setFont (mfd::monoFont (11.0f, true));
    for (const auto& row : rows())
    {
        // With 25 units left, one row gets 20, the next gets 5, and every later row gets 0.
        const auto rowHeight = juce::jmin (bottom - y, 20.0f);
        g.setColour (captionColour);
        g.drawText (row.keyText, juce::Rectangle<float> (inner.getX(), y, keyWidth, rowHeight),
                    juce::Justification::centredLeft, true);
        g.setColour (bodyTextColour);
        g.drawText (row.description,
                    juce::Rectangle<float> (inner.getX() + keyWidth, y, inner.getWidth() - keyWidth, rowHeight),
                    juce::Justification::centredLeft, true);
        y += rowHeight;
    }
}

//==============================================================================
WhatsNewModal::WhatsNewModal()
{
    // Framed and scrollable, because the notes can outgrow the card.
    overlay::styleReadOnlyBody (body, 12.5f, true, true);
    // Set without sending a change notification.
    body.setText (releaseNotes(), false);
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (body);
    addAndMakeVisible (closeButton);
}

const juce::String& WhatsNewModal::releaseNotes()
{
    // Built once and decoded as UTF-8.
    static const juce::String notes = juce::String (juce::CharPointer_UTF8 (
        "\n"
        "Orvane v0.8.2\n"
        "\n"
        "- The help manual now opens straight at the chapter that matches the\n"
        "  status line: click the memo at the bottom of the console.\n"
        "- The interface scale (50-150 %) is remembered with the project and a\n"
        "  stored size outside that range is repaired when the window opens.\n"
        "- The hard ceiling is always active and follows Ceiling whenever\n"
        "  Ceiling is the stricter of the two.\n"
        "- GR Lnk on the Limiter page can feed the compressor's gain reduction\n"
        "  into the limiter input (0 % keeps the old behaviour).\n"
        "- The limiter's lookahead change is reported to the host as latency.\n"
        "- The session report (Meter page) lists every parameter by module.\n"
        "\n"
        "Previously in v0.8.1:\n"
        "\n"
        "- Phase Guard 2 replaces the first mono-safety stage: it only acts\n"
        "  when destructive Side energy puts mono playback at risk.\n"
        "- Radi-Dizodi II and III join the compressor's architectures.\n"
        "- Pre/Post-Comp routing for the Preamp and the EQ.\n"
        "\n"
        "Previously in v0.8.0:\n"
        "\n"
        "- First public build of the console: six pages, value boxes with\n"
        "  drag, fine drag, reset, typed entry and auto-repeat.\n"
        "- Adaptive Rider, Radi-Dizodi I compressor and the three-stage\n"
        "  brick-wall limiter with true-peak detection.\n"));
    return notes;
}

void WhatsNewModal::resized()
{
    // `cardArea` must be set first because the close button and body derive from it, and `paint`
    // reads the stored value.
    cardArea = overlay::insetCard (getLocalBounds().toFloat(), 140.0f);
    closeButton.setBounds (overlay::closeButtonBounds (cardArea));
    const auto inner = innerArea (cardArea);
    const auto title = juce::jmin (inner.getHeight(), titleBand);
    // The body starts below a title band of up to 30. The painted title is at most 20 tall, which
    // leaves a gap of about 10 above the text.
    body.setBounds (inner.withTrimmedTop (title).toNearestInt());
}

void WhatsNewModal::paint (juce::Graphics& g)
{
    overlay::paintCard (g, getLocalBounds().toFloat(), cardArea, 0.78f);
    overlay::paintTitle (g, cardArea, "Wat is er nieuw", 13.0f, juce::jmin (innerArea (cardArea).getHeight(), 20.0f));
}

//==============================================================================
WelcomeModal::WelcomeModal()
    : socialLink (projectPageCaption, juce::URL (projectPageUrl))
{
    // Unframed and without scrollbars, so the greeting reads as part of the card.
    overlay::styleReadOnlyBody (body, 13.5f, false, false);
    body.setText (greeting(), false);

    // The font is applied without resizing it to the button's height.
    socialLink.setFont (mfd::monoFont (13.0f, false), false, juce::Justification::centredLeft);
    socialLink.setColour (juce::HyperlinkButton::textColourId, accent);

    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (body);
    addAndMakeVisible (socialLink);
    addAndMakeVisible (closeButton);
}

const juce::String& WelcomeModal::greeting()
{
    static const juce::String text =
        "Hi, and welcome to Orvane.\n"
        "\n"
        "I built this channel strip for my own mastering sessions: a rider, a\n"
        "preamp, an EQ, a compressor with character and a careful limiter,\n"
        "all on one cockpit-style console.\n"
        "\n"
        "Thank you for giving it a place in your projects.\n"
        "\n"
        "Orvane is free for everyone, for any kind of work. If it helps your\n"
        "music, that is all the thanks it needs.\n"
        "\n"
        "Click the H on the top bar any time to open the manual.";
    return text;
}

void WelcomeModal::resized()
{
    cardArea = overlay::insetCard (getLocalBounds().toFloat(), 140.0f);
    closeButton.setBounds (overlay::closeButtonBounds (cardArea));

    const auto inner = innerArea (cardArea);
    const auto title = juce::jmin (inner.getHeight(), titleBand);
    // The link is pinned to the bottom of the inner area, taking up to 22 of whatever the title
    // band leaves.
    const auto linkHeight = juce::jmin (inner.getHeight() - title, 22.0f);
    socialLink.setBounds (juce::Rectangle<float> (inner.getX(), inner.getBottom() - linkHeight, inner.getWidth(),
                                                  linkHeight)
                              .toNearestInt());
    // From an 800x600 overlay, the inner area is 480x280. The title takes 30 and the link 22,
    // leaving a space of 228. After a gap of up to 6 above the link, the body is 222 tall.
    const auto space = inner.getHeight() - title - linkHeight;
    body.setBounds (juce::Rectangle<float> (inner.getX(), inner.getY() + title, inner.getWidth(),
                                            space - juce::jmin (space, 6.0f))
                        .toNearestInt());
}

void WelcomeModal::paint (juce::Graphics& g)
{
    overlay::paintCard (g, getLocalBounds().toFloat(), cardArea, 0.78f);
    // The title height is capped at 20, the same as in `WhatsNewModal`, so both cards share one
    // title layout.
    overlay::paintTitle (g, cardArea, "Welcome", 13.0f, juce::jmin (innerArea (cardArea).getHeight(), 20.0f));
}
