#include "AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <memory>

// The real-time tests are only as good as the counter: it must see both
// operator new and JUCE's malloc-based heap blocks.
TEST (AllocationCounter, SeesNewAndMalloc)
{
    static void* volatile sink = nullptr;

    ScopedAllocationCounter counter;
    auto viaNew = std::make_unique<int> (1);
    sink = viaNew.get();
    juce::HeapBlock<float> viaMalloc (64);
    sink = viaMalloc.get();
    EXPECT_EQ (counter.getCount(), 2u);
}
