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

    // Repaints when the settings or the published compressor state now give another picture than
    // the last paint drew: the owner calls this every frame, and a still picture costs nothing.
    void refresh();

    static const char* const notApplicableText;

    OrvaneProcessor& processor;

private:
    using Shown = std::array<double, 8>;
    Shown currentlyShown() const;

    Shown painted {};
    bool paintedOnce = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompReleaseCurveComponent)
};
