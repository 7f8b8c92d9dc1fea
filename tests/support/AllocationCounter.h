#pragma once

#include <cstdint>

namespace orvane::test
{
// Counts heap allocations made on the calling thread while a scope is alive. The test binaries
// replace the global operator new to feed it.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();
    std::int64_t count() const;

private:
    std::int64_t start = 0;
};
} // namespace orvane::test
