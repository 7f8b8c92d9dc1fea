#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A large framed numeric tile with an optional glow.
class BigTile : public juce::Component
{
public:
    BigTile() = default;

    void paint (juce::Graphics& g) override;

    // The value's type size for a tile of this height: 60 % of the space under the title, at most 40.
    static float valueFontHeight (float tileHeight);

    // The band the value's glyphs occupy: a new value repaints only this, not the whole tile.
    juce::Rectangle<int> valueArea() const;

    juce::String title;
    juce::String value;
    juce::Colour accentColour { 0xff8fd8ff };
    juce::Colour valueColour { 0xff8fd8ff };
    bool glow = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BigTile)
};
