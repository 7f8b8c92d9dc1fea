#include "Mfd.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <charconv>
#include <cmath>

namespace
{
const juce::String minusSign = juce::String::charToString (static_cast<juce::juce_wchar> (0x2212));

juce::String printFixed (double value, int decimals)
{
    // Locale-independent: a host that sets a comma locale must not change the console's numbers.
    if (! std::isfinite (value))
        value = 0.0;
    if (value == 0.0)
        value = 0.0; // prints negative zero as 0
    char buffer[400];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed,
                                       juce::jlimit (0, 17, decimals));
    return juce::String (buffer, static_cast<size_t> (result.ptr - buffer));
}

bool familyInstalled (const juce::String& family, const juce::StringArray& installed)
{
    return installed.contains (family, true);
}

const juce::StringArray& installedFamilies()
{
    // Scanning the font folders is slow; the set does not change while the plug-in runs.
    static const juce::StringArray names = juce::Font::findAllTypefaceNames();
    return names;
}
} // namespace

namespace mfd
{
juce::String plainFixed (double value, int decimals)
{
    return printFixed (value, decimals);
}

double roundHalfEven (double value)
{
    const double lower = std::floor (value);
    const double diff = value - lower;
    if (diff < 0.5)
        return lower;
    if (diff > 0.5)
        return lower + 1.0;
    return std::fmod (lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

juce::String fmt (double value, int decimals)
{
    if (! std::isfinite (value))
        value = 0.0;
    auto text = printFixed (value, decimals);
    if (value > 0.0 && decimals >= 1)
        return "+" + text;
    return text.replace ("-", minusSign);
}

juce::String fmtUnsigned (double value, int decimals)
{
    return printFixed (value, decimals).replace ("-", minusSign);
}

juce::Rectangle<float> outlineBounds (juce::Rectangle<float> bounds)
{
    return { bounds.getX() + 0.5f, bounds.getY() + 0.5f, juce::jmax (bounds.getWidth() - 1.0f, 0.0f),
             juce::jmax (bounds.getHeight() - 1.0f, 0.0f) };
}

juce::String middleDot()
{
    return juce::String::charToString (static_cast<juce::juce_wchar> (0x00b7));
}

void drawGlyph (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float fontHeight)
{
    const auto c = text.length() == 1 ? text[0] : 0;
    const bool vertical = c == 0x25b2 || c == 0x25bc;
    const bool horizontal = c == 0x25c0 || c == 0x25b6;
    if (! vertical && ! horizontal)
    {
        g.setFont (monoFont (fontHeight, true));
        g.drawText (text, area, juce::Justification::centred, false);
        return;
    }

    // Proportions of a typical geometric-shapes glyph at this type size.
    const float across = fontHeight * 0.58f, along = fontHeight * 0.5f;
    const auto box = juce::Rectangle<float> (vertical ? across : along, vertical ? along : across).withCentre (area.getCentre());
    juce::Path triangle;
    if (c == 0x25b2)
        triangle.addTriangle (box.getBottomLeft(), { box.getCentreX(), box.getY() }, box.getBottomRight());
    else if (c == 0x25bc)
        triangle.addTriangle (box.getTopLeft(), box.getTopRight(), { box.getCentreX(), box.getBottom() });
    else if (c == 0x25c0)
        triangle.addTriangle (box.getTopRight(), box.getBottomRight(), { box.getX(), box.getCentreY() });
    else
        triangle.addTriangle (box.getTopLeft(), box.getBottomLeft(), { box.getRight(), box.getCentreY() });
    g.fillPath (triangle);
}

juce::String resolveFamily (const juce::String& preferred, const juce::String& fallback,
                            const juce::StringArray& installed)
{
    return familyInstalled (preferred, installed) ? preferred : fallback;
}

juce::Font monoFont (float height, bool bold)
{
    static const juce::String family =
        resolveFamily ("IBM Plex Mono", juce::Font::getDefaultMonospacedFontName(), installedFamilies());
    return juce::Font (family, height, bold ? juce::Font::bold : juce::Font::plain);
}

juce::Font archivoFont (float height)
{
    static const juce::String family =
        resolveFamily ("Archivo", juce::Font::getDefaultSansSerifFontName(), installedFamilies());
    return juce::Font (family, height, juce::Font::bold);
}
} // namespace mfd

float mfd::rawParameter (juce::AudioProcessorValueTreeState& apvts, const char* id, float fallback)
{
    if (auto* value = apvts.getRawParameterValue (id))
        return value->load();
    return fallback;
}
