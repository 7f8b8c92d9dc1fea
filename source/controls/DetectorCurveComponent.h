#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The compressor's static transfer curve with a live operating point and a gain-reduction strip.
// The curve is cached because the console repaints this display on every tick.
class DetectorCurveComponent : public juce::Component
{
public:
    explicit DetectorCurveComponent (juce::AudioProcessorValueTreeState& apvts);

    void paint (juce::Graphics& g) override;
    void resized() override;

    void rebuildCurvePath (float width, float height, float thresholdDb, float ratio, float kneeDb);

    // One tick's readings: compressor gain (dB, negative = reduction) and input level (dB).
    void push (float compGainDb, float inputLevelDb);

    static constexpr int historySize = 96;
    static constexpr float curveHeightFraction = 0.74f;

    juce::AudioProcessorValueTreeState& apvts;
    juce::Path curvePath;
    float cachedThresholdDb = 0.0f;
    float cachedRatio = 0.0f;
    float cachedKneeDb = 0.0f;
    float cachedWidth = -1.0f;
    float cachedCurveHeight = -1.0f;
    std::array<float, historySize> grHistory {};
    int grWriteIndex = 0;
    float targetGrDb = 0.0f;
    float smoothedGrDb = 0.0f;
    float targetInputDb = -90.0f;
    float smoothedInputDb = -90.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetectorCurveComponent)
};
