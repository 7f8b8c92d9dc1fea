#pragma once

#include <juce_graphics/juce_graphics.h>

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

// The family asked for when `preferred` is installed (case-insensitive match), else `fallback`.
juce::String resolveFamily (const juce::String& preferred, const juce::String& fallback,
                            const juce::StringArray& installedFamilies);
} // namespace mfd
