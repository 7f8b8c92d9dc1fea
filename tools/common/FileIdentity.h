#pragma once

#include <filesystem>

namespace orvane::tools
{
/** True when both paths lead to one file on disk: the same path spelt another way, a symbolic link
    or a hard link. False when either does not exist or cannot be examined. */
bool isSameFile (const std::filesystem::path& a, const std::filesystem::path& b);
} // namespace orvane::tools
