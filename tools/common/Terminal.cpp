#include "Terminal.h"

#if defined(_WIN32)
 #include <io.h>
 #include <windows.h>
#else
 #include <sys/ioctl.h>
 #include <unistd.h>
#endif

namespace orvane::tools
{
#if defined(_WIN32)
bool isTerminal (std::FILE* stream)
{
    return stream != nullptr && _isatty (_fileno (stream)) != 0;
}

std::optional<int> terminalColumns (std::FILE* stream)
{
    if (! isTerminal (stream))
        return std::nullopt;
    const auto handle = reinterpret_cast<HANDLE> (_get_osfhandle (_fileno (stream)));
    CONSOLE_SCREEN_BUFFER_INFO info {};
    if (handle == INVALID_HANDLE_VALUE || GetConsoleScreenBufferInfo (handle, &info) == 0)
        return std::nullopt; // a terminal that is not a console (e.g. a Cygwin pty)
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 0 ? std::optional<int> (columns) : std::nullopt;
}
#else
bool isTerminal (std::FILE* stream)
{
    return stream != nullptr && isatty (fileno (stream)) != 0;
}

std::optional<int> terminalColumns (std::FILE* stream)
{
    if (! isTerminal (stream))
        return std::nullopt;
    winsize size {};
    if (ioctl (fileno (stream), TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
        return std::nullopt;
    return static_cast<int> (size.ws_col);
}
#endif

int redrawnLineWidth (std::FILE* stream, int fallback)
{
    constexpr int narrowest = 21;
    const auto columns = terminalColumns (stream);
    return columns && *columns >= narrowest ? *columns - 1 : fallback;
}
} // namespace orvane::tools
