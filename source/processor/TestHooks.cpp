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

// Drives the newest live processor's assistant the way its card does, for host-level tests that
// cannot reach the editor: action 0 reads only, 1 listens, 2 stops listening, 3 applies, 4 reverts,
// 5 and 6 switch the level-matched compare on and off. The action runs on the plug-in's own message
// thread, where its gestures reach the host. Writes the seconds heard when `seconds` is given and
// returns the phase after the action (0 idle, 1 listening, 2 proposing, 3 ready, 4 failed), or -1
// when no processor is alive.
extern "C" ORVANE_HOOK_EXPORT int orvaneTestAssistant (int action, double* seconds);
extern "C" ORVANE_HOOK_EXPORT int orvaneTestAssistant (int action, double* seconds)
{
    struct Call
    {
        OrvaneProcessor* processor;
        int action;
    } call { newest.load(), action };
    if (call.processor == nullptr)
        return -1;

    auto act = [] (void* data) -> void*
    {
        const auto& c = *static_cast<Call*> (data);
        auto& a = c.processor->assistant;
        switch (c.action)
        {
            case 1: a.startListening(); break;
            case 2: a.stopListening(); break;
            case 3: a.apply(); break;
            case 4: a.revert(); break;
            case 5: c.processor->setLevelMatchedCompare (true); break;
            case 6: c.processor->setLevelMatchedCompare (false); break;
            default: break;
        }
        return nullptr;
    };
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages != nullptr && ! messages->isThisTheMessageThread())
        messages->callFunctionOnMessageThread (act, &call);
    else
        act (&call);

    if (seconds != nullptr)
        *seconds = call.processor->assistant.secondsHeard();
    return static_cast<int> (call.processor->assistant.getPhase());
}

#else

namespace orvane::hooks
{
void processorCreated (OrvaneProcessor&) noexcept {}
void processorDestroyed (OrvaneProcessor&) noexcept {}
} // namespace orvane::hooks

#endif
