#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

#if defined(_WIN32)
// MinGW links the C runtime as a DLL with no allocator beneath malloc to call, and its
// thread_local is emulated through malloc itself (emutls): the count per thread lives in Win32 TLS
// slots, and the malloc family defined here forwards to the runtime DLL's own entry points. What
// this does not see: allocations the runtime DLL makes for itself (stdio buffers, _strdup), its
// other allocators (_aligned_malloc, _recalloc) called directly, and Win32 heaps (HeapAlloc,
// VirtualAlloc, CoTaskMemAlloc). The audio path calls none of these.
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>

 #include <atomic>
 #include <cstdint>

namespace
{
// Constant-initialised, so an allocation before the constructors run sees "not counting".
DWORD depthSlot = TLS_OUT_OF_INDEXES;
DWORD countSlot = TLS_OUT_OF_INDEXES;

struct Slots
{
    Slots()
    {
        countSlot = TlsAlloc();
        depthSlot = TlsAlloc();
    }
} slots;

// TlsGetValue clears the thread's last error: an allocation between a failing Win32 call and its
// GetLastError must not change what the caller reads.
class KeepLastError
{
public:
    KeepLastError() : error (GetLastError()) {}
    ~KeepLastError() { SetLastError (error); }

private:
    DWORD error;
};

std::uintptr_t slotValue (DWORD slot) { return reinterpret_cast<std::uintptr_t> (TlsGetValue (slot)); }
void setSlotValue (DWORD slot, std::uintptr_t v) { TlsSetValue (slot, reinterpret_cast<void*> (v)); }

std::int64_t allocationsSoFar()
{
    const KeepLastError keep;
    return static_cast<std::int64_t> (slotValue (countSlot));
}

void noteAllocation()
{
    if (depthSlot == TLS_OUT_OF_INDEXES)
        return;
    const KeepLastError keep;
    if (slotValue (depthSlot) > 0)
        setSlotValue (countSlot, slotValue (countSlot) + 1);
}

// The runtime DLL's own allocator, found on first use (the first call comes from start-up code,
// before any constructor).
 #if defined(_UCRT)
constexpr const wchar_t* runtimeDll = L"ucrtbase.dll";
 #else
constexpr const wchar_t* runtimeDll = L"msvcrt.dll";
 #endif

template <typename Function>
Function runtimeEntry (std::atomic<Function>& cache, const char* name)
{
    auto f = cache.load (std::memory_order_relaxed);
    if (f == nullptr)
    {
        const KeepLastError keep;
        f = reinterpret_cast<Function> (reinterpret_cast<void*> (GetProcAddress (GetModuleHandleW (runtimeDll), name)));
        if (f == nullptr)
            std::abort();
        cache.store (f, std::memory_order_relaxed);
    }
    return f;
}

using MallocFunction = void* (*) (std::size_t);
using CallocFunction = void* (*) (std::size_t, std::size_t);
using ReallocFunction = void* (*) (void*, std::size_t);
using FreeFunction = void (*) (void*);
std::atomic<MallocFunction> runtimeMalloc { nullptr };
std::atomic<CallocFunction> runtimeCalloc { nullptr };
std::atomic<ReallocFunction> runtimeRealloc { nullptr };
std::atomic<FreeFunction> runtimeFree { nullptr };

void* rawMalloc (std::size_t size) { return runtimeEntry (runtimeMalloc, "malloc") (size); }
void rawFree (void* p) { runtimeEntry (runtimeFree, "free") (p); }

void* allocate (std::size_t size)
{
    noteAllocation();
    if (void* p = rawMalloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t align)
{
    noteAllocation();
    const auto a = static_cast<std::size_t> (align);
    if (void* p = _aligned_malloc (size == 0 ? a : size, a))
        return p;
    throw std::bad_alloc();
}

void release (void* p) { rawFree (p); }
// Aligned blocks come from _aligned_malloc and must go back to _aligned_free.
void releaseAligned (void* p) { _aligned_free (p); }
} // namespace

namespace orvane::test
{
ScopedAllocationCounter::ScopedAllocationCounter() : start (allocationsSoFar())
{
    const KeepLastError keep;
    setSlotValue (depthSlot, slotValue (depthSlot) + 1);
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    const KeepLastError keep;
    setSlotValue (depthSlot, slotValue (depthSlot) - 1);
}

std::int64_t ScopedAllocationCounter::count() const { return allocationsSoFar() - start; }
} // namespace orvane::test

// The headers declare these without dllimport, so every call in the executable (the framework's,
// the C++ runtime's, ours) binds to the definitions here.
extern "C"
{
void* malloc (std::size_t size)
{
    noteAllocation();
    return rawMalloc (size);
}

void* calloc (std::size_t n, std::size_t size)
{
    noteAllocation();
    return runtimeEntry (runtimeCalloc, "calloc") (n, size);
}

void* realloc (void* p, std::size_t size)
{
    noteAllocation();
    return runtimeEntry (runtimeRealloc, "realloc") (p, size);
}

void free (void* p) { rawFree (p); }
}

#define ORVANE_REPLACE_OPERATORS 1

#else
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

[[maybe_unused]] void release (void* p) { std::free (p); }
[[maybe_unused]] void releaseAligned (void* p) { std::free (p); }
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
#endif

#define ORVANE_REPLACE_OPERATORS ORVANE_COUNT_ALLOCATIONS
#endif

#if ORVANE_REPLACE_OPERATORS
// The one set of replaced operators, over each platform's allocate/release.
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
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try { return allocateAligned (size, a); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try { return allocateAligned (size, a); } catch (...) { return nullptr; }
}
// clang leaves sized deallocation off by default, and <new> then declares none of these.
 #if defined(__clang__) && !defined(__cpp_sized_deallocation)
void operator delete (void*, std::size_t) noexcept;
void operator delete[] (void*, std::size_t) noexcept;
void operator delete (void*, std::size_t, std::align_val_t) noexcept;
void operator delete[] (void*, std::size_t, std::align_val_t) noexcept;
 #endif
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { releaseAligned (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { releaseAligned (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { releaseAligned (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { releaseAligned (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { releaseAligned (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { releaseAligned (p); }
#endif
