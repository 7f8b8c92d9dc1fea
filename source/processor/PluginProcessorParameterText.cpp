#include "processor/PluginProcessorParameterText.h"

#include <algorithm>
#include <cmath>

namespace parameterText
{
namespace
{
double displayScale (const juce::String& label) { return label == "%" ? 100.0 : 1.0; }

// A plain decimal figure as a person types it: sign, digits with at most one point, exponent.
bool isPlainNumber (const juce::String& s)
{
    auto p = s.getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;
    int digits = 0;
    while (juce::CharacterFunctions::isDigit (*p))
        ++p, ++digits;
    if (*p == '.')
    {
        ++p;
        while (juce::CharacterFunctions::isDigit (*p))
            ++p, ++digits;
    }
    if (digits == 0)
        return false;
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (! juce::CharacterFunctions::isDigit (*p))
            return false;
        while (juce::CharacterFunctions::isDigit (*p))
            ++p;
    }
    return p.isEmpty();
}

struct Suffix
{
    const char* text; // lower case
    double factor;
};

// Longest first, so "khz" is not read as "hz" after a stray "k".
std::vector<Suffix> suffixesFor (const juce::String& label)
{
    if (label == "Hz")
        return { { "khz", 1000.0 }, { "hz", 1.0 }, { "k", 1000.0 } };
    if (label == "ms")
        return { { "ms", 1.0 }, { "s", 1000.0 } };
    if (label.isEmpty())
        return {};
    return { { nullptr, 1.0 } }; // the label itself
}
} // namespace

int decimalsFor (double value, const juce::String& label, double minimum, double maximum)
{
    const double span = std::abs (maximum - minimum) * displayScale (label);
    int decimals = span >= 100.0 ? 0 : span >= 10.0 ? 1 : 2;
    if (label == "ms" && std::abs (value) < 1.0)
        decimals = 2;
    return decimals;
}

juce::String format (double value, const juce::String& label, double minimum, double maximum)
{
    if (! std::isfinite (value))
        return "0";
    const int decimals = decimalsFor (value, label, minimum, maximum);
    double shown = value * displayScale (label);
    // Nothing that rounds to zero may read "-0.0".
    if (std::abs (shown) < 0.5 * std::pow (10.0, -decimals))
        shown = 0.0;
    // The framework prints as many digits as it likes when asked for none.
    return decimals > 0 ? juce::String (shown, decimals) : juce::String (static_cast<juce::int64> (std::llround (shown)));
}

std::optional<double> parse (const juce::String& text, const juce::String& label)
{
    auto s = text.trim().replace (juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")), "-").toLowerCase();

    double factor = 1.0;
    for (const auto& suffix : suffixesFor (label))
    {
        const auto ending = suffix.text != nullptr ? juce::String (suffix.text) : label.toLowerCase();
        if (s.endsWith (ending))
        {
            s = s.dropLastCharacters (ending.length()).trimEnd();
            factor = suffix.factor;
            break;
        }
    }

    // A decimal comma, as typed on many keyboards.
    if (! s.containsChar ('.') && s.indexOfChar (',') == s.lastIndexOfChar (','))
        s = s.replaceCharacter (',', '.');

    if (! isPlainNumber (s))
        return std::nullopt;
    const double value = s.getDoubleValue() * factor / displayScale (label);
    if (! std::isfinite (value))
        return std::nullopt;
    return value;
}

juce::String withLabel (const juce::String& figure, const juce::String& label)
{
    if (label.isEmpty())
        return figure;
    // A ratio reads "2.0:1", everything else has its unit after a space.
    return label.startsWithChar (':') ? figure + label : figure + " " + label;
}
} // namespace parameterText
