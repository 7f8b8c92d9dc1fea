#include "ControlsFixture.h"
#include "controls/CompReleaseCurveComponent.h"
#include "controls/CompressorScopeComponent.h"
#include "controls/DetectorCurveComponent.h"
#include "panel/RecordingWindow.h"

#include <cmath>

namespace
{
using namespace orvane::test;

// The scope at the console's size, drawn at a display scale as a scaled window would draw it.
struct ScaledScope : public juce::Component
{
    ScaledScope (OrvaneProcessor& p, float s) : scope (p), scale (s)
    {
        scope.setBounds (0, 0, 616, 520);
        scope.setTransform (juce::AffineTransform::scale (scale));
        addAndMakeVisible (scope);
        setSize (juce::roundToInt (616.0f * scale), juce::roundToInt (520.0f * scale));
    }

    CompressorScopeComponent scope;
    float scale;
};

// Readings that move like music: level and reduction change on every tick.
std::pair<double, double> reading (int i)
{
    return { -9.0 + 7.0 * std::sin (i * 0.37) + 2.0 * std::sin (i * 1.9), -3.0 - 4.0 * std::sin (i * 0.11) };
}

juce::Image paintWhole (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

int pixelsApart (const juce::Image& a, const juce::Image& b, int tolerance)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const int d = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                      std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()));
            count += d > tolerance ? 1 : 0;
        }
    return count;
}

class ScopeScroll : public ::testing::TestWithParam<float>
{
protected:
    OrvaneProcessor processor;
};

// A scrolling frame moves the trace image and draws only the columns of the new entries (and the
// strip left of the oldest); after two full widths of scrolling it still shows what a scope drawn
// afresh from the same history shows. Two widths of 359 entries bring the trace back onto the
// pixel grid exactly, so the two must agree to the antialiasing level.
TEST_P (ScopeScroll, DrawsOnlyNewColumnsAndMatchesAFreshDrawing)
{
    const float scale = GetParam();
    ScaledScope scrolled (processor, scale), fresh (processor, scale);
    for (int i = 0; i < CompressorScopeComponent::historySize; ++i)
    {
        const auto [level, gr] = reading (i);
        scrolled.scope.push (level, gr);
        fresh.scope.push (level, gr);
    }
    paintWhole (scrolled);
    ASSERT_EQ (scrolled.scope.fullTraceDraws, 1);

    const double spacing = scale * 612.0 / 359.0; // device pixels per entry
    for (int i = 0; i < 2 * 359; ++i)
    {
        const auto [level, gr] = reading (CompressorScopeComponent::historySize + i);
        scrolled.scope.push (level, gr);
        fresh.scope.push (level, gr);
        paintWhole (scrolled);
        int drawn = 0;
        for (const auto& r : scrolled.scope.lastDrawnColumns)
            drawn += r.getWidth();
        ASSERT_LE (drawn, (int) std::ceil (spacing) + 12) << "frame " << i;
    }
    EXPECT_EQ (scrolled.scope.fullTraceDraws, 1) << "scrolling never drew the whole trace again";

    // A few antialiased pixels where the strokes of two frames' columns meet may differ slightly.
    EXPECT_LE (pixelsApart (paintWhole (scrolled), paintWhole (fresh), 3), 8) << "scale " << scale;
}

// A tick invalidates only the rows the trace covers (a quiet trace: a thin band), not the whole
// scope, and the frames a window builds from those areas equal the scope painted whole.
TEST_P (ScopeScroll, TickInvalidatesOnlyTheTracesBand)
{
    const float scale = GetParam();
    ScaledScope holder (processor, scale);
    RecordingWindow window (holder);
    auto screen = paintWhole (window);

    const auto quiet = [] (int i) { return -40.0 + 3.0 * std::sin (i * 0.5); };
    for (int i = 0; i < CompressorScopeComponent::historySize + 2; ++i) // the loud start scrolls away
    {
        holder.scope.push (quiet (i), -2.0);
        window.paintInvalid (screen);
    }

    for (int i = 0; i < 30; ++i)
    {
        // The trace scrolls on every second entry, by both.
        holder.scope.push (quiet (2 * i), -2.0);
        EXPECT_TRUE (window.invalid.isEmpty()) << "frame " << i << ": " << window.invalid.getBounds().toString();
        holder.scope.push (quiet (2 * i + 1), -2.0);
        const auto area = window.invalid.getBounds();
        ASSERT_FALSE (area.isEmpty()) << "the trace scrolled";
        EXPECT_LT (area.getHeight(), holder.getHeight() / 10) << "frame " << i << ": " << area.toString();
        EXPECT_TRUE (holder.getLocalBounds().contains (area));
        window.paintInvalid (screen);
        if (i % 5 == 0)
        {
            ASSERT_EQ (pixelsApart (screen, paintWhole (window), 2), 0) << "frame " << i;
        }
    }

    // Loud music covers more rows, and the frames still equal a whole paint.
    for (int i = 0; i < 60; ++i)
    {
        const auto [level, gr] = reading (i);
        holder.scope.push (level, gr);
        window.paintInvalid (screen);
        if (i % 10 == 9)
        {
            ASSERT_EQ (pixelsApart (screen, paintWhole (window), 2), 0) << "loud frame " << i;
        }
    }
}

// The detector view invalidates only its live point and the strip rows its bars reach. Its point
// eases once per paint, so the frames a window builds from those areas are compared with a twin
// fed the same readings and painted whole once per tick.
TEST (DetectorRepaint, InvalidatedAreasKeepTheScreenEqualToAWholePaint)
{
    OrvaneProcessor processor;
    DetectorCurveComponent shown (processor.apvts), twin (processor.apvts);
    shown.setSize (616, 520);
    twin.setSize (616, 520);
    RecordingWindow window (shown);
    auto screen = paintWhole (window);
    paintWhole (twin);

    int smallFrames = 0;
    constexpr int ticks = 300;
    for (int i = 0; i < ticks; ++i)
    {
        // Moving readings, then held ones: the point comes to rest and the strip fills with one value.
        const auto [level, gr] = i < 150 ? reading (i) : std::pair { -12.0, -5.0 };
        shown.push ((float) gr, (float) level);
        twin.push ((float) gr, (float) level);
        int area = 0;
        for (const auto& r : window.invalid)
            area += r.getWidth() * r.getHeight();
        smallFrames += area < shown.getWidth() * shown.getHeight() / 3 ? 1 : 0;
        window.paintInvalid (screen);
        const auto whole = paintWhole (twin);
        if (i % 10 == 0 || i == ticks - 1)
        {
            ASSERT_EQ (pixelsApart (screen, whole, 2), 0) << "frame " << i;
        }
    }
    EXPECT_GT (smallFrames, ticks * 9 / 10) << "ticks repaint a small part of the view";
    shown.push (-5.0f, -12.0f);
    EXPECT_TRUE (window.invalid.isEmpty()) << "at rest nothing is invalidated: " << window.invalid.getBounds().toString();
}

// With music the compressor's memories nudge the release curve on every frame by far less than a
// pixel while its live point runs along it. A frame then repaints only the point's old and new
// places; the curve is drawn whole again once it has moved further. No old point or label may be
// left behind, and the screen stays what a whole paint shows, within the curve's tolerance.
TEST (ReleaseCurveRepaint, RepaintsTheLivePointAloneWhileTheCurveHoldsStill)
{
    OrvaneProcessor processor;
    CompReleaseCurveComponent shown (processor), twin (processor);
    shown.setSize (616, 520);
    twin.setSize (616, 520);
    RecordingWindow window (shown);
    const auto feed = [&processor] (int i)
    {
        processor.meterCompCrest.store (0.5f + 0.45f * std::sin ((float) i * 0.3f));
        processor.meterCompGrMemory.store (0.3f + 0.0005f * (float) i); // drifts: the curve moves now and then
        processor.meterCompProgramMemory.store (0.2f + 0.00025f * (float) i);
    };
    feed (0);
    auto screen = paintWhole (window);

    const auto isAmber = [] (juce::Colour c) { return c.getRed() > 180 && c.getBlue() < 140 && c.getAlpha() > 0; };
    const auto fullArea = shown.getWidth() * shown.getHeight();
    int partial = 0, whole = 0;
    for (int i = 1; i <= 240; ++i)
    {
        feed (i);
        shown.refresh();
        int area = 0;
        for (const auto& r : window.invalid)
            area += r.getWidth() * r.getHeight();
        whole += area >= fullArea ? 1 : 0;
        partial += area > 0 && area < fullArea / 10 ? 1 : 0;
        window.paintInvalid (screen);

        if (i % 8 == 0)
        {
            const auto exact = paintWhole (twin);
            int ghosts = 0;
            for (int y = 0; y < screen.getHeight(); ++y)
                for (int x = 0; x < screen.getWidth(); ++x)
                    ghosts += isAmber (screen.getPixelAt (x, y)) && ! isAmber (exact.getPixelAt (x, y)) ? 1 : 0;
            ASSERT_EQ (ghosts, 0) << "frame " << i << ": an old live point or label is left on screen";
            // A curve 0.2 px behind changes antialiased edge pixels by a fifth of the stroke's contrast at
            // most; its grid labels may sit one pixel apart.
            EXPECT_LT (pixelsApart (screen, exact, 64), 300) << "frame " << i;
        }
    }
    EXPECT_GT (partial, 200) << "most frames repaint only the live point";
    EXPECT_GE (whole, 2) << "the drifting curve is drawn whole again";
    EXPECT_LT (whole, 30);
}

INSTANTIATE_TEST_SUITE_P (Scales, ScopeScroll, ::testing::Values (0.75f, 1.0f, 1.5f));
} // namespace
