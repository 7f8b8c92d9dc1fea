#include "processor/TestHooks.h"

#include "processor/PluginProcessor.h"

#if ORVANE_TEST_HOOKS

 #include <algorithm>
 #include <atomic>
 #include <iterator>

 #if defined(_WIN32)
  #define ORVANE_HOOK_EXPORT __declspec (dllexport)
 #else
  #define ORVANE_HOOK_EXPORT __attribute__ ((visibility ("default")))
 #endif

namespace
{
std::atomic<OrvaneProcessor*> newest { nullptr };
} // namespace

namespace orvane::hooks
{
void processorCreated (OrvaneProcessor& processor) noexcept { newest.store (&processor); }

void processorDestroyed (OrvaneProcessor& processor) noexcept
{
    auto* expected = &processor;
    newest.compare_exchange_strong (expected, nullptr);
}
} // namespace orvane::hooks

// Fills up to `count` of: momentary, short-term and integrated loudness (LUFS), loudness range
// (LU), true-peak maximum (dBTP) and seconds measured, of the newest live processor in this module.
// Returns how many it wrote: 0 when no processor is alive. Tests find it by name in the loaded
// module, so no header declares it; this declaration stands in for one.
extern "C" ORVANE_HOOK_EXPORT int orvaneTestReadLoudness (double* values, int count);
extern "C" ORVANE_HOOK_EXPORT int orvaneTestReadLoudness (double* values, int count)
{
    const auto* p = newest.load();
    if (p == nullptr || values == nullptr)
        return 0;
    const double readings[] = { p->meterMomentaryLufs.load(),   p->meterShortTermLufs.load(),
                                p->meterIntegratedLufs.load(),  p->meterLoudnessRangeLu.load(),
                                p->meterTruePeakMaxDb.load(),   p->meterLoudnessSeconds.load() };
    const int n = std::min (count, static_cast<int> (std::size (readings)));
    for (int i = 0; i < n; ++i)
        values[i] = readings[i];
    return n;
}

#else

namespace orvane::hooks
{
void processorCreated (OrvaneProcessor&) noexcept {}
void processorDestroyed (OrvaneProcessor&) noexcept {}
} // namespace orvane::hooks

#endif
