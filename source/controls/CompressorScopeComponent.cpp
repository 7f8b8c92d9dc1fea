#include "CompressorScopeComponent.h"

#include "Mfd.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double floorDb = -60.0;
constexpr double fullTintDb = 24.0;
constexpr double tintThreshold = 0.02;
constexpr float inset = 2.0f;          // the trace's distance from the component's edges
constexpr float bandMargin = 2.0f;     // the stroke's half width and its antialiasing, with room
constexpr float captionHeight = 12.0f;
const juce::Colour background { 0xff02060c };
const juce::Colour envelopeFill = juce::Colour (0xff4f7f9e).withAlpha (0.55f);
const juce::Colour envelopeStroke = juce::Colour (0xff8fd8ff).withAlpha (0.7f);
const juce::Colour amber { 0xffffb648 };

juce::String captionOut (const OrvaneProcessor& p)
{
    return "Out " + mfd::fmt (p.meterOutputDb.load(), 1) + " dB";
}

juce::String captionGr (const OrvaneProcessor& p)
{
    return "GR " + mfd::fmt (p.meterCompGainDb.load(), 1) + " dB";
}

int wrapSlot (int index)
{
    constexpr int n = CompressorScopeComponent::historySize;
    return ((index % n) + n) % n;
}
} // namespace

CompressorScopeComponent::CompressorScopeComponent (OrvaneProcessor& p) : processor (p)
{
    setInterceptsMouseClicks (false, false);
    amplitudes.fill (1.0); // the history starts at 0 dB
}

void CompressorScopeComponent::push (double inputLevelDb, double compGainDb)
{
    held[(size_t) heldCount++] = { inputLevelDb, compGainDb };
    if (heldCount == pushesPerScroll)
    {
        heldCount = 0;
        bool moved = false;
        double band = 0.0;
        for (const auto& [level, gr] : held)
        {
            const int slot = wrapSlot (writeIndex);
            levelHistory[(size_t) slot] = level;
            grHistory[(size_t) slot] = gr;
            amplitudes[(size_t) slot] = amplitudeFor (level);
            writeIndex = (slot + 1) % historySize;

            const std::pair<double, double> look { amplitudes[(size_t) slot], std::min (std::abs (gr) / fullTintDb, 1.0) };
            sameLookRun = look == newestLook ? std::min (sameLookRun + 1, historySize + 1) : 1;
            newestLook = look;

            // Once every entry looks alike, scrolling moves nothing: the trace image stays where it is.
            if (sameLookRun <= historySize)
            {
                moved = true;
                ++pushCount;
            }

            const double largest = *std::max_element (amplitudes.begin(), amplitudes.end());
            band = std::max ({ band, largest, coveredAmplitude });
            coveredAmplitude = largest;
        }
        if (moved)
            repaint (traceBand (band).getSmallestIntegerContainer());
    }

    shownOut = captionOut (processor);
    shownGr = captionGr (processor);
    pushedOnce = true;
    if (shownOut != paintedOut || shownGr != paintedGr)
    {
        const auto w = (float) getWidth(), h = (float) getHeight();
        const juce::Rectangle<float> strip (inset, inset, std::max (w - 2.0f * inset, 0.0f),
                                            std::min (std::max (h - 2.0f * inset, 0.0f), captionHeight));
        repaint (strip.getSmallestIntegerContainer().expanded (1));
    }
}

juce::Rectangle<float> CompressorScopeComponent::traceBand (double amplitude) const
{
    const float h = (float) getHeight();
    const float half = std::max (h - 2.0f * inset, 0.0f) / 2.0f;
    const float centre = inset + half;
    const float reach = (float) amplitude * half + bandMargin;
    return juce::Rectangle<float> (0.0f, centre - reach, (float) getWidth(), 2.0f * reach)
        .getIntersection (getLocalBounds().toFloat());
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

double CompressorScopeComponent::entrySpacing() const
{
    const double innerW = std::max ((double) getWidth() - 2.0 * inset, 0.0);
    return (double) traceGeometry.scale * innerW / (double) (historySize - 1);
}

double CompressorScopeComponent::traceLeft() const
{
    return (double) traceGeometry.scale * inset - traceOrigin.x + subPixelOffset;
}

void CompressorScopeComponent::updateTrace (float scale)
{
    lastDrawnColumns.clear();
    const Geometry geometry { scale, getWidth(), getHeight() };
    const auto pending = pushCount - drawnPushCount;
    if (trace.isValid() && geometry == traceGeometry && pending == 0)
        return;

    if (trace.isValid() && geometry == traceGeometry && pending < historySize)
    {
        const double travelled = (double) (pushCount - wholeDrawPushCount) * entrySpacing();
        const auto whole = (std::int64_t) std::llround (travelled);
        const auto step = whole - scrolledPixels;
        if (step >= 0 && step < trace.getWidth())
        {
            if (step > 0)
                trace.moveImageSection (0, 0, (int) step, 0, trace.getWidth() - (int) step, trace.getHeight());
            scrolledPixels = whole;
            subPixelOffset = travelled - (double) whole;
            drawnPushCount = pushCount;

            // What scrolled past the oldest entry, and the entries that arrived since the last
            // frame together with the join to the one before them.
            const double left = traceLeft();
            drawTraceColumns (0, (int) std::ceil (left) + 2);
            const double joinX = left + (double) (historySize - 1 - pending) * entrySpacing();
            drawTraceColumns ((int) std::floor (joinX) - 2, trace.getWidth());
            return;
        }
    }

    // Drawn whole, exactly in place.
    traceGeometry = geometry;
    const float innerRight = scale * ((float) getWidth() - inset);
    const float innerBottom = scale * ((float) getHeight() - inset);
    traceOrigin = { std::max (0, (int) std::floor (scale * inset) - 1), std::max (0, (int) std::floor (scale * inset) - 1) };
    const int right = std::min ((int) std::ceil (scale * (float) getWidth()), (int) std::ceil (innerRight) + 1);
    const int bottom = std::min ((int) std::ceil (scale * (float) getHeight()), (int) std::ceil (innerBottom) + 1);
    const int w = right - traceOrigin.x, h = bottom - traceOrigin.y;
    if (w <= 0 || h <= 0)
    {
        trace = {};
        return;
    }
    if (trace.isNull() || trace.getWidth() != w || trace.getHeight() != h)
        trace = juce::Image (juce::Image::RGB, w, h, false, juce::SoftwareImageType());
    wholeDrawPushCount = drawnPushCount = pushCount;
    scrolledPixels = 0;
    subPixelOffset = 0.0;
    ++fullTraceDraws;
    drawTraceColumns (0, w);
}

void CompressorScopeComponent::drawTraceColumns (int fromX, int toX)
{
    fromX = juce::jlimit (0, trace.getWidth(), fromX);
    toX = juce::jlimit (0, trace.getWidth(), toX);
    if (fromX >= toX)
        return;
    lastDrawnColumns.add ({ fromX, 0, toX - fromX, trace.getHeight() });

    juce::Graphics g (trace);
    g.reduceClipRegion (fromX, 0, toX - fromX, trace.getHeight());
    g.setColour (background);
    g.fillRect (fromX, 0, toX - fromX, trace.getHeight());

    const double s = entrySpacing();
    if (! (s > 0.0))
        return;

    // Everything in the image's device pixels: the component's coordinates scaled, less the
    // image's origin.
    const float scale = traceGeometry.scale;
    const double left = traceLeft();
    const float innerH = std::max ((float) getHeight() - 2.0f * inset, 0.0f);
    const float half = innerH / 2.0f;
    const float centre = inset + half;
    const int start = wrapSlot (writeIndex);
    const auto slotOf = [start] (int k) { return (size_t) ((start + k) % historySize); };
    const auto xOf = [left, s] (int k) { return (float) (left + (double) k * s); };
    const auto yOf = [this, scale, centre, half] (float offset) { return scale * (centre + offset * half) - (float) traceOrigin.y; };
    const auto upperOf = [&] (int k) { return yOf (-(float) amplitudes[slotOf (k)]); };
    const auto lowerOf = [&] (int k) { return yOf ((float) amplitudes[slotOf (k)]); };

    // The entries reaching into the columns, with two beyond on each side so that joins and
    // antialiased edges inside the columns come out as a path of the whole history draws them.
    const int first = juce::jlimit (0, historySize - 1, (int) std::floor (((double) fromX - 2.0 - left) / s) - 2);
    const int last = juce::jlimit (0, historySize - 1, (int) std::ceil (((double) toX + 2.0 - left) / s) + 2);
    if (last <= first)
        return;

    juce::Path envelope, edges;
    envelope.preallocateSpace (3 * (2 * (last - first + 1) + 2));
    envelope.startNewSubPath (xOf (first), upperOf (first));
    for (int k = first + 1; k <= last; ++k)
        envelope.lineTo (xOf (k), upperOf (k));
    for (int k = last; k >= first; --k)
        envelope.lineTo (xOf (k), lowerOf (k));
    envelope.closeSubPath();

    // The outline is the envelope's own, with its closing edges only where the trace really ends:
    // drawn whole it is the same path.
    const bool oldestEnd = first == 0, newestEnd = last == historySize - 1;
    edges.preallocateSpace (3 * (2 * (last - first + 1) + 3));
    edges.startNewSubPath (xOf (first), upperOf (first));
    for (int k = first + 1; k <= last; ++k)
        edges.lineTo (xOf (k), upperOf (k));
    if (newestEnd)
        edges.lineTo (xOf (last), lowerOf (last));
    else
        edges.startNewSubPath (xOf (last), lowerOf (last));
    for (int k = last - 1; k >= first; --k)
        edges.lineTo (xOf (k), lowerOf (k));
    if (oldestEnd && newestEnd)
        edges.closeSubPath();
    else if (oldestEnd)
        edges.lineTo (xOf (first), upperOf (first));

    g.setColour (envelopeFill);
    g.fillPath (envelope);
    g.setColour (envelopeStroke);
    g.strokePath (edges, juce::PathStrokeType (scale));

    // The tint is laid down one device-pixel column at a time, each column spanning the envelope at
    // its centre in the colour of the gap it falls in. This matches per-gap fills to within a pixel
    // and costs a fraction of a millisecond; 359 separate path fills cost several per frame. The
    // columns are the image's own, so what scrolls lines up with what is drawn next to it.
    const double right = left + s * (double) (historySize - 1);
    const float gapsPerUnit = (float) (historySize - 1) / std::max ((float) getWidth() - 2.0f * inset, 1.0f);
    const int firstColumn = std::max (fromX, (int) std::floor (left));
    const int endColumn = std::min (toX, (int) std::ceil (right));
    for (int column = firstColumn; column < endColumn; ++column)
    {
        const double x = std::max ((double) column, left);
        const double width = std::min ((double) column + 1.0, right) - x;
        if (! (width > 0.0))
            continue;
        // In the component's units and in single precision, as the whole trace was always measured.
        const float position = ((float) ((x - left) / scale) + (float) (width / scale) * 0.5f) * gapsPerUnit;
        const int k = juce::jlimit (0, historySize - 2, (int) position);
        const double m = tintStrength (grHistory[slotOf (k)], grHistory[slotOf (k + 1)]);
        if (m <= 0.0)
            continue;
        const float t = position - (float) k;
        const float top = upperOf (k) + (upperOf (k + 1) - upperOf (k)) * t;
        const float bottom = lowerOf (k) + (lowerOf (k + 1) - lowerOf (k)) * t;
        if (bottom <= top)
            continue;
        g.setColour (amber.withAlpha ((float) (0.15 + 0.55 * m)));
        g.fillRect (juce::Rectangle<float> ((float) x, top, (float) width, bottom - top));
    }
}

void CompressorScopeComponent::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float scale = juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.01f);
    updateTrace (scale);

    {
        juce::Graphics::ScopedSaveState saved (g);
        if (trace.isValid())
            g.excludeClipRegion (getLocalBounds().reduced ((int) inset)); // the image covers it
        g.setColour (background);
        g.fillRoundedRectangle (bounds, cornerRadius);
    }

    const float x0 = inset, y0 = inset;
    const float innerW = juce::jmax (bounds.getWidth() - 2.0f * inset, 0.0f);
    const float innerH = juce::jmax (bounds.getHeight() - 2.0f * inset, 0.0f);

    if (trace.isValid())
    {
        juce::Graphics::ScopedSaveState saved (g);
        const int corner = (int) std::ceil (cornerRadius);
        const int w = getWidth(), h = getHeight();
        // Only the part of the image under this frame's region: the renderer builds its coverage
        // for the whole of what it is given, and a frame mostly repaints the trace's band.
        const auto needed = ((g.getClipBounds().toFloat() * scale).getSmallestIntegerContainer() - traceOrigin)
                                .getIntersection (trace.getBounds());
        for (auto [x, y] : { std::pair { 0, 0 }, { w - corner, 0 }, { 0, h - corner }, { w - corner, h - corner } })
            g.excludeClipRegion ({ x, y, corner, corner });
        if (! needed.isEmpty())
            g.drawImageTransformed (trace.getClippedImage (needed),
                                    juce::AffineTransform::translation ((float) (traceOrigin.x + needed.getX()),
                                                                        (float) (traceOrigin.y + needed.getY()))
                                        .scaled (1.0f / scale));
    }

    const float captionH = juce::jmin (innerH, captionHeight);
    const juce::Rectangle<float> leftHalf (x0, y0, innerW / 2.0f, captionH);
    const juce::Rectangle<float> rightHalf (x0 + innerW / 2.0f, y0, innerW / 2.0f, captionH);
    g.setFont (mfd::monoFont (9.0f, true));
    g.setColour (juce::Colour (0xff4f7f9e));
    paintedOut = pushedOnce ? shownOut : captionOut (processor);
    paintedGr = pushedOnce ? shownGr : captionGr (processor);
    g.drawText (paintedOut, leftHalf, juce::Justification::centredRight, true);
    g.setColour (amber);
    g.drawText (paintedGr, rightHalf, juce::Justification::centredRight, true);
}
