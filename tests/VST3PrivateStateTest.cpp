// The reader the VST3 wrapper uses for its private data at the end of a
// component state: where the trailer is, and the Bypass value in its tree.
// Trees the framework writes are read as the framework's own var conversion
// reads them; trees whose counts, sizes or nesting do not fit their bytes are
// not read at all.

#include "support/ComponentStates.h"

#include <juce_audio_plugin_client/VST3/juce_VST3_PrivateState.h>

#include <gtest/gtest.h>

#include <limits>

namespace
{
namespace PrivateState = juce::VST3PrivateState;
using componentstates::TreeBytes;

std::optional<bool> bypassIn (const juce::MemoryBlock& tree)
{
    // Hands the tree's bytes straight to the reader. The tests below expect the Bypass value when
    // the tree fits its bytes, false when such a tree has no Bypass, and an empty optional when
    // its counts, sizes or nesting do not fit.
    return PrivateState::readBypass (tree.getData(), tree.getSize());
}

// Stands in for the plug-in's own part of a component state. It holds the letters a to z over and
// over, so byte 27 is 'b'; a size of 0 gives an empty block.
juce::MemoryBlock pluginState (size_t size)
{
    juce::MemoryBlock state (size);

    for (size_t i = 0; i < size; ++i)
        state[i] = (char) ('a' + (char) (i % 26));

    return state;
}
} // namespace

// Every kind of var the framework can write, including strings that only look like numbers or
// words, arrays, binary blocks and undefined, must come out as the framework itself would read it.
TEST (VST3PrivateState, ReadsBypassAsTheFrameworksOwnConversionOfEveryKindOfValue)
{
    juce::MemoryBlock bytes ("\x01\x00", 2);
    juce::Array<juce::var> array { 0, "x" };

    const juce::var values[] {
        true, false, 0, 1, -7, (juce::int64) 0, (juce::int64) 1 << 40, 0.0, -0.0, 0.25,
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        "", "0", "1", " 12abc", "-3", "007", "true", " TRUE ", "Yes", "no", "false", "on", "0x1",
        juce::var (array), juce::var (juce::Array<juce::var>()), juce::var (bytes), juce::var (juce::MemoryBlock()),
        juce::var::undefined(), juce::var(),
    };

    for (const auto& value : values)
    {
        SCOPED_TRACE (value.toString());
        // The expected answer comes from the framework's own tree reader and var-to-bool
        // conversion. When the property is absent it falls back to false, as the reader does.
        const auto expected = (bool) juce::ValueTree::readFromData (componentstates::privateTree (value).getData(),
                                                                    componentstates::privateTree (value).getSize())
                                          .getProperty ("Bypass", false);

        EXPECT_EQ (bypassIn (componentstates::privateTree (value)), std::optional<bool> (expected));
    }
}

TEST (VST3PrivateState, ATreeThatFitsItsBytesIsReadWholeWhateverElseItHolds)
{
    TreeBytes manyNames;
    // The count of 70001 covers the 70000 names written in the loop plus the Bypass written after
    // it.
    manyNames.name ("JUCEPrivateData").count (70001);

    for (int i = 0; i < 70000; ++i)
        manyNames.name ("n" + std::to_string (i)).value (false);

    // The closing count is the root's child count, so the tree ends with no children.
    manyNames.name ("Bypass").value (true).count (0);

    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "70,000 distinct names", manyNames.get() },
        { "Bypass twice: the last counts", TreeBytes().name ("P").count (2).name ("Bypass").value (false)
                                               .name ("Bypass").value (true).count (0).get() },
        { "children and arrays 16 levels deep", [] {
              // The root has two properties, Bypass and an array holding an array, and a child
              // count of 1. The one child is the nested tree appended next.
              auto tree = TreeBytes().name ("P").count (2).name ("Bypass").value (true)
                              .name ("a").value (juce::Array<juce::var> { juce::var (juce::Array<juce::var> { 1 }) }).count (1);
              return tree.bytes (componentstates::nestedTree (14)).get();
          }() },
        { "an unknown marker, skipped", TreeBytes().name ("P").count (2).name ("x").count (4).byte (42).bytes ("abc")
                                            .name ("Bypass").value (1).count (0).get() },
        { "bytes after the tree", TreeBytes().name ("P").count (1).name ("Bypass").value (true).count (0).bytes ("junk").get() },
    };

    for (const auto& [description, tree] : cases)
    {
        SCOPED_TRACE (description);
        EXPECT_EQ (bypassIn (tree), std::optional<bool> (true));
    }

    // A root with zero properties and zero children fits its bytes, so the reader returns false
    // rather than an empty optional.
    EXPECT_EQ (bypassIn (TreeBytes().name ("P").count (0).count (0).get()), std::optional<bool> (false));
}

TEST (VST3PrivateState, ATreeWhoseCountsSizesOrNestingDoNotFitIsNotRead)
{
    const auto bypassWith = [] (const TreeBytes& value)
    {
        // Writes a root with one property named Bypass, followed by raw value bytes: a size, then
        // a type marker, then the data. Most cases append the child count; those that leave it off
        // end the tree early. In "an int of 3 bytes", the size of 4 counts the marker plus three
        // data bytes.
        return TreeBytes().name ("JUCEPrivateData").count (1).name ("Bypass").bytes (value.get());
    };

    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "no bytes", {} },
        { "a type without its zero", TreeBytes().bytes ("JUCEPrivateData").get() },
        { "an empty type", TreeBytes().name ("").count (0).count (0).get() },
        { "2^31 - 1 properties", TreeBytes().name ("JUCEPrivateData").count (0x7fffffff).get() },
        { "a negative property count", TreeBytes().name ("P").count (-1).count (0).get() },
        { "a compressed count of 5 bytes", TreeBytes().name ("P").byte (5).bytes ("\x01\x00\x00\x00\x00").count (0).get() },
        { "an empty property name", TreeBytes().name ("P").count (1).name ("").value (true).count (0).get() },
        { "no child count", TreeBytes().name ("P").count (1).name ("Bypass").value (true).get() },
        { "2^31 - 1 children", TreeBytes().name ("P").count (1).name ("Bypass").value (true).count (0x7fffffff).get() },
        { "150,000 nested children", componentstates::nestedTree (150000) },
        { "17 levels of children", componentstates::nestedTree (16) },
        { "a value of 2^31 - 1 bytes", bypassWith (TreeBytes().count (0x7fffffff).byte (8)).count (0).get() },
        { "a binary value of 2^31 - 1 bytes", bypassWith (TreeBytes().count (0x7fffffff).byte (8)).get() },
        { "an array of 2^31 - 1 elements", bypassWith (TreeBytes().count (6).byte (7).count (0x7fffffff)).count (0).get() },
        { "an array whose elements overrun it", bypassWith (TreeBytes().count (3).byte (7).count (1).value (true)).count (0).get() },
        { "an array whose elements fall short of it", bypassWith (TreeBytes().count (7).byte (7).count (1).value (true).byte (0)).count (0).get() },
        { "arrays nested 20 deep", [] {
              juce::var nested (true);

              // Wraps true in twenty single-element arrays, one inside the next.
              for (int i = 0; i < 20; ++i)
                  nested = juce::Array<juce::var> { nested };

              return TreeBytes().name ("P").count (1).name ("Bypass").value (nested).count (0).get();
          }() },
        { "an int of 3 bytes", bypassWith (TreeBytes().count (4).byte (1).bytes ("\x01\x00\x00")).count (0).get() },
        { "a double of 9 bytes", bypassWith (TreeBytes().count (10).byte (4).bytes ("123456789")).count (0).get() },
        { "a bool with data", bypassWith (TreeBytes().count (2).byte (2).byte (0)).count (0).get() },
        { "a negative value size", bypassWith (TreeBytes().count (-1).byte (2)).count (0).get() },
        { "a value cut short", bypassWith (TreeBytes().count (9).byte (6).bytes ("\x01\x00")).get() },
    };

    for (const auto& [description, tree] : cases)
    {
        SCOPED_TRACE (description);
        // Each of these must be refused as a whole. A partial reading that still finds Bypass does
        // not count.
        EXPECT_EQ (bypassIn (tree), std::nullopt);
    }
}

TEST (VST3PrivateState, ATrailerCountsOnlyWhenItsSizeFitsInTheDataWithItsZeroBytes)
{
    const auto state = pluginState (100);
    const auto tree = componentstates::privateTree (true);
    const auto whole = componentstates::withTrailer (state, tree);
    // The 23 bytes are the 8-byte size field plus the 15-byte identifier. The trailer is laid out
    // as the plug-in state, 8 zero bytes, the tree, the size, then the identifier. With a 100-byte
    // state and a tree of T bytes, before is 108 + T, and the state size comes back as before - 8
    // - T = 100.
    const auto before = whole.getSize() - 23;   // the bytes before the size field

    // Split with the true size written by withTrailer, so the state and the tree are both
    // recovered exactly.
    const auto parts = PrivateState::split (whole.getData(), whole.getSize());
    EXPECT_EQ (parts.stateSize, state.getSize());
    ASSERT_EQ (parts.privateDataSize, tree.getSize());
    EXPECT_EQ (juce::MemoryBlock (parts.privateData, parts.privateDataSize), tree);

    // Sizes from the one that leaves all of the zero bytes to ones far beyond the data.
    const std::pair<std::uint64_t, bool> sizes[] {
        { before - 8, true }, { 0, true }, { before - 7, false }, { before, false }, { before + 1, false },
        { (std::uint64_t { 1 } << 32) + 100, false }, { std::numeric_limits<std::uint64_t>::max(), false },
        { std::numeric_limits<std::uint64_t>::max() - 22, false },
    };

    for (const auto& [size, fits] : sizes)
    {
        SCOPED_TRACE (size);
        // Same bytes, but the size field claims the given size.
        const auto data = componentstates::withTrailer (state, tree, size);
        const auto split = PrivateState::split (data.getData(), data.getSize());

        if (fits)
        {
            // A fitting size takes the tree as the size bytes just before the size field, with 8
            // zero bytes before it. A size of before - 8 leaves a state of 0 bytes, and a size of
            // 0 leaves an empty tree.
            EXPECT_EQ (split.stateSize, before - 8 - size);
            EXPECT_EQ (split.privateData, static_cast<const char*> (data.getData()) + before - size);
            EXPECT_EQ (split.privateDataSize, size);
        }
        else
        {
            // A size that cannot fit makes the whole block the plug-in's state, with no private
            // data.
            EXPECT_EQ (split.stateSize, data.getSize());
            EXPECT_EQ (split.privateData, nullptr);
            EXPECT_EQ (split.privateDataSize, 0u);
        }
    }

    // Without the whole identifier at the very end, or too short for a size
    // field, all of it is the plug-in's.
    for (const auto& data : { juce::MemoryBlock (whole.getData(), whole.getSize() - 1),
                              juce::MemoryBlock ("JUCEPrivateData", 15),
                              juce::MemoryBlock ("\x01\x02\x03\x04\x05\x06\x07JUCEPrivateData", 22),
                              pluginState (0) })
    {
        // The cases are the identifier cut by one byte, the identifier alone, and 7 bytes plus the
        // identifier. That last is 22 bytes, one short of a size field plus identifier. An empty
        // block is also tested.
        const auto split = PrivateState::split (data.getData(), data.getSize());
        EXPECT_EQ (split.stateSize, data.getSize());
        EXPECT_EQ (split.privateData, nullptr);
    }
}
