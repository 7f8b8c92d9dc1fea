#include "panel/MfdChannelPanel.h"

#include "processor/PluginProcessor.h"
#include "controls/Mfd.h"

#include <cmath>

namespace
{
const juce::Colour lightBlue{ 0xff8fd8ff };
const juce::Colour mutedCaption{ 0xff4f7f9e };
const juce::Colour amber{ 0xffffb648 };
const juce::Colour green{ 0xff3bf58e };

juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

// A solid triangle the size of an 11-pt arrow glyph, centred in the area.
juce::Path arrowHead (juce::Rectangle<float> area, bool pointsRight)
{
    constexpr float width = 6.0f, height = 7.0f;
    const auto c = area.getCentre();
    const float tip = pointsRight ? c.x + width * 0.5f : c.x - width * 0.5f;
    const float base = pointsRight ? c.x - width * 0.5f : c.x + width * 0.5f;
    juce::Path p;
    p.addTriangle (base, c.y - height * 0.5f, base, c.y + height * 0.5f, tip, c.y);
    return p;
}

void outlineRounded (juce::Graphics& g, juce::Rectangle<float> r, float radius)
{
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (r.getWidth() - 1.0f, 0.0f),
                            juce::jmax (r.getHeight() - 1.0f, 0.0f), radius, 1.0f);
}
} // namespace

void MfdChannelPanel::paint (juce::Graphics& g)
{
    {
        // The scope and the release curve repaint every frame and cover their bounds with an opaque
        // background except for the rounded corners: the console's layers under them would be
        // painted over at once, and cost more than the display itself.
        juce::Graphics::ScopedSaveState saved (g);
        const auto skip = [&g] (const juce::Component& display, float cornerRadius)
        {
            if (!display.isVisible())
                return;
            const auto area = display.getBounds();
            const int corner = (int)std::ceil (cornerRadius);
            // The framework's renderer blends the last column of a clipped shape at slightly under
            // full cover, so the display's right edge keeps the console's pixels under it.
            g.excludeClipRegion (area.reduced (corner, 0));
            g.excludeClipRegion (area.reduced (0, corner).withTrimmedRight (1));
        };
        skip (compScope, CompressorScopeComponent::cornerRadius);
        skip (releaseCurve, CompReleaseCurveComponent::cornerRadius);
        drawStaticLayers (g);
    }

    paintTopBar (g);
    paintConsoleFrame (g);
    paintMemo (g);
    paintCorrelation (g);
}

// Everything that changes only with the layout: the bezel, the frames, boxes and outlines. Drawn
// once per size, page kind and display scale into an image; a frame then copies the pixels it
// repaints instead of rebuilding large shapes, which costs most when only small areas changed.
void MfdChannelPanel::drawStaticLayers (juce::Graphics& g)
{
    const float scale = juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.01f);
    const int w = juce::roundToInt ((float)getWidth() * scale);
    const int h = juce::roundToInt ((float)getHeight() * scale);
    if (w <= 0 || h <= 0)
        return;

    const auto key = std::make_tuple (scale, w, h, page == Meter, topBarArea, centreArea, memoArea, meterPanelArea,
                                      meterArea, prevArrowArea, nextArrowArea);
    if (staticCache.isNull() || staticCacheKey != key)
    {
        staticCache = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        staticCacheKey = key;
        juce::Graphics cg (staticCache);
        cg.addTransform (juce::AffineTransform::scale (scale));
        paintStaticLayers (cg);
    }

    g.drawImageTransformed (staticCache, juce::AffineTransform::scale (1.0f / scale));
}

void MfdChannelPanel::paintStaticLayers (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const float w = b.getWidth(), h = b.getHeight();

    g.setColour (juce::Colour (0xff03050a));
    g.fillRoundedRectangle (b, bezelCornerRadius);
    g.setColour (lightBlue.withAlpha (0.3f));
    g.drawRoundedRectangle (b.getX() + 0.75f, b.getY() + 0.75f, juce::jmax (w - 1.5f, 0.0f),
                            juce::jmax (h - 1.5f, 0.0f), bezelCornerRadius, 1.5f);

    g.setColour (lightBlue.withAlpha (0.4f));
    for (auto [x, y] : { std::pair{ 9.0f, 9.0f }, { w - 12.0f, 9.0f }, { 9.0f, h - 12.0f }, { w - 12.0f, h - 12.0f } })
        g.fillEllipse (x, y, 5.0f, 5.0f);

    // Top bar: the separator and the rings of the two keys.
    const auto top = topBarLayout();
    g.setColour (lightBlue.withAlpha (0.25f));
    g.fillRect (top.separator);
    g.setColour (lightBlue.withAlpha (0.3f));
    g.drawEllipse (top.helpKey, 1.0f);
    g.drawEllipse (top.shortcutsKey, 1.0f);

    // Console frame: the radial fill, its outline and the sub-page arrows.
    const auto c = centreArea;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0a1622), c.getX() + 0.3f * c.getWidth(),
                                             c.getY() + 0.15f * c.getHeight(), juce::Colour (0xff020509), c.getRight(),
                                             c.getBottom(), true));
    g.fillRoundedRectangle (c, 10.0f);
    g.setColour (lightBlue.withAlpha (0.32f));
    outlineRounded (g, c, 10.0f);

    // Drawn as shapes: the console face has no geometric-shape glyphs, and a missing glyph would
    // show as an empty box.
    g.setColour (lightBlue);
    g.fillPath (arrowHead (prevArrowArea.toFloat(), false));
    g.fillPath (arrowHead (nextArrowArea.toFloat(), true));
    g.setColour (lightBlue.withAlpha (0.35f));
    g.drawRoundedRectangle (prevArrowArea.toFloat(), 4.0f, 1.0f);
    g.drawRoundedRectangle (nextArrowArea.toFloat(), 4.0f, 1.0f);

    // The memo line's and the correlation strip's boxes.
    g.setColour (juce::Colour (0xff050c14));
    g.fillRoundedRectangle (memoArea, 4.0f);
    g.setColour (lightBlue.withAlpha (0.16f));
    outlineRounded (g, memoArea, 4.0f);

    g.setColour (juce::Colour (0xff050c14));
    g.fillRoundedRectangle (meterPanelArea, 6.0f);
    g.setColour (lightBlue.withAlpha (0.22f));
    outlineRounded (g, meterPanelArea, 6.0f);

    if (page == Meter)
        paintMeterPanel (g);
}

MfdChannelPanel::TopBarLayout MfdChannelPanel::topBarLayout() const
{
    auto r = topBarArea;
    TopBarLayout l;
    l.logo = r.removeFromLeft (juce::jmin (r.getWidth(), 48.0f));
    l.version = juce::Rectangle<float> (2.0f, r.getBottom() - 9.0f, 40.0f, 9.0f);

    r.removeFromLeft (8.0f);
    l.separator = juce::Rectangle<float> (r.getX(), r.getCentreY() - 8.0f, 1.0f, 16.0f);
    r.removeFromLeft (1.0f);
    r.removeFromLeft (8.0f);

    r.removeFromLeft (420.0f); // the soft keys
    r.removeFromRight (140.0f);

    r.removeFromRight (6.0f);
    l.shortcutsKey = r.removeFromRight (22.0f);
    r.removeFromRight (6.0f);
    l.helpKey = r.removeFromRight (22.0f);
    r.removeFromRight (6.0f);
    r.removeFromRight (1.0f);
    l.annunciator = r;
    return l;
}

void MfdChannelPanel::paintTopBar (juce::Graphics& g)
{
    const auto l = topBarLayout();

    g.setColour (juce::Colour (0xffeef6fb));
    g.setFont (mfd::archivoFont (22.0f));
    g.drawText ("zav.", l.logo, juce::Justification::centredLeft, true);

    g.setColour (mutedCaption);
    g.setFont (mfd::monoFont (7.0f, true));
    g.drawText (juce::String ("v") + OrvaneProcessor::versionString, l.version, juce::Justification::centredLeft,
                true);

    g.setColour (green);
    g.setFont (mfd::monoFont (9.5f, true));
    g.drawText (fmaText, l.annunciator, juce::Justification::centredRight, true);

    helpButtonArea = l.helpKey.toNearestInt();
    g.setColour (lightBlue);
    g.setFont (mfd::monoFont (10.0f, true));
    g.drawText ("H", l.helpKey, juce::Justification::centred, false);

    shortcutsButtonArea = l.shortcutsKey.toNearestInt();
    g.setFont (mfd::monoFont (11.0f, true));
    g.drawText ("?", l.shortcutsKey, juce::Justification::centred, false);
}

void MfdChannelPanel::paintConsoleFrame (juce::Graphics& g)
{
    g.setColour (lightBlue);
    g.setFont (mfd::monoFont (12.0f, true));
    g.drawText (pageTitle().toUpperCase(), headerArea, juce::Justification::centredLeft, true);

    g.setFont (mfd::monoFont (14.0f, true));
    g.drawText (juce::String (subPage + 1) + "/" + juce::String (subPageCount()), subPageLabelArea,
                juce::Justification::centred, false);

    switch (page)
    {
        case Rider:
        {
            const int lamps = riderLamps();
            auto strip = riderStripArea;
            const float slotWidth = strip.getWidth() * 0.25f;
            for (int i = 0; i < 4; ++i)
            {
                auto slot = strip.removeFromLeft (juce::jmin (slotWidth, strip.getWidth()));
                auto lamp = slot.removeFromLeft (juce::jmin (slot.getWidth(), 10.0f));
                g.setColour (juce::Colour ((lamps >> i) & 1 ? 0xff3bf58e : 0xff132018));
                g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (lamp.getCentre()));
                g.setColour (mutedCaption);
                g.setFont (mfd::monoFont (8.0f, true));
                g.drawText (labels[i], slot, juce::Justification::centredLeft, true);
            }
            break;
        }
        case Eq:
            g.setColour (mutedCaption);
            g.setFont (mfd::monoFont (10.0f, true));
            g.drawText ("Bass . Presence . Treble . VKT curve", subtitleArea, juce::Justification::centred, true);
            break;
        case Comp:
            if (subPage == 0)
            {
                g.setColour (mutedCaption);
                g.setFont (mfd::monoFont (10.0f, true));
                g.drawText (compSubtitle(), subtitleArea, juce::Justification::centred, true);

                const auto k = showDetectorCurve == 1 ? green : mutedCaption;
                const auto toggle = scopeToggleArea.toFloat();
                g.setColour (k.withAlpha (0.18f));
                g.fillRoundedRectangle (toggle, 3.0f);
                g.setColour (k);
                g.drawRoundedRectangle (toggle.reduced (0.5f), 3.0f, 1.0f);
                g.setFont (mfd::monoFont (8.5f, true));
                g.drawText (showDetectorCurve == 1 ? "CURVE" : "WAVE", toggle, juce::Justification::centred, false);
            }
            else if (subPage == 2)
            {
                g.setColour (mutedCaption);
                g.setFont (mfd::monoFont (11.0f, true));
                g.drawText (utf8 ("Radi-dizodi \xc2\xb7 harmonic memory"), contentArea, juce::Justification::centred,
                            true);
            }
            break;
        case Limiter:
            g.setColour (mutedCaption);
            g.setFont (mfd::monoFont (10.0f, true));
            g.drawText (utf8 ("Orvane final stage \xc2\xb7 limiter active"), subtitleArea, juce::Justification::centred,
                        true);
            break;
        default:
            break;
    }
}

void MfdChannelPanel::paintMemo (juce::Graphics& g)
{
    const auto m = memoArea; // its box is a static layer

    const float inner = juce::jmax (m.getWidth() - 28.0f, 0.0f);
    const float e = juce::jmin (inner, 14.0f);
    g.setColour (memoLampColour);
    g.fillEllipse (m.getX() + 14.0f + (e - 8.0f) / 2.0f, m.getY() + (m.getHeight() - 8.0f) / 2.0f, 8.0f, 8.0f);

    const float gap = juce::jmin (inner - e, 4.0f);
    g.setColour (memoTextColour);
    g.setFont (mfd::monoFont (12.5f, true));
    g.drawText (memoText, juce::Rectangle<float> (m.getX() + 14.0f + e + gap, m.getY(), inner - e - gap, m.getHeight()),
                juce::Justification::centredLeft, true);
}

MfdChannelPanel::CorrelationLayout MfdChannelPanel::correlationLayout() const
{
    const auto s = meterPanelArea;
    auto inner =
        juce::Rectangle<float> (s.getX() + 16.0f, s.getY(), juce::jmax (s.getWidth() - 32.0f, 0.0f), s.getHeight());
    CorrelationLayout l;
    l.label = inner.removeFromLeft (juce::jmin (inner.getWidth(), 110.0f));
    l.status = inner.removeFromRight (juce::jmin (inner.getWidth(), 140.0f));
    l.lowEnd = inner.removeFromLeft (juce::jmin (inner.getWidth(), 60.0f));
    l.highEnd = inner.removeFromRight (juce::jmin (inner.getWidth(), 60.0f));
    l.value = inner;
    return l;
}

juce::String MfdChannelPanel::correlationText() const
{
    const auto sign = correlationValue >= 0.0 ? juce::String ("+") : utf8 ("\xe2\x88\x92");
    return sign + mfd::plainFixed (std::abs (correlationValue), 2);
}

void MfdChannelPanel::paintCorrelation (juce::Graphics& g)
{
    const auto l = correlationLayout(); // the strip's box is a static layer

    g.setColour (mutedCaption);
    g.setFont (mfd::monoFont (9.5f, true));
    g.drawText ("CORRELATION", l.label, juce::Justification::centredLeft, true);

    const int status = correlationStatus();
    g.setColour (status == 2 ? mutedCaption : amber);
    g.drawText (status == 0   ? juce::String ("PG2 OFF")
                : status == 1 ? utf8 ("PG2 ON \xc2\xb7 WIDE")
                              : juce::String ("PG2 MONO SAFE"),
                l.status, juce::Justification::centredRight, true);

    g.setColour (mutedCaption);
    g.setFont (mfd::monoFont (13.0f, true));
    g.drawText (utf8 ("\xe2\x88\x92"
                      "1.00"),
                l.lowEnd, juce::Justification::centred, true);
    g.drawText ("+1.00", l.highEnd, juce::Justification::centred, true);

    g.setColour (lightBlue);
    g.setFont (mfd::monoFont (32.0f, true));
    g.drawText (correlationText(), l.value, juce::Justification::centred, true);
}

void MfdChannelPanel::paintMeterPanel (juce::Graphics& g)
{
    const auto a = meterArea;
    if (a.getWidth() <= 0.0f || a.getHeight() <= 0.0f)
        return;

    g.setColour (juce::Colour (0xff02060c));
    g.fillRoundedRectangle (a, 6.0f);
    g.setColour (lightBlue.withAlpha (0.22f));
    outlineRounded (g, a, 6.0f);

    g.setColour (lightBlue.withAlpha (0.14f));
    const float q = juce::jmax (a.getWidth() - 4.0f, 0.0f) / 5.0f;
    const float top = a.getY() + 12.0f;
    const float bottom = a.getY() + 2.0f + juce::jmax (a.getHeight() - 4.0f, 0.0f) - 10.0f;
    for (int i = 1; i <= 4; ++i)
    {
        const float x = a.getX() + 2.0f + (float)i * q;
        g.drawLine (x, top, x, bottom, 1.0f);
    }
}
