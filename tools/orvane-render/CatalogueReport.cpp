#include "CatalogueReport.h"

#include "Json.h"

#include <cmath>
#include <iostream>
#include <set>

namespace orvane::render
{
namespace
{
constexpr size_t mostErrorsPrinted = 100;

const char* statusName (RowReport::Status s)
{
    switch (s)
    {
        case RowReport::Status::rendered:
            return "rendered";
        case RowReport::Status::skipped:
            return "skipped";
        case RowReport::Status::failed:
            return "failed";
        case RowReport::Status::interrupted:
            return "interrupted";
        case RowReport::Status::current:
            return "done";
        case RowReport::Status::missing:
            return "missing";
        case RowReport::Status::stale:
            return "stale";
    }
    return "";
}

bool missedTarget (const RowReport& r)
{
    return r.sidecar && ! r.sidecar->failed && r.sidecar->targetLufs && ! r.sidecar->targetReached &&
           r.status != RowReport::Status::failed && r.status != RowReport::Status::stale;
}

bool hasFigures (const RowReport& r)
{
    return r.sidecar && ! r.sidecar->failed &&
           (r.status == RowReport::Status::rendered || r.status == RowReport::Status::skipped ||
            r.status == RowReport::Status::current);
}

juce::String shown (const juce::File& file, const juce::File& folder)
{
    return file.isAChildOf (folder) ? file.getRelativePathFrom (folder) : file.getFullPathName();
}

juce::String cell (double value, int width, int decimals = 1)
{
    if (! std::isfinite (value))
        return juce::String ("-").paddedLeft (' ', width);
    // What rounds to zero shows as 0, not -0.
    const double scale = std::pow (10.0, decimals);
    const double rounded = std::round (value * scale) / scale;
    return juce::String (rounded == 0.0 ? 0.0 : rounded, decimals).paddedLeft (' ', width);
}

ReportCounts count (const std::vector<RowReport>& rows)
{
    ReportCounts c;
    for (const auto& r : rows)
    {
        switch (r.status)
        {
            case RowReport::Status::rendered:
                ++c.rendered;
                break;
            case RowReport::Status::skipped:
                ++c.skipped;
                break;
            case RowReport::Status::failed:
                ++c.failed;
                break;
            case RowReport::Status::current:
                ++c.current;
                break;
            case RowReport::Status::missing:
                ++c.missing;
                break;
            case RowReport::Status::stale:
                ++c.stale;
                break;
            case RowReport::Status::interrupted:
                break;
        }
        if (missedTarget (r))
            ++c.targetsMissed;
    }
    return c;
}

juce::var levelsJson (const LevelSummary& s)
{
    return json::object ({ { "integratedLufs", json::fixed (s.integratedLufs, 2) },
                           { "loudnessRangeLu", json::fixed (s.loudnessRangeLu, 2) },
                           { "truePeakDbtp", json::fixed (s.truePeakDb, 2) },
                           { "samplePeakDbfs", json::fixed (s.samplePeakDb, 2) } });
}

juce::var rowJson (const RowReport& r)
{
    const bool figures = hasFigures (r);
    const auto* s = r.sidecar ? &*r.sidecar : nullptr;
    juce::var target;
    if (figures && s->targetLufs)
        target = json::object ({ { "lufs", json::fixed (*s->targetLufs, 2) }, { "reached", s->targetReached } });
    return json::object (
        { { "line", r.line },
          { "input", r.input.getFullPathName() },
          { "output", r.output.getFullPathName() },
          { "status", statusName (r.status) },
          { "reason", r.reason.isNotEmpty() ? juce::var (r.reason) : juce::var() },
          { "inputLevels", figures ? levelsJson (s->inputLevels) : juce::var() },
          { "outputLevels", figures ? levelsJson (s->outputLevels) : juce::var() },
          { "plrReductionDb",
            figures ? json::fixed (plrReductionDb (s->inputLevels, s->outputLevels), 2) : juce::var() },
          { "target", target },
          { "renderSeconds", figures ? json::fixed (s->renderSeconds, 3) : juce::var() },
          { "host", figures ? juce::var (s->host) : juce::var() } });
}

juce::var countsJson (const ReportCounts& c, bool run)
{
    if (run)
        return json::object ({ { "rendered", c.rendered },
                               { "skipped", c.skipped },
                               { "failed", c.failed },
                               { "targetsMissed", c.targetsMissed } });
    return json::object ({ { "done", c.current },
                           { "failed", c.failed },
                           { "missing", c.missing },
                           { "stale", c.stale },
                           { "targetsMissed", c.targetsMissed } });
}

void printFailures (const juce::File& manifest, const std::vector<RowReport>& rows)
{
    for (const auto& r : rows)
        if (r.status == RowReport::Status::failed)
            std::cerr << "orvane-render: error: " << manifest.getFileName() << ":" << r.line << ": " << r.reason
                      << "\n";
    std::cerr << std::flush;
}
} // namespace

void printManifestErrors (const juce::File& manifest, const std::vector<ManifestError>& errors, bool json)
{
    std::set<int> lines;
    for (const auto& e : errors)
        lines.insert (e.line);
    if (json)
    {
        juce::Array<juce::var> list;
        for (const auto& e : errors)
            list.add (json::object ({ { "line", e.line }, { "message", e.message } }));
        std::cout << json::toText (
            json::object ({ { "manifest", manifest.getFullPathName() }, { "valid", false }, { "errors", list } }));
    }
    const auto name = manifest.getFullPathName();
    for (size_t i = 0; i < errors.size() && i < mostErrorsPrinted; ++i)
        std::cerr << name << (errors[i].line > 0 ? ":" + juce::String (errors[i].line) : juce::String())
                  << ": error: " << errors[i].message << "\n";
    if (errors.size() > mostErrorsPrinted)
        std::cerr << "... and " << (errors.size() - mostErrorsPrinted) << " more\n";
    std::cerr << "orvane-render: error: the manifest has " << errors.size()
              << (errors.size() == 1 ? " error" : " errors") << " on " << lines.size()
              << (lines.size() == 1 ? " line" : " lines") << "; nothing was rendered" << std::endl;
}

void printRowLine (const RowReport& r, const juce::File& folder, bool json)
{
    if (json)
        return;
    const auto where = "line " + juce::String (r.line).paddedRight (' ', 5) + " " + shown (r.output, folder);
    if (r.status == RowReport::Status::failed)
    {
        std::cout << "FAILED  " << where << ": " << r.reason << std::endl;
        return;
    }
    const auto& s = *r.sidecar;
    std::cout << "done    " << where << "  " << cell (s.outputLevels.integratedLufs, 1, 2).trim() << " LUFS  "
              << cell (s.outputLevels.truePeakDb, 1, 2).trim() << " dBTP  GR "
              << cell (plrReductionDb (s.inputLevels, s.outputLevels), 1).trim() << " dB"
              << (missedTarget (r) ? "  (target NOT reached)" : "") << "  " << juce::String (s.renderSeconds, 1) << " s"
              << std::endl;
}

ReportCounts printRunSummary (const juce::File& manifest, const Shard& shard, int rowsInShard,
                              const std::vector<RowReport>& rows, double seconds, bool interrupted, bool json)
{
    const auto c = count (rows);
    if (json)
    {
        juce::Array<juce::var> list;
        for (const auto& r : rows)
            list.add (rowJson (r));
        std::cout << json::toText (
            json::object ({ { "manifest", manifest.getFullPathName() },
                            { "shard", json::object ({ { "index", shard.index }, { "count", shard.count } }) },
                            { "rowsInShard", rowsInShard },
                            { "counts", countsJson (c, true) },
                            { "interrupted", interrupted },
                            { "seconds", json::fixed (seconds, 3) },
                            { "rows", list } }));
    }
    else
    {
        std::cout << "shard " << shard.index << "/" << shard.count << ": " << rowsInShard << " rows: " << c.rendered
                  << " rendered, " << c.skipped << " skipped (already done), " << c.failed << " failed";
        if (c.targetsMissed > 0)
            std::cout << ", " << c.targetsMissed << " short of their loudness target";
        if (interrupted)
            std::cout << "; interrupted, " << (rowsInShard - c.rendered - c.skipped - c.failed) << " not done";
        std::cout << " in " << juce::String (seconds, 1) << " s" << std::endl;
    }
    printFailures (manifest, rows);
    return c;
}

ReportCounts printCollection (const juce::File& manifest, const std::vector<RowReport>& rows, bool json)
{
    const auto c = count (rows);
    if (json)
    {
        juce::Array<juce::var> list;
        for (const auto& r : rows)
            list.add (rowJson (r));
        std::cout << json::toText (json::object ({ { "manifest", manifest.getFullPathName() },
                                                   { "rows", static_cast<int> (rows.size()) },
                                                   { "counts", countsJson (c, false) },
                                                   { "tracks", list } }));
        return c;
    }

    const auto folder = manifest.getParentDirectory();
    int width = 6;
    for (const auto& r : rows)
        width = std::max (width, shown (r.output, folder).length());
    std::cout << "line  " << juce::String ("output").paddedRight (' ', width)
              << "  status   in LUFS  out LUFS    LRA   dBTP  GR (PLR)  note\n";
    for (const auto& r : rows)
    {
        std::cout << juce::String (r.line).paddedLeft (' ', 4) << "  "
                  << shown (r.output, folder).paddedRight (' ', width) << "  "
                  << juce::String (statusName (r.status)).paddedRight (' ', 7);
        juce::String note = r.reason;
        if (hasFigures (r))
        {
            const auto& s = *r.sidecar;
            std::cout << cell (s.inputLevels.integratedLufs, 9) << cell (s.outputLevels.integratedLufs, 10)
                      << cell (s.outputLevels.loudnessRangeLu, 7) << cell (s.outputLevels.truePeakDb, 7, 2)
                      << cell (plrReductionDb (s.inputLevels, s.outputLevels), 10);
            if (missedTarget (r))
                note = "target " + juce::String (*s.targetLufs, 2) + " LUFS not reached";
        }
        else
            std::cout << juce::String().paddedRight (' ', 43);
        std::cout << "  " << note << "\n";
    }
    std::cout << "(LRA: loudness range of the output, LU; GR (PLR): how far the peak-to-loudness ratio shrank, dB)\n";
    std::cout << rows.size() << " rows: " << c.current << " done, " << c.failed << " failed, " << c.missing
              << " missing, " << c.stale << " stale";
    if (c.targetsMissed > 0)
        std::cout << "; " << c.targetsMissed << " short of their loudness target";
    std::cout << std::endl;
    return c;
}
} // namespace orvane::render
