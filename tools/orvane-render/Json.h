#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <utility>

namespace orvane::render::json
{
/** A number with a fixed count of decimals ("-14.00"), as the summaries have always printed it;
    null when not finite. */
juce::var fixed (double value, int decimals);

/** An object whose members keep the order given. */
juce::var object (std::initializer_list<std::pair<juce::Identifier, juce::var>> members);

/** The value as indented JSON with plain line feeds, ending in one. */
juce::String toText (const juce::var& value);
} // namespace orvane::render::json
