#pragma once

#include "controls/SimpleButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class OrvaneProcessor;

// The mastering assistant's card: listen to the mix while the host plays, choose what the master is
// for, read what it proposes and why, apply it (one step the host can undo), revert it, and compare
// the unprocessed mix at the processed loudness. The console's ASSIST key opens it.
class AssistantCard : public juce::Component
{
public:
    explicit AssistantCard (OrvaneProcessor& processor);

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Follows the assistant: the editor calls it from its timer while the card is shown. Repaints
    // and rewrites the explanation only when what they show changed.
    void refresh();

    std::function<void()> onClose;

    OrvaneProcessor& processor;
    SimpleButton listenButton, applyButton, revertButton, compareButton, closeButton;
    std::array<SimpleButton, 3> intentButtons; // streaming, loud, dynamic
    juce::TextEditor body;
    juce::Rectangle<float> cardArea, statusArea, compareGainArea;

    juce::String statusText, compareGainText;
    juce::Colour statusColour;

    static constexpr float cardInset = 90.0f;

private:
    void paintStatus (juce::Graphics& g);
    juce::String explanationText() const;

    juce::String shownBody, readyStatus, failedStatus;
    std::uint32_t shownRevision = 0xffffffffu;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AssistantCard)
};
