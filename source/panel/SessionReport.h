#pragma once

#include <juce_core/juce_core.h>

#include <limits>
#include <vector>

// Everything a session report shows, captured at the moment the user asks for it.
struct SessionReportInputs
{
    struct Parameter
    {
        juce::String id; // empty for a parameter that is not a ranged parameter
        juce::String name;
        juce::String valueText;
    };

    juce::String version;
    juce::String generated;
    juce::String host;
    double sampleRate = 0.0;
    int latencySamples = 0;

    double inputDb = -90.0;
    double outputDb = -90.0;
    double riderGainDb = 0.0;
    double compGainDb = 0.0;
    double limiterGainDb = 0.0;
    double correlation = 1.0;

    // Loudness of the output since the meter's last restart; -infinity where there is no reading.
    double momentaryLufs = -std::numeric_limits<double>::infinity();
    double shortTermLufs = -std::numeric_limits<double>::infinity();
    double integratedLufs = -std::numeric_limits<double>::infinity();
    double loudnessRangeLu = -std::numeric_limits<double>::infinity();
    double truePeakMaxDb = -std::numeric_limits<double>::infinity();
    double loudnessSeconds = 0.0;
    juce::int64 loudnessSkippedBlocks = 0;

    std::vector<Parameter> parameters; // in the host's order

    // The assistant's explanation of its proposal (intent, target, every move and its reason, the
    // notes), one line each; empty when there is no proposal.
    juce::StringArray assistant;
};

// The report text with "\n" line endings.
juce::String buildSessionReportText (const SessionReportInputs& inputs);

// Writes the text as 8-bit text without a byte-order mark and with CRLF line endings, through a
// temporary file so a failed write leaves an existing file as it was. The result names the reason
// of a failure.
juce::Result writeSessionReportFile (const juce::File& file, const juce::String& text);
