#include "MessageLoop.h"

#include <juce_events/juce_events.h>

#if JUCE_MAC
 #include <CoreFoundation/CoreFoundation.h>
#endif

#if JUCE_LINUX || JUCE_BSD || JUCE_WINDOWS
namespace juce
{
// The framework's per-platform dispatch step, defined in juce_events on these platforms; its
// modal-loop helper is a thin loop around it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce
#endif

namespace orvane::hosting
{
void runMessageLoop (int milliseconds)
{
    auto* messageManager = juce::MessageManager::getInstance();
    jassert (messageManager->isThisTheMessageThread());
    const auto end = juce::Time::currentTimeMillis() + juce::jmax (0, milliseconds);
    do
    {
        if (messageManager->hasStopMessageBeenSent())
            return;
#if JUCE_MAC
        CFRunLoopRunInMode (kCFRunLoopDefaultMode, 0.001, true);
#else
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
#endif
    } while (juce::Time::currentTimeMillis() < end);
}
} // namespace orvane::hosting
