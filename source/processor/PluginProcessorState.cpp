#include "processor/PluginProcessor.h"

namespace
{
const juce::Identifier uiScaleProperty { "uiScalePercent" };
const juce::Identifier lastSeenVersionProperty { "lastSeenVersion" };
constexpr int defaultUiScalePercent = 75;

// A stored value that is not a finite number would reach the chain as NaN; drop it so the
// parameter falls back to its default instead. Finite values are range-clamped by the framework.
// Of several entries with one ID the framework applies the last; keep only that one, so the state
// saved next reads back the same.
void sanitiseStateXml (juce::XmlElement& root)
{
    // A damaged entry may repeat an attribute ("id", "value"); the framework reads the last. Keep
    // only that one, so what is checked below is what takes effect.
    for (auto* child : root.getChildIterator())
    {
        juce::StringPairArray last (false);
        juce::StringArray order;
        for (int a = 0; a < child->getNumAttributes(); ++a)
        {
            const auto name = child->getAttributeName (a);
            if (! order.contains (name))
                order.add (name);
            last.set (name, child->getAttributeValue (a));
        }
        if (order.size() == child->getNumAttributes())
            continue;
        child->removeAllAttributes();
        for (const auto& name : order)
            child->setAttribute (name, last[name]);
    }

    juce::StringArray seen;
    for (int i = root.getNumChildElements(); --i >= 0;)
    {
        auto* child = root.getChildElement (i);
        if (! child->hasAttribute ("id"))
            continue;
        const auto id = child->getStringAttribute ("id");
        if (seen.contains (id))
            root.removeChildElement (child, true);
        else
            seen.add (id);
    }

    // A damaged entry may carry "value" more than once; the framework reads the last. Keep that one
    // alone, and only when it is a finite number.
    for (auto* child : root.getChildIterator())
    {
        juce::String text;
        bool present = false;
        for (int a = 0; a < child->getNumAttributes(); ++a)
            if (child->getAttributeName (a) == "value")
            {
                text = child->getAttributeValue (a).trim();
                present = true;
            }
        if (! present)
            continue;
        while (child->hasAttribute ("value"))
            child->removeAttribute ("value");
        const bool numeric = text.isNotEmpty() && text.containsOnly ("0123456789+-.eE");
        if (numeric && std::isfinite (text.getDoubleValue()))
            child->setAttribute ("value", text);
    }
}

// The framework's blob is a 4-byte magic, a 4-byte text length and UTF-8 text. Text that is not
// valid UTF-8 is a damaged blob: leave the state as it is rather than decode garbage.
bool blobTextIsValidUtf8 (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 8)
        return true; // too short for text; the framework's reader rejects it anyway
    const auto* bytes = static_cast<const char*> (data);
    const auto declared = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
    const int length = juce::jlimit (0, sizeInBytes - 8, declared);
    return juce::CharPointer_UTF8::isValidString (bytes + 8, length);
}
} // namespace

void OrvaneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    if (! state.isValid())
        return;
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void OrvaneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0 || ! blobTextIsValidUtf8 (data, sizeInBytes))
        return;
    auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;
    sanitiseStateXml (*xml);
    apvts.replaceState (juce::ValueTree::fromXml (*xml));
}

int OrvaneProcessor::getUiScalePercent() const
{
    return static_cast<int> (apvts.state.getProperty (uiScaleProperty, defaultUiScalePercent));
}

void OrvaneProcessor::setUiScalePercent (int percent)
{
    apvts.state.setProperty (uiScaleProperty, juce::jlimit (50, 150, percent), nullptr);
}

juce::String OrvaneProcessor::getLastSeenVersion() const
{
    return apvts.state.getProperty (lastSeenVersionProperty, juce::String()).toString();
}

void OrvaneProcessor::setLastSeenVersion (const juce::String& version)
{
    apvts.state.setProperty (lastSeenVersionProperty, version, nullptr);
}
