#include "CompReleaseCurveComponent.h"

#include "Mfd.h"
#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorParameters.h"

#include <cmath>
#include <tuple>

namespace
{
constexpr double motionOffThreshold = 0.0001;
const juce::Colour caption { 0xff4f7f9e };
const juce::Colour accent { 0xff8fd8ff };
const juce::Colour amber { 0xffffb648 };


double finiteOr (double value, double fallback)
{
    return std::isfinite (value) ? value : fallback;
}
} // namespace

const char* const CompReleaseCurveComponent::notApplicableText =
    "Release-curve alleen voor Radi-Dizodi\n(Mode = Clean gebruikt een ander pad)";

CompReleaseCurveComponent::CompReleaseCurveComponent (OrvaneProcessor& p) : processor (p)
{
    setInterceptsMouseClicks (false, false);
}

double CompReleaseCurveComponent::ReleaseModel::releaseMs (double crest) const
{
    return delayMs * (1.8 + grMemory) + averageMs * (0.34 + 0.2 * motionE) + 0.45 * crest * fastEff
           + (1.0 - crest) * slowEff;
}

CompReleaseCurveComponent::ReleaseModel CompReleaseCurveComponent::currentModel() const
{
    auto& apvts = processor.apvts;
    ReleaseModel model;

    const auto architecture = choiceIndexOf (apvts.getParameter ("zav-comp-architecture"), 1);
    const double motion = mfd::rawParameter (apvts, "zav-comp-motion", 0.62f);
    model.applies = architecture != 0 && motion > motionOffThreshold;

    // The later circuits scale the program-dependent character up (II) or down (III).
    const double scale = architecture == 2 ? 1.16 : (architecture == 3 ? 0.76 : 1.0);
    model.motionE = juce::jlimit (0.0, 1.0, scale * motion);
    const double tubeE = juce::jlimit (0.0, 1.0, scale * mfd::rawParameter (apvts, "zav-comp-tube-dna", 0.34f));

    const double fast = mfd::rawParameter (apvts, "zav-comp-release-fast-ms", 10.0);
    const double slow = mfd::rawParameter (apvts, "zav-comp-release-slow-ms", 250.0);
    model.averageMs = mfd::rawParameter (apvts, "zav-comp-average-ms", 50.0);
    model.delayMs = mfd::rawParameter (apvts, "zav-comp-release-delay-ms", 0.4f);

    const double programMemory = finiteOr (processor.meterCompProgramMemory.load(), 0.0);
    model.grMemory = finiteOr (processor.meterCompGrMemory.load(), 0.0);

    model.fastEff = std::max (fast * (1.0 + 0.4 * model.grMemory), 8.0);
    model.slowEff = std::max (slow * (1.0 + 0.38 * programMemory + 0.18 * tubeE), model.fastEff + 20.0);
    return model;
}

double CompReleaseCurveComponent::currentCrest() const
{
    return juce::jlimit (0.0, 1.0, finiteOr (processor.meterCompCrest.load(), 0.0));
}

namespace
{
constexpr int references[] = { 10, 30, 100, 300, 1000, 3000 };

// Where the live point and its label are drawn.
juce::Rectangle<float> pointArea (juce::Point<float> live) { return juce::Rectangle<float> (8.0f, 8.0f).withCentre (live); }

juce::Rectangle<int> labelArea (juce::Point<float> live)
{
    return { (int) live.x + 8, (int) live.y - 14, 70, 14 };
}
} // namespace

CompReleaseCurveComponent::Geometry CompReleaseCurveComponent::geometryNow() const
{
    Geometry geometry;
    const auto model = currentModel();
    geometry.applies = model.applies;
    if (! model.applies)
        return geometry;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    std::array<double, curveSteps + 1> samples;
    double lo = 0.0, hi = 0.0;
    for (int i = 0; i <= curveSteps; ++i)
    {
        samples[(size_t) i] = model.releaseMs ((double) i / curveSteps);
        lo = i == 0 ? samples[0] : std::min (lo, samples[(size_t) i]);
        hi = i == 0 ? samples[0] : std::max (hi, samples[(size_t) i]);
    }

    geometry.bottom = std::max (0.85 * lo, 1.0);
    geometry.top = 1.15 * hi;
    if (! (geometry.top > geometry.bottom)) // keeps the log axis defined for any settings
        geometry.top = geometry.bottom * 1.15;
    const double logBottom = std::log (geometry.bottom);
    const double logSpan = std::log (geometry.top) - logBottom;
    const auto yFor = [h, logBottom, logSpan] (double ms)
    { return (float) (1.0 - (std::log (std::max (ms, 1.0)) - logBottom) / logSpan) * h; };

    for (size_t i = 0; i < geometry.referenceY.size(); ++i)
    {
        const auto reference = references[i];
        geometry.referenceY[i] = reference < geometry.bottom || reference > geometry.top ? -1.0f : yFor (reference);
    }
    for (size_t i = 0; i < samples.size(); ++i)
        geometry.curveY[i] = yFor (samples[i]);

    const double crest = currentCrest();
    const double release = model.releaseMs (crest);
    geometry.live = { w * (float) crest, yFor (release) };
    geometry.liveText = mfd::plainFixed (release, 1) + " ms";
    return geometry;
}

// The point and its label, with a pixel for antialiasing.
juce::Rectangle<int> CompReleaseCurveComponent::liveArea (const Geometry& geometry)
{
    if (! geometry.applies)
        return {};
    return pointArea (geometry.live).getSmallestIntegerContainer().getUnion (labelArea (geometry.live)).expanded (2);
}

bool CompReleaseCurveComponent::curveMoved (const Geometry& a, const Geometry& b)
{
    if (a.applies != b.applies)
        return true;
    if (! a.applies)
        return false;
    const auto apart = [] (float x, float y) { return (x < 0.0f) != (y < 0.0f) || std::abs (x - y) > curveTolerance; };
    for (size_t i = 0; i < a.referenceY.size(); ++i)
        if (apart (a.referenceY[i], b.referenceY[i]))
            return true;
    for (size_t i = 0; i < a.curveY.size(); ++i)
        if (std::abs (a.curveY[i] - b.curveY[i]) > curveTolerance)
            return true;
    return false;
}

void CompReleaseCurveComponent::refresh()
{
    if (! paintedOnce || getLocalBounds() != shownBounds)
    {
        repaint();
        return;
    }
    const auto now = geometryNow();
    if (curveMoved (now, shown))
        repaint();
    else if (now.applies && (now.live != shown.live || now.liveText != shown.liveText))
        repaint (liveArea (shown).getUnion (liveArea (now)));
}

void CompReleaseCurveComponent::paint (juce::Graphics& g)
{
    // A paint of the whole view takes the exact curve; a partial one (the live point's places) draws
    // the curve as the rest of the screen shows it.
    const auto now = geometryNow();
    if (! paintedOnce || getLocalBounds() != shownBounds || g.getClipBounds().contains (getLocalBounds()))
        shown = now;
    else
        std::tie (shown.live, shown.liveText) = std::tie (now.live, now.liveText);
    shownBounds = getLocalBounds();
    paintedOnce = true;

    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xff02060c));
    g.fillRoundedRectangle (bounds, cornerRadius);

    if (! shown.applies)
    {
        g.setColour (caption);
        g.setFont (mfd::monoFont (11.0f, true));
        g.drawFittedText (notApplicableText, getLocalBounds().reduced (10), juce::Justification::centred, 3);
        return;
    }

    const auto w = (float) getWidth();

    g.setFont (mfd::monoFont (8.5f, true));
    for (size_t i = 0; i < shown.referenceY.size(); ++i)
    {
        const float y = shown.referenceY[i];
        if (y < 0.0f)
            continue;
        g.setColour (accent.withAlpha (0.16f));
        g.drawLine (0.0f, y, w, y, 1.0f);
        g.drawText (juce::String (references[i]) + "ms", juce::Rectangle<int> (4, (int) (y - 11.0f), 60, 11),
                    juce::Justification::centredLeft, false);
    }

    g.setColour (caption);
    g.setFont (mfd::monoFont (9.0f, true));
    const juce::Rectangle<float> captionArea (bounds.getX() + 6.0f, bounds.getY() + 3.0f,
                                              juce::jmax (bounds.getWidth() - 12.0f, 0.0f),
                                              juce::jmax (bounds.getHeight() - 6.0f, 0.0f));
    g.drawText ("Constant", captionArea, juce::Justification::bottomLeft, true);
    g.drawText ("Percussief", captionArea, juce::Justification::bottomRight, true);

    juce::Path curve;
    curve.preallocateSpace (3 * (curveSteps + 2));
    for (int i = 0; i <= curveSteps; ++i)
    {
        const float x = (float) i / curveSteps * w;
        const float y = shown.curveY[(size_t) i];
        if (i == 0)
            curve.startNewSubPath (x, y);
        else
            curve.lineTo (x, y);
    }
    g.setColour (accent);
    g.strokePath (curve, juce::PathStrokeType (2.0f));

    g.setColour (amber);
    g.fillEllipse (pointArea (shown.live));
    g.setFont (mfd::monoFont (10.0f, true));
    g.drawText (shown.liveText, labelArea (shown.live), juce::Justification::centredLeft, false);
}
