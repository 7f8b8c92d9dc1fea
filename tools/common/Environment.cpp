#include "Environment.h"

#include <cstdlib>

namespace orvane::tools
{
void unsetEnvironmentVariable (const char* name)
{
#if defined(_WIN32)
    _putenv_s (name, ""); // an empty value removes the variable
#else
    unsetenv (name);
#endif
}
} // namespace orvane::tools
