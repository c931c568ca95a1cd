// What a restore costs in memory for the costliest shapes of blob: bounded at
// once, growing in proportion to the blob, and nothing left behind in the
// framework's module-wide pool of names. Counted by the allocator and seen
// in the pool, so the figures are the same on a loaded machine.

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

// Whether the framework's module-wide pool of names holds the name: asked
// for a name it lacks, the pool keeps and hands back the very string it is
// given, and otherwise its own.
bool poolHolds (const std::string& name)
{
    const auto own = juce::String::fromUTF8 (name.data(), (int) name.size());
    return juce::StringPool::getGlobalPool().getPooledString (own).getCharPointer() != own.getCharPointer();
}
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

// Every name a blob holds goes into the pool (the tree's types and property
// names are pooled identifiers), which sweeps out the unused ones only every
// 30 s on the message thread: restores of blobs with names of their own, one
// after another, made it grow without end, and each restore cost more than
// the last. Blobs taken and refused alike, with no message loop running.
TEST (StateRestoreCost, RestoresLeaveNoNameOfTheirBlobsInTheModulesPoolOfNames)
{
    constexpr int numBlobs = 1000, namesPerBlob = 16;
    QBPlauvixAudioProcessor processor;

    // Restarts the pool's own 30-second clock, so that no sweep of its own
    // falls within the test.
    juce::Time::getMillisecondCounter();
    juce::StringPool::getGlobalPool().garbageCollect();

    for (int i = 0; i < numBlobs; ++i)
    {
        const auto root = i % 2 == 0 ? std::string ("PARAMETERS") : std::string ("OTHER");
        const auto elements = "<PARAM id=\"mix\" value=\"25\"/>" + stateblobs::elementsWithNames (namesPerBlob, "b" + std::to_string (i) + "n");
        stateblobs::restore (processor, stateblobs::makeRawBlob ("<" + root + ">" + elements + "</" + root + ">"));
    }

    // A state of the usual names takes the place of the last blob's.
    QBPlauvixAudioProcessor usual;
    stateblobs::restore (processor, stateblobs::save (usual));

    int numHeld = 0;

    for (int i = 0; i < numBlobs; ++i)
        for (int n = 0; n < namesPerBlob; ++n)
            numHeld += poolHolds ("b" + std::to_string (i) + "n" + std::to_string (n)) ? 1 : 0;

    EXPECT_EQ (numHeld, 0) << "of " << numBlobs * namesPerBlob << " names";

    // Names the live state holds stay, and the look-up sees them.
    EXPECT_TRUE (poolHolds ("PARAM"));
}
