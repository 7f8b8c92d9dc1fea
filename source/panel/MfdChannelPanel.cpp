#include "panel/MfdChannelPanel.h"

#include "processor/PluginProcessor.h"

namespace
{
const juce::Colour lightBlue{ 0xff8fd8ff };
const juce::Colour mutedCaption{ 0xff4f7f9e };
const juce::Colour nearWhite{ 0xffeef6fb };
const juce::Colour green{ 0xff3bf58e };
const juce::Colour amber{ 0xffffb648 };
const juce::Colour magenta{ 0xffff4fd8 };

void applyFixedColours (LcdStepper& box)
{
    box.labelColour = mutedCaption;
    box.valueColour = nearWhite;
    box.frameColour = lightBlue.withAlpha (0.22f);
    box.stepColour = lightBlue;
}

void configureTile (BigTile& tile, const juce::String& title, juce::Colour accent, juce::Colour value, bool glow)
{
    tile.title = title;
    tile.accentColour = accent;
    tile.valueColour = value;
    tile.glow = glow;
}

void configureCell (MeterCell& cell, const juce::String& label, juce::Colour valueColour, bool consoleZones)
{
    cell.label = label;
    cell.valueColour = valueColour;
    cell.large = true;
    cell.framed = false;
    cell.ladder.vertical = true;
    cell.ladder.segmentCount = 28;
    if (consoleZones)
    {
        cell.ladder.customColours = true;
        cell.ladder.normalColour = lightBlue;
        cell.ladder.hotColour = magenta;
        cell.ladder.peakColour = nearWhite;
    }
}

void configureButton (SimpleButton& button)
{
    button.filled = false;
    button.active = false;
    button.activeColour = green;
}

// Places n children side by side across `row`, equal widths with fixed gaps.
template <typename Child>
void placeInRow (const std::vector<std::unique_ptr<Child>>& children, juce::Rectangle<float> row, float gap)
{
    const auto n = (float)children.size();
    if (children.empty())
        return;
    const float width = (row.getWidth() - gap * (n - 1.0f)) / n;
    for (auto& child : children)
    {
        child->setBounds (row.removeFromLeft (width).toNearestInt());
        row.removeFromLeft (gap);
    }
}
} // namespace

const char* const MfdChannelPanel::labels[4] = { "PG2", "ADAPT", "LINK", "BYPASS" };

MfdChannelPanel::MfdChannelPanel (OrvaneProcessor& p)
    : processor (p)
    , apvts (p.apvts)
    , speedBox (apvts, "zav-rider-speed", "Speed", lightBlue)
    , weightBox (apvts, "zav-rider-weight-db", "Weight", lightBlue)
    , rangeBox (apvts, "zav-rider-range", "Range", lightBlue)
    , outputBox (apvts, "zav-dyn-output-db", "Output", lightBlue)
    , targetBox (apvts, "zav-rider-target-db", "Target", lightBlue)
    , phaseGuardKey (apvts, "zav-phaseguard-enabled", "Phase Guard 2")
    , bypassKey (apvts, "zav-bypass", "Bypass")
    , msKey (apvts, "zav-det-ms-mode", "M/S")
    , adaptiveKey (apvts, "zav-rider-adaptive", "Adaptive")
    , eqCurve (apvts)
    , compScope (p)
    , detectorCurve (apvts)
    , releaseCurve (p)
    , peakButton ("PEAK", lightBlue.withAlpha (0.3f), mutedCaption)
    , rmsButton ("RMS", lightBlue.withAlpha (0.3f), mutedCaption)
    , vuButton ("VU", lightBlue.withAlpha (0.3f), mutedCaption)
    , lufsButton ("LUFS", lightBlue.withAlpha (0.3f), mutedCaption)
    , reportButton ("REPORT", lightBlue.withAlpha (0.3f), mutedCaption)
    , assistKey ("ASSIST", lightBlue.withAlpha (0.3f), lightBlue)
    , compareKey ("A/B", lightBlue.withAlpha (0.3f), lightBlue)
    , preampRouting (apvts, "zav-preamp-post-comp", "Preamp")
    , eqRouting (apvts, "zav-eq-post-comp", "EQ")
{
    // Rider column.
    speedBox.displayScale = 100.0;
    speedBox.decimals = 1;
    speedBox.stepSize = 0.005;
    applyFixedColours (speedBox);

    for (auto* box : { &weightBox, &rangeBox, &outputBox, &targetBox })
    {
        box->displayScale = 1.0;
        box->decimals = 1;
        box->stepSize = 0.5;
    }
    applyFixedColours (outputBox);

    // A user edit takes the control away from the adaptive rider until Adaptive is switched on again.
    weightBox.onChange = [this]
    {
        weightManaged = false;
        refreshManagedColours();
    };
    rangeBox.onChange = [this]
    {
        rangeManaged = false;
        refreshManagedColours();
    };
    targetBox.onChange = [this]
    {
        targetManaged = false;
        refreshManagedColours();
    };
    targetBox.wide = true;
    targetBox.resized();
    targetBox.repaint();

    phaseGuardKey.setTooltip ("Protects mono compatibility by taming destructive Side energy -- it does not narrow the "
                              "stereo image, it only engages when phase cancellation is a risk.");
    bypassKey.setTooltip ("Bypasses all processing; the signal passes through unchanged.");
    msKey.setTooltip ("Switches the detector between Left/Right and Mid/Side analysis.");
    msKey.offText = "L/R";
    msKey.onText = "M/S";
    msKey.useStateText = true;
    adaptiveKey.setTooltip ("Turns automatic level riding on or off -- when off, gain is fully manual "
                            "(Target/Weight/Range are ignored).");
    adaptiveKey.onClick = [this]
    {
        if (adaptiveKey.isOn())
        {
            targetManaged = weightManaged = rangeManaged = true;
            refreshManagedColours();
        }
    };

    // Tiles, bars, cells.
    configureTile (rideTile, "RIDE", lightBlue.withAlpha (0.4f), lightBlue, false);
    configureTile (outTile, "OUT", lightBlue.withAlpha (0.4f), lightBlue, false);
    configureTile (peakGrTile, "PK GR", amber.withAlpha (0.4f), amber, false);
    configureTile (inputTile, "INPUT", lightBlue.withAlpha (0.4f), lightBlue, false);
    configureTile (ceilingTile, "CEILING", juce::Colour (0xffe05ce8), magenta, true);

    totalGrBar.label = "Total GR";
    stage1Bar.label = "Stage 1 Load";
    stage2Bar.label = "Stage 2 Load";

    configureCell (inCell, "In", lightBlue, false);
    configureCell (outLeftCell, "Out L", lightBlue, true);
    configureCell (outRightCell, "Out R", lightBlue, true);
    configureCell (grCell, "GR", magenta, true);
    configureCell (corrCell, "Corr", lightBlue, false);
    grCell.ladder.reversed = true;

    // Meter page buttons.
    for (auto* b : { &peakButton, &rmsButton, &vuButton, &lufsButton, &reportButton })
        configureButton (*b);
    peakButton.active = true;
    peakButton.onClick = [this] { selectMeterMode (PeakMode); };
    rmsButton.onClick = [this] { selectMeterMode (RmsMode); };
    vuButton.onClick = [this] { selectMeterMode (VuMode); };
    // A second click on the lit key starts the measurement again, as on a hardware loudness meter.
    lufsButton.onClick = [this]
    {
        if (meterMode == LufsMode)
            processor.restartLoudness();
        else
            selectMeterMode (LufsMode);
    };
    lufsButton.setTooltip ("Loudness of the output (EBU R128): momentary, short-term, integrated, loudness range and "
                           "true-peak maximum. Click again to restart integrated, range and peak; starting the "
                           "host's transport restarts them too.");
    reportButton.onClick = [this] { exportSessionReport(); };
    reportButton.setTooltip ("Exports all current parameter settings and meter readings as a text file.");

    motionCell.label = "Motion";
    tubeCell.label = "Tube";
    ironCell.label = "Iron";
    motionCell.parameter = apvts.getParameter ("zav-comp-motion");
    tubeCell.parameter = apvts.getParameter ("zav-comp-tube-dna");
    ironCell.parameter = apvts.getParameter ("zav-comp-iron");

    for (int i = 0; i < panel::numPages; ++i)
    {
        auto key = std::make_unique<PageSoftKey> (juce::String::fromUTF8 (panel::pageLabels[i]));
        key->onClick = [this, i] { setPage (static_cast<Page> (i)); };
        softKeys[(size_t)i] = std::move (key);
    }

    // Child order is the z-order.
    for (auto& key : softKeys)
        addAndMakeVisible (*key);
    for (auto* c : std::initializer_list<juce::Component*>{ &speedBox, &weightBox, &rangeBox, &outputBox, &targetBox,
                                                            &phaseGuardKey, &bypassKey, &msKey, &adaptiveKey })
        addAndMakeVisible (c);
    for (auto* c : std::initializer_list<juce::Component*>{ &eqCurve, &compScope, &detectorCurve, &releaseCurve })
    {
        addAndMakeVisible (c);
        c->setVisible (false);
    }
    for (auto* c : std::initializer_list<juce::Component*>{
             &rideTile,    &outTile,      &peakGrTile,    &inputTile, &ceilingTile,  &inCell,
             &outLeftCell, &outRightCell, &grCell,        &corrCell,  &totalGrBar,   &stage1Bar,
             &stage2Bar,   &peakButton,   &rmsButton,     &vuButton,  &reportButton, &motionCell,
             &tubeCell,    &ironCell,     &preampRouting, &eqRouting })
        addAndMakeVisible (c);
    addAndMakeVisible (lufsButton);
    setUpAssistantKeys();

    onReportWriteFailed = [this] (const juce::File& file, const juce::String& reason)
    {
        auto options =
            juce::MessageBoxOptions()
                .withIconType (juce::MessageBoxIconType::WarningIcon)
                .withTitle ("Session report not saved")
                .withMessage ("The report could not be written to\n" + file.getFullPathName() + "\n\n" + reason)
                .withButton ("OK")
                .withAssociatedComponent (this);
        juce::AlertWindow::showAsync (options, nullptr);
    };

    setPage (Rider);
    refreshManagedColours();
}

MfdChannelPanel::~MfdChannelPanel() = default;

void MfdChannelPanel::resized() { layout(); }

void MfdChannelPanel::selectMeterMode (int mode)
{
    meterMode = mode;
    peakButton.active = mode == PeakMode;
    rmsButton.active = mode == RmsMode;
    vuButton.active = mode == VuMode;
    lufsButton.active = mode == LufsMode;
    for (auto* b : { &peakButton, &rmsButton, &vuButton, &lufsButton })
        b->repaint();
    styleMeterCells();

    // Start the slower ballistics from the current reading, not from wherever they drifted.
    smoothedInDb = processor.meterInputDb.load();
    smoothedOutLeftDb = processor.meterOutputLeftDb.load();
    smoothedOutRightDb = processor.meterOutputRightDb.load();
}

//==================================================================================================
void MfdChannelPanel::layout()
{
    auto area = getLocalBounds().toFloat().reduced (16.0f);

    topBarArea = area.removeFromTop (34.0f);
    area.removeFromTop (12.0f);
    meterPanelArea = area.removeFromBottom (96.0f);
    area.removeFromBottom (12.0f);
    memoArea = area.removeFromBottom (30.0f);
    area.removeFromBottom (12.0f);

    {
        auto keys = topBarArea;
        keys.removeFromLeft (65.0f);
        for (auto& key : softKeys)
        {
            key->setBounds (keys.removeFromLeft (68.0f).toNearestInt());
            keys.removeFromLeft (6.0f);
        }
    }
    layoutAssistantKeys();

    auto left = area.removeFromLeft (150.0f);
    area.removeFromLeft (12.0f);
    auto right = area.removeFromRight (150.0f);
    area.removeFromRight (12.0f);
    centreArea = area;

    {
        auto block = left.removeFromTop (left.getHeight() - 53.0f - 12.0f);
        speedBox.setBounds (block.removeFromTop ((block.getHeight() - 12.0f) * 0.5f).toNearestInt());
        block.removeFromTop (12.0f);
        weightBox.setBounds (block.toNearestInt());
        left.removeFromTop (12.0f);
        phaseGuardKey.setBounds (left.removeFromTop (24.0f).toNearestInt());
        left.removeFromTop (5.0f);
        bypassKey.setBounds (left.removeFromTop (24.0f).toNearestInt());
    }
    {
        targetBox.setBounds (right.removeFromTop (78.0f).toNearestInt());
        right.removeFromTop (12.0f);
        auto block = right.removeFromTop (right.getHeight() - 53.0f - 12.0f);
        rangeBox.setBounds (block.removeFromTop ((block.getHeight() - 12.0f) * 0.5f).toNearestInt());
        block.removeFromTop (12.0f);
        outputBox.setBounds (block.toNearestInt());
        right.removeFromTop (12.0f);
        msKey.setBounds (right.removeFromTop (24.0f).toNearestInt());
        right.removeFromTop (5.0f);
        adaptiveKey.setBounds (right.removeFromTop (24.0f).toNearestInt());
    }

    auto inner = centreArea.reduced (14.0f);
    headerArea = inner.removeFromTop (22.0f);
    {
        auto arrows = headerArea;
        arrows = arrows.removeFromRight (76.0f);
        prevArrowArea = arrows.removeFromLeft (20.0f).toNearestInt();
        arrows.removeFromLeft (6.0f);
        subPageLabelArea = arrows.removeFromLeft (24.0f).toNearestInt();
        arrows.removeFromLeft (6.0f);
        nextArrowArea = arrows.removeFromRight (20.0f).toNearestInt();
    }
    inner.removeFromTop (8.0f);

    juce::Rectangle<float> rowArea, keyArea;
    if (!currentLcdDefs().empty())
    {
        rowArea = inner.removeFromBottom (page == Preamp ? inner.getHeight() - 190.0f : 112.0f);
        inner.removeFromBottom (8.0f);
    }
    if (!currentExtraToggleDefs().empty())
    {
        keyArea = inner.removeFromTop (32.0f);
        inner.removeFromTop (8.0f);
    }
    subtitleArea = inner.removeFromBottom (16.0f);
    contentArea = inner;

    rideTile.setBounds ({});
    outTile.setBounds ({});
    peakGrTile.setBounds ({});

    auto content = contentArea;
    switch (page)
    {
        case Rider:
        {
            riderStripArea = content.removeFromBottom (26.0f);
            const float w = (content.getWidth() - 20.0f) / 3.0f;
            rideTile.setBounds (content.removeFromLeft (w).toNearestInt());
            content.removeFromLeft (10.0f);
            outTile.setBounds (content.removeFromLeft (w).toNearestInt());
            content.removeFromLeft (10.0f);
            peakGrTile.setBounds (content.toNearestInt());
            break;
        }
        case Preamp:
            preampRouting.setBounds (content.toNearestInt());
            break;
        case Eq:
            eqRouting.setBounds (content.removeFromBottom (104.0f).toNearestInt());
            content.removeFromBottom (8.0f);
            eqCurve.setBounds (content.toNearestInt());
            break;
        case Comp:
            if (subPage == 0)
            {
                auto strip = content.removeFromTop (18.0f);
                scopeToggleArea = strip.removeFromRight (90.0f).toNearestInt();
                compScope.setBounds (content.toNearestInt());
                detectorCurve.setBounds (content.toNearestInt());
            }
            else if (subPage == 1)
            {
                releaseCurve.setBounds (content.toNearestInt());
            }
            else
            {
                const float w = (content.getWidth() - 20.0f) / 3.0f;
                motionCell.setBounds (content.removeFromLeft (w).toNearestInt());
                content.removeFromLeft (10.0f);
                tubeCell.setBounds (content.removeFromLeft (w).toNearestInt());
                content.removeFromLeft (10.0f);
                ironCell.setBounds (content.toNearestInt());
            }
            break;
        case Limiter:
        {
            auto tiles = content.removeFromTop (0.55f * content.getHeight());
            inputTile.setBounds (tiles.removeFromLeft ((tiles.getWidth() - 10.0f) * 0.5f).toNearestInt());
            tiles.removeFromLeft (10.0f);
            ceilingTile.setBounds (tiles.toNearestInt());
            content.removeFromTop (subtitleArea.getHeight());
            totalGrBar.setBounds (content.removeFromTop (29.0f).toNearestInt());
            content.removeFromTop (10.0f);
            auto bars = content.removeFromTop (26.0f);
            stage1Bar.setBounds (bars.removeFromLeft ((bars.getWidth() - 8.0f) * 0.5f).toNearestInt());
            bars.removeFromLeft (8.0f);
            stage2Bar.setBounds (bars.toNearestInt());
            break;
        }
        case Meter:
        {
            auto buttons = content.removeFromTop (22.0f);
            content.removeFromTop (8.0f);
            const float w = (buttons.getWidth() - 24.0f) / 5.0f;
            for (auto* b : { &peakButton, &rmsButton, &vuButton, &lufsButton })
            {
                b->setBounds (buttons.removeFromLeft (w).toNearestInt());
                buttons.removeFromLeft (6.0f);
            }
            reportButton.setBounds (buttons.toNearestInt());
            meterArea = content;
            auto cells = meterArea.reduced (2.0f);
            const float cw = cells.getWidth() / 5.0f;
            for (auto* c : { &inCell, &outLeftCell, &outRightCell, &grCell, &corrCell })
                c->setBounds (cells.removeFromLeft (cw).toNearestInt());
            break;
        }
        default:
            break;
    }

    placeInRow (lcdRow, rowArea, 8.0f);
    placeInRow (extraToggles, keyArea, 6.0f);
}

void MfdChannelPanel::showPageContent()
{
    const bool compMain = page == Comp && subPage == 0;
    for (auto* c : std::initializer_list<juce::Component*>{ &rideTile, &outTile, &peakGrTile })
        c->setVisible (page == Rider);
    preampRouting.setVisible (page == Preamp);
    eqCurve.setVisible (page == Eq);
    eqRouting.setVisible (page == Eq);
    compScope.setVisible (compMain && showDetectorCurve == 0);
    detectorCurve.setVisible (compMain && showDetectorCurve == 1);
    releaseCurve.setVisible (page == Comp && subPage == 1);
    for (auto* c : std::initializer_list<juce::Component*>{ &motionCell, &tubeCell, &ironCell })
        c->setVisible (page == Comp && subPage == 2);
    for (auto* c :
         std::initializer_list<juce::Component*>{ &inputTile, &ceilingTile, &totalGrBar, &stage1Bar, &stage2Bar })
        c->setVisible (page == Limiter);
    for (auto* c :
         std::initializer_list<juce::Component*>{ &inCell, &outLeftCell, &outRightCell, &grCell, &corrCell, &peakButton,
                                                  &rmsButton, &vuButton, &lufsButton, &reportButton })
        c->setVisible (page == Meter);
}

void MfdChannelPanel::mouseUp (const juce::MouseEvent& e)
{
    const auto pos = e.position.toInt();

    if (helpButtonArea.contains (pos))
    {
        if (onShowHelp)
            onShowHelp();
        return;
    }
    if (shortcutsButtonArea.contains (pos))
    {
        if (onShowShortcuts)
            onShowShortcuts();
        return;
    }
    if (memoArea.toNearestInt().contains (pos))
    {
        if (onShowHelpChapter)
            onShowHelpChapter (memoSectionHint());
        return;
    }
    if (page == Comp && subPage == 0 && scopeToggleArea.contains (pos))
    {
        showDetectorCurve = showDetectorCurve == 0 ? 1 : 0;
        showPageContent();
        repaint();
        return;
    }
    if (prevArrowArea.contains (pos))
    {
        changeSubPage (-1);
        return;
    }
    if (nextArrowArea.contains (pos))
        changeSubPage (+1);
}
