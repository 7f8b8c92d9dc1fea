#pragma once

#include <juce_graphics/juce_graphics.h>

namespace juce
{
class AudioProcessorValueTreeState;
}

// Number printing and fonts shared by every widget, overlay and the console.
namespace mfd
{
// Fixed notation with exactly `decimals` digits; a leading "+" for positive values shown with
// decimals; the typographic minus sign U+2212 instead of "-".
juce::String fmt (double value, int decimals);

// The same printing without the "+".
juce::String fmtUnsigned (double value, int decimals);

// "IBM Plex Mono" by family name; the platform's default monospaced family where it is missing,
// because the console's columns and numbers are laid out for a fixed-pitch face with a bold cut.
juce::Font monoFont (float height, bool bold);

// Bold "Archivo" for the logo; the platform's default sans-serif (bold) where it is missing.
juce::Font archivoFont (float height);

// Fixed notation with plain ASCII signs, for text the user edits.
juce::String plainFixed (double value, int decimals);

// Nearest integer, halves to the even neighbour (0.5 -> 0, 1.5 -> 2), independent of the FPU mode.
double roundHalfEven (double value);

// The rectangle a 1 px outline is stroked on: moved half a pixel right and down and shrunk by
// one pixel (never below 0), so the line lands on whole pixels.
juce::Rectangle<float> outlineBounds (juce::Rectangle<float> bounds);

// The middle dot used as a separator in captions.
juce::String middleDot();

// Draws `text` centred in `area` in bold monoFont of `fontHeight`; the arrow glyphs U+25B2, U+25BC,
// U+25C0 and U+25B6 are drawn as filled triangles of the glyph's size instead, because the console
// face has no geometric shapes and the framework substitutes no other face for single glyphs.
void drawGlyph (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float fontHeight);

// The family asked for when `preferred` is installed (case-insensitive match), else `fallback`.
juce::String resolveFamily (const juce::String& preferred, const juce::String& fallback,
                            const juce::StringArray& installedFamilies);

// A parameter's plain value as the chain reads it, or `fallback` for an ID the tree does not know.
float rawParameter (juce::AudioProcessorValueTreeState& apvts, const char* id, float fallback);
} // namespace mfd
