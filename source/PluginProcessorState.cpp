#include "PluginProcessor.h"

namespace
{
const juce::Identifier uiScaleProperty { "uiScalePercent" };
const juce::Identifier lastSeenVersionProperty { "lastSeenVersion" };
constexpr int defaultUiScalePercent = 75;

// A stored value that is not a finite number would reach the chain as NaN; drop it so the
// parameter falls back to its default instead. Finite values are range-clamped by the framework.
void removeNonFiniteValues (juce::XmlElement& root)
{
    for (auto* child : root.getChildIterator())
    {
        if (! child->hasAttribute ("value"))
            continue;
        const auto text = child->getStringAttribute ("value").trim();
        const double v = text.getDoubleValue();
        const bool numeric = text.isNotEmpty() && text.containsOnly ("0123456789+-.eE");
        if (! numeric || ! std::isfinite (v))
            child->removeAttribute ("value");
    }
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
    if (data == nullptr || sizeInBytes <= 0)
        return;
    auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;
    removeNonFiniteValues (*xml);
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
