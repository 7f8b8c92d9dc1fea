#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The equaliser's magnitude response, drawn from the current parameters on every paint.
class EqCurveComponent : public juce::Component
{
public:
    explicit EqCurveComponent (juce::AudioProcessorValueTreeState& apvts);

    void paint (juce::Graphics& g) override;

    struct Biquad
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double magnitudeAt (double w) const;
    };

    // The displayed shapes, designed once per paint at a fixed rate so the curve does not depend
    // on the host's sample rate.
    struct Response
    {
        Biquad lowShelf, bell, highShelf;
        double hpfHz = 0;
        double magnitudeDb (double frequencyHz) const;
    };

    static constexpr double displaySampleRate = 48000.0;
    static constexpr double rangeDb = 15.0;

    Response currentResponse() const;

    // Repaints when the parameters now give another curve than at the last refresh: the owner
    // calls this every frame, and an unchanged curve costs nothing.
    void refresh();
    static float yForDb (double db, float height);

    juce::AudioProcessorValueTreeState& apvts;

private:
    std::array<double, 16> refreshedWith {};
    bool refreshedOnce = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqCurveComponent)
};
