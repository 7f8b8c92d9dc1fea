// The framework's VST3 hosting side, compiled once for the programs and tests that load the built
// plug-in. It is the part of juce_audio_processors that JUCE_PLUGINHOST_VST3 switches on; the shared
// code, and so every plug-in binary, is compiled without it.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#if ! JUCE_PLUGINHOST_VST3
 #error "this file must be compiled with JUCE_PLUGINHOST_VST3=1"
#endif

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xlib.h>
 #include <X11/Xutil.h>
 #include <sys/utsname.h>
 #undef KeyPress
#endif

namespace juce
{
// The module's own translation unit defines this helper ahead of the formats; so must this one.
template <typename Callback>
void callOnMessageThread (Callback&& callback)
{
    if (MessageManager::getInstance()->existsAndIsLockedByCurrentThread())
    {
        callback();
        return;
    }

    WaitableEvent completionEvent;
    MessageManager::callAsync ([&callback, &completionEvent]
                               {
                                   callback();
                                   completionEvent.signal();
                               });
    completionEvent.wait();
}
} // namespace juce

#include <juce_audio_processors/utilities/juce_FlagCache.h>
#include <juce_audio_processors/format_types/juce_VST3PluginFormat.cpp>
