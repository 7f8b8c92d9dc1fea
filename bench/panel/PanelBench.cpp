// Cost of one console frame at 100 % scale: the 60 Hz tick plus the painting it causes.
//
// Without a window there is no peer to collect invalidated areas, so two paints bracket the real
// cost: "regions" paints what the tick invalidates on that page (the three strips plus the live
// readouts and displays); "full" repaints the whole 1000 x 1000 console, as after a page change.
// Each benchmark reports the median and the 99th percentile frame time in milliseconds.

#include "PluginProcessor.h"
#include "panel/MfdChannelPanel.h"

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
}

juce::RectangleList<int> tickRegions (MfdChannelPanel& panel)
{
    juce::RectangleList<int> regions;
    regions.add (panel.memoArea.toNearestInt());
    regions.add (panel.meterPanelArea.toNearestInt());
    regions.add (panel.topBarArea.toNearestInt());
    for (auto* c : std::initializer_list<juce::Component*>{
             &panel.rideTile,      &panel.outTile,   &panel.peakGrTile, &panel.inputTile, &panel.ceilingTile,
             &panel.totalGrBar,    &panel.stage1Bar, &panel.stage2Bar,  &panel.inCell,    &panel.outLeftCell,
             &panel.outRightCell,  &panel.grCell,    &panel.corrCell,   &panel.compScope, &panel.detectorCurve,
             &panel.releaseCurve,  &panel.eqCurve,   &panel.motionCell, &panel.tubeCell,  &panel.ironCell,
             &panel.preampRouting, &panel.eqRouting })
        if (c->isVisible() && !c->getBounds().isEmpty())
            regions.add (c->getBounds());
    return regions;
}

void frameCost (benchmark::State& state, bool fullRepaint)
{
    OrvaneProcessor processor;
    MfdChannelPanel panel (processor);
    panel.setSize (1000, 1000);
    panel.setPage (static_cast<MfdChannelPanel::Page> (state.range (0)));
    juce::Image image (juce::Image::ARGB, 1000, 1000, true);

    std::vector<double> ms;
    int frame = 0;
    for (auto _ : state)
    {
        feedMeters (processor, frame++);
        const auto start = std::chrono::steady_clock::now();
        panel.tick();
        {
            juce::Graphics g (image);
            if (!fullRepaint)
                g.reduceClipRegion (tickRegions (panel));
            panel.paintEntireComponent (g, false);
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime (elapsed.count());
        ms.push_back (elapsed.count() * 1000.0);
    }

    std::sort (ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min (ms.size() - 1, (size_t)std::ceil (0.99 * (double)ms.size()) - 1)];
    const char* pages[] = { "rider", "preamp", "eq", "comp", "limiter", "meter" };
    state.SetLabel (pages[state.range (0)]);
}

void BM_TickAndRegions (benchmark::State& state) { frameCost (state, false); }
void BM_TickAndFullRepaint (benchmark::State& state) { frameCost (state, true); }
} // namespace

BENCHMARK (BM_TickAndRegions)->DenseRange (0, 5)->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (BM_TickAndFullRepaint)->DenseRange (0, 5)->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (2.0);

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
