#include "Interrupts.h"

#if defined(_WIN32)
 #include <windows.h>
#else
 #include <csignal>
 #include <initializer_list>
#endif

namespace orvane::tools
{
namespace
{
// Written from a signal handler (POSIX) or the console's control thread (Windows).
static_assert (std::atomic<bool>::is_always_lock_free);
std::atomic<bool> interrupted { false };

#if defined(_WIN32)
BOOL WINAPI onConsoleEvent (DWORD event)
{
    interrupted.store (true);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)
        return TRUE;
    // Closing the console, logging off or shutting down ends the process as soon as this handler
    // returns; hold it here so the main thread can remove its temporary files and exit first (the
    // system allows a few seconds).
    Sleep (INFINITE);
    return TRUE;
}
#else
extern "C" void onInterrupt (int)
{
    interrupted.store (true);
}
#endif
} // namespace

void installInterruptHandlers()
{
#if defined(_WIN32)
    SetConsoleCtrlHandler (onConsoleEvent, TRUE);
#else
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset (&action.sa_mask);
    for (int signal : { SIGINT, SIGTERM, SIGHUP })
        sigaction (signal, &action, nullptr);
#endif
}

const std::atomic<bool>& interruptFlag()
{
    return interrupted;
}
} // namespace orvane::tools
