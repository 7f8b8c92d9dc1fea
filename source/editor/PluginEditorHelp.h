#pragma once

#include "controls/SimpleButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// The built-in manual: a column of chapter buttons beside the chapter's text.
class HelpModal : public juce::Component
{
public:
    struct Chapter
    {
        juce::String key;  // button caption and lookup key
        juce::String text; // the whole chapter, plain text for a monospaced font
    };

    HelpModal();

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Out-of-range indices are ignored; selecting always shows the text from the top.
    void selectChapter (int index);

    // The first chapter whose key equals `key` ignoring case, or -1.
    static int findChapter (const juce::String& key);

    static const std::vector<Chapter>& chapters();

    std::function<void()> onClose;
    juce::TextEditor body;
    SimpleButton closeButton;
    std::vector<std::unique_ptr<SimpleButton>> chapterButtons;
    int selectedChapter = -1;
    juce::Rectangle<float> cardArea;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpModal)
};
