#include "PageSoftKey.h"

#include "Mfd.h"

#include <algorithm>

PageSoftKey::PageSoftKey (const juce::String& keyText) : text (keyText)
{
}

std::pair<juce::Rectangle<float>, juce::Rectangle<float>> PageSoftKey::ledAndCaptionAreas() const
{
    const auto bounds = getLocalBounds().toFloat();
    auto inner = bounds.withTrimmedLeft (8.0f).withWidth (juce::jmax (bounds.getWidth() - 16.0f, 0.0f));
    const auto led = inner.removeFromLeft (juce::jmin (inner.getWidth(), 6.0f));
    inner.removeFromLeft (juce::jmin (inner.getWidth(), 3.0f));
    return { led, inner };
}

juce::Rectangle<float> PageSoftKey::captionArea() const { return ledAndCaptionAreas().second; }

std::vector<PageSoftKey::CaptionLine> PageSoftKey::layoutCaption (const juce::String& caption, const juce::Font& font,
                                                                  float width)
{
    const auto widthOf = [&font] (const juce::String& s) { return font.getStringWidthFloat (s); };
    const auto lineFor = [&] (const juce::String& s)
    {
        const float w = widthOf (s);
        const float scale = w <= width ? 1.0f : juce::jmax (minimumHorizontalScale, width / w);
        return CaptionLine { s, scale };
    };

    if (widthOf (caption) <= width)
        return { { caption, 1.0f } };

    struct Break
    {
        juce::String first, second;
        bool fits, afterDot;
        float longest;
    };
    std::vector<Break> breaks;
    for (int i = 0; i < caption.length(); ++i)
    {
        const auto c = caption[i];
        const bool keepsChar = c == 0x00b7 || c == '-';
        if (! keepsChar && c != ' ')
            continue;
        const auto first = caption.substring (0, keepsChar ? i + 1 : i).trimEnd();
        const auto second = caption.substring (i + 1).trimStart();
        if (first.isEmpty() || second.isEmpty())
            continue;
        const float longest = juce::jmax (widthOf (first), widthOf (second));
        breaks.push_back ({ first, second, longest <= width, c == 0x00b7, longest });
    }

    if (breaks.empty())
        return { lineFor (caption) };

    // Fitting beats everything, then the break between prefix and name, then evenness.
    const auto better = [] (const Break& a, const Break& b)
    {
        if (a.fits != b.fits)
            return a.fits;
        if (a.fits && a.afterDot != b.afterDot)
            return a.afterDot;
        return a.longest < b.longest;
    };
    const auto best = *std::min_element (breaks.begin(), breaks.end(), better);
    return { lineFor (best.first), lineFor (best.second) };
}

void PageSoftKey::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    if (active)
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff123324), 0.0f, bounds.getY(),
                                                 juce::Colour (0xff050c14), 0.0f, bounds.getBottom(), false));
    else
        g.setColour (juce::Colour (0xff050c14));
    g.fillRoundedRectangle (bounds, 3.0f);

    g.setColour (active ? juce::Colour (0xff3bf58e) : juce::Colour (0xff8fd8ff).withAlpha (0.28f));
    g.drawRoundedRectangle (mfd::outlineBounds (bounds), 3.0f, 1.0f);

    const auto [led, area] = ledAndCaptionAreas();
    g.setColour (active ? juce::Colour (0xff3bf58e) : juce::Colour (0xff132018));
    g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (led.getCentre()));

    const auto font = mfd::monoFont (9.5f, true);
    g.setColour (active ? juce::Colour (0xffeafff2) : juce::Colour (0xff8fd8ff));
    const auto lines = layoutCaption (text, font, area.getWidth());
    if (lines.size() == 1 && lines[0].horizontalScale == 1.0f)
    {
        g.setFont (font);
        g.drawText (text, area, juce::Justification::centredLeft, true);
        return;
    }

    const float lineHeight = font.getHeight();
    auto row = area.withSizeKeepingCentre (area.getWidth(), lineHeight * (float) lines.size()).withHeight (lineHeight);
    for (const auto& line : lines)
    {
        g.setFont (font.withHorizontalScale (line.horizontalScale));
        g.drawText (line.text, row, juce::Justification::centredLeft, true);
        row.translate (0.0f, lineHeight);
    }
}

void PageSoftKey::mouseUp (const juce::MouseEvent& e)
{
    if (getLocalBounds().toFloat().contains (e.position) && onClick)
        onClick();
}
