#include "PanelTestSupport.h"
#include "processor/PluginProcessorParameters.h"

using namespace orvane::test;

namespace
{
const juce::String minus = juce::String::charToString ((juce::juce_wchar)0x2212);

void tickTimes (MfdChannelPanel& panel, int n)
{
    for (int i = 0; i < n; ++i)
        panel.tick();
}
} // namespace

using PanelStatus = PanelFixture;

TEST_F (PanelStatus, MemoTableFromAFreshConsole)
{
    struct Row
    {
        float outputDb, totalGrDb, correlation;
        bool bypass, msMode, phaseGuard;
        const char* text;
        juce::uint32 lamp, textColour;
        const char* chapter;
    };
    const Row rows[] = {
        { 0.1f, -12, -1, true, true, false, "OUTPUT HOT \xc2\xb7 CHECK CEILING", 0xffff4d4d, 0xffff4d4d, "LIMITER" },
        { 0.0f, -6.5f, -1, true, true, false, "HEAVY GR \xc2\xb7 REVIEW THRESHOLD", 0xffffb648, 0xffffb648,
          "CMP - VARI" },
        { -1, -6.0f, -1, true, true, false, "BYPASS ENGAGED \xc2\xb7 NOT PROCESSING", 0xffffb648, 0xffffb648,
          "CONTROLS" },
        { -1, -2, -1, false, true, false, "M/S ACTIVE \xc2\xb7 PHASE GUARD OFF", 0xffffb648, 0xffffb648,
          "PHASE GUARD 2" },
        { -1, -2, 0.19f, false, true, true, "LOW CORRELATION \xc2\xb7 MONO RISK", 0xffffb648, 0xffffb648,
          "PHASE GUARD 2" },
        { -1, -2, 0.2f, false, true, true, "NORMAL", 0xff3bf58e, 0xff4f7f9e, "CONTROLS" },
        { -1, 0, 1, false, false, false, "NORMAL", 0xff3bf58e, 0xff4f7f9e, "CONTROLS" },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.text);
        setParam (processor, "zav-bypass", r.bypass ? 1.0f : 0.0f);
        setParam (processor, "zav-det-ms-mode", r.msMode ? 1.0f : 0.0f);
        setParam (processor, "zav-phaseguard-enabled", r.phaseGuard ? 1.0f : 0.0f);
        MfdChannelPanel fresh (processor);
        fresh.updateMemo (r.totalGrDb, r.correlation, r.outputDb);
        EXPECT_EQ (fresh.memoText, utf8 (r.text));
        EXPECT_EQ (fresh.memoLampColour.getARGB(), r.lamp);
        EXPECT_EQ (fresh.memoTextColour.getARGB(), r.textColour);
        EXPECT_EQ (fresh.memoSectionHint(), r.chapter);
    }
}

TEST_F (PanelStatus, HigherPriorityTakesOverAtOnceAndTheMemoHoldsFourSeconds)
{
    setMeters (-20, -6, 0.1f); // low correlation
    panel->tick();
    ASSERT_EQ (panel->memoText, utf8 ("LOW CORRELATION \xc2\xb7 MONO RISK"));

    setMeters (-20, 0.5f, 0.1f); // output over 0 dBFS, one tick later
    panel->tick();
    EXPECT_EQ (panel->memoText, utf8 ("OUTPUT HOT \xc2\xb7 CHECK CEILING"));
    EXPECT_EQ (panel->memoLampColour.getARGB(), 0xffff4d4du);

    setMeters (-20, -6, 1.0f);
    tickTimes (*panel, 239);
    EXPECT_EQ (panel->memoText, utf8 ("OUTPUT HOT \xc2\xb7 CHECK CEILING")) << "fell back before 4 s";
    tickTimes (*panel, 2);
    EXPECT_EQ (panel->memoText, "NORMAL");
    EXPECT_EQ (panel->memoPriority, 0);

    // A lower priority waits for the hold of the current memo, even though it changed.
    setParam (processor, "zav-bypass", 1.0f);
    panel->tick();
    ASSERT_EQ (panel->memoText, utf8 ("BYPASS ENGAGED \xc2\xb7 NOT PROCESSING"));
    setParam (processor, "zav-bypass", 0.0f);
    setParam (processor, "zav-det-ms-mode", 1.0f);
    setParam (processor, "zav-phaseguard-enabled", 0.0f);
    tickTimes (*panel, 200);
    EXPECT_EQ (panel->memoText, utf8 ("BYPASS ENGAGED \xc2\xb7 NOT PROCESSING"));
    tickTimes (*panel, 41);
    EXPECT_EQ (panel->memoText, utf8 ("M/S ACTIVE \xc2\xb7 PHASE GUARD OFF"));
}

TEST_F (PanelStatus, AnnunciatorText)
{
    panel->tick();
    EXPECT_EQ (panel->fmaText, "PG2  |  ADAPTIVE  |  LINK");

    setParam (processor, "zav-bypass", 1.0f);
    panel->tick();
    EXPECT_EQ (panel->fmaText, "PG2  |  ADAPTIVE  |  LINK  |  BYPASS");

    setParam (processor, "zav-phaseguard-enabled", 0.0f);
    setParam (processor, "zav-rider-adaptive", 0.0f);
    setParam (processor, "zav-det-ms-linked", 0.0f);
    panel->tick();
    EXPECT_EQ (panel->fmaText, "BYPASS");

    setParam (processor, "zav-bypass", 0.0f);
    panel->tick();
    EXPECT_EQ (panel->fmaText, "");
}

TEST_F (PanelStatus, SwitchesAndTheModeBetweenTheirStepsReadAsTheAudioReadsThem)
{
    // A host's ramp leaves switches and the mode choice between their steps: the annunciator and
    // the compressor key's caption read them as the chain does.
    const float between[] = { 0.5f, 0.4999f, 0.7f, 0.3f };
    for (const float sent : between)
    {
        SCOPED_TRACE (testing::Message() << "sent " << sent);
        for (const char* id : { "zav-bypass", "zav-phaseguard-enabled", "zav-rider-adaptive", "zav-det-ms-linked" })
            processor.apvts.getParameter (id)->setValueNotifyingHost (sent);
        panel->tick();
        const bool on = sent >= 0.5f;
        EXPECT_EQ (panel->fmaText, on ? "PG2  |  ADAPTIVE  |  LINK  |  BYPASS" : "");
        const auto c = processor.buildChainParams();
        EXPECT_EQ (c.phaseGuard.enabled, on);
        EXPECT_EQ (c.dynamics.detector.msLinked, on);
    }

    // floor (v x 4) over the four circuits: 0.2 is Clean, 0.74 Radi-Dizodi II.
    auto* mode = processor.apvts.getParameter ("zav-comp-architecture");
    for (const auto& [sent, name] : { std::pair<float, const char*> { 0.2f, "Clean" }, { 0.26f, "Radi-Dizodi I" },
                                      { 0.74f, "Radi-Dizodi II" }, { 0.75f, "Radi-Dizodi III" } })
    {
        mode->setValueNotifyingHost (sent);
        panel->updateCompLabel();
        EXPECT_EQ (panel->softKeys[(size_t) MfdChannelPanel::Comp]->text, juce::String::fromUTF8 ("Cmp\xc2\xb7") + name) << sent;
        EXPECT_EQ (choiceIndexOf (mode, -1), processor.buildChainParams().dynamics.comp.architecture) << sent;
    }
}

TEST_F (PanelStatus, CellsAndLaddersAtSilenceFullScaleAndAntiPhase)
{
    struct Row
    {
        float levelDb, correlation;
        const char* levelText;
        int levelLit;
        const char* corrText;
        int corrLit;
    };
    const Row rows[] = {
        { -90, 0,
          "\xe2\x88\x92"
          "90.0",
          0, "+0.00", 14 },
        { 0, 1, "0.0", 28, "+1.00", 28 },
        { -20, -1,
          "\xe2\x88\x92"
          "20.0",
          14,
          "\xe2\x88\x92"
          "1.00",
          0 },
        { 3, 0.87f, "+3.0", 28, "+0.87", 26 },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.levelText);
        setMeters (r.levelDb, r.levelDb, r.correlation);
        panel->tick();
        for (auto* cell : { &panel->inCell, &panel->outLeftCell, &panel->outRightCell })
        {
            EXPECT_EQ (cell->valueText, utf8 (r.levelText)) << cell->label;
            EXPECT_EQ (cell->ladder.litCount, r.levelLit) << cell->label;
            EXPECT_EQ (cell->ladder.segmentCount, 28);
            EXPECT_EQ (cell->ladder.hotStart, 22);
        }
        EXPECT_EQ (panel->corrCell.valueText, utf8 (r.corrText));
        EXPECT_EQ (panel->corrCell.ladder.litCount, r.corrLit);
    }
    EXPECT_EQ (panel->inCell.ladder.peakIndex, -1);
    EXPECT_EQ (panel->outLeftCell.ladder.peakIndex, 26);
    EXPECT_EQ (panel->corrCell.ladder.hotStart, 25);
    EXPECT_TRUE (panel->grCell.ladder.reversed);
    EXPECT_EQ (panel->grCell.ladder.hotStart, 10);
    EXPECT_EQ (panel->grCell.ladder.peakIndex, 20);
}

TEST_F (PanelStatus, GainReductionReadoutsAndLimiterBars)
{
    setMeters (-90, -90, 0);
    panel->tick();
    EXPECT_FLOAT_EQ (panel->stage1Bar.level, 0.4f);
    EXPECT_FLOAT_EQ (panel->stage2Bar.level, 0.2f);
    EXPECT_FLOAT_EQ (panel->totalGrBar.level, 0.3f);
    EXPECT_EQ (panel->stage1Bar.valueText, "40%");
    EXPECT_EQ (panel->stage2Bar.valueText, "20%");
    EXPECT_EQ (panel->totalGrBar.valueText, "0.0 dB");
    EXPECT_EQ (panel->grCell.ladder.litCount, 0);
    EXPECT_EQ (panel->peakGrTile.value, "0.0");

    // 3 dB compressor and 4.5 dB limiter reduction.
    setMeters (-10, -1, 0.9f, -3.0f, -4.5f);
    panel->tick();
    EXPECT_FLOAT_EQ (panel->stage1Bar.level, 0.76f);
    EXPECT_EQ (panel->stage1Bar.valueText, "76%");
    EXPECT_FLOAT_EQ (panel->stage2Bar.level, 0.38f);
    EXPECT_EQ (panel->stage2Bar.valueText, "38%");
    EXPECT_EQ (panel->totalGrBar.valueText, minus + "4.5 dB");
    EXPECT_EQ (panel->grCell.valueText, minus + "7.5");
    EXPECT_EQ (panel->grCell.ladder.litCount, 9); // 7.5 / 24 x 28 = 8.75
    EXPECT_EQ (panel->peakGrTile.value, minus + "7.5");

    // Heavy limiting saturates the bars at 100 %.
    setMeters (-10, -1, 0.9f, 0.0f, -30.0f);
    panel->tick();
    EXPECT_FLOAT_EQ (panel->stage1Bar.level, 1.0f);
    EXPECT_FLOAT_EQ (panel->totalGrBar.level, 1.0f);
    EXPECT_EQ (panel->stage2Bar.valueText, "100%");
    EXPECT_EQ (panel->grCell.ladder.litCount, 28);
}

TEST_F (PanelStatus, TilesAndCharacterCellsFollowParameters)
{
    setParam (processor, "zav-lim-input-db", -2.5f);
    setParam (processor, "zav-comp-iron", 0.85f);
    processor.meterRiderGainDb = 1.25f;
    panel->tick();
    EXPECT_EQ (panel->inputTile.value, minus + "2.5");
    EXPECT_EQ (panel->ceilingTile.value, minus + "0.95");
    EXPECT_EQ (panel->rideTile.value, "+1.2");
    EXPECT_NEAR (panel->motionCell.value, 0.62, 1e-6);
    EXPECT_EQ (panel->motionCell.ladder.litCount, 12);
    EXPECT_EQ (panel->ironCell.ladder.litCount, 17);
    EXPECT_EQ (panel->ironCell.ladder.peakIndex, 16);
}

TEST_F (PanelStatus, MeterModesSmoothFromAReseededStart)
{
    panel->setPage (MfdChannelPanel::Meter);
    setMeters (-30, -30, 1);
    panel->tick();
    clickCentre (panel->rmsButton);
    EXPECT_EQ (panel->meterMode, 1);
    EXPECT_TRUE (panel->rmsButton.active);
    EXPECT_FALSE (panel->peakButton.active);

    setMeters (-10, -10, 1);
    panel->tick();
    // One RMS step of 20 dB: 0.105 of the way.
    EXPECT_EQ (panel->inCell.valueText, minus + "27.9");
    EXPECT_NEAR (panel->smoothedOutLeftDb, -30 + 20 * 0.105, 1e-9);

    clickCentre (panel->vuButton);
    EXPECT_DOUBLE_EQ (panel->smoothedInDb, -10.0); // reseeded from the current reading
    setMeters (-20, -20, 1);
    panel->tick();
    EXPECT_NEAR (panel->smoothedInDb, -10 - 10 * 0.054, 1e-9);

    clickCentre (panel->peakButton);
    panel->tick();
    EXPECT_EQ (panel->inCell.valueText, minus + "20.0");
}

TEST_F (PanelStatus, LufsModeShowsTheOutputLoudnessAndItsKeyRestartsTheMeasurement)
{
    panel->setPage (MfdChannelPanel::Meter);
    processor.meterMomentaryLufs = -14.04f;
    processor.meterShortTermLufs = -9.5f;
    processor.meterIntegratedLufs = -std::numeric_limits<float>::infinity();
    processor.meterLoudnessRangeLu = -std::numeric_limits<float>::infinity();
    processor.meterTruePeakMaxDb = -0.46f;
    clickCentre (panel->lufsButton);
    ASSERT_EQ (panel->meterMode, MfdChannelPanel::LufsMode);
    EXPECT_TRUE (panel->lufsButton.active);
    EXPECT_FALSE (panel->peakButton.active);
    panel->tick();

    const auto blank = minus + minus + "." + minus;
    struct Row
    {
        const MeterCell* cell;
        const char* label;
        juce::String text;
        int lit;
    };
    const Row rows[] = {
        { &panel->inCell, "Momentary", minus + "14.0", 18 }, // (40 - 14.04) / 40 x 28
        { &panel->outLeftCell, "Short-term", minus + "9.5", 21 },
        { &panel->outRightCell, "Integrated", blank, 0 }, // nothing gated yet
        { &panel->grCell, "LRA", blank, 0 },
        { &panel->corrCell, "TP Max", minus + "0.5", 28 },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.label);
        EXPECT_EQ (r.cell->label, r.label);
        EXPECT_EQ (r.cell->valueText, r.text);
        EXPECT_EQ (r.cell->ladder.litCount, r.lit);
        EXPECT_FALSE (r.cell->ladder.reversed);
    }
    EXPECT_EQ (panel->corrCell.valueColour.getARGB(), 0xffffb648u) << "over -1 dBTP warns";

    // Silence reads -inf, a measured range reads without a sign.
    processor.meterMomentaryLufs = -std::numeric_limits<float>::infinity();
    processor.meterLoudnessRangeLu = 7.25f;
    processor.meterTruePeakMaxDb = -3.0f;
    panel->tick();
    EXPECT_EQ (panel->inCell.valueText, minus + "inf");
    EXPECT_EQ (panel->grCell.valueText, "7.2");
    EXPECT_EQ (panel->grCell.ladder.litCount, 10);
    EXPECT_EQ (panel->corrCell.valueColour.getARGB(), 0xff8fd8ffu);

    // Back to levels: the level captions and the reversed gain-reduction ladder return.
    clickCentre (panel->peakButton);
    setMeters (-30, -30, 1);
    panel->tick();
    EXPECT_EQ (panel->inCell.label, "In");
    EXPECT_EQ (panel->grCell.label, "GR");
    EXPECT_TRUE (panel->grCell.ladder.reversed);
    EXPECT_FALSE (panel->inCell.ladder.customColours);
    EXPECT_EQ (panel->corrCell.valueColour.getARGB(), 0xff8fd8ffu);
    EXPECT_EQ (panel->inCell.valueText, minus + "30.0");
}

TEST_F (PanelStatus, ClickOnTheLitLufsKeyRestartsIntegratedRangeAndPeak)
{
    processor.setPlayConfigDetails (2, 2, 48000.0, 480);
    processor.prepareToPlay (48000.0, 480);
    setParam (processor, "zav-bypass", 1.0f);
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    auto play = [&] (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < 480; ++i)
                buffer.setSample (0, i, 0.1f * (float)std::sin (0.13 * (b * 480 + i)));
            buffer.copyFrom (1, 0, buffer, 0, 0, 480);
            processor.processBlock (buffer, midi);
        }
    };
    panel->setPage (MfdChannelPanel::Meter);
    play (100);                      // one second
    clickCentre (panel->lufsButton); // selects the mode
    play (1);
    EXPECT_NEAR (processor.meterLoudnessSeconds.load(), 1.01, 1e-3);
    EXPECT_TRUE (std::isfinite (processor.meterIntegratedLufs.load()));

    clickCentre (panel->lufsButton); // lit: restarts
    play (1);
    EXPECT_NEAR (processor.meterLoudnessSeconds.load(), 0.01, 1e-3);
    EXPECT_FALSE (std::isfinite (processor.meterIntegratedLufs.load()));
    EXPECT_EQ (panel->meterMode, MfdChannelPanel::LufsMode);
}

TEST_F (PanelStatus, ScopeAndDetectorFeeds)
{
    setMeters (-12, -3, 1, -4.0f);
    const int scopeStart = panel->compScope.writeIndex;
    panel->tick();
    panel->tick(); // the scope writes its entries two ticks at a time
    const auto newest = (size_t) ((panel->compScope.writeIndex + CompressorScopeComponent::historySize - 1) %
                                  CompressorScopeComponent::historySize);
    EXPECT_DOUBLE_EQ (panel->compScope.levelHistory[newest], -12.0);
    EXPECT_DOUBLE_EQ (panel->compScope.grHistory[newest], -4.0);
    EXPECT_FLOAT_EQ (panel->detectorCurve.targetGrDb, 4.0f);
    EXPECT_FLOAT_EQ (panel->detectorCurve.targetInputDb, -12.0f);

    tickTimes (*panel, 358);
    EXPECT_EQ (panel->compScope.writeIndex, scopeStart); // 360 entries: six seconds at 60 Hz
    EXPECT_EQ (panel->detectorCurve.grWriteIndex, 360 % 96);
}

TEST_F (PanelStatus, RoutingSwitchesFollowAutomation)
{
    panel->tick();
    EXPECT_TRUE (panel->eqRouting.preButton.active);
    setParam (processor, "zav-eq-post-comp", 1.0f);
    panel->tick();
    EXPECT_TRUE (panel->eqRouting.postButton.active);
    EXPECT_FALSE (panel->eqRouting.preButton.active);
}

TEST_F (PanelStatus, ManagedColoursAndTargetCaptionThroughTheControls)
{
    const auto magenta = juce::Colour (0xffff4fd8);
    EXPECT_EQ (panel->targetBox.label, utf8 ("Target \xc2\xb7 Mgd"));
    EXPECT_EQ (panel->targetBox.valueColour.getARGB(), 0xffeef6fbu);
    EXPECT_EQ (panel->weightBox.labelColour.getARGB(), 0xff4f7f9eu);

    // Editing Target takes it out of the rider's hands.
    panel->targetBox.setRealValue (-20.0, true);
    EXPECT_EQ (panel->targetBox.label, utf8 ("Target \xc2\xb7 Sel"));
    EXPECT_EQ (panel->targetBox.valueColour, magenta);
    EXPECT_EQ (panel->targetBox.stepColour, magenta);
    EXPECT_EQ (panel->weightBox.valueColour.getARGB(), 0xffeef6fbu); // the others stay managed

    panel->weightBox.setRealValue (-10.0, true);
    EXPECT_EQ (panel->weightBox.valueColour, magenta);
    EXPECT_NE (panel->weightBox.stepColour, magenta); // only Target colours its arrows

    // Adaptive off shows all three as selected; on again hands them back.
    clickCentre (panel->adaptiveKey);
    EXPECT_LT (rawParam (processor, "zav-rider-adaptive"), 0.5f);
    // Switching off re-evaluates nothing by itself; the next edit shows every box as selected.
    EXPECT_EQ (panel->rangeBox.valueColour.getARGB(), 0xffeef6fbu);
    panel->rangeBox.setRealValue (2.0, true);
    EXPECT_EQ (panel->rangeBox.valueColour, magenta);
    EXPECT_EQ (panel->targetBox.label, utf8 ("Target \xc2\xb7 Sel"));

    clickCentre (panel->adaptiveKey);
    EXPECT_GT (rawParam (processor, "zav-rider-adaptive"), 0.5f);
    EXPECT_EQ (panel->targetBox.label, utf8 ("Target \xc2\xb7 Mgd"));
    for (auto* box : { &panel->targetBox, &panel->weightBox, &panel->rangeBox })
        EXPECT_EQ (box->valueColour.getARGB(), 0xffeef6fbu) << box->paramId;
}

TEST_F (PanelStatus, NonFiniteMetersDoNotStickInTheSmoothedLevels)
{
    panel->setPage (MfdChannelPanel::Meter);
    clickCentre (panel->vuButton);
    ASSERT_EQ (panel->meterMode, 2);
    setMeters (std::numeric_limits<float>::quiet_NaN(), -6, 1);
    panel->tick();
    setMeters (-6, -6, 1);
    for (int i = 0; i < 400; ++i)
        panel->tick();
    EXPECT_NEAR (panel->smoothedInDb, -6.0, 0.1);
}
