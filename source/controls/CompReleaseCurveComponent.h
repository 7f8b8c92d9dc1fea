#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class OrvaneProcessor;

// How the Radi-Dizodi program-dependent release time runs from steady to percussive material,
// with the compressor's current operating point.
class CompReleaseCurveComponent : public juce::Component
{
public:
    // The background is opaque apart from corners of this radius; the console skips its own fills
    // under the rest.
    static constexpr float cornerRadius = 4.0f;

    explicit CompReleaseCurveComponent (OrvaneProcessor& processor);

    void paint (juce::Graphics& g) override;

    // The release law at the current settings and published compressor memories.
    struct ReleaseModel
    {
        bool applies = false; // false for Clean or with Motion at zero: no curve is drawn
        double delayMs = 0, averageMs = 0, motionE = 0, fastEff = 0, slowEff = 0, grMemory = 0;
        double releaseMs (double crest) const;
    };

    ReleaseModel currentModel() const;
    double currentCrest() const; // published crest, clamped to 0..1

    // Called by the owner every frame. Repaints the whole view when the curve or its axis has moved
    // by more than curveTolerance since it was last drawn whole, and otherwise only the live point's
    // old and new places: with music the compressor's memories nudge the curve on every frame, by far
    // less than a pixel. A still picture costs nothing.
    void refresh();

    // Logical pixels the drawn curve may lag the exact one before the view is drawn whole again.
    static constexpr float curveTolerance = 0.2f;
    static constexpr int curveSteps = 128;

    static const char* const notApplicableText;

    OrvaneProcessor& processor;

private:
    // What a paint draws, at the component's size.
    struct Geometry
    {
        bool applies = false;
        double bottom = 1.0, top = 1.15;      // the axis, in ms
        std::array<float, 6> referenceY {};  // the 10 ... 3000 ms lines; negative when off the axis
        std::array<float, curveSteps + 1> curveY {};
        juce::Point<float> live;
        juce::String liveText;
    };
    Geometry geometryNow() const;
    static juce::Rectangle<int> liveArea (const Geometry& geometry);
    static bool curveMoved (const Geometry& a, const Geometry& b);

    Geometry shown; // its curve and axis as last drawn whole, its live point as last drawn
    juce::Rectangle<int> shownBounds;
    bool paintedOnce = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompReleaseCurveComponent)
};
