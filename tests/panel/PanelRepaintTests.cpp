#include "PanelTestSupport.h"
#include "editor/PluginEditor.h"
#include "RecordingWindow.h"

#include <array>
#include <cmath>
#include <utility>

namespace
{
using namespace orvane::test;

struct PanelRepaint : public PanelFixture
{
    PanelRepaint() : window (*panel) {}

    juce::Image fullFrame()
    {
        juce::Image image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
        juce::Graphics g (image);
        window.paintEntireComponent (g, false);
        return image;
    }

    // Readings that move like music, with a stretch of hot output and low correlation so the memo,
    // the Phase Guard status and every ladder change too.
    void feed (int frame)
    {
        const double t = frame / 60.0;
        const auto wave = [t] (double hz) { return std::sin (2.0 * juce::MathConstants<double>::pi * hz * t); };
        const bool hot = frame % 40 >= 30;
        setMeters ((float) (-14.0 + 9.0 * wave (1.3)), hot ? 0.4f : (float) (-6.0 + 4.0 * wave (2.1)),
                   hot ? 0.1f : (float) (0.6 + 0.35 * wave (0.7)), (float) (-4.0 + 3.5 * wave (1.7)),
                   (float) (-1.0 + wave (3.1)));
        processor.meterOutputLeftDb = (float) (-7.0 + 5.0 * wave (2.3));
        processor.meterRiderGainDb = (float) (1.5 * wave (0.4));
    }

    void checkViews (float scale);

    RecordingWindow window;
};

// Pixels that differ visibly. The framework's software renderer draws a shape's antialiased edge
// one level darker in the last column of a clip rectangle (a partial paint by any window shows the
// same), so a difference of a level or two is not a fault; a stale readout differs by far more.
int visiblyDifferentPixels (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = da.getPixelColour (x, y), q = db.getPixelColour (x, y);
            const int d = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                      std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()));
            count += d > 2 ? 1 : 0;
        }
    return count;
}
} // namespace

// The frames a window shows, built only from what each tick invalidates, must equal the console
// painted whole: a readout, lamp or strip that changes without invalidating its pixels shows here.
// At the editor's 75, 100 and 150 % scales, as the editor scales the console.
TEST_F (PanelRepaint, InvalidatedAreasKeepTheScreenEqualToAFullRepaint)
{
    for (const float scale : { 0.75f, 1.0f, 1.5f })
    {
        panel->setTransform (juce::AffineTransform::scale (scale));
        window.setSize (juce::roundToInt (1000.0f * scale), juce::roundToInt (1000.0f * scale));
        checkViews (scale);
    }
}

void PanelRepaint::checkViews (float scale)
{
    struct View
    {
        MfdChannelPanel::Page page;
        int subPage;
    };
    // The detector view is left out: it repaints whole every frame, and its live point eases with
    // each paint, so the extra full paints of this test would move it.
    const View views[] = { { MfdChannelPanel::Rider, 0 }, { MfdChannelPanel::Preamp, 0 }, { MfdChannelPanel::Eq, 0 },
                           { MfdChannelPanel::Comp, 0 },  { MfdChannelPanel::Comp, 1 },   { MfdChannelPanel::Comp, 2 },
                           { MfdChannelPanel::Limiter, 0 }, { MfdChannelPanel::Meter, 0 } };
    int frame = 0;
    for (const auto& v : views)
    {
        panel->setPage (v.page);
        panel->changeSubPage (v.subPage);
        auto screen = fullFrame();
        window.invalid.clear();

        for (int i = 0; i < 45; ++i, ++frame)
        {
            feed (frame);
            if (i == 20) // parameters moved from elsewhere: automation, another key
            {
                setParam (processor, "zav-bypass", 1.0f);
                setParam (processor, "zav-phaseguard-enabled", 0.0f);
                setParam (processor, "zav-eq-lf-gain-db", 4.0f);
                setParam (processor, "zav-comp-threshold-db", -30.0f);
            }
            if (i == 35)
            {
                setParam (processor, "zav-bypass", 0.0f);
                setParam (processor, "zav-phaseguard-enabled", 1.0f);
                setParam (processor, "zav-eq-lf-gain-db", 0.0f);
                setParam (processor, "zav-comp-threshold-db", -18.0f);
            }
            panel->tick();
            window.paintInvalid (screen);
            if (i % 4 == 0 || i == 21 || i == 36)
            {
                ASSERT_EQ (visiblyDifferentPixels (screen, fullFrame()), 0)
                    << scale << ": page " << (int) v.page << " sub-page " << v.subPage << " frame " << i;
            }
        }
    }
}

// On a steady signal the meter page draws nothing at all, and the other pages only their moving
// displays.
TEST_F (PanelRepaint, SteadyReadingsInvalidateNothingButLiveDisplays)
{
    setMeters (-12.0f, -3.0f, 0.8f, -2.0f, -0.5f);
    for (auto page : { MfdChannelPanel::Meter, MfdChannelPanel::Rider, MfdChannelPanel::Limiter, MfdChannelPanel::Eq,
                       MfdChannelPanel::Preamp, MfdChannelPanel::Comp })
    {
        panel->setPage (page);
        panel->tick();
        panel->tick();
        window.invalid.clear();
        panel->tick();
        if (page == MfdChannelPanel::Comp)
            EXPECT_EQ (window.invalid.getBounds(), panel->compScope.getBounds()) << "the scope scrolls every frame";
        else
            EXPECT_TRUE (window.invalid.isEmpty()) << (int) page << ": " << window.invalid.getBounds().toString();
    }
}

// The live displays follow the readings too: once the readings hold still for as long as a display
// shows (the scope's six seconds, the detector's strip and eased point), scrolling or easing would
// change no pixel, and a tick invalidates nothing on any view, in silence or on a steady signal.
TEST_F (PanelRepaint, HeldReadingsEventuallyInvalidateNothingOnTheLiveDisplays)
{
    struct View
    {
        const char* name;
        int subPage, detectorCurve;
    };
    const View views[] = { { "scope", 0, 0 }, { "detector curve", 0, 1 }, { "release curve", 1, 0 } };
    const std::pair<const char*, std::array<float, 5>> inputs[] = { { "silence", { -90.0f, -90.0f, 1.0f, 0.0f, 0.0f } },
                                                                    { "steady", { -12.0f, -3.0f, 0.8f, -4.0f, -0.5f } } };
    juce::Image screen (juce::Image::ARGB, 1000, 1000, true);
    for (const auto& [inputName, m] : inputs)
        for (const auto& v : views)
        {
            panel->setPage (MfdChannelPanel::Comp);
            panel->changeSubPage (v.subPage);
            panel->showDetectorCurve = v.detectorCurve;
            panel->showPageContent();
            setMeters (m[0], m[1], m[2], m[3], m[4]);

            // A window paints what each tick invalidated; the detector's point eases with each paint.
            for (int i = 0; i <= CompressorScopeComponent::historySize; ++i)
            {
                panel->tick();
                window.paintInvalid (screen);
            }
            panel->tick();
            EXPECT_TRUE (window.invalid.isEmpty()) << inputName << ", " << v.name << ": "
                                                   << window.invalid.getBounds().toString();
            window.paintInvalid (screen);

            // A new reading shows at once.
            processor.meterInputDb = m[0] + 20.0f;
            processor.meterCompGainDb = m[3] - 6.0f;
            processor.meterCompCrest = 0.5f;
            panel->tick();
            const auto* display = v.detectorCurve == 1 ? static_cast<juce::Component*> (&panel->detectorCurve)
                                  : v.subPage == 1   ? static_cast<juce::Component*> (&panel->releaseCurve)
                                                     : &panel->compScope;
            EXPECT_TRUE (window.invalid.getBounds().intersects (display->getBounds()))
                << inputName << ", " << v.name << ": a new reading repaints the display";
            window.paintInvalid (screen);
            processor.meterCompCrest = 0.0f;
            panel->showDetectorCurve = 0;
        }
}

// The editor fills its background only outside the console's square and in its rounded corners,
// so the console must paint every other pixel opaquely on every view and at every scale: a pixel
// it leaves would show whatever the window held before (here a colour the console never uses).
TEST (EditorBackground, ConsoleCoversAllTheEditorLeavesUnfilled)
{
    OrvaneProcessor processor;
    processor.setLastSeenVersion (OrvaneProcessor::versionString); // no card over the console
    struct Closer
    {
        OrvaneProcessor& processor;
        void operator() (OrvaneEditor* e) const
        {
            processor.editorBeingDeleted (e);
            delete e;
        }
    };
    std::unique_ptr<OrvaneEditor, Closer> editor (new OrvaneEditor (processor), Closer { processor });
    auto& panel = editor->channelPanel;

    struct View
    {
        MfdChannelPanel::Page page;
        int subPage, detectorCurve;
    };
    const View views[] = { { MfdChannelPanel::Rider, 0, 0 },   { MfdChannelPanel::Preamp, 0, 0 },
                           { MfdChannelPanel::Eq, 1, 0 },      { MfdChannelPanel::Comp, 0, 0 },
                           { MfdChannelPanel::Comp, 0, 1 },    { MfdChannelPanel::Comp, 1, 0 },
                           { MfdChannelPanel::Comp, 2, 0 },    { MfdChannelPanel::Limiter, 0, 0 },
                           { MfdChannelPanel::Limiter, 1, 0 }, { MfdChannelPanel::Meter, 0, 0 } };
    const juce::Colour stale (0xffffff00);
    for (const int scale : { 75, 100, 150 })
    {
        editor->applyScale (scale);
        for (const auto& v : views)
        {
            panel.setPage (v.page);
            panel.changeSubPage (v.subPage);
            panel.showDetectorCurve = v.detectorCurve;
            panel.showPageContent();
            juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), false);
            image.clear (image.getBounds(), stale);
            {
                juce::Graphics g (image);
                editor->paintEntireComponent (g, false);
            }
            int uncovered = 0;
            juce::Rectangle<int> where;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    const auto c = image.getPixelAt (x, y);
                    if (c.getRed() > 240 && c.getGreen() > 240 && c.getBlue() < 20)
                    {
                        ++uncovered;
                        where = where.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : where.getUnion ({ x, y, 1, 1 });
                    }
                }
            EXPECT_EQ (uncovered, 0) << scale << " %, page " << (int) v.page << " sub-page " << v.subPage
                                     << (v.detectorCurve ? " curve" : "") << ": " << where.toString();
        }
    }
}
