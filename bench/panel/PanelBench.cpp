// Cost of one console frame at 100 % scale: the 60 Hz tick plus the painting it causes.
//
// "regions": the panel sits in a window whose peer only records what is invalidated, as a real
// window collects it between frames; each frame is the tick plus a paint clipped to exactly those
// areas, so a readout that does not change costs nothing, as on screen. "full": the tick plus a
// repaint of the whole 1000 x 1000 console, as after a page change.
// Each benchmark reports the median and the 99th percentile frame time in milliseconds.

#include "PluginProcessor.h"
#include "panel/MfdChannelPanel.h"
#include "../../tests/panel/RecordingWindow.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Meter readings that move every frame like music does, so every readout changes.
void feedMeters (OrvaneProcessor& p, int frame)
{
    const double t = frame / 60.0;
    const auto wobble = [t] (double hz, double phase)
    { return std::sin (2.0 * juce::MathConstants<double>::pi * hz * t + phase); };
    p.meterInputDb = (float)(-12.0 + 6.0 * wobble (2.0, 0.0));
    p.meterOutputDb = (float)(-3.0 + 2.5 * wobble (2.0, 0.3));
    p.meterOutputLeftDb = (float)(-3.5 + 2.5 * wobble (2.0, 0.4));
    p.meterOutputRightDb = (float)(-3.2 + 2.5 * wobble (2.0, 0.5));
    p.meterRiderGainDb = (float)(1.5 * wobble (0.3, 0.0));
    p.meterCompGainDb = (float)(-3.0 + 2.5 * wobble (2.0, 1.0));
    p.meterLimiterGainDb = (float)(-1.0 + 1.0 * wobble (4.0, 0.2));
    p.meterCorrelation = (float)(0.7 + 0.25 * wobble (0.5, 0.0));
    p.meterMomentaryLufs = (float)(-14.0 + 3.0 * wobble (2.0, 0.1));
    p.meterShortTermLufs = (float)(-14.0 + 1.0 * wobble (0.3, 0.2));
    p.meterIntegratedLufs = (float)(-14.0 + 0.2 * wobble (0.05, 0.0));
    p.meterLoudnessRangeLu = (float)(6.0 + 0.5 * wobble (0.05, 0.3));
    p.meterTruePeakMaxDb = (float)(-1.5 + 0.3 * wobble (0.1, 0.0));
}

// The views measured: the six pages (0..5, their first sub-page), then the compressor's other
// views, which repaint their displays every frame too, and the meter page in its LUFS mode.
struct View
{
    const char* name;
    MfdChannelPanel::Page page;
    int subPage, detectorCurve;
    bool loudness = false; // the meter page's LUFS mode
};
const View views[] = { { "rider", MfdChannelPanel::Rider, 0, 0 },        { "preamp", MfdChannelPanel::Preamp, 0, 0 },
                       { "eq", MfdChannelPanel::Eq, 0, 0 },              { "comp", MfdChannelPanel::Comp, 0, 0 },
                       { "limiter", MfdChannelPanel::Limiter, 0, 0 },    { "meter", MfdChannelPanel::Meter, 0, 0 },
                       { "comp-curve", MfdChannelPanel::Comp, 0, 1 },    { "comp-release", MfdChannelPanel::Comp, 1, 0 },
                       { "comp-character", MfdChannelPanel::Comp, 2, 0 },
                       { "meter-lufs", MfdChannelPanel::Meter, 0, 0, true } };

void frameCost (benchmark::State& state, bool fullRepaint)
{
    OrvaneProcessor processor;
    MfdChannelPanel panel (processor);
    panel.setSize (1000, 1000);
    orvane::test::RecordingWindow window (panel);
    const auto& view = views[state.range (0)];
    panel.setPage (view.page);
    panel.changeSubPage (view.subPage);
    panel.showDetectorCurve = view.detectorCurve;
    panel.showPageContent();
    if (view.loudness)
        panel.lufsButton.onClick();
    juce::Image image (juce::Image::ARGB, 1000, 1000, true);

    // Settle: the first frames paint what the page change and the first readouts invalidated.
    for (int frame = 0; frame < 3; ++frame)
    {
        panel.tick();
        window.paintInvalid (image);
    }

    std::vector<double> ms;
    double invalidArea = 0.0;
    int frame = 0;
    for (auto _ : state)
    {
        feedMeters (processor, frame++);
        const auto start = std::chrono::steady_clock::now();
        panel.tick();
        for (const auto& r : window.invalid)
            invalidArea += (double)r.getWidth() * r.getHeight();
        if (fullRepaint)
        {
            window.invalid.clear();
            juce::Graphics g (image);
            window.paintEntireComponent (g, false);
        }
        else
            window.paintInvalid (image);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime (elapsed.count());
        ms.push_back (elapsed.count() * 1000.0);
    }

    std::sort (ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min (ms.size() - 1, (size_t)std::ceil (0.99 * (double)ms.size()) - 1)];
    // Share of the console a frame repaints, to show what the tick invalidates.
    state.counters["area_pct"] = fullRepaint ? 100.0 : 100.0 * invalidArea / ((double)ms.size() * 1000.0 * 1000.0);
    state.SetLabel (view.name);
}

void BM_TickAndRegions (benchmark::State& state) { frameCost (state, false); }
void BM_TickAndFullRepaint (benchmark::State& state) { frameCost (state, true); }
} // namespace

BENCHMARK (BM_TickAndRegions)->DenseRange (0, 9)->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (BM_TickAndFullRepaint)->DenseRange (0, 9)->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (2.0);

// The framework's singletons must outlive every benchmark and go before its leak checks run.
int main (int argc, char** argv)
{
    unsetenv ("DISPLAY"); // software painting, as with a window on an unaccelerated desktop
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
