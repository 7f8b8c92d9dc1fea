#pragma once

namespace orvane::tools
{
/** Removes a variable from this process's environment (and so from what it starts). */
void unsetEnvironmentVariable (const char* name);
} // namespace orvane::tools
