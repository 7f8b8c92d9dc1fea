#include "FileIdentity.h"

namespace orvane::tools
{
bool isSameFile (const std::filesystem::path& a, const std::filesystem::path& b)
{
    // The standard library asks the system for the file's identity (device and inode, or volume
    // and file index on Windows, where stat's inode numbers are all 0).
    std::error_code error;
    const bool same = std::filesystem::equivalent (a, b, error);
    return same && ! error;
}
} // namespace orvane::tools
