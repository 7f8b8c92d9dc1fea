/*
 * Checks the channel panel's page definitions against a tab-separated golden table and against
 * fixed expectations in each test. One helper loads the table rows and another drives the panel to
 * a page and sub-page by calling setPage and then stepping changeSubPage forward. Each test then
 * compares the panel's current definitions, LCD row boxes, module keys, soft-key captions, titles
 * or sub-page counter with the expected values. All tests share PanelFixture, which supplies the
 * panel and the processor whose parameters the boxes are bound to.
 */
#include "PanelTestSupport.h"

#include <map>

using namespace orvane::test;

namespace
{
// One golden-table row, with fields in the file's column order, because loadExpectedRows fills it
// positionally with a brace initialiser.
struct ExpectedRow
{
    int page, subPage, position;
    juce::String paramId, label;
    // ARGB value parsed from hex and truncated to 32 bits; it is compared with getARGB() of the
    // definition and of both box colours.
    juce::uint32 colour;
    double displayScale;
    int decimals;
    double stepSize;
    juce::String tooltip;
};

// The definition table, transcribed from the console's design document.
std::vector<ExpectedRow> loadExpectedRows()
{
    std::vector<ExpectedRow> rows;
    juce::StringArray lines;
    // If the file can't be read, the result comes back short, and the first test's count check
    // reports it.
    panelTestDir().getChildFile ("golden/control-definitions.tsv").readLines (lines);
    for (const auto& line : lines)
    {
        // Blank lines and lines starting with '#' are table comments and are skipped.
        if (line.isEmpty() || line.startsWith ("#"))
            continue;
        juce::StringArray f;
        f.addTokens (line, "\t", {});
        // A row without exactly ten tab-separated fields is dropped silently, so a malformed row
        // only shows up as a short count in the first test.
        if (f.size() != 10)
            continue;
        rows.push_back ({ f[0].getIntValue(), f[1].getIntValue(), f[2].getIntValue(), f[3], f[4],
                          (juce::uint32)f[5].getHexValue64(), f[6].getDoubleValue(), f[7].getIntValue(),
                          f[8].getDoubleValue(), f[9] });
    }
    return rows;
}

// Relies on setPage resetting the sub-page to 0, which SubPagesWrapBothWaysAndResetOnPageChange
// checks; e.g. showPage(p, 3, 2) selects page 3 and steps forward twice to sub-page 2.
void showPage (MfdChannelPanel& panel, int page, int subPage)
{
    panel.setPage (static_cast<MfdChannelPanel::Page> (page));
    for (int i = 0; i < subPage; ++i)
        panel.changeSubPage (+1);
}
} // namespace

using PanelDefinitions = PanelFixture;

// Groups the table rows by (page, sub-page) in file order, so the i-th row of a group must match
// both the i-th current definition and the i-th LCD box.
TEST_F (PanelDefinitions, EveryPageRowMatchesTheDefinitionTableAndBuildsMatchingBoxes)
{
    const auto expected = loadExpectedRows();
    // The table must hold exactly 35 rows across all pages and sub-pages.
    ASSERT_EQ (expected.size(), 35u) << "definition table not found or incomplete";

    std::map<std::pair<int, int>, std::vector<ExpectedRow>> byPage;
    for (const auto& r : expected)
        byPage[{ r.page, r.subPage }].push_back (r);

    for (int page = 0; page < 6; ++page)
    {
        for (int sub = 0; sub < panel::subPageCountFor (page); ++sub)
        {
            showPage (*panel, page, sub);
            // operator[] inserts an empty group for a page with no rows, so such a page must then
            // have zero definitions and zero boxes.
            const auto want = byPage[{ page, sub }];
            const auto defs = panel->currentLcdDefs();
            SCOPED_TRACE ("page " + std::to_string (page) + " sub-page " + std::to_string (sub));
            ASSERT_EQ (defs.size(), want.size());
            ASSERT_EQ (panel->lcdRow.size(), want.size());

            for (size_t i = 0; i < want.size(); ++i)
            {
                const auto& w = want[i];
                const auto& d = defs[i];
                auto& box = *panel->lcdRow[i];
                SCOPED_TRACE (w.paramId.toStdString());
                EXPECT_EQ (d.paramId, w.paramId);
                EXPECT_EQ (d.label, w.label);
                EXPECT_EQ (d.colour.getARGB(), w.colour);
                EXPECT_DOUBLE_EQ (d.displayScale, w.displayScale);
                EXPECT_EQ (d.decimals, w.decimals);
                EXPECT_DOUBLE_EQ (d.stepSize, w.stepSize);
                EXPECT_EQ (d.tooltip, w.tooltip);

                EXPECT_EQ (box.paramId, w.paramId);
                // Every box must be bound to a processor parameter, not only carry its id.
                EXPECT_NE (box.parameter, nullptr);
                EXPECT_EQ (box.label, w.label);
                EXPECT_EQ (box.valueColour.getARGB(), w.colour);
                // The label and the value are both drawn in the definition's colour.
                EXPECT_EQ (box.labelColour.getARGB(), w.colour);
                EXPECT_DOUBLE_EQ (box.displayScale, w.displayScale);
                EXPECT_EQ (box.decimals, w.decimals);
                EXPECT_DOUBLE_EQ (box.stepSize, w.stepSize);
                EXPECT_EQ (box.getTooltip(), w.tooltip);
                EXPECT_TRUE (box.isVisible());
                EXPECT_EQ (box.getParentComponent(), panel.get());
            }
        }
    }
}

// On Comp sub-page 2, the first box is a four-entry choice box that shows its second entry by
// default, and every later box in that row has an empty choices list.
TEST_F (PanelDefinitions, OnlyTheModeBoxCarriesTheArchitectureNames)
{
    showPage (*panel, MfdChannelPanel::Comp, 2);
    ASSERT_FALSE (panel->lcdRow.empty());
    EXPECT_EQ (panel->lcdRow[0]->choices,
               juce::StringArray ({ "Clean", "Radi-Dizodi I", "Radi-Dizodi II", "Radi-Dizodi III" }));
    EXPECT_EQ (panel->lcdRow[0]->currentValueText(), "Radi-Dizodi I");
    for (size_t i = 1; i < panel->lcdRow.size(); ++i)
        EXPECT_TRUE (panel->lcdRow[i]->choices.isEmpty());
}

// A null paramId marks a page that has neither a module key nor an LCD row; every other page has
// exactly one extra toggle with a fixed id, caption and tooltip, and useStateText false.
TEST_F (PanelDefinitions, ModuleKeysPerPage)
{
    struct Row
    {
        int page;
        const char* paramId;
        const char* caption;
        const char* tooltip;
    };
    const Row rows[] = {
        { MfdChannelPanel::Rider, nullptr, nullptr, nullptr },
        { MfdChannelPanel::Preamp, "zav-preamp-enabled", "Preamp", "Turns the entire Preamp module on or off." },
        { MfdChannelPanel::Eq, "zav-eq-enabled", "EQ", "Turns the entire EQ module on or off." },
        { MfdChannelPanel::Comp, "zav-comp-expander", "Expander", "Turns the downward expander on or off." },
        { MfdChannelPanel::Limiter, "zav-lim-true-peak", "True Peak",
          "Accounts for inter-sample peaks -- important for streaming and lossy codecs, which can otherwise still "
          "clip even when sample peaks look safe." },
        { MfdChannelPanel::Meter, nullptr, nullptr, nullptr },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.page);
        panel->setPage (static_cast<MfdChannelPanel::Page> (r.page));
        if (r.paramId == nullptr)
        {
            EXPECT_TRUE (panel->extraToggles.empty());
            EXPECT_TRUE (panel->lcdRow.empty());
            continue;
        }
        ASSERT_EQ (panel->extraToggles.size(), 1u);
        auto& key = *panel->extraToggles[0];
        EXPECT_EQ (key.paramId, r.paramId);
        EXPECT_EQ (key.label, r.caption);
        EXPECT_FALSE (key.useStateText);
        EXPECT_EQ (key.getTooltip(), r.tooltip);
        EXPECT_TRUE (key.isVisible());
    }
}

// With n sub-pages, stepping -1 from 0 wraps to n-1, +1 then wraps back to 0, and n forward steps
// return to 0; e.g. Comp has 3, so -1 gives 2.
TEST_F (PanelDefinitions, SubPagesWrapBothWaysAndResetOnPageChange)
{
    // Table: page, number of sub-pages.
    const std::pair<int, int> pages[] = { { 0, 1 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 2 }, { 5, 1 } };
    for (auto [page, n] : pages)
    {
        SCOPED_TRACE (page);
        panel->setPage (static_cast<MfdChannelPanel::Page> (page));
        EXPECT_EQ (panel->subPageCount(), n);
        panel->changeSubPage (-1);
        EXPECT_EQ (panel->subPage, n - 1);
        panel->changeSubPage (+1);
        EXPECT_EQ (panel->subPage, 0);
        for (int i = 0; i < n; ++i)
            panel->changeSubPage (+1);
        EXPECT_EQ (panel->subPage, 0);
    }

    // The header arrows, through the panel's own click zones.
    clickCentre (*panel->softKeys[MfdChannelPanel::Comp]);
    ASSERT_EQ (panel->page, MfdChannelPanel::Comp);
    // Comp has three sub-pages, so three clicks on the next arrow return to 0, and one click on
    // the previous arrow lands on sub-page 2, whose row starts with the architecture box.
    for (int i = 0; i < 3; ++i)
        clickAt (*panel, panel->nextArrowArea.getCentre().toFloat());
    EXPECT_EQ (panel->subPage, 0);
    clickAt (*panel, panel->prevArrowArea.getCentre().toFloat());
    EXPECT_EQ (panel->subPage, 2);
    EXPECT_EQ (panel->lcdRow.front()->paramId, "zav-comp-architecture");

    // Leaving the limiter timing sub-page and coming back shows the main row again.
    panel->setPage (MfdChannelPanel::Limiter);
    panel->changeSubPage (+1);
    EXPECT_EQ (panel->lcdRow.front()->paramId, "zav-lim-stage1-attack-ms");
    panel->setPage (MfdChannelPanel::Eq);
    panel->setPage (MfdChannelPanel::Limiter);
    EXPECT_EQ (panel->subPage, 0);
    EXPECT_EQ (panel->lcdRow.front()->paramId, "zav-lim-input-db");

    // Clicking the current page's key also resets its sub-page.
    panel->changeSubPage (+1);
    // Re-selecting the page that is already active resets its sub-page, just as switching pages
    // does.
    clickCentre (*panel->softKeys[MfdChannelPanel::Limiter]);
    EXPECT_EQ (panel->subPage, 0);
}

// Key 0 reads Classic on page 0 and Modern otherwise. Key 3's caption is skipped because it
// follows the compressor mode. Exactly one key, the one at the current page's index, is active.
TEST_F (PanelDefinitions, SoftKeysFollowThePage)
{
    EXPECT_EQ (panel->page, MfdChannelPanel::Rider);
    EXPECT_EQ (panel->softKeys[0]->text, "Classic");
    const char* captions[] = { "Classic", "Pre", "EQ", nullptr, "Limiter", "Meter" };
    for (int i = 1; i < 6; ++i)
    {
        if (captions[i] != nullptr)
        {
            EXPECT_EQ (panel->softKeys[(size_t)i]->text, captions[i]);
        }
    }

    for (int p = 0; p < 6; ++p)
    {
        clickCentre (*panel->softKeys[(size_t)p]);
        EXPECT_EQ (panel->page, p);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (panel->softKeys[(size_t)i]->active, i == p);
        EXPECT_EQ (panel->softKeys[0]->text, p == 0 ? "Classic" : "Modern");
    }
}

TEST_F (PanelDefinitions, PageTitles)
{
    struct Row
    {
        int page, subPage;
        // The parameter is set on the shared processor and is not reset between rows, so a later
        // row sees the values that earlier rows set.
        const char* paramId; // set before reading the title, or null
        float value;
        const char* title;
    };
    const Row rows[] = {
        { MfdChannelPanel::Rider, 0, nullptr, 0, "Rider \xc2\xb7 Live" },
        { MfdChannelPanel::Meter, 0, nullptr, 0, "Panel" },
        { MfdChannelPanel::Preamp, 0, "zav-preamp-drive-db", 3.0f, "Sens +3.0" },
        { MfdChannelPanel::Preamp, 0, "zav-preamp-drive-db", 0.0f, "Sens 0.0" },
        { MfdChannelPanel::Limiter, 0, "zav-lim-input-db", -2.5f,
          "In \xe2\x88\x92"
          "2.5" },
        { MfdChannelPanel::Limiter, 1, "zav-lim-stage1-attack-ms", 12.0f, "Atk +12.00" },
        { MfdChannelPanel::Eq, 1, "zav-eq-lf-freq-hz", 300.0f, "LF Hz +300.0" },
        { MfdChannelPanel::Eq, 0, "zav-eq-hpf-hz", 0.0f, "HPF 0.0" },
        { MfdChannelPanel::Comp, 0, nullptr, 0, "Cmp \xc2\xb7 Radi-Dizodi I" },
        { MfdChannelPanel::Comp, 1, "zav-comp-architecture", 3.0f, "Cmp \xc2\xb7 Radi-Dizodi III" },
    };
    // Row order matters: the Comp sub-page 0 row expects the default mode before the next row sets
    // the architecture to 3.
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.title);
        if (r.paramId != nullptr)
            setParam (processor, r.paramId, r.value);
        showPage (*panel, r.page, r.subPage);
        EXPECT_EQ (panel->pageTitle(), utf8 (r.title));
    }
}

// A change made through the mode box updates the soft-key caption and the page title at once,
// while a value set on the processor reaches the caption only when tick() runs.
TEST_F (PanelDefinitions, CompressorCaptionFollowsTheModeBox)
{
    panel->tick();
    EXPECT_EQ (panel->softKeys[MfdChannelPanel::Comp]->text, utf8 ("Cmp\xc2\xb7Radi-Dizodi I"));

    showPage (*panel, MfdChannelPanel::Comp, 2);
    auto& mode = *panel->lcdRow.front();
    ASSERT_EQ (mode.paramId, "zav-comp-architecture");
    mode.setRealValue (0.0, true); // as a drag or a step does
    EXPECT_EQ (panel->softKeys[MfdChannelPanel::Comp]->text, utf8 ("Cmp\xc2\xb7"
                                                                   "Clean"));
    EXPECT_EQ (panel->pageTitle(), utf8 ("Cmp \xc2\xb7 Clean"));

    // Host automation reaches the caption on the next tick.
    setParam (processor, "zav-comp-architecture", 2.0f);
    // tick() is what pulls the automated value into the caption; before it runs, the caption still
    // shows Clean.
    panel->tick();
    EXPECT_EQ (panel->softKeys[MfdChannelPanel::Comp]->text, utf8 ("Cmp\xc2\xb7Radi-Dizodi II"));
}

// The motion box shows 62.0 % by default; one forward step at acceleration 1.0 must leave the raw
// parameter at 0.625, which is a half-percent value.
TEST_F (PanelDefinitions, PercentBoxesStepByHalfAPercent)
{
    showPage (*panel, MfdChannelPanel::Comp, 2);
    auto& motion = *panel->lcdRow[1];
    ASSERT_EQ (motion.paramId, "zav-comp-motion");
    EXPECT_EQ (motion.currentValueText(), "62.0 %");
    motion.repeatDirection = 1;
    motion.repeatAccel = 1.0;
    motion.applyOneStep();
    EXPECT_NEAR (rawParam (processor, "zav-comp-motion"), 0.625f, 1e-6f);
}
