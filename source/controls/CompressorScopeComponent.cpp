#include "CompressorScopeComponent.h"

#include "Mfd.h"
#include "PluginProcessor.h"

#include <cmath>

namespace
{
constexpr double floorDb = -60.0;
constexpr double fullTintDb = 24.0;
constexpr double tintThreshold = 0.02;
juce::String captionOut (const OrvaneProcessor& p)
{
    return "Out " + mfd::fmt (p.meterOutputDb.load(), 1) + " dB";
}

juce::String captionGr (const OrvaneProcessor& p)
{
    return "GR " + mfd::fmt (p.meterCompGainDb.load(), 1) + " dB";
}
} // namespace

CompressorScopeComponent::CompressorScopeComponent (OrvaneProcessor& p) : processor (p)
{
    setInterceptsMouseClicks (false, false);
}

void CompressorScopeComponent::push (double inputLevelDb, double compGainDb)
{
    const int slot = ((writeIndex % historySize) + historySize) % historySize;
    levelHistory[(size_t) slot] = inputLevelDb;
    grHistory[(size_t) slot] = compGainDb;
    writeIndex = (slot + 1) % historySize;

    const std::pair<double, double> look { amplitudeFor (inputLevelDb), std::min (std::abs (compGainDb) / fullTintDb, 1.0) };
    sameLookRun = look == newestLook ? std::min (sameLookRun + 1, historySize + 1) : 1;
    newestLook = look;

    // The entry that scrolled out looked like all the others too: the envelope did not move.
    if (sameLookRun <= historySize || captionOut (processor) != paintedOut || captionGr (processor) != paintedGr)
        repaint();
}

double CompressorScopeComponent::amplitudeFor (double levelDb)
{
    if (! (levelDb > floorDb)) // silence and non-finite readings sit on the centre line
        return 0.0;
    return std::min (std::pow (10.0, std::min (levelDb, 0.0) / 20.0), 1.0);
}

double CompressorScopeComponent::tintStrength (double grA, double grB)
{
    const double m = std::max (std::min (std::abs (grA) / fullTintDb, 1.0), std::min (std::abs (grB) / fullTintDb, 1.0));
    return m > tintThreshold ? m : 0.0;
}

void CompressorScopeComponent::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xff02060c));
    g.fillRoundedRectangle (bounds, cornerRadius);

    const float x0 = bounds.getX() + 2.0f;
    const float y0 = bounds.getY() + 2.0f;
    const float innerW = juce::jmax (bounds.getWidth() - 4.0f, 0.0f);
    const float innerH = juce::jmax (bounds.getHeight() - 4.0f, 0.0f);
    const float half = innerH / 2.0f;
    const float centre = y0 + half;

    const int start = ((writeIndex % historySize) + historySize) % historySize;
    std::array<float, historySize> xs, upper, lower;
    std::array<double, historySize> gr;
    for (int k = 0; k < historySize; ++k)
    {
        const auto slot = (size_t) ((start + k) % historySize);
        const auto amp = (float) amplitudeFor (levelHistory[slot]);
        xs[(size_t) k] = x0 + (float) k / (float) (historySize - 1) * innerW;
        upper[(size_t) k] = centre - amp * half;
        lower[(size_t) k] = centre + amp * half;
        gr[(size_t) k] = grHistory[slot];
    }

    juce::Path envelope;
    envelope.preallocateSpace (3 * (2 * historySize + 2));
    envelope.startNewSubPath (xs[0], upper[0]);
    for (int k = 1; k < historySize; ++k)
        envelope.lineTo (xs[(size_t) k], upper[(size_t) k]);
    for (int k = historySize - 1; k >= 0; --k)
        envelope.lineTo (xs[(size_t) k], lower[(size_t) k]);
    envelope.closeSubPath();

    const juce::Colour amber (0xffffb648);
    g.setColour (juce::Colour (0xff4f7f9e).withAlpha (0.55f));
    g.fillPath (envelope);
    g.setColour (juce::Colour (0xff8fd8ff).withAlpha (0.7f));
    g.strokePath (envelope, juce::PathStrokeType (1.0f));

    // The tint is laid down one device-pixel column at a time, each column spanning the envelope at
    // its centre in the colour of the gap it falls in. This matches per-gap fills to within a pixel
    // and costs a fraction of a millisecond; 359 separate path fills cost several per frame.
    std::array<float, historySize - 1> tintAlpha;
    bool anyTint = false;
    for (int k = 0; k + 1 < historySize; ++k)
    {
        const double m = tintStrength (gr[(size_t) k], gr[(size_t) k + 1]);
        tintAlpha[(size_t) k] = m > 0.0 ? (float) (0.15 + 0.55 * m) : 0.0f;
        anyTint = anyTint || m > 0.0;
    }

    if (anyTint && innerW > 0.0f)
    {
        const float column = 1.0f / juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
        const float right = x0 + innerW;
        const float gapsPerUnit = (float) (historySize - 1) / innerW;
        for (float cx = x0; cx < right; cx += column)
        {
            const float width = juce::jmin (column, right - cx);
            const float position = (cx + width * 0.5f - x0) * gapsPerUnit;
            const int k = juce::jlimit (0, historySize - 2, (int) position);
            const float alpha = tintAlpha[(size_t) k];
            if (alpha <= 0.0f)
                continue;
            const float t = position - (float) k;
            const float top = upper[(size_t) k] + (upper[(size_t) k + 1] - upper[(size_t) k]) * t;
            const float bottom = lower[(size_t) k] + (lower[(size_t) k + 1] - lower[(size_t) k]) * t;
            if (bottom <= top)
                continue;
            g.setColour (amber.withAlpha (alpha));
            g.fillRect (juce::Rectangle<float> (cx, top, width, bottom - top));
        }
    }

    const float captionH = juce::jmin (innerH, 12.0f);
    const juce::Rectangle<float> leftHalf (x0, y0, innerW / 2.0f, captionH);
    const juce::Rectangle<float> rightHalf (x0 + innerW / 2.0f, y0, innerW / 2.0f, captionH);
    g.setFont (mfd::monoFont (9.0f, true));
    g.setColour (juce::Colour (0xff4f7f9e));
    paintedOut = captionOut (processor);
    paintedGr = captionGr (processor);
    g.drawText (paintedOut, leftHalf, juce::Justification::centredRight, true);
    g.setColour (amber);
    g.drawText (paintedGr, rightHalf, juce::Justification::centredRight, true);
}
