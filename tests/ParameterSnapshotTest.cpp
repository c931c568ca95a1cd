#include "processor/ParameterSnapshot.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
ParameterSnapshot::EntryMask maskOf (const std::vector<int>& indices)
{
    ParameterSnapshot::EntryMask mask {};

    for (auto i : indices)
        mask[(size_t) i / 64] |= std::uint64_t { 1 } << (i % 64);

    return mask;
}
} // namespace

// The engine reads again only the entries the snapshot marks as written, so a
// write that leaves no mark is a change the engine never makes.
TEST (ParameterSnapshot, MarksEveryWrittenEntryUntilTaken)
{
    struct Case
    {
        const char* description;
        std::vector<int> counted, uncounted;
    };

    const Case cases[] {
        { "nothing written", {}, {} },
        { "first and last entries", { 0, numParameters - 1 }, {} },
        { "either side of the word boundary", { 63, 64 }, {} },
        { "many at once, counted once", {}, { 1, 2, 40, 70, 75 } },
        { "the same entry twice", { 5, 5 }, { 5 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        ParameterSnapshot snapshot;
        const auto countBefore = snapshot.getChangeCount();
        std::vector<int> all (c.counted);

        for (auto i : c.counted)
            snapshot.set (i, 1.0f);

        for (auto i : c.uncounted)
        {
            snapshot.setUncounted (i, 2.0f);
            all.push_back (i);
        }

        if (! c.uncounted.empty())
            snapshot.countChange();

        EXPECT_EQ (snapshot.getChangeCount() - countBefore, c.counted.size() + (c.uncounted.empty() ? 0 : 1));
        EXPECT_EQ (snapshot.takeWrittenEntries(), maskOf (all));
        EXPECT_EQ (snapshot.takeWrittenEntries(), maskOf ({}));

        // A write after the marks were taken is marked again.
        snapshot.set (64, 3.0f);
        EXPECT_EQ (snapshot.takeWrittenEntries(), maskOf ({ 64 }));
    }
}
