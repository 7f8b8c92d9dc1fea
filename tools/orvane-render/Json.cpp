#include "Json.h"

#include <cmath>

namespace orvane::render::json
{
namespace
{
// The framework's writer prints doubles in their shortest form ("-14.0"); scripts read the fixed
// decimals this tool has always printed, so such a number writes its own text.
class FixedNumber final : public juce::DynamicObject
{
public:
    explicit FixedNumber (juce::String t) : text (std::move (t)) {}

    void writeAsJSON (juce::OutputStream& out, int, bool, int) override { out << text; }

private:
    const juce::String text;
};
} // namespace

juce::var fixed (double value, int decimals)
{
    if (! std::isfinite (value))
        return {};
    return new FixedNumber (juce::String (value, decimals));
}

juce::var object (std::initializer_list<std::pair<juce::Identifier, juce::var>> members)
{
    auto* result = new juce::DynamicObject();
    for (const auto& [name, value] : members)
        result->setProperty (name, value);
    return result;
}

juce::String toText (const juce::var& value)
{
    return juce::JSON::toString (value, false).replace ("\r\n", "\n") + "\n";
}
} // namespace orvane::render::json
