// Component states handed to the built VST3 module as a host hands over one
// it keeps in a project: the plug-in's own state followed by the wrapper's
// trailer (Bypass). Whatever the trailer holds, the plug-in's state restores
// as it would alone, and the host neither crashes, hangs nor runs out of
// memory.

#include "support/ComponentStates.h"
#include "support/HostProcess.h"
#include "support/HostStateFiles.h"
#include "support/StateBlobs.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

namespace
{
const juce::String pluginPath (PLAUVIX_VST3_PATH);
using componentstates::TreeBytes;
using hoststatefiles::linesAfterRestoring;
using hoststatefiles::printed;

// The host runs in an address space of this size, so that a state that asks
// for gigabytes shows as a failure here too rather than only on a host with
// less memory than this machine. Loading a state takes about 300 MB.
constexpr size_t addressSpaceLimit = size_t { 1 } << 30;

using HostComponentState = TempFolderTest;

// Loads the component state through plauvix-host's state file, as a host
// that keeps JUCE's VST3 state format hands it to the module.
ProcessResult loadComponentState (const juce::File& folder, const juce::MemoryBlock& componentState)
{
    const auto file = hoststatefiles::write (folder.getChildFile ("state.bin"),
                                             hoststatefiles::holding (componentState.toBase64Encoding()));
    return runHostWithin (addressSpaceLimit, { "state", pluginPath, "--load", file.getFullPathName() }, 30000);
}

juce::MemoryBlock stateAwayFromDefaults()
{
    QBPlauvixAudioProcessor processor;
    stateblobs::setAwayFromDefaults (processor, 16);
    return stateblobs::save (processor);
}

juce::MemoryBlock treeWithBypass (const TreeBytes& value)
{
    return TreeBytes().name ("JUCEPrivateData").count (1).name ("Bypass").bytes (value.get()).count (0).get();
}
} // namespace

// Each of these once crashed, hung or exhausted the host in the wrapper,
// before the plug-in saw its state.
TEST_F (HostComponentState, AHostileTrailerLeavesThePluginsStateToRestoreAsItWouldAlone)
{
    const auto state = stateAwayFromDefaults();
    const auto bypassOn = componentstates::privateTree (true);
    const auto trailerStart = state.getSize() + 8;   // where the tree begins after the zero bytes

    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "a size of 2^32 + 100", componentstates::withTrailer (state, bypassOn, (std::uint64_t { 1 } << 32) + 100) },
        { "a size of 2^64 - 1", componentstates::withTrailer (state, bypassOn, std::numeric_limits<std::uint64_t>::max()) },
        { "a size that leaves 7 of the 8 zero bytes", componentstates::withTrailer (state, bypassOn, trailerStart + bypassOn.getSize() - 7) },
        { "a size that reaches one byte before the data", componentstates::withTrailer (state, bypassOn, trailerStart + bypassOn.getSize() + 1) },
        { "2^31 - 1 properties", componentstates::withTrailer (state, TreeBytes().name ("JUCEPrivateData").count (0x7fffffff).get()) },
        { "a Bypass array of 2^31 - 1 elements", componentstates::withTrailer (state, treeWithBypass (TreeBytes().count (6).byte (7).count (0x7fffffff))) },
        { "a Bypass block of 2^31 - 1 bytes", componentstates::withTrailer (state, treeWithBypass (TreeBytes().count (0x7fffffff).byte (8))) },
        { "150,000 nested children", componentstates::withTrailer (state, componentstates::nestedTree (150000)) },
    };

    const auto expected = linesAfterRestoring (state, false);

    for (const auto& [description, componentState] : cases)
    {
        SCOPED_TRACE (description);
        const auto load = loadComponentState (folder, componentState);
        EXPECT_TRUE (load.exitCode.has_value()) << "still running after 30 s";
        EXPECT_EQ (load.exitCode, std::optional<int> (0)) << load.stderrText;
        EXPECT_EQ (printed (load), expected.joinIntoString ("\n"));
    }
}

// What the wrapper writes today restores as it always has: the plug-in's
// state, as saved by every earlier build, and Bypass on or off.
TEST_F (HostComponentState, StatesFromHistoryWrappedAsAHostKeepsThemRestoreWithBypass)
{
    const std::filesystem::path fixtureFolder (PLAUVIX_SAVED_STATES_DIR);
    int numFixtures = 0;

    for (const auto& entry : std::filesystem::directory_iterator (fixtureFolder))
    {
        if (entry.path().extension() != ".state")
            continue;

        juce::MemoryBlock state;
        ASSERT_TRUE (juce::File (entry.path().string()).loadFileAsData (state));
        ++numFixtures;

        for (const auto bypassed : { false, true })
        {
            SCOPED_TRACE (entry.path().filename().string() + (bypassed ? ", bypassed" : ""));
            const auto load = loadComponentState (folder, componentstates::withTrailer (state, componentstates::privateTree (bypassed)));
            ASSERT_TRUE (load.exitCode.has_value());
            EXPECT_EQ (*load.exitCode, 0) << load.stderrText;
            EXPECT_EQ (printed (load), linesAfterRestoring (state, bypassed).joinIntoString ("\n"));
        }
    }

    EXPECT_GE (numFixtures, 15);

    // A state without a trailer, as older wrappers wrote it.
    const auto state = stateAwayFromDefaults();
    const auto load = loadComponentState (folder, state);
    ASSERT_TRUE (load.exitCode.has_value());
    EXPECT_EQ (printed (load), linesAfterRestoring (state, false).joinIntoString ("\n"));
}

// The module's own save, Bypass on, loads into a new instance with Bypass on.
TEST_F (HostComponentState, BypassSavedThroughTheModuleComesBack)
{
    const auto save = runHost ({ "state", pluginPath, "--save", folder.getChildFile ("saved.bin").getFullPathName(),
                                 "--set", "Bypass=1", "--set", "Width=60" });
    ASSERT_TRUE (save.finished);
    ASSERT_EQ (save.exitCode, 0) << save.output;

    const auto load = runHost ({ "state", pluginPath, "--load", folder.getChildFile ("saved.bin").getFullPathName() },
                               juce::ChildProcess::wantStdOut);
    ASSERT_TRUE (load.finished);
    ASSERT_EQ (load.exitCode, 0) << load.output;
    EXPECT_TRUE (load.getLines().contains ("Bypass=On")) << load.output;
    EXPECT_TRUE (load.getLines().contains ("Width=60.00")) << load.output;
}
