#include "StateExercise.h"

#include "processor/PluginProcessor.h"

#include <cmath>

namespace orvane::test
{
std::string exerciseStateBlob (const std::uint8_t* data, std::size_t size)
{
    // A low rate keeps the lookahead short, so two blocks reach the chain.
    constexpr double rate = 8000.0;
    constexpr int block = 768;
    OrvaneProcessor processor;
    processor.setPlayConfigDetails (2, 2, rate, block);
    processor.prepareToPlay (rate, block);
    processor.setStateInformation (data, static_cast<int> (size));

    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        const float plain = processor.apvts.getRawParameterValue (ranged->paramID)->load();
        const auto& range = ranged->getNormalisableRange();
        if (! std::isfinite (plain) || plain < range.start || plain > range.end)
            return "parameter " + ranged->paramID.toStdString() + " out of range: " + std::to_string (plain);
    }

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (int b = 0; b < 2; ++b)
    {
        for (int i = 0; i < block; ++i)
        {
            const float s = 0.8f * std::sin (0.031f * static_cast<float> (b * block + i));
            buffer.setSample (0, i, s);
            buffer.setSample (1, i, b == 1 && i == 700 ? 1.0e30f : -0.7f * s);
        }
        processor.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
            {
                const float y = buffer.getSample (c, i);
                if (! std::isfinite (y) || std::abs (y) > 1.02f)
                    return "output sample out of bounds: " + std::to_string (y);
            }
    }

    juce::MemoryBlock out;
    processor.getStateInformation (out);
    if (out.isEmpty())
        return "state could not be read back";
    OrvaneProcessor other;
    other.setStateInformation (out.getData(), static_cast<int> (out.getSize()));
    for (auto* p : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (p)->paramID;
        if (processor.apvts.getRawParameterValue (id)->load() != other.apvts.getRawParameterValue (id)->load())
            return "state did not round-trip: " + id.toStdString();
    }
    return {};
}
} // namespace orvane::test
