#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvane::tools
{
/** A measurement of resident memory: the bytes, or why there are none. */
struct ResidentMemory
{
    std::optional<std::uint64_t> bytes;
    std::string error;
};

/** This process's resident memory (its working set on Windows). Where the system gives no figure,
    `bytes` is empty and `error` says why; it is never a 0 that looks like a measurement. */
ResidentMemory residentMemory();

/** The resident field of a Linux statm file (/proc/self/statm) times the page size. */
ResidentMemory residentMemoryFromStatm (const std::string& path, std::uint64_t pageSize);
} // namespace orvane::tools
