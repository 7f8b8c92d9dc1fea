#pragma once

#include "controls/BigTile.h"
#include "controls/CharacterCell.h"
#include "controls/CompReleaseCurveComponent.h"
#include "controls/CompressorScopeComponent.h"
#include "controls/DetectorCurveComponent.h"
#include "controls/EqCurveComponent.h"
#include "controls/LcdStepper.h"
#include "controls/LevelBar.h"
#include "controls/MeterCell.h"
#include "controls/PageSoftKey.h"
#include "controls/RoutingSwitch.h"
#include "controls/SimpleButton.h"
#include "controls/ToggleKey.h"
#include "panel/PanelDefinitions.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

class OrvaneProcessor;

// The paged console: six module pages selected by soft keys, the fixed rider column on each side,
// the live status memo and annunciator, the correlation strip and the session report. It fills the
// editor's 1000 x 1000 logical space; the editor scales it and calls tick() at 60 Hz.
//
// State is public so the editor, the tests and the screenshot tool can read it, as with the widgets.
class MfdChannelPanel : public juce::Component
{
public:
    enum Page
    {
        Rider = panel::riderPage,
        Preamp = panel::preampPage,
        Eq = panel::eqPage,
        Comp = panel::compPage,
        Limiter = panel::limiterPage,
        Meter = panel::meterPage
    };

    // The console's bezel fills its whole square opaquely except for corners of this radius.
    static constexpr float bezelCornerRadius = 14.0f;

    explicit MfdChannelPanel (OrvaneProcessor& processor);
    ~MfdChannelPanel() override;

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================================
    // Pages and definitions
    std::vector<LcdDef> currentLcdDefs() const;
    std::vector<std::pair<juce::String, juce::String>> currentExtraToggleDefs() const;
    void rebuildLcdRow();
    void setPage (Page p);
    void changeSubPage (int delta);
    juce::String pageTitle() const;
    void updateCompLabel();
    int subPageCount() const;

    //==============================================================================================
    // Construction, layout, input
    void layout();
    void showPageContent();

    //==============================================================================================
    // Live status (the editor calls tick() from its 60 Hz timer)
    void tick();
    void updateMemo (double totalGrDb, double correlation, double outputDb);
    void updateFma();
    juce::String memoSectionHint() const;
    void refreshManagedColours();

    //==============================================================================================
    // Session report
    void exportSessionReport();

    // Writes a report the user chose to save; an empty file (cancelled dialog) writes nothing.
    // A failed write goes to onReportWriteFailed.
    void saveReportTo (const juce::File& file, const juce::String& text);

    // Called when a report could not be written; shows an alert unless replaced.
    std::function<void (const juce::File& file, const juce::String& reason)> onReportWriteFailed;

    //==============================================================================================
    // Painting layers
    void paintTopBar (juce::Graphics& g);
    void paintConsoleFrame (juce::Graphics& g);
    void paintMemo (juce::Graphics& g);
    void paintCorrelation (juce::Graphics& g);
    void paintMeterPanel (juce::Graphics& g);
    void paintStaticLayers (juce::Graphics& g);

    struct TopBarLayout
    {
        juce::Rectangle<float> logo, version, separator, annunciator, helpKey, shortcutsKey;
    };
    TopBarLayout topBarLayout() const;

    // Where the correlation strip puts its texts, shared by the painting and the tick's repaints.
    struct CorrelationLayout
    {
        juce::Rectangle<float> label, status, lowEnd, highEnd, value;
    };
    CorrelationLayout correlationLayout() const;
    juce::String correlationText() const;
    int correlationStatus() const; // 0 "PG2 OFF", 1 wide (amber), 2 mono safe

    static const char* const labels[4];

    //==============================================================================================
    std::function<void()> onShowShortcuts;
    std::function<void()> onShowHelp;
    std::function<void (const juce::String&)> onShowHelpChapter;
    std::function<void()> onShowAssistant;

    OrvaneProcessor& processor;
    juce::AudioProcessorValueTreeState& apvts;

    int page = Rider;
    int subPage = 0;

    std::array<std::unique_ptr<PageSoftKey>, panel::numPages> softKeys;

    LcdStepper speedBox, weightBox, rangeBox, outputBox, targetBox;
    ToggleKey phaseGuardKey, bypassKey, msKey, adaptiveKey;
    bool targetManaged = true, weightManaged = true, rangeManaged = true;

    EqCurveComponent eqCurve;
    CompressorScopeComponent compScope;
    DetectorCurveComponent detectorCurve;
    int showDetectorCurve = 0;
    juce::Rectangle<int> scopeToggleArea;
    CompReleaseCurveComponent releaseCurve;

    BigTile rideTile, outTile, peakGrTile, inputTile, ceilingTile;
    LevelBar totalGrBar, stage1Bar, stage2Bar;
    MeterCell inCell, outLeftCell, outRightCell, grCell, corrCell;

    enum MeterMode
    {
        PeakMode = 0,
        RmsMode = 1,
        VuMode = 2,
        LufsMode = 3 // the cells show the output's loudness instead of levels
    };
    int meterMode = PeakMode;
    double smoothedInDb = -90.0, smoothedOutLeftDb = -90.0, smoothedOutRightDb = -90.0;

    SimpleButton peakButton, rmsButton, vuButton, lufsButton, reportButton;
    std::unique_ptr<juce::FileChooser> fileChooser;

    // In the top bar: the assistant's card, and the level-matched compare reachable with it closed.
    SimpleButton assistKey, compareKey;
    void setUpAssistantKeys();
    void layoutAssistantKeys();
    void tickAssistantKeys();

    CharacterCell motionCell, tubeCell, ironCell;
    RoutingSwitch preampRouting, eqRouting;

    std::vector<std::unique_ptr<LcdStepper>> lcdRow;
    std::vector<std::unique_ptr<ToggleKey>> extraToggles;

    juce::String fmaText;
    juce::String memoText{ "NORMAL" };
    juce::Colour memoLampColour{ 0xff3bf58e };
    juce::Colour memoTextColour{ 0xff4f7f9e };
    double memoHoldSeconds = 0.0;
    int memoPriority = 0;
    double correlationValue = 1.0;

    juce::Rectangle<float> topBarArea, centreArea, memoArea, meterPanelArea, meterArea, headerArea, contentArea,
        subtitleArea, riderStripArea;
    juce::Rectangle<int> prevArrowArea, nextArrowArea, subPageLabelArea, shortcutsButtonArea, helpButtonArea;

private:
    void selectMeterMode (int mode);
    void styleMeterCells();
    void showLoudness();
    void drawStaticLayers (juce::Graphics& g);

    juce::Image staticCache;
    std::tuple<float, int, int, bool, juce::Rectangle<float>, juce::Rectangle<float>, juce::Rectangle<float>,
               juce::Rectangle<float>, juce::Rectangle<float>, juce::Rectangle<int>, juce::Rectangle<int>>
        staticCacheKey;
    juce::String architectureName() const;
    bool parameterOn (const juce::String& paramId) const;
    int riderLamps() const;
    juce::String compSubtitle() const;
    void repaintChangedStrips();
    void repaintAutomatedControls();

    // What the panel's own live texts showed when last invalidated: the tick repaints a strip only
    // when what it shows changes, as the readouts on top of it do.
    struct Shown
    {
        juce::String fma, memo, correlation, compSubtitle;
        juce::uint32 memoLamp = 0, memoText = 0;
        int correlationStatus = -1, riderLamps = -1;
        juce::String title;
        std::vector<std::pair<const juce::Component*, float>> controls; // value each box and key last showed
    } lastShown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MfdChannelPanel)
};
