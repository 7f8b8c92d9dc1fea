#include "editor/AssistantCard.h"

#include "editor/PluginEditorOverlays.h"
#include "processor/PluginProcessor.h"
#include "controls/Mfd.h"

#include <cmath>

namespace
{
const juce::Colour accent { 0xff8fd8ff };
const juce::Colour captionColour { 0xff4f7f9e };
const juce::Colour bodyTextColour { 0xffc7e2f2 };
const juce::Colour textFieldFill { 0xff02040a };
const juce::Colour green { 0xff3bf58e };
const juce::Colour amber { 0xffffb648 };
const juce::Colour magenta { 0xffff4fd8 };
const juce::Colour dimText { 0xff2a4456 };

constexpr float cardPadding = 20.0f;
constexpr float titleBand = 30.0f;
constexpr float rowHeight = 30.0f;
constexpr float statusHeight = 30.0f;
constexpr float gap = 10.0f;
constexpr float buttonGap = 6.0f;

using Intent = zav::orvane::AssistIntent;
constexpr std::array<Intent, 3> intents { Intent::streaming, Intent::loud, Intent::dynamic };

juce::String clockText (double seconds)
{
    const auto tenths = static_cast<juce::int64> (std::floor (juce::jmax (seconds, 0.0) * 10.0 + 0.5));
    return juce::String (tenths / 600) + ":" + juce::String ((tenths / 10) % 60).paddedLeft ('0', 2) + "."
           + juce::String (tenths % 10);
}

const char* const howTo =
    "How it works\n"
    "\n"
    "1. Press LISTEN and play the song in the host: a few seconds will do,\n"
    "   the whole song is better. The input is heard before any processing,\n"
    "   so it works while Orvane is bypassed too.\n"
    "2. Press STOP. Orvane measures loudness, tonal balance against the\n"
    "   published balance of commercial masters, low end in stereo,\n"
    "   dynamics and faults, and proposes a complete setting.\n"
    "3. Choose what the master is for: STREAMING (-14 LUFS), LOUD (club\n"
    "   and radio) or DYNAMIC (acoustic and classical). The proposal\n"
    "   follows at once.\n"
    "4. Read why each control moves, then APPLY. It is one step your\n"
    "   host can undo; REVERT here brings back exactly what you had.\n"
    "5. COMPARE plays the unprocessed mix at the processed loudness,\n"
    "   so you judge the change and not the level.\n";
} // namespace

AssistantCard::AssistantCard (OrvaneProcessor& p)
    : processor (p),
      listenButton ("LISTEN", accent.withAlpha (0.3f), accent),
      applyButton ("APPLY", accent.withAlpha (0.3f), accent),
      revertButton ("REVERT", accent.withAlpha (0.3f), accent),
      compareButton ("COMPARE", accent.withAlpha (0.3f), accent),
      closeButton (juce::CharPointer_UTF8 ("\xc3\x97"), accent.withAlpha (0.3f), accent),
      intentButtons { SimpleButton ("STREAMING", accent.withAlpha (0.3f), captionColour),
                      SimpleButton ("LOUD", accent.withAlpha (0.3f), captionColour),
                      SimpleButton ("DYNAMIC", accent.withAlpha (0.3f), captionColour) }
{
    overlay::styleReadOnlyBody (body, 12.5f, true, true);

    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    listenButton.onClick = [this]
    {
        auto& a = processor.assistant;
        if (a.getPhase() == MixAssistant::Phase::listening)
            a.stopListening();
        else
            a.startListening();
        refresh();
    };
    listenButton.setTooltip ("Listens to the mix as it comes in while the host plays; press again to stop and "
                             "get a proposal.");
    for (size_t i = 0; i < intentButtons.size(); ++i)
    {
        intentButtons[i].activeColour = magenta;
        intentButtons[i].onClick = [this, i]
        {
            processor.assistant.setIntent (intents[i]);
            refresh();
        };
    }
    intentButtons[0].setTooltip ("For streaming services: -14 LUFS integrated, true peak at most -1 dBTP.");
    intentButtons[1].setTooltip ("For club and radio: loud, dense and still clean.");
    intentButtons[2].setTooltip ("For acoustic and classical music: keeps the dynamics, quieter.");
    applyButton.onClick = [this]
    {
        processor.assistant.apply();
        refresh();
    };
    applyButton.setTooltip ("Sets every parameter to the proposal (the others to their defaults) as one step "
                            "the host can undo.");
    revertButton.onClick = [this]
    {
        processor.assistant.revert();
        refresh();
    };
    revertButton.setTooltip ("Brings back every parameter exactly as it was before APPLY.");
    compareButton.activeColour = magenta;
    compareButton.onClick = [this]
    {
        processor.setLevelMatchedCompare (! processor.isLevelMatchedCompare());
        refresh();
    };
    compareButton.setTooltip ("Plays the unprocessed mix at the processed output's short-term loudness, so you "
                              "judge the change and not the level. The ceiling still holds.");

    addAndMakeVisible (body);
    addAndMakeVisible (listenButton);
    for (auto& b : intentButtons)
        addAndMakeVisible (b);
    addAndMakeVisible (applyButton);
    addAndMakeVisible (revertButton);
    addAndMakeVisible (compareButton);
    addAndMakeVisible (closeButton);
    refresh();
}

juce::String AssistantCard::explanationText() const
{
    const auto lines = processor.assistant.explanation();
    if (lines.isEmpty())
        return howTo;
    return "\n" + lines.joinIntoString ("\n") + "\n";
}

void AssistantCard::refresh()
{
    auto& a = processor.assistant;
    const auto phase = a.getPhase();
    using Phase = MixAssistant::Phase;

    // The proposal's texts are rebuilt only when the assistant has news; the clock every tick.
    if (const auto revision = a.revision(); revision != shownRevision)
    {
        shownRevision = revision;
        const auto p = a.proposal();
        const auto moves = p ? static_cast<int> (p->moves.size()) : 0;
        readyStatus = juce::String ("READY  --  ") + (p ? zav::orvane::intentName (p->intent) : "") + ", "
                      + juce::String (moves) + (moves == 1 ? " move" : " moves")
                      + (a.isApplied() ? ", applied" : ", not applied yet");
        const auto message = a.message();
        if (message.isNotEmpty())
            readyStatus << "  --  " << message;
        failedStatus = "NO PROPOSAL  --  " + message;

        const auto text = explanationText();
        if (text != shownBody)
        {
            shownBody = text;
            body.setText (text, false);
            body.setCaretPosition (0);
        }
    }

    juce::String status;
    juce::Colour colour = captionColour;
    switch (phase)
    {
        case Phase::idle:
            status = "Press LISTEN, then play the song in the host.";
            break;
        case Phase::listening:
            status = "LISTENING  " + clockText (a.secondsHeard()) + "  --  play the song, then press STOP";
            colour = green;
            break;
        case Phase::proposing:
            status = "Working out the proposal...";
            colour = green;
            break;
        case Phase::ready:
            status = readyStatus;
            colour = accent;
            break;
        case Phase::failed:
            status = failedStatus;
            colour = amber;
            break;
    }

    const bool listening = phase == Phase::listening;
    const bool comparing = processor.isLevelMatchedCompare();
    auto setButton = [] (SimpleButton& b, const juce::String& text, bool active, juce::Colour textColour)
    {
        if (b.text != text || b.active != active || b.textColour != textColour)
        {
            b.text = text;
            b.active = active;
            b.textColour = textColour;
            b.repaint();
        }
    };
    setButton (listenButton, listening ? "STOP" : "LISTEN", listening, accent);
    for (size_t i = 0; i < intentButtons.size(); ++i)
        setButton (intentButtons[i], intentButtons[i].text, a.getIntent() == intents[i], captionColour);
    setButton (applyButton, "APPLY", false, phase == Phase::ready ? accent : dimText);
    setButton (revertButton, "REVERT", false, a.canRevert() ? accent : dimText);
    setButton (compareButton, "COMPARE", comparing, accent);

    const auto gainText = comparing ? "dry " + mfd::fmt (processor.meterCompareGainDb.load(), 1) + " dB" : juce::String();
    if (status != statusText || colour != statusColour || gainText != compareGainText)
    {
        statusText = status;
        statusColour = colour;
        compareGainText = gainText;
        repaint (statusArea.getSmallestIntegerContainer());
        repaint (compareGainArea.getSmallestIntegerContainer());
    }
}

void AssistantCard::resized()
{
    cardArea = overlay::insetCard (getLocalBounds().toFloat(), cardInset);
    closeButton.setBounds (overlay::closeButtonBounds (cardArea));

    auto inner = cardArea.reduced (cardPadding);
    inner.removeFromTop (juce::jmin (inner.getHeight(), titleBand));

    auto row = inner.removeFromTop (juce::jmin (inner.getHeight(), rowHeight));
    listenButton.setBounds (row.removeFromLeft (110.0f).toNearestInt());
    row.removeFromLeft (24.0f);
    for (auto [b, width] : { std::pair { &intentButtons[0], 110.0f }, { &intentButtons[1], 70.0f },
                             { &intentButtons[2], 90.0f } })
    {
        b->setBounds (row.removeFromLeft (width).toNearestInt());
        row.removeFromLeft (buttonGap);
    }
    compareButton.setBounds (row.removeFromRight (110.0f).toNearestInt());

    inner.removeFromTop (juce::jmin (inner.getHeight(), gap));
    statusArea = inner.removeFromTop (juce::jmin (inner.getHeight(), statusHeight));
    inner.removeFromTop (juce::jmin (inner.getHeight(), gap));

    row = inner.removeFromTop (juce::jmin (inner.getHeight(), rowHeight));
    applyButton.setBounds (row.removeFromLeft (110.0f).toNearestInt());
    row.removeFromLeft (buttonGap);
    revertButton.setBounds (row.removeFromLeft (110.0f).toNearestInt());
    compareGainArea = row.removeFromRight (160.0f);

    inner.removeFromTop (juce::jmin (inner.getHeight(), gap));
    body.setBounds (inner.toNearestInt());
}

void AssistantCard::paint (juce::Graphics& g)
{
    overlay::paintCard (g, getLocalBounds().toFloat(), cardArea, 0.78f);
    overlay::paintTitle (g, cardArea, juce::String (juce::CharPointer_UTF8 ("Assistant \xc2\xb7 listen, propose, compare")),
                         13.0f, juce::jmin (cardArea.reduced (cardPadding).getHeight(), 20.0f));
    paintStatus (g);
}

void AssistantCard::paintStatus (juce::Graphics& g)
{
    g.setColour (textFieldFill);
    g.fillRoundedRectangle (statusArea, 4.0f);
    g.setColour (accent.withAlpha (0.16f));
    g.drawRoundedRectangle (statusArea.reduced (0.5f), 4.0f, 1.0f);

    auto r = statusArea.reduced (12.0f, 0.0f);
    const auto lamp = r.removeFromLeft (juce::jmin (r.getWidth(), 14.0f));
    g.setColour (statusColour);
    g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (lamp.getCentre()));
    r.removeFromLeft (juce::jmin (r.getWidth(), 6.0f));
    g.setFont (mfd::monoFont (12.0f, true));
    g.drawText (statusText, r, juce::Justification::centredLeft, true);

    if (compareGainText.isNotEmpty())
    {
        g.setColour (magenta);
        g.setFont (mfd::monoFont (11.0f, true));
        g.drawText (compareGainText, compareGainArea, juce::Justification::centredRight, true);
    }
}
