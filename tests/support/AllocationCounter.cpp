/*
 * Counts the heap allocations made on the current thread while a ScopedAllocationCounter is alive.
 * The malloc family is replaced so that every call forwards to glibc's own entry point and first
 * bumps a thread-local tally, but only while counting is switched on. The scoped counter switches
 * counting on, records the tally at its start and restores the previous switch when it ends.
 * getCount reports the difference. Calls to free are never counted.
 */
#include "AllocationCounter.h"

#include <cerrno>
#include <cstdlib>

// JUCE allocates through malloc as well as operator new, so the test binary
// interposes the malloc family itself (operator new ends up here too) and
// forwards to glibc's own entry points.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);
}

namespace
{
// Both values are per thread, so allocations made on other threads do not count.
thread_local bool counting = false;
thread_local std::size_t allocations = 0;

void noteAllocation() noexcept
{
    if (counting)
        ++allocations;
}
} // namespace

extern "C"
{
void* malloc (std::size_t size)                           { noteAllocation(); return __libc_malloc (size); }
void* calloc (std::size_t n, std::size_t size)            { noteAllocation(); return __libc_calloc (n, size); }
void* realloc (void* p, std::size_t size)                 { noteAllocation(); return __libc_realloc (p, size); }
void* memalign (std::size_t align, std::size_t size)      { noteAllocation(); return __libc_memalign (align, size); }
void* aligned_alloc (std::size_t align, std::size_t size) { noteAllocation(); return __libc_memalign (align, size); }
void free (void* p)                                       { __libc_free (p); }

int posix_memalign (void** result, std::size_t align, std::size_t size)
{
    noteAllocation();
    *result = __libc_memalign (align, size);
    // A null result for a zero size is still reported as success; otherwise a null result returns
    // ENOMEM.
    return *result != nullptr || size == 0 ? 0 : ENOMEM;
}
}

ScopedAllocationCounter::ScopedAllocationCounter()
    : startCount (allocations), wasCounting (counting)
{
    counting = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    // Restoring the earlier switch, rather than clearing it, keeps an enclosing counter counting
    // after a nested one ends.
    counting = wasCounting;
}

std::size_t ScopedAllocationCounter::getCount() const noexcept
{
    // Includes allocations made inside nested counters on this thread.
    return allocations - startCount;
}
