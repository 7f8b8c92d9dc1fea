#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <utility>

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

    // Writes one tick's readings at writeIndex and advances it, then repaints unless the picture
    // stays the same: once the whole history shows one reading (silence, a stopped transport),
    // scrolling it changes no pixel.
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
    // How the newest entry is drawn (envelope amplitude, tint fraction) and how many of the newest
    // entries in a row are drawn that way; the history starts as 0 dB without reduction.
    std::pair<double, double> newestLook { 1.0, 0.0 };
    int sameLookRun = historySize;
    juce::String paintedOut, paintedGr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorScopeComponent)
};
