#pragma once

#include <cstdio>
#include <optional>

namespace orvane::tools
{
/** True when `stream` writes to an interactive terminal (not a file or a pipe). */
bool isTerminal (std::FILE* stream);

/** The columns of the terminal `stream` writes to; nothing when it is no terminal or will not say. */
std::optional<int> terminalColumns (std::FILE* stream);

/** How wide a line redrawn in place on `stream` may be: one less than the terminal's columns, as
    writing the last column wraps on some terminals, or `fallback` where the width is unknown or
    too narrow to be believed. */
int redrawnLineWidth (std::FILE* stream, int fallback = 79);
} // namespace orvane::tools
