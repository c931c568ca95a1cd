// Component states moved between a host's stream and the built VST3 module in
// pieces. A stream may give or take fewer bytes than a read or write asks for,
// so a host may hand a state over, or take one, a piece at a time: the state
// must arrive and leave exactly as when it moves whole. A host of the VST3
// interfaces alone (tests/vst3host) loads the module, as any host does.

#include "HostedComponent.h"
#include "PrivateTrailer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Steinberg::kResultFalse;
using Steinberg::kResultOk;

Vst3Module& module()
{
    static Vst3Module loaded (PLAUVIX_VST3_PATH);
    return loaded;
}

// A new instance each time: instances live until the process ends.
HostedComponent& newInstance()
{
    static std::vector<std::unique_ptr<HostedComponent>> instances;
    return *instances.emplace_back (std::make_unique<HostedComponent> (module()));
}

std::string fileBytes (const std::filesystem::path& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), {} };
}

const std::filesystem::path savedStates (PLAUVIX_SAVED_STATES_DIR);

// A blob from the plug-in's history behind the trailer the wrapper writes, as
// a host keeps it in a project.
std::string componentState (const std::string& fixture, bool bypassed)
{
    const auto blob = fileBytes (savedStates / (fixture + ".state"));
    EXPECT_FALSE (blob.empty()) << fixture;
    return blob + privatetrailer::write (bypassed);
}

// Every value the controller shows (the 76 parameters and Bypass), and what
// the instance saves next, moved whole.
struct Loaded
{
    Steinberg::tresult result;
    std::vector<double> values;
    std::string save;
};

Loaded load (const std::string& state, const StreamBehaviour& behaviour)
{
    auto& instance = newInstance();
    Loaded loaded { instance.setState (state.data(), state.size(), behaviour), {}, {} };

    for (int i = 0; i < instance.getNumParameters(); ++i)
        loaded.values.push_back (instance.getNormalised (i));

    const auto save = instance.getState();
    EXPECT_EQ (save.result, kResultOk);
    loaded.save = save.bytes;
    return loaded;
}

// Two saves compared byte for byte, told by where they first differ rather
// than by their whole text.
testing::AssertionResult sameBytes (const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return testing::AssertionSuccess();

    const auto mismatch = std::mismatch (actual.begin(), actual.end(), expected.begin(), expected.end());
    return testing::AssertionFailure() << actual.size() << " bytes instead of " << expected.size()
                                       << ", first different at byte " << (mismatch.first - actual.begin());
}

int numDifferent (const std::vector<double>& a, const std::vector<double>& b)
{
    int count = 0;

    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        count += a[i] != b[i] ? 1 : 0;

    return count;
}

StreamBehaviour pieces (size_t most, bool sizeable = true)
{
    StreamBehaviour behaviour;
    behaviour.maxPiece = most;
    behaviour.sizeable = sizeable;
    return behaviour;
}

StreamBehaviour randomPieces (size_t most, std::uint32_t seed, bool sizeable = true)
{
    auto behaviour = pieces (most, sizeable);
    behaviour.pieceSeed = seed;
    return behaviour;
}

StreamBehaviour overstated (StreamBehaviour behaviour, size_t bytes)
{
    behaviour.sizeOverstatedBy = bytes;
    return behaviour;
}

StreamBehaviour withoutCounts (StreamBehaviour behaviour)
{
    behaviour.reportsCounts = false;
    return behaviour;
}

StreamBehaviour fullAfter (size_t bytes, bool fails)
{
    StreamBehaviour behaviour;
    behaviour.capacity = bytes;
    behaviour.failsWhenFull = fails;
    return behaviour;
}
} // namespace

// A state given in pieces of any size, by a stream that tells its size or
// not, and one whose size overstates its data, restores exactly as given whole.
TEST (StateStream, AStateGivenInPiecesRestoresAsTheSameStateGivenWhole)
{
    const auto state = componentState ("maximum-b1fe986", true);
    const auto whole = load (state, {});
    ASSERT_EQ (whole.result, kResultOk);

    // The state moves most values and Bypass away from a new instance's, so
    // that a state lost on the way shows.
    ASSERT_GE (numDifferent (whole.values, load ({}, {}).values), 40);

    const StreamBehaviour behaviours[] {
        pieces (1),
        pieces (7),
        pieces (1000),
        pieces (state.size() - 1),
        randomPieces (300, 17),
        overstated ({}, 1),
        overstated ({}, 5000),
        overstated (pieces (7), 1),
        overstated (randomPieces (1000, 5), 100000),
        pieces (1, false),
        pieces (7, false),
        pieces (4097, false),
        randomPieces (5000, 3, false),
        withoutCounts ({}),
    };

    for (const auto& behaviour : behaviours)
    {
        SCOPED_TRACE (behaviour.describe());
        const auto loaded = load (state, behaviour);
        EXPECT_EQ (loaded.result, kResultOk);
        EXPECT_EQ (numDifferent (loaded.values, whole.values), 0);
        EXPECT_TRUE (sameBytes (loaded.save, whole.save));
    }
}

// Every state from the plug-in's history, Bypass off and on, restores in
// pieces as whole, and saves again exactly the bytes it saved then.
TEST (StateStream, StatesFromHistoryRestoreInPiecesAndSaveTheSameBytes)
{
    int numFixtures = 0;

    for (const auto& entry : std::filesystem::directory_iterator (savedStates))
    {
        if (entry.path().extension() != ".state")
            continue;

        ++numFixtures;
        const auto fixture = entry.path().stem().string();
        const auto nextSave = fileBytes (savedStates / (fixture + ".next-save"));

        for (const auto bypassed : { false, true })
        {
            SCOPED_TRACE (fixture + (bypassed ? ", bypassed" : ""));
            const auto state = componentState (fixture, bypassed);
            const auto whole = load (state, {});
            EXPECT_TRUE (sameBytes (whole.save, nextSave + privatetrailer::write (bypassed)));

            const auto inPieces = load (state, randomPieces (64, (std::uint32_t) numFixtures));
            EXPECT_EQ (inPieces.result, kResultOk);
            EXPECT_EQ (numDifferent (inPieces.values, whole.values), 0);
            EXPECT_TRUE (sameBytes (inPieces.save, whole.save));
        }
    }

    EXPECT_GE (numFixtures, 15);
}

// A save taken in pieces is the whole save; one the stream stops taking, or
// fails to take, is reported as not made.
TEST (StateStream, ASaveIsWrittenWholeInPiecesOrReportedAsFailed)
{
    auto& instance = newInstance();
    const auto state = componentState ("maximum-b1fe986", true);
    ASSERT_EQ (instance.setState (state.data(), state.size()), kResultOk);

    const auto whole = instance.getState();
    ASSERT_EQ (whole.result, kResultOk);
    const auto size = whole.bytes.size();

    const struct
    {
        StreamBehaviour behaviour;
        bool written;
    } cases[] {
        { pieces (1), true },
        { pieces (100), true },
        { pieces (1000), true },
        { randomPieces (300, 9), true },
        { withoutCounts ({}), true },
        { fullAfter (size, false), true },
        { fullAfter (0, false), false },
        { fullAfter (1000, false), false },
        { fullAfter (size - 1, false), false },
        { fullAfter (0, true), false },
        { fullAfter (1000, true), false },
        { [&] { auto b = fullAfter (1000, false); b.maxPiece = 7; return b; }(), false },
    };

    for (const auto& [behaviour, written] : cases)
    {
        SCOPED_TRACE (behaviour.describe());
        const auto save = instance.getState (behaviour);

        if (written)
        {
            EXPECT_EQ (save.result, kResultOk);
            EXPECT_TRUE (sameBytes (save.bytes, whole.bytes));
        }
        else
        {
            EXPECT_EQ (save.result, kResultFalse);
            EXPECT_LT (save.bytes.size(), size);
        }
    }
}
