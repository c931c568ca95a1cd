// Saves the plug-in's state through the built VST3 module with plauvix-host,
// loads it into a new instance there, and holds both ends against the
// processor run in this process.

#include "support/HostProcess.h"
#include "support/StateBlobs.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

namespace
{
const juce::String pluginPath (PLAUVIX_VST3_PATH);

using HostState = TempFolderTest;

// The component state inside the host's saved state (JUCE's VST3 host wraps
// each part in base64 under an XML head).
juce::MemoryBlock componentStateIn (const juce::File& savedState)
{
    juce::MemoryBlock saved, component;
    EXPECT_TRUE (savedState.loadFileAsData (saved));

    const auto head = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());

    if (head == nullptr || head->getChildByName ("IComponent") == nullptr)
    {
        ADD_FAILURE() << "no component state in " << savedState.getFullPathName();
        return {};
    }

    EXPECT_TRUE (component.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText()));
    return component;
}
} // namespace

TEST_F (HostState, SavedThroughTheModuleAndLoadedIntoANewInstanceEveryValueArrives)
{
    // Every parameter set away from its default, each through its own text.
    QBPlauvixAudioProcessor expected;
    stateblobs::setAwayFromDefaults (expected, 2024);

    juce::StringArray arguments { "state", pluginPath, "--save", folder.getChildFile ("state.bin").getFullPathName() };

    for (const auto* parameter : expected.getParameters())
        arguments.addArray ({ "--set", parameter->getName (1024) + "=" + parameter->getCurrentValueAsText() });

    const auto save = runHost (arguments);
    ASSERT_TRUE (save.finished);
    ASSERT_EQ (save.exitCode, 0) << save.output;

    // The component state begins with the plug-in's own blob.
    const auto component = componentStateIn (folder.getChildFile ("state.bin"));
    ASSERT_GT (component.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (component.getData()), 4), "VC2!");
    const auto length = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (component.getData(), 4));
    ASSERT_LT ((size_t) length + 9, component.getSize());
    EXPECT_EQ (component[(size_t) length + 8], 0);

    QBPlauvixAudioProcessor inProcess;
    stateblobs::restore (inProcess, component);
    EXPECT_EQ (stateblobs::rawValues (inProcess.getValueTreeState()), stateblobs::rawValues (expected.getValueTreeState()));

    const auto load = runHost ({ "state", pluginPath, "--load", folder.getChildFile ("state.bin").getFullPathName() },
                               juce::ChildProcess::wantStdOut);
    ASSERT_TRUE (load.finished);
    ASSERT_EQ (load.exitCode, 0) << load.output;

    const auto lines = load.getLines();
    ASSERT_EQ (lines.size(), numParameters + 1) << load.output;  // and the wrapper's bypass

    for (int i = 0; i < numParameters; ++i)
    {
        const auto* parameter = expected.getParameters()[i];
        EXPECT_EQ (lines[i], parameter->getName (1024) + "=" + parameter->getCurrentValueAsText());
    }

    EXPECT_TRUE (lines[numParameters].startsWith ("Bypass=")) << lines[numParameters];
}

TEST_F (HostState, RefusesCallsWithoutExactlyOneOfSaveAndLoad)
{
    const auto file = folder.getChildFile ("state.bin").getFullPathName();

    const juce::StringArray cases[] {
        { "state", pluginPath },
        { "state", pluginPath, "--save", file, "--load", file },
        { "state", pluginPath, "--load", file, "--set", "Mix=50" },
    };

    for (const auto& arguments : cases)
    {
        const auto run = runHost (arguments);
        EXPECT_TRUE (run.finished);
        EXPECT_EQ (run.exitCode, 2) << arguments.joinIntoString (" ") << "\n" << run.output;
    }
}
