#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

// One of the page-select soft keys along the console's top bar.
class PageSoftKey : public juce::Component
{
public:
    explicit PageSoftKey (const juce::String& text);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

    // Where the caption is drawn: the inner area right of the LED column.
    juce::Rectangle<float> captionArea() const;

    // One drawn line of a caption and the horizontal scale it is drawn at (1 = as designed).
    struct CaptionLine
    {
        juce::String text;
        float horizontalScale = 1.0f;
    };

    // Squeezing further than this makes the monospaced face unreadable; past it the line is shortened.
    static constexpr float minimumHorizontalScale = 0.7f;

    // A caption that fits stays one line. A longer one (the compressor key names its circuit) breaks
    // onto two lines after a middle dot or hyphen or at a space: the break after the dot when both
    // lines then fit, else the most even break that fits, else the one needing the least squeeze.
    // Only a line that still does not fit is compressed horizontally.
    static std::vector<CaptionLine> layoutCaption (const juce::String& text, const juce::Font& font, float width);

    std::function<void()> onClick;
    juce::String text;
    bool active = false;

private:
    // The LED dot's column and, right of it after a small gap, the caption.
    std::pair<juce::Rectangle<float>, juce::Rectangle<float>> ledAndCaptionAreas() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageSoftKey)
};
