#include "BigTile.h"

#include "Mfd.h"

namespace
{
constexpr float titleStrip = 16.0f;
constexpr float innerInset = 6.0f;
} // namespace

float BigTile::valueFontHeight (float tileHeight)
{
    const float innerH = juce::jmax (tileHeight - 2.0f * innerInset, 0.0f);
    const float e = juce::jmin (innerH, titleStrip);
    return juce::jmin ((innerH - e) * 0.6f, 40.0f);
}

juce::Rectangle<int> BigTile::valueArea() const
{
    auto inner = getLocalBounds().toFloat().reduced (innerInset);
    inner.removeFromTop (juce::jmin (inner.getHeight(), titleStrip));
    // The text is centred vertically in `inner`, one line of the value's type size tall; a little
    // slack covers the antialiased edges of the glyphs.
    const float band = juce::jmin (inner.getHeight(), valueFontHeight ((float) getHeight()) + 6.0f);
    return inner.withSizeKeepingCentre (inner.getWidth(), band).getSmallestIntegerContainer();
}

void BigTile::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xff02040a));
    g.fillRoundedRectangle (bounds, 8.0f);

    if (glow)
    {
        g.setColour (accentColour.withAlpha (0.25f));
        g.drawRoundedRectangle (bounds.expanded (2.0f), 8.0f, 4.0f);
    }

    g.setColour (accentColour);
    g.drawRoundedRectangle (bounds.getX() + 0.75f, bounds.getY() + 0.75f,
                            juce::jmax (bounds.getWidth() - 1.5f, 0.0f),
                            juce::jmax (bounds.getHeight() - 1.5f, 0.0f), 8.0f, 1.5f);

    auto inner = bounds.reduced (innerInset);
    const auto titleArea = inner.removeFromTop (juce::jmin (inner.getHeight(), titleStrip));
    g.setColour (juce::Colour (0xff4f7f9e));
    g.setFont (mfd::monoFont (10.0f, true));
    g.drawText (title, titleArea, juce::Justification::centred, true);

    const float valueHeight = valueFontHeight (bounds.getHeight());
    if (valueHeight <= 0.0f)
        return;
    g.setColour (valueColour);
    g.setFont (mfd::monoFont (valueHeight, true));
    g.drawText (value, inner, juce::Justification::centred, true);
}
