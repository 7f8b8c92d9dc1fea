#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class OrvaneProcessor;

// A six-second scrolling envelope of the input level with the compressor's gain reduction tinted
// over it. The console writes one entry per tick.
class CompressorScopeComponent : public juce::Component
{
public:
    // The background is opaque apart from corners of this radius; the console skips its own fills
    // under the rest.
    static constexpr float cornerRadius = 4.0f;

    explicit CompressorScopeComponent (OrvaneProcessor& processor);

    void paint (juce::Graphics& g) override;

    // Writes one tick's readings at writeIndex and advances it (the console may also write the
    // fields directly).
    void push (double inputLevelDb, double compGainDb);

    static constexpr int historySize = 360;

    // Envelope half-height fraction for a level in dB: 0 at -60 dB and below, 1 at 0 dB.
    static double amplitudeFor (double levelDb);

    // Tint strength between two neighbouring gain entries; 0 means no tint is drawn.
    static double tintStrength (double grA, double grB);

    OrvaneProcessor& processor;
    std::array<double, historySize> levelHistory {};
    std::array<double, historySize> grHistory {};
    int writeIndex = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorScopeComponent)
};
