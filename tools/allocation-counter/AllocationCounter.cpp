/*
 * Counts heap use per thread: when the counting build is enabled, the malloc family and every
 * global operator new and delete are replaced by wrappers that forward to glibc's own functions
 * and, while this thread's counting flag is set, update thread-local totals.
 * ScopedAllocationCounter saves those totals when it starts, turns counting on, and reports
 * differences from its saved values; its destructor puts back the earlier flag and peak, so
 * counters can nest on one thread as long as they end in the reverse order of their start.
 */
#include "AllocationCounter.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace
{
// Every counter is per thread, so allocations made by other threads are never seen.
thread_local bool counting = false;
thread_local std::size_t allocations = 0;
thread_local std::size_t bytesAllocated = 0;

// Bytes of the blocks this thread has made less those it has freed while
// counting, and the most that has been at once.
thread_local std::ptrdiff_t liveBytes = 0;
// The highest liveBytes reached since the innermost running counter started.
thread_local std::ptrdiff_t peakLiveBytes = 0;
} // namespace

#if PLAUVIX_COUNT_ALLOCATIONS

// glibc allows its allocator to be replaced: these definitions take the place
// of its malloc family and of libstdc++'s operators new and delete, count, and
// forward to glibc's own entry points, so every block still comes from and
// returns to the one glibc heap, whichever function made or frees it.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void* __libc_valloc (std::size_t);
void* __libc_pvalloc (std::size_t);
void __libc_free (void*);
}

// Exported even from an executable built with hidden visibility.
#define PLAUVIX_EXPORTED __attribute__ ((visibility ("default")))

namespace
{
// Failed calls still count as allocations; sizes are the allocator's usable sizes, which can
// exceed the size asked for.
void* counted (void* block) noexcept
{
    if (counting)
    {
        ++allocations;

        if (block != nullptr)
        {
            const auto size = malloc_usable_size (block);
            bytesAllocated += size;
            liveBytes += (std::ptrdiff_t) size;
            peakLiveBytes = std::max (peakLiveBytes, liveBytes);
        }
    }

    return block;
}

// A block made before counting began and freed during it still lowers liveBytes, which can take it
// below its start value.
void released (void* block) noexcept
{
    if (counting && block != nullptr)
        liveBytes -= (std::ptrdiff_t) malloc_usable_size (block);
}

// The size must be read before the block goes back to glibc.
void freed (void* block) noexcept
{
    released (block);
    __libc_free (block);
}

// Operator new must throw on failure rather than return null.
void* newOrThrow (void* block)
{
    if (block == nullptr)
        throw std::bad_alloc();

    return block;
}
} // namespace

extern "C"
{
PLAUVIX_EXPORTED void* malloc (std::size_t size)                           { return counted (__libc_malloc (size)); }
PLAUVIX_EXPORTED void* calloc (std::size_t n, std::size_t size)            { return counted (__libc_calloc (n, size)); }

PLAUVIX_EXPORTED void* realloc (void* p, std::size_t size)
{
    // The old size is only measured while counting, so outside a counter nothing is subtracted.
    const auto before = (counting && p != nullptr) ? (std::ptrdiff_t) malloc_usable_size (p) : 0;
    auto* block = __libc_realloc (p, size);

    // A failed realloc keeps the old block; one to size 0 frees it.
    if (block != nullptr || size == 0)
        liveBytes -= before;

    // A realloc counts as one allocation of its new block's full usable size.
    return counted (block);
}
PLAUVIX_EXPORTED void* memalign (std::size_t align, std::size_t size)      { return counted (__libc_memalign (align, size)); }
// The alignment and size pass straight to glibc's memalign, with no checks of their own.
PLAUVIX_EXPORTED void* aligned_alloc (std::size_t align, std::size_t size) { return counted (__libc_memalign (align, size)); }
PLAUVIX_EXPORTED void* valloc (std::size_t size)                           { return counted (__libc_valloc (size)); }
PLAUVIX_EXPORTED void* pvalloc (std::size_t size)                          { return counted (__libc_pvalloc (size)); }
PLAUVIX_EXPORTED void free (void* p)                                       { freed (p); }

PLAUVIX_EXPORTED int posix_memalign (void** result, std::size_t align, std::size_t size)
{
    *result = counted (__libc_memalign (align, size));
    // Succeeds when a block came back, and also for size 0 even if no block did.
    return *result != nullptr || size == 0 ? 0 : ENOMEM;
}
}

// Every form of the replaceable global operators, so that none of them falls
// through to an allocator that is not counted.
PLAUVIX_EXPORTED void* operator new (std::size_t size)                                          { return newOrThrow (malloc (size)); }
// Going through the replaced malloc means each new is counted exactly once.
PLAUVIX_EXPORTED void* operator new[] (std::size_t size)                                        { return newOrThrow (malloc (size)); }
PLAUVIX_EXPORTED void* operator new (std::size_t size, const std::nothrow_t&) noexcept          { return malloc (size); }
PLAUVIX_EXPORTED void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept        { return malloc (size); }
PLAUVIX_EXPORTED void* operator new (std::size_t size, std::align_val_t align)                  { return newOrThrow (aligned_alloc ((std::size_t) align, size)); }
PLAUVIX_EXPORTED void* operator new[] (std::size_t size, std::align_val_t align)                { return newOrThrow (aligned_alloc ((std::size_t) align, size)); }
PLAUVIX_EXPORTED void* operator new (std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept    { return aligned_alloc ((std::size_t) align, size); }
PLAUVIX_EXPORTED void* operator new[] (std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept  { return aligned_alloc ((std::size_t) align, size); }

// Sized and aligned deletes all end in the same free, since glibc finds a block's size on its own.
PLAUVIX_EXPORTED void operator delete (void* p) noexcept                                        { freed (p); }
PLAUVIX_EXPORTED void operator delete[] (void* p) noexcept                                      { freed (p); }
PLAUVIX_EXPORTED void operator delete (void* p, std::size_t) noexcept                           { freed (p); }
PLAUVIX_EXPORTED void operator delete[] (void* p, std::size_t) noexcept                         { freed (p); }
PLAUVIX_EXPORTED void operator delete (void* p, const std::nothrow_t&) noexcept                 { freed (p); }
PLAUVIX_EXPORTED void operator delete[] (void* p, const std::nothrow_t&) noexcept               { freed (p); }
PLAUVIX_EXPORTED void operator delete (void* p, std::align_val_t) noexcept                      { freed (p); }
PLAUVIX_EXPORTED void operator delete[] (void* p, std::align_val_t) noexcept                    { freed (p); }
PLAUVIX_EXPORTED void operator delete (void* p, std::size_t, std::align_val_t) noexcept         { freed (p); }
PLAUVIX_EXPORTED void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept       { freed (p); }
PLAUVIX_EXPORTED void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept    { freed (p); }
PLAUVIX_EXPORTED void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept  { freed (p); }

#endif

ScopedAllocationCounter::ScopedAllocationCounter()
    : startCount (allocations), startBytes (bytesAllocated), startLiveBytes (liveBytes),
      outerPeakLiveBytes (peakLiveBytes), wasCounting (counting)
{
    // Resetting the peak to the current live bytes makes this scope measure its own peak from
    // here.
    peakLiveBytes = liveBytes;
    counting = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    // Putting back the saved flag keeps an enclosing counter counting after an inner one ends.
    counting = wasCounting;
    // Example: an outer peak of 500 and an inner one of 400 leave the peak at 500, so the outer
    // counter still sees its highest.
    peakLiveBytes = std::max (outerPeakLiveBytes, peakLiveBytes);
}

std::size_t ScopedAllocationCounter::getBytes() const noexcept
{
    return bytesAllocated - startBytes;
}

std::size_t ScopedAllocationCounter::getPeakBytes() const noexcept
{
    // Example: 1000 live at the start and a peak of 1600 give 600; frees of older blocks can push
    // the difference below zero, which is reported as 0.
    return (std::size_t) std::max (std::ptrdiff_t { 0 }, peakLiveBytes - startLiveBytes);
}

std::size_t ScopedAllocationCounter::getCount() const noexcept
{
    return allocations - startCount;
}
