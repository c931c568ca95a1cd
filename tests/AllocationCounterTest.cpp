#include "AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <thread>

namespace
{
void* volatile sink = nullptr;

struct alignas (64) OverAligned
{
    float values[16];
};

struct AllocationForm
{
    const char* label;
    std::function<void()> allocateAndFree;
};
} // namespace

// The real-time tests are only as good as the counter: it must see every way
// of taking memory from the heap, JUCE's malloc-based blocks included, and
// count each allocation once, even where one form is built on another.
TEST (AllocationCounter, CountsEveryFormOfAllocationOnce)
{
    const AllocationForm forms[] {
        { "new", [] { auto p = std::make_unique<int> (1); sink = p.get(); } },
        { "new[]", [] { auto p = std::make_unique<float[]> (64); sink = p.get(); } },
        { "nothrow new", [] { auto* p = new (std::nothrow) int (1); sink = p; delete p; } },
        { "over-aligned new", [] { auto p = std::make_unique<OverAligned>(); sink = p.get(); } },
        { "over-aligned new[]", [] { auto p = std::make_unique<OverAligned[]> (4); sink = p.get(); } },
        { "juce::HeapBlock", [] { juce::HeapBlock<float> block (64); sink = block.get(); } },
        { "malloc", [] { auto* p = std::malloc (32); sink = p; std::free (p); } },
        { "calloc", [] { auto* p = std::calloc (4, 8); sink = p; std::free (p); } },
        { "realloc of nothing", [] { auto* p = std::realloc (nullptr, 32); sink = p; std::free (p); } },
        { "aligned_alloc", [] { auto* p = std::aligned_alloc (64, 128); sink = p; std::free (p); } },
        { "posix_memalign", []
          {
              void* p = nullptr;
              EXPECT_EQ (posix_memalign (&p, 64, 128), 0);
              sink = p;
              std::free (p);
          } },
    };

    for (const auto& form : forms)
    {
        ScopedAllocationCounter counter;
        form.allocateAndFree();
        EXPECT_EQ (counter.getCount(), 1u) << form.label;
    }
}

// The host counts the allocations of its audio thread only, so what other
// threads allocate in the meantime must not reach the count.
TEST (AllocationCounter, CountsTheCallingThreadOnly)
{
    std::atomic<bool> counting { false };
    std::thread other ([&counting]
    {
        while (! counting.load())
            std::this_thread::yield();

        auto p = std::make_unique<float[]> (64);
        sink = p.get();
    });

    ScopedAllocationCounter counter;
    counting = true;
    other.join();

    EXPECT_EQ (counter.getCount(), 0u);
}
