#include "panel/MfdChannelPanel.h"

#include "PluginProcessor.h"

const char* const MfdChannelPanel::labels[4] = { "PG2", "ADAPT", "LINK", "BYPASS" };

MfdChannelPanel::MfdChannelPanel (OrvaneProcessor& p)
    : processor (p),
      apvts (p.apvts),
      speedBox (apvts, "zav-rider-speed", "Speed", juce::Colour (0xff8fd8ff)),
      weightBox (apvts, "zav-rider-weight-db", "Weight", juce::Colour (0xff8fd8ff)),
      rangeBox (apvts, "zav-rider-range", "Range", juce::Colour (0xff8fd8ff)),
      outputBox (apvts, "zav-dyn-output-db", "Output", juce::Colour (0xff8fd8ff)),
      targetBox (apvts, "zav-rider-target-db", "Target", juce::Colour (0xff8fd8ff)),
      phaseGuardKey (apvts, "zav-phaseguard-enabled", "Phase Guard 2"),
      bypassKey (apvts, "zav-bypass", "Bypass"),
      msKey (apvts, "zav-det-ms-mode", "M/S"),
      adaptiveKey (apvts, "zav-rider-adaptive", "Adaptive"),
      eqCurve (apvts),
      compScope (p),
      detectorCurve (apvts),
      releaseCurve (p),
      peakButton ("PEAK", juce::Colour (0xff8fd8ff).withAlpha (0.3f), juce::Colour (0xff4f7f9e)),
      rmsButton ("RMS", juce::Colour (0xff8fd8ff).withAlpha (0.3f), juce::Colour (0xff4f7f9e)),
      vuButton ("VU", juce::Colour (0xff8fd8ff).withAlpha (0.3f), juce::Colour (0xff4f7f9e)),
      reportButton ("REPORT", juce::Colour (0xff8fd8ff).withAlpha (0.3f), juce::Colour (0xff4f7f9e)),
      preampRouting (apvts, "zav-preamp-post-comp", "Preamp"),
      eqRouting (apvts, "zav-eq-post-comp", "EQ")
{
}

MfdChannelPanel::~MfdChannelPanel() = default;

void MfdChannelPanel::mouseUp (const juce::MouseEvent&) {}
void MfdChannelPanel::paint (juce::Graphics&) {}
void MfdChannelPanel::resized() { layout(); }
std::vector<LcdDef> MfdChannelPanel::currentLcdDefs() const { return {}; }
std::vector<std::pair<juce::String, juce::String>> MfdChannelPanel::currentExtraToggleDefs() const { return {}; }
void MfdChannelPanel::rebuildLcdRow() {}
void MfdChannelPanel::setPage (Page) {}
void MfdChannelPanel::changeSubPage (int) {}
juce::String MfdChannelPanel::pageTitle() const { return {}; }
void MfdChannelPanel::updateCompLabel() {}
int MfdChannelPanel::subPageCount() const { return 1; }
void MfdChannelPanel::layout() {}
void MfdChannelPanel::showPageContent() {}
void MfdChannelPanel::tick() {}
void MfdChannelPanel::updateMemo (double, double, double) {}
void MfdChannelPanel::updateFma() {}
juce::String MfdChannelPanel::memoSectionHint() const { return "CONTROLS"; }
void MfdChannelPanel::refreshManagedColours() {}
void MfdChannelPanel::exportSessionReport() {}
void MfdChannelPanel::saveReportTo (const juce::File&, const juce::String&) {}
void MfdChannelPanel::paintTopBar (juce::Graphics&) {}
void MfdChannelPanel::paintConsoleFrame (juce::Graphics&) {}
void MfdChannelPanel::paintMemo (juce::Graphics&) {}
void MfdChannelPanel::paintCorrelation (juce::Graphics&) {}
void MfdChannelPanel::paintMeterPanel (juce::Graphics&) {}
void MfdChannelPanel::selectMeterMode (int) {}
juce::String MfdChannelPanel::architectureName() const { return {}; }
bool MfdChannelPanel::parameterOn (const juce::String&) const { return false; }
