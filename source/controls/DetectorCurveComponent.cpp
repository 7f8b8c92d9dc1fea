#include "DetectorCurveComponent.h"

#include "Mfd.h"

#include <cmath>

namespace
{
constexpr float displayFloorDb = -40.0f; // both axes show -40..0 dB
constexpr float cacheTolerance = 1e-4f;
constexpr float smoothingPerPaint = 0.25f;
constexpr float stripFullScaleDb = 14.0f;
constexpr float stripHotDb = 8.0f;
constexpr float stripGap = 8.0f; // between the curve's floor and the strip's baseline
const juce::Colour accent { 0xff8fd8ff };
const juce::Colour amber { 0xffffb648 };
const juce::Colour nearWhite { 0xffeef6fb };


bool differs (float a, float b)
{
    return ! (std::abs (a - b) < cacheTolerance);
}

void smoothToward (float& smoothed, float target)
{
    if (! std::isfinite (target))
        return;
    smoothed = std::isfinite (smoothed) ? smoothed + (target - smoothed) * smoothingPerPaint : target;
}

// The easing has come to rest: another step would not move the value.
bool atRest (float smoothed, float target)
{
    auto next = smoothed;
    smoothToward (next, target);
    return next == smoothed || (std::isnan (next) && std::isnan (smoothed));
}

std::array<float, 3> currentSettings (juce::AudioProcessorValueTreeState& apvts)
{
    return { mfd::rawParameter (apvts, "zav-comp-threshold-db", -18.0f),
             std::max (mfd::rawParameter (apvts, "zav-comp-ratio", 2.0f), 1.01f),
             std::max (mfd::rawParameter (apvts, "zav-comp-soft-knee-db", 6.0f), 0.0f) };
}
} // namespace

DetectorCurveComponent::DetectorCurveComponent (juce::AudioProcessorValueTreeState& tree) : apvts (tree)
{
    setInterceptsMouseClicks (false, false);
}

void DetectorCurveComponent::resized()
{
    cachedWidth = -1.0f;
}

void DetectorCurveComponent::push (float compGainDb, float inputLevelDb)
{
    const float reduction = std::max (-compGainDb, 0.0f);
    const int slot = ((grWriteIndex % historySize) + historySize) % historySize;
    grHistory[(size_t) slot] = reduction;
    grWriteIndex = (slot + 1) % historySize;
    targetGrDb = reduction;
    targetInputDb = inputLevelDb;

    sameReductionRun = reduction == newestReduction ? std::min (sameReductionRun + 1, historySize + 1) : 1;
    newestReduction = reduction;
    if (wouldPaintTheSame())
        return;
    if (currentSettings (apvts) != paintedSettings || drawnPointArea.isEmpty())
    {
        repaint();
        return;
    }

    // The strip scrolls: its bars stand on the bottom edge, so only the rows they reach change.
    float largest = 0.0f;
    for (auto g : grHistory)
        largest = std::isfinite (g) ? std::max (largest, g) : largest;
    if (sameReductionRun <= historySize)
    {
        const float h = (float) getHeight();
        const float stripH = h - (curveHeightFraction * h + stripGap);
        const float reach = stripH * juce::jlimit (0.0f, 1.0f, std::max (largest, coveredReduction) / stripFullScaleDb);
        if (reach > 0.0f)
            repaint (juce::Rectangle<float> (0.0f, h - reach - 1.0f, (float) getWidth(), reach + 1.0f).getSmallestIntegerContainer());
    }
    coveredReduction = largest;

    if (! (atRest (smoothedGrDb, targetGrDb) && atRest (smoothedInputDb, targetInputDb)))
    {
        auto gr = smoothedGrDb, in = smoothedInputDb;
        smoothToward (gr, targetGrDb);
        smoothToward (in, targetInputDb);
        expectedPointArea = pointArea (gr, in);
        repaint (drawnPointArea);
        repaint (expectedPointArea);
    }
}

juce::Rectangle<int> DetectorCurveComponent::pointArea (float grDb, float inputDb) const
{
    const float w = (float) getWidth(), ch = curveHeightFraction * (float) getHeight();
    const float input = juce::jlimit (displayFloorDb, 0.0f, inputDb);
    const float px = (input - displayFloorDb) * w / -displayFloorDb;
    const float py = ch * (1.0f - (input - grDb - displayFloorDb) / -displayFloorDb);
    if (! (std::isfinite (px) && std::isfinite (py)))
        return getLocalBounds();
    // The 9-px point and the dashed line from it down to the curve's floor, with their edges.
    constexpr float reach = 6.0f;
    const float top = std::min (py, ch) - reach, bottom = std::max (py, ch) + reach;
    return juce::Rectangle<float> (px - reach, top, 2.0f * reach, bottom - top).getSmallestIntegerContainer();
}

bool DetectorCurveComponent::wouldPaintTheSame() const
{
    // The entry that scrolled out held the same value as all the others: the strip did not move.
    return sameReductionRun > historySize && atRest (smoothedGrDb, targetGrDb)
           && atRest (smoothedInputDb, targetInputDb) && currentSettings (apvts) == paintedSettings;
}

void DetectorCurveComponent::rebuildCurvePath (float width, float height, float thresholdDb, float ratio, float kneeDb)
{
    strokedScale = 0.0f; // the outline follows the path: stroked again at the next paint
    curvePath.clear();
    const int n = std::max ((int) width, 2);
    curvePath.preallocateSpace (3 * (n + 2));

    for (int i = 0; i <= n; ++i)
    {
        const float in = displayFloorDb - displayFloorDb * (float) i / (float) n;
        const float d = in - thresholdDb;
        float out;
        if (d <= -kneeDb / 2.0f)
            out = in;
        else if (d >= kneeDb / 2.0f)
            out = thresholdDb + d / ratio;
        else
        {
            const float u = (d + kneeDb / 2.0f) / std::max (kneeDb, 0.0001f);
            out = in - u * u * (d - d / ratio);
        }

        const float x = (float) i / (float) n * width;
        const float y = (1.0f - (out - displayFloorDb) / -displayFloorDb) * height;
        if (i == 0)
            curvePath.startNewSubPath (x, y);
        else
            curvePath.lineTo (x, y);
    }
}

void DetectorCurveComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    if (w < 4.0f || h < 4.0f)
        return;

    paintedSettings = currentSettings (apvts);
    const auto [threshold, ratio, knee] = paintedSettings;
    const float ch = curveHeightFraction * h;

    if (differs (threshold, cachedThresholdDb) || differs (ratio, cachedRatio) || differs (knee, cachedKneeDb)
        || differs (w, cachedWidth) || differs (ch, cachedCurveHeight))
    {
        rebuildCurvePath (w, ch, threshold, ratio, knee);
        cachedThresholdDb = threshold;
        cachedRatio = ratio;
        cachedKneeDb = knee;
        cachedWidth = w;
        cachedCurveHeight = ch;
    }

    const auto xFor = [w] (float db) { return (db - displayFloorDb) * w / -displayFloorDb; };
    const auto yFor = [ch] (float db) { return ch * (1.0f - (db - displayFloorDb) / -displayFloorDb); };

    // Most frames repaint only the strip's rows and the live point: the curve is drawn only where
    // the frame reaches it, from an outline stroked once per shape and display scale.
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (strokedScale != pixelScale)
    {
        strokedCurve.clear();
        juce::PathStrokeType (2.0f).createStrokedPath (strokedCurve, curvePath, {}, pixelScale);
        strokedScale = pixelScale;
    }
    // Frames that repaint only the strip skip the curve. (Cutting the region down to the curve's
    // area would be cheaper still, but the renderer's antialiasing of these long lines depends on
    // the region's bounds: the picture would then differ from one painted whole.)
    constexpr float curveMargin = 5.0f; // the stroke's and the threshold dot's reach past the curve area
    if (g.clipRegionIntersects (juce::Rectangle<float> (-curveMargin, -curveMargin, w + 2.0f * curveMargin, ch + 2.0f * curveMargin)
                                    .getSmallestIntegerContainer()))
    {
        g.setColour (accent.withAlpha (0.14f));
        g.drawLine (0.0f, ch, w, 0.0f, 1.0f);
        for (int i = 1; i <= 4; ++i)
        {
            const float x = w * (float) (i * 10) / 40.0f;
            g.drawLine (x, 0.0f, x, ch, 1.0f);
        }

        g.setColour (accent);
        g.fillPath (strokedCurve);

        g.setColour (amber);
        g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre ({ xFor (threshold), yFor (threshold) }));
    }

    smoothToward (smoothedGrDb, targetGrDb);
    smoothToward (smoothedInputDb, targetInputDb);
    const auto drawn = pointArea (smoothedGrDb, smoothedInputDb);
    {
        // Each dash is a shape of its own, clipped against the whole frame's region unless the
        // region is first cut down to where the point and its line lie.
        juce::Graphics::ScopedSaveState saved (g);
        if (g.reduceClipRegion (drawn))
        {
            const float input = juce::jlimit (displayFloorDb, 0.0f, smoothedInputDb);
            const float px = xFor (input);
            const float py = yFor (input - smoothedGrDb);
            const float dashes[] = { 2.0f, 2.0f };
            g.setColour (nearWhite.withAlpha (0.35f));
            g.drawDashedLine ({ px, py, px, ch }, dashes, 2, 1.0f);
            g.setColour (nearWhite);
            g.fillEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre ({ px, py }));
        }
    }

    // The point eases once per paint; a paint the ticks did not foresee moves it outside what they
    // invalidated, and the next frame then draws the display whole.
    if (! drawnPointArea.isEmpty() && drawn != drawnPointArea && ! expectedPointArea.contains (drawn))
        repaint();
    drawnPointArea = expectedPointArea = drawn;

    const float baseline = ch + stripGap;
    juce::Graphics::ScopedSaveState stripClip (g);
    if (! g.reduceClipRegion (juce::Rectangle<float> (0.0f, baseline - 1.0f, w, h - baseline + 1.0f).getSmallestIntegerContainer()))
        return;
    g.setColour (accent.withAlpha (0.15f));
    g.drawLine (0.0f, baseline, w, baseline, 1.0f);

    const float slotW = w / (float) historySize;
    const float barW = std::max (slotW - 1.0f, 1.0f);
    const float stripH = h - baseline;
    const int start = ((grWriteIndex % historySize) + historySize) % historySize;
    for (int k = 0; k < historySize; ++k)
    {
        const float reduction = grHistory[(size_t) ((start + k) % historySize)];
        const float fraction = std::isfinite (reduction) ? juce::jlimit (0.0f, 1.0f, reduction / stripFullScaleDb) : 0.0f;
        const float barH = stripH * fraction;
        if (barH <= 0.0f)
            continue;
        g.setColour (reduction > stripHotDb ? amber.withAlpha (0.85f) : accent.withAlpha (0.65f));
        g.fillRect (slotW * (float) k, h - barH, barW, barH);
    }

    g.setColour (juce::Colour (0xff4f7f9e));
    g.setFont (mfd::monoFont (8.0f, true));
    g.drawText ("GR", juce::Rectangle<float> (2.0f, ch + 9.0f, 40.0f, 10.0f), juce::Justification::centredLeft, true);
}
