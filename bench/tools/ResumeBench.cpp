// What a manifest run pays per row before and after the audio: the resume check (stat the input
// and output, read and parse the sidecar, compare), writing the sidecar, and the row's digest.
// A thousand rows in a scratch folder; wall time, as the file system is most of the cost.

#include "Sha256.h"
#include "Sidecar.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace orvane::render;

constexpr int rows = 1000;

struct Catalogue
{
    Catalogue()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orvane-resume-bench", "", false);
        folder.getChildFile ("in").createDirectory();
        folder.getChildFile ("out").createDirectory();
        juce::MemoryBlock audio (4096, true);
        for (int i = 0; i < rows; ++i)
        {
            inputs.push_back (folder.getChildFile ("in/track" + juce::String (i) + ".wav"));
            outputs.push_back (folder.getChildFile ("out/track" + juce::String (i) + ".wav"));
            inputs.back().replaceWithData (audio.getData(), audio.getSize());
            outputs.back().replaceWithData (audio.getData(), audio.getSize());
            writeSidecar (outputs.back(), sidecarFor (i));
        }
    }

    ~Catalogue() { folder.deleteRecursively(); }

    Sidecar sidecarFor (int i) const
    {
        Sidecar s;
        s.digest = digest;
        s.pluginVersion = "Orvane 0.8.2";
        s.inputPath = inputs[static_cast<size_t> (i)].getFullPathName();
        s.input = FileStamp::of (inputs[static_cast<size_t> (i)]);
        s.output = FileStamp::of (outputs[static_cast<size_t> (i)]);
        s.inputLevels = { -3.1, -2.4, -11.2, 6.5 };
        s.outputLevels = { -1.2, -1.0, -9.0, 5.1 };
        s.renderSeconds = 12.5;
        s.finished = "2026-12-14T21:55:25.896Z";
        s.host = "render-07";
        return s;
    }

    juce::File folder;
    std::vector<juce::File> inputs, outputs;
    const juce::String digest = Sha256::of ("settings");
};

Catalogue& catalogue()
{
    static Catalogue c;
    return c;
}

void perRow (benchmark::State& state)
{
    state.counters["per_row"] = benchmark::Counter (rows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Every row current: the cost of a rerun that has nothing left to do.
void BM_ResumeCheckCurrent (benchmark::State& state)
{
    auto& c = catalogue();
    for (auto _ : state)
        for (int i = 0; i < rows; ++i)
        {
            const auto row = checkRow (c.inputs[static_cast<size_t> (i)], c.outputs[static_cast<size_t> (i)], c.digest);
            if (row.kind != RowState::Kind::current)
                state.SkipWithError ("a row was not current");
        }
    perRow (state);
}

// No output and no sidecar yet: the first run's check.
void BM_ResumeCheckMissing (benchmark::State& state)
{
    auto& c = catalogue();
    const auto nowhere = c.folder.getChildFile ("none");
    for (auto _ : state)
        for (int i = 0; i < rows; ++i)
            benchmark::DoNotOptimize (checkRow (c.inputs[static_cast<size_t> (i)], nowhere.getChildFile (juce::String (i) + ".wav"), c.digest));
    perRow (state);
}

// The sidecar written after a row's output: JSON, a temporary file, a rename.
void BM_WriteSidecar (benchmark::State& state)
{
    auto& c = catalogue();
    std::vector<Sidecar> sidecars;
    for (int i = 0; i < rows; ++i)
        sidecars.push_back (c.sidecarFor (i));
    for (auto _ : state)
        for (int i = 0; i < rows; ++i)
            if (! writeSidecar (c.outputs[static_cast<size_t> (i)], sidecars[static_cast<size_t> (i)]))
                state.SkipWithError ("cannot write a sidecar");
    perRow (state);
}

// A row's digest over its resolved settings (83 parameters' values and the render options).
void BM_RowDigest (benchmark::State& state)
{
    juce::String values;
    for (int p = 0; p < 83; ++p)
        values << "zav-parameter-" << p << "=3f2aaaab ";
    for (auto _ : state)
        for (int i = 0; i < rows; ++i)
        {
            Sha256 hash;
            hash.add (values);
            hash.add ("bits 24\nblock 512\nlatency compensated\ntarget -14.00\nformat .wav\n");
            benchmark::DoNotOptimize (hash.finish());
        }
    perRow (state);
}
} // namespace

BENCHMARK (BM_ResumeCheckCurrent)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_ResumeCheckMissing)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_WriteSidecar)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_RowDigest)->Unit (benchmark::kMillisecond)->UseRealTime();
