// Paint cost of every console widget at 100 % scale, at the size the console gives it. The console
// repaints its displays at 60 Hz, so each paint must stay far below a frame.
//   orvane_ui_bench --benchmark_repetitions=15 --benchmark_report_aggregates_only=true
#include "processor/PluginProcessor.h"
#include "controls/BigTile.h"
#include "controls/CharacterCell.h"
#include "controls/CompReleaseCurveComponent.h"
#include "controls/CompressorScopeComponent.h"
#include "controls/DetectorCurveComponent.h"
#include "controls/EqCurveComponent.h"
#include "controls/LcdStepper.h"
#include "controls/LedLadder.h"
#include "controls/LevelBar.h"
#include "controls/MeterCell.h"
#include "controls/PageSoftKey.h"
#include "controls/RoutingSwitch.h"
#include "controls/SimpleButton.h"
#include "controls/ToggleKey.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace
{
OrvaneProcessor* benchProcessor = nullptr; // lives inside main, between the framework's start and stop

OrvaneProcessor& processor()
{
    return *benchProcessor;
}

void paintLoop (benchmark::State& state, juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false); // warm the glyph and typeface caches
    for (auto _ : state)
    {
        c.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
}

void setParam (const char* id, float value)
{
    auto* p = processor().apvts.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

// Calibration: one opaque fill of the scope's area, the least any full-size display can cost.
void ReferenceFill616x520 (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, 616, 520, true);
    juce::Graphics g (image);
    for (auto _ : state)
    {
        g.setColour (juce::Colour (0xff02060c));
        g.fillRoundedRectangle (0.0f, 0.0f, 616.0f, 520.0f, 4.0f);
        g.setColour (juce::Colour (0xff4f7f9e).withAlpha (0.55f));
        g.fillRect (0, 100, 616, 320);
        benchmark::ClobberMemory();
    }
}

void LcdStepperRowBox (benchmark::State& state)
{
    LcdStepper box (processor().apvts, "zav-comp-threshold-db", "Thr", juce::Colour (0xffffb648));
    box.setSize (117, 112);
    paintLoop (state, box);
}

void LcdStepperWideTarget (benchmark::State& state)
{
    LcdStepper box (processor().apvts, "zav-rider-target-db", "Target", juce::Colour (0xff8fd8ff));
    box.wide = true;
    box.setSize (150, 78);
    paintLoop (state, box);
}

void ToggleKeyOn (benchmark::State& state)
{
    ToggleKey key (processor().apvts, "zav-phaseguard-enabled", "Phase Guard 2");
    key.flashing = true;
    key.setSize (150, 24);
    paintLoop (state, key);
}

void SimpleButtonLit (benchmark::State& state)
{
    SimpleButton button ("PEAK", juce::Colour (0xff8fd8ff), juce::Colour (0xff4f7f9e));
    button.active = true;
    button.setSize (150, 22);
    paintLoop (state, button);
}

void PageSoftKeyActive (benchmark::State& state)
{
    PageSoftKey key ("Classic");
    key.active = true;
    key.setSize (68, 34);
    paintLoop (state, key);
}

void RoutingSwitchEq (benchmark::State& state)
{
    RoutingSwitch routing (processor().apvts, "zav-eq-post-comp", "EQ");
    routing.setSize (616, 104);
    paintLoop (state, routing);
}

void CharacterCellWithLadder (benchmark::State& state)
{
    CharacterCell cell;
    cell.label = "Tube";
    cell.setSize (199, 538);
    cell.showValue (0.85);
    paintLoop (state, cell);
}

void MeterCellLarge (benchmark::State& state)
{
    MeterCell cell;
    cell.label = "Out L";
    cell.valueText = "-3.2";
    cell.large = true;
    cell.framed = false;
    cell.ladder.vertical = true;
    cell.ladder.segmentCount = 28;
    cell.ladder.litCount = 27;
    cell.ladder.hotStart = 22;
    cell.ladder.peakIndex = 26;
    cell.setSize (122, 440);
    paintLoop (state, cell);
}

void LevelBarHalf (benchmark::State& state)
{
    LevelBar bar;
    bar.label = "Total GR";
    bar.valueText = "-2.5 dB";
    bar.level = 0.5f;
    bar.setSize (616, 29);
    paintLoop (state, bar);
}

void BigTileGlow (benchmark::State& state)
{
    BigTile tile;
    tile.title = "CEILING";
    tile.value = "-0.95";
    tile.glow = true;
    tile.setSize (303, 296);
    paintLoop (state, tile);
}

void EqCurve (benchmark::State& state)
{
    setParam ("zav-eq-hpf-hz", 60.0f);
    setParam ("zav-eq-lf-gain-db", 4.0f);
    setParam ("zav-eq-mid-gain-db", -5.0f);
    EqCurveComponent eq (processor().apvts);
    eq.setSize (616, 426);
    paintLoop (state, eq);
}

void CompressorScope (benchmark::State& state)
{
    // Worst case: every entry loud and reduced, so the envelope fills and every gap is tinted.
    CompressorScopeComponent scope (processor());
    scope.setSize (616, 520);
    for (int i = 0; i < CompressorScopeComponent::historySize; ++i)
        scope.push (-6.0 + 5.0 * std::sin (i * 0.1), -4.0 - 3.0 * std::sin (i * 0.07));
    paintLoop (state, scope);
}

void CompressorScopeQuiet (benchmark::State& state)
{
    // Typical programme with no gain reduction: the envelope alone.
    CompressorScopeComponent scope (processor());
    scope.setSize (616, 520);
    for (int i = 0; i < CompressorScopeComponent::historySize; ++i)
        scope.push (-20.0 + 6.0 * std::sin (i * 0.1), 0.0);
    paintLoop (state, scope);
}

void CompressorScopeScrolling (benchmark::State& state)
{
    // One console frame of the scope with music: a new entry, then the paint that shows it. The
    // other two scope benchmarks paint an unchanged history, which costs a scrolling frame nothing.
    CompressorScopeComponent scope (processor());
    scope.setSize (616, 520);
    int i = 0;
    const auto next = [&i] { ++i; return std::pair { -6.0 + 5.0 * std::sin (i * 0.1), -4.0 - 3.0 * std::sin (i * 0.07) }; };
    for (int k = 0; k < CompressorScopeComponent::historySize; ++k)
    {
        const auto [level, gr] = next();
        scope.push (level, gr);
    }
    juce::Image image (juce::Image::ARGB, scope.getWidth(), scope.getHeight(), true);
    juce::Graphics g (image);
    scope.paintEntireComponent (g, false);
    for (auto _ : state)
    {
        const auto [level, gr] = next();
        scope.push (level, gr);
        scope.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
}

void DetectorCurve (benchmark::State& state)
{
    DetectorCurveComponent detector (processor().apvts);
    detector.setSize (616, 520);
    for (int i = 0; i < DetectorCurveComponent::historySize; ++i)
        detector.push (-(float) (6.0 + 5.0 * std::sin (i * 0.21)), -12.0f);
    paintLoop (state, detector);
}

void ReleaseCurve (benchmark::State& state)
{
    setParam ("zav-comp-architecture", 1.0f);
    CompReleaseCurveComponent release (processor());
    release.setSize (616, 538);
    paintLoop (state, release);
}

constexpr int repetitions = 15;
#define ORVANE_PAINT_BENCH(fn) BENCHMARK (fn)->Unit (benchmark::kMicrosecond)->Repetitions (repetitions)->ReportAggregatesOnly (true)
ORVANE_PAINT_BENCH (ReferenceFill616x520);
ORVANE_PAINT_BENCH (LcdStepperRowBox);
ORVANE_PAINT_BENCH (LcdStepperWideTarget);
ORVANE_PAINT_BENCH (ToggleKeyOn);
ORVANE_PAINT_BENCH (SimpleButtonLit);
ORVANE_PAINT_BENCH (PageSoftKeyActive);
ORVANE_PAINT_BENCH (RoutingSwitchEq);
ORVANE_PAINT_BENCH (CharacterCellWithLadder);
ORVANE_PAINT_BENCH (MeterCellLarge);
ORVANE_PAINT_BENCH (LevelBarHalf);
ORVANE_PAINT_BENCH (BigTileGlow);
ORVANE_PAINT_BENCH (EqCurve);
ORVANE_PAINT_BENCH (CompressorScope);
ORVANE_PAINT_BENCH (CompressorScopeQuiet);
ORVANE_PAINT_BENCH (CompressorScopeScrolling);
ORVANE_PAINT_BENCH (DetectorCurve);
ORVANE_PAINT_BENCH (ReleaseCurve);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    OrvaneProcessor p;
    benchProcessor = &p;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
