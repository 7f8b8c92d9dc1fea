#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <utility>

class OrvaneProcessor;

// A six-second scrolling envelope of the input level with the compressor's gain reduction tinted
// over it. The console writes one entry per tick.
//
// The trace is kept in an image at the display's pixel scale. A tick moves that image along by
// the whole pixels the trace travelled and draws only the columns the new entries cover, so a
// frame costs one copy instead of a path of 720 points; only a full change (size, scale, a whole
// history written between two paints) draws every column again. The trace sits within half a
// device pixel of its exact place while it scrolls, and exactly on it when drawn afresh.
class CompressorScopeComponent : public juce::Component
{
public:
    // The background is opaque apart from corners of this radius; the console skips its own fills
    // under the rest.
    static constexpr float cornerRadius = 4.0f;

    explicit CompressorScopeComponent (OrvaneProcessor& processor);

    void paint (juce::Graphics& g) override;

    // Takes one tick's readings. Every pushesPerScroll-th call writes the readings held since at
    // writeIndex, advancing it, and invalidates only the rows the trace covers before and after
    // (everything above and below it is plain background, which a scroll does not change); nothing
    // at all once the whole history shows one reading (silence, a stopped transport), as scrolling
    // it changes no pixel. The caption strip is invalidated whenever a caption changes.
    // With music the trace's band covers most of the scope: scrolling it at 30 frames a second, two
    // entries at a time, halves the cost, and a six-second history reads as smoothly.
    void push (double inputLevelDb, double compGainDb);

    static constexpr int historySize = 360;
    static constexpr int pushesPerScroll = 2;

    // Envelope half-height fraction for a level in dB: 0 at -60 dB and below, 1 at 0 dB.
    static double amplitudeFor (double levelDb);

    // Tint strength between two neighbouring gain entries; 0 means no tint is drawn.
    static double tintStrength (double grA, double grB);

    OrvaneProcessor& processor;
    std::array<double, historySize> levelHistory {};
    std::array<double, historySize> grHistory {};
    int writeIndex = 0;

    // Device-pixel columns of the trace image the last paint drew afresh (a scrolling frame draws
    // only the new entries' columns and the strip left of the oldest), and how many paints drew
    // the whole trace. Read by the tests.
    juce::RectangleList<int> lastDrawnColumns;
    int fullTraceDraws = 0;

private:
    struct Geometry
    {
        float scale = 0.0f;
        int width = 0, height = 0;
        bool operator== (const Geometry& o) const { return scale == o.scale && width == o.width && height == o.height; }
    };

    void updateTrace (float scale);
    void drawTraceColumns (int fromX, int toX);
    double traceLeft() const; // device x of the oldest entry inside the trace image
    double entrySpacing() const;
    juce::Rectangle<float> traceBand (double amplitude) const;

    // How the newest entry is drawn (envelope amplitude, tint fraction) and how many of the newest
    // entries in a row are drawn that way; the history starts as 0 dB without reduction.
    std::pair<double, double> newestLook { 1.0, 0.0 };
    int sameLookRun = historySize;
    double coveredAmplitude = 1.0; // the largest amplitude the history held after the last push
    std::array<std::pair<double, double>, pushesPerScroll> held {}; // readings not yet written
    int heldCount = 0;
    std::array<double, historySize> amplitudes;
    juce::String paintedOut, paintedGr;
    juce::String shownOut, shownGr; // what the captions show, as of the last push
    bool pushedOnce = false;

    // The trace image, where it lies inside the component's device pixels, and how far it has
    // scrolled since it was last drawn whole.
    juce::Image trace;
    Geometry traceGeometry;
    juce::Point<int> traceOrigin;
    std::int64_t pushCount = 0, drawnPushCount = 0, wholeDrawPushCount = 0;
    std::int64_t scrolledPixels = 0;
    double subPixelOffset = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorScopeComponent)
};
