#pragma once

namespace orvane::hosting
{
/** Dispatches the message thread's pending messages for about this long, as a host's event loop
    would. Call it on the message thread. The framework's own version of this is compiled only with
    modal loops, which the shared code leaves out. */
void runMessageLoop (int milliseconds);
} // namespace orvane::hosting
