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
    // Invalidates only what the next paint changes: the live point's old and new place while it
    // eases, the rows of the strip its bars reach while they scroll, and the whole display when the
    // curve's settings change. Nothing once the point rests and the strip holds one value.
    void push (float compGainDb, float inputLevelDb);

    // Where the live point and its dashed line are drawn for these eased values (integer bounds).
    juce::Rectangle<int> pointArea (float grDb, float inputDb) const;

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
    bool wouldPaintTheSame() const;

    // The newest strip value and how many of the newest entries in a row hold it; the strip
    // starts empty.
    float newestReduction = 0.0f;
    int sameReductionRun = historySize;
    std::array<float, 3> paintedSettings { -1.0e9f, -1.0e9f, -1.0e9f }; // threshold, ratio, knee
    float coveredReduction = 0.0f;        // the largest strip value after the last push
    juce::Path strokedCurve;              // curvePath's outline at strokedScale
    float strokedScale = 0.0f;            // 0: not stroked since the path was last built
    juce::Rectangle<int> drawnPointArea;  // where the last paint drew the point
    juce::Rectangle<int> expectedPointArea; // where the next paint should draw it, as invalidated

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetectorCurveComponent)
};
