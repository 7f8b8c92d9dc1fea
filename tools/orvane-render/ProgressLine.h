#pragma once

#include "common/Terminal.h"

#include <juce_core/juce_core.h>

#include <iostream>

namespace orvane::render
{
/** One line on stderr, redrawn in place at most ten times a second, cut to the terminal's width. */
class ProgressLine
{
public:
    explicit ProgressLine (bool shouldShow) : show (shouldShow)
    {
        if (show)
            width = tools::redrawnLineWidth (stderr, width);
    }

    ~ProgressLine() { clear(); }

    bool due() const { return show && juce::Time::getMillisecondCounterHiRes() - lastDraw >= 100.0; }

    void draw (juce::String text)
    {
        if (! show)
            return;
        lastDraw = juce::Time::getMillisecondCounterHiRes();
        if (text.length() > width)
            text = text.substring (0, width - 1) + "~";
        std::cerr << "\r" << text.paddedRight (' ', drawnLength) << std::flush;
        drawnLength = text.length();
    }

    void clear()
    {
        if (drawnLength > 0)
            std::cerr << "\r" << juce::String::repeatedString (" ", drawnLength) << "\r" << std::flush;
        drawnLength = 0;
    }

private:
    bool show;
    int width = 79;
    int drawnLength = 0;
    double lastDraw = 0.0;
};
} // namespace orvane::render
