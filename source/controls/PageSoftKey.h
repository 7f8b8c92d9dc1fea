#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// One of the page-select soft keys along the console's top bar.
class PageSoftKey : public juce::Component
{
public:
    explicit PageSoftKey (const juce::String& text);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

    std::function<void()> onClick;
    juce::String text;
    bool active = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageSoftKey)
};
