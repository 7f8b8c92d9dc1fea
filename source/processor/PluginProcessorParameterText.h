#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// What hosts show and accept for a parameter's value. Values are held in their own units (dB, Hz,
// ms, 0..1 for amounts labelled "%"); only the text changes: amounts read in percent, and each
// figure carries as many decimals as its range deserves.
namespace parameterText
{
/** The figure for a value in the parameter's own units, without the label: "-0.95", "4000", "50"
    (an amount of 0.5 labelled "%"). `minimum` and `maximum` are the parameter's range. */
juce::String format (double value, const juce::String& label, double minimum, double maximum);

/** The value, in the parameter's own units, of what a person typed: "50 %", "4k", "4 kHz",
    "-1 dB", "1.2 s" for a time in ms, "2:1", a plain figure. Nothing for text that names no
    finite number. Not clamped: the caller knows the range. */
std::optional<double> parse (const juce::String& text, const juce::String& label);

/** Figure and label as one reads them together: "4000 Hz", "50 %", "2.0:1". */
juce::String withLabel (const juce::String& figure, const juce::String& label);

/** Decimals shown for a value: fewer as the range widens, hundredths for times under 1 ms. */
int decimalsFor (double value, const juce::String& label, double minimum, double maximum);
} // namespace parameterText
