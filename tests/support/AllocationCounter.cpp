#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// Sanitizers bring their own allocator hooks; there the counter stays at zero.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define ORVANE_COUNT_ALLOCATIONS 0
#else
 #define ORVANE_COUNT_ALLOCATIONS 1
#endif

extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_memalign (std::size_t, std::size_t);

namespace
{
void* rawMalloc (std::size_t size) { return __libc_malloc (size); }
void* rawAlignedAlloc (std::size_t align, std::size_t size) { return __libc_memalign (align, size); }

thread_local std::int64_t allocations = 0;
thread_local int counting = 0;

[[maybe_unused]] void* allocate (std::size_t size)
{
    if (counting > 0)
        ++allocations;
    if (size == 0)
        size = 1;
    if (void* p = rawMalloc (size))
        return p;
    throw std::bad_alloc();
}

[[maybe_unused]] void* allocateAligned (std::size_t size, std::align_val_t align)
{
    if (counting > 0)
        ++allocations;
    const auto a = static_cast<std::size_t> (align);
    size = (size + a - 1) / a * a;
    if (void* p = rawAlignedAlloc (a, size == 0 ? a : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

namespace orvane::test
{
ScopedAllocationCounter::ScopedAllocationCounter() : start (allocations) { ++counting; }
ScopedAllocationCounter::~ScopedAllocationCounter() { --counting; }
std::int64_t ScopedAllocationCounter::count() const { return allocations - start; }
} // namespace orvane::test

#if ORVANE_COUNT_ALLOCATIONS
// The framework allocates with malloc as well as with new: count both, through glibc's own entry
// points.
extern "C"
{
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);

void* malloc (std::size_t size)
{
    if (counting > 0)
        ++allocations;
    return __libc_malloc (size);
}

void* calloc (std::size_t n, std::size_t size)
{
    if (counting > 0)
        ++allocations;
    return __libc_calloc (n, size);
}

void* realloc (void* p, std::size_t size)
{
    if (counting > 0)
        ++allocations;
    return __libc_realloc (p, size);
}

void* aligned_alloc (std::size_t align, std::size_t size)
{
    if (counting > 0)
        ++allocations;
    return __libc_memalign (align, size);
}

int posix_memalign (void** out, std::size_t align, std::size_t size)
{
    if (counting > 0)
        ++allocations;
    *out = __libc_memalign (align, size);
    return *out != nullptr ? 0 : 12;
}
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
#endif
