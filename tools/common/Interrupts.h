#pragma once

#include <atomic>

namespace orvane::tools
{
/** From now on, an interrupt (Ctrl-C; also SIGTERM and SIGHUP on POSIX, Ctrl-Break and closing the
    console on Windows) sets the flag below instead of ending the process, so a long job can stop at
    a safe point and clean up after itself. */
void installInterruptHandlers();

/** Set once an interrupt arrived; never cleared. */
const std::atomic<bool>& interruptFlag();
} // namespace orvane::tools
