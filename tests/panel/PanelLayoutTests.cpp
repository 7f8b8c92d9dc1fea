/*
 * Checks the panel's fixed geometry at the editor size, each page's child placement and
 * visibility, and the click zones of the scope switch, the top bar and the memo line. Tests read
 * the panel's public rectangles directly and compare child component bounds through expectBounds,
 * which tolerates rounding to whole pixels. The help and shortcut zones exist only after the first
 * paint, so tests that click them must call paintOnce first. Page and sub-page are driven with
 * setPage and changeSubPage, as in the definition tests.
 */
#include "PanelTestSupport.h"

using namespace orvane::test;

namespace
{
using RectF = juce::Rectangle<float>;

// Child bounds are the float geometry rounded to whole pixels, so allow half a pixel per edge.
void expectBounds (const juce::Component& c, RectF want, const char* name)
{
    // Integer bounds are converted to float; e.g. a box wanted at y 421.5 passes whether it lands
    // on 421 or 422.
    const auto got = c.getBounds().toFloat();
    EXPECT_NEAR (got.getX(), want.getX(), 0.5f) << name;
    EXPECT_NEAR (got.getY(), want.getY(), 0.5f) << name;
    EXPECT_NEAR (got.getWidth(), want.getWidth(), 0.5f) << name;
    EXPECT_NEAR (got.getHeight(), want.getHeight(), 0.5f) << name;
}
} // namespace

using PanelLayout = PanelFixture;

// Six soft keys, each 68 wide, are placed every 74 px from x 81, so the last one starts at 81 +
// 370 = 451.
TEST_F (PanelLayout, FixedGeometryAtTheEditorSize)
{
    EXPECT_EQ (panel->topBarArea, RectF (16, 16, 968, 34));
    EXPECT_EQ (panel->meterPanelArea, RectF (16, 888, 968, 96));
    EXPECT_EQ (panel->memoArea, RectF (16, 846, 968, 30));
    EXPECT_EQ (panel->centreArea, RectF (178, 62, 644, 772));
    EXPECT_EQ (panel->headerArea, RectF (192, 76, 616, 22));
    EXPECT_EQ (panel->prevArrowArea, juce::Rectangle<int> (732, 76, 20, 22));
    EXPECT_EQ (panel->subPageLabelArea, juce::Rectangle<int> (758, 76, 24, 22));
    EXPECT_EQ (panel->nextArrowArea, juce::Rectangle<int> (788, 76, 20, 22));

    expectBounds (*panel->softKeys[0], { 81, 16, 68, 34 }, "first soft key");
    expectBounds (*panel->softKeys[5], { 81 + 5 * 74, 16, 68, 34 }, "last soft key");

    // Left column (16, 62, 150, 772) and right column (834, 62, 150, 772).
    expectBounds (panel->speedBox, { 16, 62, 150, 347.5f }, "speedBox");
    // The left column stacks two 347.5-px boxes with a 12-px gap (62 + 347.5 + 12 = 421.5), ends
    // its boxes at 769, then places 24-px keys at 781 and 810, filling the column to 834.
    expectBounds (panel->weightBox, { 16, 421.5f, 150, 347.5f }, "weightBox");
    expectBounds (panel->phaseGuardKey, { 16, 781, 150, 24 }, "phaseGuardKey");
    expectBounds (panel->bypassKey, { 16, 810, 150, 24 }, "bypassKey");
    // The right column follows the same 12-px gaps: 78 from 62 ends at 140, range starts at 152,
    // and output starts at 152 + 302.5 + 12 = 466.5 and ends at 769.
    expectBounds (panel->targetBox, { 834, 62, 150, 78 }, "targetBox");
    expectBounds (panel->rangeBox, { 834, 152, 150, 302.5f }, "rangeBox");
    expectBounds (panel->outputBox, { 834, 466.5f, 150, 302.5f }, "outputBox");
    expectBounds (panel->msKey, { 834, 781, 150, 24 }, "msKey");
    expectBounds (panel->adaptiveKey, { 834, 810, 150, 24 }, "adaptiveKey");
}

// For the Eq, Comp and Limiter pages, every sub-page must share the subtitle, content area and
// module-key bounds, whatever its row holds.
TEST_F (PanelLayout, ModulePagesShareOneRowKeyAndContentGeometry)
{
    for (int page : { MfdChannelPanel::Eq, MfdChannelPanel::Comp, MfdChannelPanel::Limiter })
    {
        for (int sub = 0; sub < panel::subPageCountFor (page); ++sub)
        {
            SCOPED_TRACE (page * 10 + sub);
            panel->setPage (static_cast<MfdChannelPanel::Page> (page));
            for (int i = 0; i < sub; ++i)
                panel->changeSubPage (1);

            EXPECT_EQ (panel->subtitleArea, RectF (192, 684, 616, 16));
            EXPECT_EQ (panel->contentArea, RectF (192, 146, 616, 538));
            ASSERT_EQ (panel->extraToggles.size(), 1u);
            expectBounds (*panel->extraToggles[0], { 192, 106, 616, 32 }, "module key");

            // The row (192, 708, 616, 112): n boxes with gaps of 8.
            const auto n = (float)panel->lcdRow.size();
            // Divides 616 less the gaps evenly; e.g. three boxes give (616 - 16) / 3 = 200, at x
            // 192, 400 and 608.
            const float w = (616.0f - 8.0f * (n - 1.0f)) / n;
            for (size_t i = 0; i < panel->lcdRow.size(); ++i)
                expectBounds (*panel->lcdRow[i], { 192 + (float)i * (w + 8.0f), 708, w, 112 }, "row box");
        }
    }
}

// Rider tiles split 616 into thirds with two 10-px gaps, each about 198.67 wide; the last starts
// at 192 + 2 * 208.67, and they are 672 tall so they end at y 778, where the rider strip begins.
TEST_F (PanelLayout, PageContentPlacement)
{
    panel->setPage (MfdChannelPanel::Rider);
    EXPECT_EQ (panel->contentArea, RectF (192, 106, 616, 698));
    EXPECT_EQ (panel->riderStripArea, RectF (192, 778, 616, 26));
    const float third = (616.0f - 20.0f) / 3.0f;
    expectBounds (panel->rideTile, { 192, 106, third, 672 }, "rideTile");
    expectBounds (panel->peakGrTile, { 192 + 2 * (third + 10), 106, third, 672 }, "peakGrTile");

    // The preamp row takes everything but 190 px of the inner display.
    panel->setPage (MfdChannelPanel::Preamp);
    ASSERT_EQ (panel->lcdRow.size(), 3u);
    // Three preamp boxes with 8-px gaps are each (616 - 16) / 3 = 200 wide.
    expectBounds (*panel->lcdRow[0], { 192, 296, (616.0f - 16.0f) / 3.0f, 524 }, "preamp row");
    expectBounds (panel->preampRouting, { 192, 146, 616, 126 }, "preampRouting");
    EXPECT_TRUE (panel->rideTile.getBounds().isEmpty()); // only the rider page places its tiles

    panel->setPage (MfdChannelPanel::Eq);
    expectBounds (panel->eqRouting, { 192, 580, 616, 104 }, "eqRouting");
    expectBounds (panel->eqCurve, { 192, 146, 616, 426 }, "eqCurve");

    panel->setPage (MfdChannelPanel::Comp);
    EXPECT_EQ (panel->scopeToggleArea, juce::Rectangle<int> (718, 146, 90, 18));
    expectBounds (panel->compScope, { 192, 164, 616, 520 }, "compScope");
    expectBounds (panel->detectorCurve, { 192, 164, 616, 520 }, "detectorCurve");

    panel->setPage (MfdChannelPanel::Limiter);
    // The tile row is 55 % of the 538-px content height (295.9). The two tiles are 303 wide with a
    // 10-px gap. The total bar sits 16 below them, and the stage bars sit 10 below its 29-px
    // height, split 304 + 8 + 304.
    const float tileRow = 0.55f * 538.0f;
    expectBounds (panel->inputTile, { 192, 146, 303, tileRow }, "inputTile");
    expectBounds (panel->ceilingTile, { 505, 146, 303, tileRow }, "ceilingTile");
    expectBounds (panel->totalGrBar, { 192, 146 + tileRow + 16, 616, 29 }, "totalGrBar");
    expectBounds (panel->stage1Bar, { 192, 146 + tileRow + 55, 304, 26 }, "stage1Bar");
    expectBounds (panel->stage2Bar, { 504, 146 + tileRow + 55, 304, 26 }, "stage2Bar");

    panel->setPage (MfdChannelPanel::Meter);
    // Five meter buttons share 616 with four 6-px gaps, each 118.4 wide; the LUFS and report
    // buttons are the fourth and fifth.
    const float button = (616.0f - 24.0f) / 5.0f;
    expectBounds (panel->peakButton, { 192, 106, button, 22 }, "peakButton");
    expectBounds (panel->lufsButton, { 192 + 3 * (button + 6), 106, button, 22 }, "lufsButton");
    expectBounds (panel->reportButton, { 192 + 4 * (button + 6), 106, button, 22 }, "reportButton");
    EXPECT_EQ (panel->meterArea, RectF (192, 136, 616, 668));
    // The meter cells sit 2 px inside meterArea, so 612 px split into five cells of 122.4, with
    // corrCell fifth.
    expectBounds (panel->inCell, { 194, 138, 612.0f / 5.0f, 664 }, "inCell");
    expectBounds (panel->corrCell, { 194 + 4 * 612.0f / 5.0f, 138, 612.0f / 5.0f, 664 }, "corrCell");
}

// For each listed page and sub-page, exactly the listed displays from all must be visible and the
// rest hidden, while the side-column controls stay visible on every page.
TEST_F (PanelLayout, EachPageShowsOnlyItsOwnDisplays)
{
    struct Row
    {
        int page, subPage;
        std::vector<const juce::Component*> visible;
    };
    auto& p = *panel;
    const std::vector<const juce::Component*> all = { &p.rideTile,     &p.outTile,     &p.peakGrTile,  &p.preampRouting,
                                                      &p.eqCurve,      &p.eqRouting,   &p.compScope,   &p.detectorCurve,
                                                      &p.releaseCurve, &p.motionCell,  &p.tubeCell,    &p.ironCell,
                                                      &p.inputTile,    &p.ceilingTile, &p.totalGrBar,  &p.stage1Bar,
                                                      &p.stage2Bar,    &p.inCell,      &p.outLeftCell, &p.outRightCell,
                                                      &p.grCell,       &p.corrCell,    &p.peakButton,  &p.rmsButton,
                                                      &p.vuButton,     &p.lufsButton,  &p.reportButton };
    // Only these page and sub-page pairs are checked; e.g. Eq sub-page 0 and Limiter sub-page 0
    // are not listed.
    const Row rows[] = {
        { 0, 0, { &p.rideTile, &p.outTile, &p.peakGrTile } },
        { 1, 0, { &p.preampRouting } },
        { 2, 1, { &p.eqCurve, &p.eqRouting } },
        { 3, 0, { &p.compScope } },
        { 3, 1, { &p.releaseCurve } },
        { 3, 2, { &p.motionCell, &p.tubeCell, &p.ironCell } },
        { 4, 1, { &p.inputTile, &p.ceilingTile, &p.totalGrBar, &p.stage1Bar, &p.stage2Bar } },
        { 5,
          0,
          { &p.inCell, &p.outLeftCell, &p.outRightCell, &p.grCell, &p.corrCell, &p.peakButton, &p.rmsButton,
            &p.vuButton, &p.lufsButton, &p.reportButton } },
    };
    for (const auto& r : rows)
    {
        p.setPage (static_cast<MfdChannelPanel::Page> (r.page));
        for (int i = 0; i < r.subPage; ++i)
            p.changeSubPage (1);
        for (auto* c : all)
        {
            const bool want = std::find (r.visible.begin(), r.visible.end(), c) != r.visible.end();
            // The failure message names the child by its index in all, since components have no
            // readable names here.
            EXPECT_EQ (c->isVisible(), want) << "page " << r.page << "/" << r.subPage << " child "
                                             << (std::find (all.begin(), all.end(), c) - all.begin());
        }
        for (const juce::Component* c : { (juce::Component*)&p.speedBox, (juce::Component*)&p.targetBox,
                                          (juce::Component*)&p.bypassKey, (juce::Component*)&p.adaptiveKey })
            EXPECT_TRUE (c->isVisible());
    }
}

// A click on the Comp page toggle swaps compScope for detectorCurve without leaving the page, and
// the choice persists across a page round trip.
TEST_F (PanelLayout, WaveCurveSwitchFlipsTheScopeAndSurvivesPageChanges)
{
    panel->setPage (MfdChannelPanel::Comp);
    const auto toggle = panel->scopeToggleArea.getCentre().toFloat();
    clickAt (*panel, toggle);
    EXPECT_EQ (panel->showDetectorCurve, 1);
    EXPECT_TRUE (panel->detectorCurve.isVisible());
    EXPECT_FALSE (panel->compScope.isVisible());
    EXPECT_EQ (panel->page, MfdChannelPanel::Comp);

    panel->setPage (MfdChannelPanel::Eq);
    panel->setPage (MfdChannelPanel::Comp);
    EXPECT_TRUE (panel->detectorCurve.isVisible());

    // On another sub-page the same spot is no switch.
    panel->changeSubPage (1);
    clickAt (*panel, toggle);
    EXPECT_EQ (panel->showDetectorCurve, 1);
}

// Sweeps the whole right part of the top bar at y 33 in 4-px steps before the first paint, to
// prove no zone answers until paint lays the keys out.
TEST_F (PanelLayout, TopBarAndMemoClickZones)
{
    int help = 0, shortcuts = 0;
    juce::StringArray chapters;
    panel->onShowHelp = [&] { ++help; };
    panel->onShowShortcuts = [&] { ++shortcuts; };

    // Before the first paint neither top-bar key exists.
    EXPECT_TRUE (panel->helpButtonArea.isEmpty());
    EXPECT_TRUE (panel->shortcutsButtonArea.isEmpty());
    for (float x = 700; x < 984; x += 4)
        clickAt (*panel, { x, 33 });
    EXPECT_EQ (help + shortcuts, 0);

    // The memo line without a chapter callback does nothing.
    clickAt (*panel, panel->memoArea.getCentre());

    paintOnce();
    // After paint, the help and shortcuts keys are 22 wide and 34 tall, with a 6-px gap between
    // them.
    EXPECT_EQ (panel->helpButtonArea, juce::Rectangle<int> (788, 16, 22, 34));
    EXPECT_EQ (panel->shortcutsButtonArea, juce::Rectangle<int> (816, 16, 22, 34));
    clickAt (*panel, panel->helpButtonArea.getCentre().toFloat());
    clickAt (*panel, panel->shortcutsButtonArea.getCentre().toFloat());
    EXPECT_EQ (help, 1);
    EXPECT_EQ (shortcuts, 1);

    panel->onShowHelpChapter = [&] (const juce::String& key) { chapters.add (key); };
    // With a chapter callback set, a click on the memo line passes the CONTROLS chapter key
    // exactly once.
    clickAt (*panel, panel->memoArea.getCentre());
    EXPECT_EQ (chapters, juce::StringArray ("CONTROLS"));
}
