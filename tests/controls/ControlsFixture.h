#pragma once

#include "processor/PluginProcessor.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace orvane::test
{
// The plug-in's own parameter layout plus one plain 0..10 value, held by a bare processor so the
// widget tests need none of the audio machinery.
class WidgetTestProcessor : public juce::AudioProcessor
{
public:
    WidgetTestProcessor()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("In", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Out", juce::AudioChannelSet::stereo(), true)),
          apvts (*this, nullptr, "zav-orvane-state", makeLayout())
    {
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        auto layout = OrvaneProcessor::createLayout();
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "test-zero-ten", 1 }, "Test",
                                                                 juce::NormalisableRange<float> (0.0f, 10.0f), 2.0f));
        return layout;
    }

    const juce::String getName() const override { return "WidgetTest"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState apvts;
};

// Records what a host would see of one parameter: gestures and value changes, with runs of values
// collapsed so a test can compare the shape ("begin values end").
class GestureRecorder : public juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureRecorder (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureRecorder() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override
    {
        if (events.empty() || events.back() != "values")
            events.push_back ("values");
    }

    void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }

    std::string summary() const
    {
        std::string s;
        for (const auto& e : events)
            s += (s.empty() ? "" : " ") + e;
        return s;
    }

    void clear() { events.clear(); }

private:
    juce::AudioProcessorParameter& parameter;
    std::vector<std::string> events;
};

inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> position, juce::Point<float> downPosition,
                                    juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                    int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                             downPosition, now, clicks, position != downPosition);
}

inline juce::ModifierKeys leftButton (bool shift = false)
{
    return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | (shift ? juce::ModifierKeys::shiftModifier : 0));
}

inline juce::ModifierKeys rightButton()
{
    return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
}

// Paints a component (and its children) the way its window would, into an image.
inline juce::Image paintToImage (juce::Component& c, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt (static_cast<float> (c.getWidth()) * scale)),
                       juce::jmax (1, juce::roundToInt (static_cast<float> (c.getHeight()) * scale)), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, false);
    return image;
}

inline float realValue (juce::RangedAudioParameter& p)
{
    return p.convertFrom0to1 (p.getValue());
}

inline void setReal (juce::RangedAudioParameter& p, float value)
{
    p.setValueNotifyingHost (p.convertTo0to1 (value));
}

inline bool closeColour (juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

inline void runMessageLoop (int ms = 30)
{
    orvane::hosting::runMessageLoop (ms);
}
} // namespace orvane::test
