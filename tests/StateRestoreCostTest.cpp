// What a restore costs in memory for the costliest shapes of blob: bounded at
// once, and growing in proportion to the blob. Counted by the allocator, so
// the figures are the same on a loaded machine.

#include "support/CostlyStateShapes.h"
#include "support/StateBlobs.h"
#include "support/Watchdog.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
struct Cost
{
    size_t bytes, peakBytes;
};

Cost restoreCost (const juce::MemoryBlock& blob, const std::string& description)
{
    QBPlauvixAudioProcessor processor;
    const Watchdog watchdog ("restoring " + description, std::chrono::seconds (30));
    const ScopedAllocationCounter counter;
    stateblobs::restore (processor, blob);
    return { counter.getBytes(), counter.getPeakBytes() };
}

constexpr size_t megabyte = 1000000;
constexpr size_t quarter = 256 * 1000;
} // namespace

TEST (StateRestoreCost, TheCostliestShapesHoldAtMost100MBAtOnceAndGrowInProportionToTheBlob)
{
    if (! ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "the allocator is not counted in this build";

    const auto small = costlyshapes::worst (quarter);
    const auto large = costlyshapes::worst (megabyte);
    const auto ordinary = restoreCost (costlyshapes::ordinary (megabyte).blob, "ordinary elements");

    for (size_t i = 0; i < large.size(); ++i)
    {
        SCOPED_TRACE (large[i].name);
        const auto smallCost = restoreCost (small[i].blob, small[i].name);
        const auto largeCost = restoreCost (large[i].blob, large[i].name);

        EXPECT_LE (largeCost.peakBytes, size_t { 100 } << 20);

        // Four times the text costs about four times as much, never the square.
        EXPECT_LE (largeCost.bytes, 5 * smallCost.bytes + (size_t { 1 } << 20));
        EXPECT_LE (largeCost.bytes, 10 * ordinary.bytes);

        std::cout << large[i].name << ": " << largeCost.bytes / 1000 << " kB made, " << largeCost.peakBytes / 1000
                  << " kB at most at once (256 kB: " << smallCost.bytes / 1000 << " kB)" << std::endl;
    }

    std::cout << "ordinary elements: " << ordinary.bytes / 1000 << " kB made, " << ordinary.peakBytes / 1000 << " kB at most at once" << std::endl;
}
