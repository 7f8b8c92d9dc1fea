#include "ResidentMemory.h"

#include <fstream>
#include <utility>

#if defined(_WIN32)
 #include <windows.h>
 #include <psapi.h>
#elif defined(__APPLE__)
 #include <mach/mach.h>
#elif defined(__linux__)
 #include <unistd.h>
#endif

namespace orvane::tools
{
namespace
{
ResidentMemory failure (std::string why)
{
    return { std::nullopt, std::move (why) };
}
} // namespace

ResidentMemory residentMemoryFromStatm (const std::string& path, std::uint64_t pageSize)
{
    if (pageSize == 0)
        return failure ("the page size is unknown");
    std::ifstream statm (path);
    if (! statm)
        return failure ("cannot open " + path);
    // "size resident shared text lib data dt", in pages. A live process always has some resident.
    long long sizePages = 0, residentPages = 0;
    if (! (statm >> sizePages >> residentPages) || residentPages <= 0)
        return failure ("no resident page count in " + path);
    return { static_cast<std::uint64_t> (residentPages) * pageSize, {} };
}

ResidentMemory residentMemory()
{
#if defined(_WIN32)
    PROCESS_MEMORY_COUNTERS counters {};
    counters.cb = sizeof (counters);
    if (GetProcessMemoryInfo (GetCurrentProcess(), &counters, sizeof (counters)) == 0 || counters.WorkingSetSize == 0)
        return failure ("GetProcessMemoryInfo failed (error " + std::to_string (GetLastError()) + ")");
    return { static_cast<std::uint64_t> (counters.WorkingSetSize), {} };
#elif defined(__APPLE__)
    mach_task_basic_info_data_t info {};
    mach_msg_type_number_t count = MACH_TASK_BASIC_INFO_COUNT;
    const auto result = task_info (mach_task_self(), MACH_TASK_BASIC_INFO, reinterpret_cast<task_info_t> (&info), &count);
    if (result != KERN_SUCCESS || info.resident_size == 0)
        return failure ("task_info failed (" + std::to_string (result) + ")");
    return { static_cast<std::uint64_t> (info.resident_size), {} };
#elif defined(__linux__)
    const long pageSize = sysconf (_SC_PAGESIZE); // 4 KiB on x86-64, 4 to 64 KiB on Arm
    return residentMemoryFromStatm ("/proc/self/statm", pageSize > 0 ? static_cast<std::uint64_t> (pageSize) : 0);
#else
    return failure ("no way to measure resident memory is known on this system");
#endif
}
} // namespace orvane::tools
