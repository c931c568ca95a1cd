#pragma once

#include <cstddef>
#include <cstdint>

// Counts the heap allocations made by the current thread while a scope is
// alive. An executable that links this library replaces the malloc family and
// the global operators new and delete with versions that feed it; exported from
// the executable, they are also the ones that the shared libraries and plug-in
// modules it loads call, so their allocations are counted as well.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    std::size_t getCount() const noexcept;

    // The bytes of all blocks made in the scope, and the most bytes held at
    // once beyond what was held when the scope began (blocks made in the
    // scope, less those freed in it), as the allocator sized the blocks.
    std::size_t getBytes() const noexcept;
    std::size_t getPeakBytes() const noexcept;

    // False in builds whose sanitizer replaces the allocator itself: nothing is
    // counted there.
    static constexpr bool isAvailable() noexcept   { return PLAUVIX_COUNT_ALLOCATIONS != 0; }

private:
    std::size_t startCount, startBytes;
    std::ptrdiff_t startLiveBytes, outerPeakLiveBytes;
    bool wasCounting;
};
