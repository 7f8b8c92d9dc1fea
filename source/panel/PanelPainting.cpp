#include "panel/MfdChannelPanel.h"

#include "PluginProcessor.h"
#include "controls/Mfd.h"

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
    const auto b = getLocalBounds().toFloat();
    const float w = b.getWidth(), h = b.getHeight();

    drawCachedFills (g);
    g.setColour (lightBlue.withAlpha (0.3f));
    g.drawRoundedRectangle (b.getX() + 0.75f, b.getY() + 0.75f, juce::jmax (w - 1.5f, 0.0f),
                            juce::jmax (h - 1.5f, 0.0f), 14.0f, 1.5f);

    g.setColour (lightBlue.withAlpha (0.4f));
    for (auto [x, y] : { std::pair{ 9.0f, 9.0f }, { w - 12.0f, 9.0f }, { 9.0f, h - 12.0f }, { w - 12.0f, h - 12.0f } })
        g.fillEllipse (x, y, 5.0f, 5.0f);

    paintTopBar (g);
    paintConsoleFrame (g);
    paintMemo (g);
    paintCorrelation (g);
    if (page == Meter)
        paintMeterPanel (g);
}

void MfdChannelPanel::drawCachedFills (juce::Graphics& g)
{
    const float scale = juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.01f);
    const int w = juce::roundToInt ((float)getWidth() * scale);
    const int h = juce::roundToInt ((float)getHeight() * scale);
    if (w <= 0 || h <= 0)
        return;

    if (fillCache.isNull() || fillCacheScale != scale || fillCache.getWidth() != w || fillCache.getHeight() != h)
    {
        fillCache = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        fillCacheScale = scale;
        juce::Graphics cg (fillCache);
        cg.addTransform (juce::AffineTransform::scale (scale));

        cg.setColour (juce::Colour (0xff03050a));
        cg.fillRoundedRectangle (getLocalBounds().toFloat(), 14.0f);

        const auto c = centreArea;
        cg.setGradientFill (juce::ColourGradient (juce::Colour (0xff0a1622), c.getX() + 0.3f * c.getWidth(),
                                                  c.getY() + 0.15f * c.getHeight(), juce::Colour (0xff020509),
                                                  c.getRight(), c.getBottom(), true));
        cg.fillRoundedRectangle (c, 10.0f);
    }

    g.drawImageTransformed (fillCache, juce::AffineTransform::scale (1.0f / scale));
}

void MfdChannelPanel::paintTopBar (juce::Graphics& g)
{
    auto r = topBarArea;

    g.setColour (juce::Colour (0xffeef6fb));
    g.setFont (mfd::archivoFont (22.0f));
    g.drawText ("zav.", r.removeFromLeft (juce::jmin (r.getWidth(), 48.0f)), juce::Justification::centredLeft, true);

    g.setColour (mutedCaption);
    g.setFont (mfd::monoFont (7.0f, true));
    g.drawText (juce::String ("v") + OrvaneProcessor::versionString,
                juce::Rectangle<float> (2.0f, r.getBottom() - 9.0f, 40.0f, 9.0f), juce::Justification::centredLeft,
                true);

    r.removeFromLeft (8.0f);
    g.setColour (lightBlue.withAlpha (0.25f));
    g.fillRect (juce::Rectangle<float> (r.getX(), r.getCentreY() - 8.0f, 1.0f, 16.0f));
    r.removeFromLeft (1.0f);
    r.removeFromLeft (8.0f);

    r.removeFromLeft (420.0f); // the soft keys
    r.removeFromRight (140.0f);

    r.removeFromRight (6.0f);
    const auto shortcutsKey = r.removeFromRight (22.0f);
    r.removeFromRight (6.0f);
    const auto helpKey = r.removeFromRight (22.0f);
    r.removeFromRight (6.0f);
    r.removeFromRight (1.0f);

    g.setColour (green);
    g.setFont (mfd::monoFont (9.5f, true));
    g.drawText (fmaText, r, juce::Justification::centredRight, true);

    helpButtonArea = helpKey.toNearestInt();
    g.setColour (lightBlue.withAlpha (0.3f));
    g.drawEllipse (helpKey, 1.0f);
    g.setColour (lightBlue);
    g.setFont (mfd::monoFont (10.0f, true));
    g.drawText ("H", helpKey, juce::Justification::centred, false);

    shortcutsButtonArea = shortcutsKey.toNearestInt();
    g.setColour (lightBlue.withAlpha (0.3f));
    g.drawEllipse (shortcutsKey, 1.0f);
    g.setColour (lightBlue);
    g.setFont (mfd::monoFont (11.0f, true));
    g.drawText ("?", shortcutsKey, juce::Justification::centred, false);
}

void MfdChannelPanel::paintConsoleFrame (juce::Graphics& g)
{
    const auto c = centreArea; // filled by drawCachedFills

    g.setColour (lightBlue.withAlpha (0.32f));
    outlineRounded (g, c, 10.0f);

    g.setColour (lightBlue);
    g.setFont (mfd::monoFont (12.0f, true));
    g.drawText (pageTitle().toUpperCase(), headerArea, juce::Justification::centredLeft, true);

    g.setFont (mfd::monoFont (14.0f, true));
    g.drawText (juce::String (subPage + 1) + "/" + juce::String (subPageCount()), subPageLabelArea,
                juce::Justification::centred, false);

    // Drawn as shapes: the console face has no geometric-shape glyphs, and a missing glyph would
    // show as an empty box.
    g.fillPath (arrowHead (prevArrowArea.toFloat(), false));
    g.fillPath (arrowHead (nextArrowArea.toFloat(), true));
    g.setColour (lightBlue.withAlpha (0.35f));
    g.drawRoundedRectangle (prevArrowArea.toFloat(), 4.0f, 1.0f);
    g.drawRoundedRectangle (nextArrowArea.toFloat(), 4.0f, 1.0f);

    switch (page)
    {
        case Rider:
        {
            const bool conditions[4] = { parameterOn ("zav-phaseguard-enabled"), parameterOn ("zav-rider-adaptive"),
                                         apvts.getRawParameterValue ("zav-det-ms-linked")->load() > 0.5f,
                                         parameterOn ("zav-bypass") };
            auto strip = riderStripArea;
            const float slotWidth = strip.getWidth() * 0.25f;
            for (int i = 0; i < 4; ++i)
            {
                auto slot = strip.removeFromLeft (juce::jmin (slotWidth, strip.getWidth()));
                auto lamp = slot.removeFromLeft (juce::jmin (slot.getWidth(), 10.0f));
                g.setColour (juce::Colour (conditions[i] ? 0xff3bf58e : 0xff132018));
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
                g.drawText ("Thresh " + mfd::fmt (apvts.getRawParameterValue ("zav-comp-threshold-db")->load(), 1) +
                                " dB . GR " + mfd::fmt (processor.meterCompGainDb.load(), 1),
                            subtitleArea, juce::Justification::centred, true);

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
    const auto m = memoArea;
    g.setColour (juce::Colour (0xff050c14));
    g.fillRoundedRectangle (m, 4.0f);
    g.setColour (lightBlue.withAlpha (0.16f));
    outlineRounded (g, m, 4.0f);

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

void MfdChannelPanel::paintCorrelation (juce::Graphics& g)
{
    const auto s = meterPanelArea;
    g.setColour (juce::Colour (0xff050c14));
    g.fillRoundedRectangle (s, 6.0f);
    g.setColour (lightBlue.withAlpha (0.22f));
    outlineRounded (g, s, 6.0f);

    auto inner =
        juce::Rectangle<float> (s.getX() + 16.0f, s.getY(), juce::jmax (s.getWidth() - 32.0f, 0.0f), s.getHeight());

    g.setColour (mutedCaption);
    g.setFont (mfd::monoFont (9.5f, true));
    g.drawText ("CORRELATION", inner.removeFromLeft (juce::jmin (inner.getWidth(), 110.0f)),
                juce::Justification::centredLeft, true);

    const auto status = inner.removeFromRight (juce::jmin (inner.getWidth(), 140.0f));
    if (!parameterOn ("zav-phaseguard-enabled"))
    {
        g.setColour (amber);
        g.drawText ("PG2 OFF", status, juce::Justification::centredRight, true);
    }
    else if (correlationValue < 0.2)
    {
        g.setColour (amber);
        g.drawText (utf8 ("PG2 ON \xc2\xb7 WIDE"), status, juce::Justification::centredRight, true);
    }
    else
    {
        g.setColour (mutedCaption);
        g.drawText ("PG2 MONO SAFE", status, juce::Justification::centredRight, true);
    }

    g.setColour (mutedCaption);
    g.setFont (mfd::monoFont (13.0f, true));
    g.drawText (utf8 ("\xe2\x88\x92"
                      "1.00"),
                inner.removeFromLeft (juce::jmin (inner.getWidth(), 60.0f)), juce::Justification::centred, true);
    g.drawText ("+1.00", inner.removeFromRight (juce::jmin (inner.getWidth(), 60.0f)), juce::Justification::centred,
                true);

    g.setColour (lightBlue);
    g.setFont (mfd::monoFont (32.0f, true));
    const auto sign = correlationValue >= 0.0 ? juce::String ("+") : utf8 ("\xe2\x88\x92");
    g.drawText (sign + mfd::plainFixed (std::abs (correlationValue), 2), inner, juce::Justification::centred, true);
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
