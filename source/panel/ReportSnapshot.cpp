#include "panel/MfdChannelPanel.h"
#include "panel/ReportSnapshot.h"

#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorParameterText.h"

// The panel's side of the session report: it fills the snapshot from the processor at the click
// and saves the text where the user chooses.
SessionReportInputs collectSessionReportInputs (OrvaneProcessor& processor)
{
    SessionReportInputs in;
    in.version = OrvaneProcessor::versionString;
    in.generated = juce::Time::getCurrentTime().toString (true, true, true, false);
    in.host = juce::PluginHostType().getHostDescription();
    in.sampleRate = processor.getSampleRate();
    in.latencySamples = processor.getLatencySamples();

    in.inputDb = processor.meterInputDb.load();
    in.outputDb = processor.meterOutputDb.load();
    in.riderGainDb = processor.meterRiderGainDb.load();
    in.compGainDb = processor.meterCompGainDb.load();
    in.limiterGainDb = processor.meterLimiterGainDb.load();
    in.correlation = processor.meterCorrelation.load();

    in.momentaryLufs = processor.meterMomentaryLufs.load();
    in.shortTermLufs = processor.meterShortTermLufs.load();
    in.integratedLufs = processor.meterIntegratedLufs.load();
    in.loudnessRangeLu = processor.meterLoudnessRangeLu.load();
    in.truePeakMaxDb = processor.meterTruePeakMaxDb.load();
    in.loudnessSeconds = processor.meterLoudnessSeconds.load();
    in.loudnessSkippedBlocks = processor.meterLoudnessSkippedBlocks.load();

    in.assistant = processor.assistant.explanation();
    if (! in.assistant.isEmpty())
        in.assistant.add (processor.assistant.isApplied() ? "The proposal is applied." : "The proposal is not applied.");

    for (auto* p : processor.getParameters())
    {
        if (p == nullptr)
            continue;
        SessionReportInputs::Parameter entry;
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            entry.id = ranged->getParameterID();
        entry.name = p->getName (64);
        // The parameter's own text, with its unit: "25 %" must not read as the 0.25 it holds.
        entry.valueText = parameterText::withLabel (p->getText (p->getValue(), 64), p->getLabel());
        in.parameters.push_back (std::move (entry));
    }
    return in;
}

void MfdChannelPanel::exportSessionReport()
{
    // The snapshot is taken at the click, not when the user finally picks a file.
    const auto text = buildSessionReportText (collectSessionReportInputs (processor));

    const auto defaultFile =
        juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Orvane-report.txt");
    fileChooser =
        std::make_unique<juce::FileChooser> ("Save session report", defaultFile, "*.txt", true, false, nullptr);

    const auto chooserFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting;
    juce::Component::SafePointer<MfdChannelPanel> safeThis (this);
    fileChooser->launchAsync (chooserFlags,
                              [safeThis, text] (const juce::FileChooser& chooser)
                              {
                                  if (safeThis != nullptr)
                                      safeThis->saveReportTo (chooser.getResult(), text);
                              });
}

void MfdChannelPanel::saveReportTo (const juce::File& file, const juce::String& text)
{
    if (file == juce::File())
        return;

    const auto result = writeSessionReportFile (file, text);
    if (result.failed() && onReportWriteFailed)
        onReportWriteFailed (file, result.getErrorMessage());
}
