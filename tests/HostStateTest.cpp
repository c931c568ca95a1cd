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

// A state file as the host saves one, with the given text for the component
// state's encoded block.
juce::File writeHostState (const juce::File& file, const juce::String& encodedComponent)
{
    juce::XmlElement head ("VST3PluginState");
    head.createNewChildElement ("IComponent")->addTextElement (encodedComponent);

    juce::MemoryBlock data;
    juce::AudioProcessor::copyXmlToBinary (head, data);
    EXPECT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
    return file;
}

// What --load prints for an instance that kept its defaults.
juce::StringArray linesOfAFreshInstance()
{
    QBPlauvixAudioProcessor fresh;
    juce::StringArray lines;

    for (const auto* parameter : fresh.getParameters())
        lines.add (parameter->getName (1024) + "=" + parameter->getCurrentValueAsText());

    return lines;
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

// Each of these blobs once crashed or hung the host that loaded it.
TEST_F (HostState, HostileBlobsInTheComponentStateLoadAsNothingAndTheHostCarriesOn)
{
    const std::string declaration ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> ");
    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "30,000 levels of nesting", stateblobs::makeNestedBlob (30000) },
        { "an instruction followed by text", stateblobs::makeRawBlob (declaration + "<PARAMETERS><?x?>a</PARAMETERS>") },
        { "a block attribute of negative size",
          stateblobs::makeRawBlob (declaration + "<PARAMETERS><PARAM id=\"width\" base64:value=\"-5.\"/></PARAMETERS>") },
        { "a block size ended by a reference past U+10FFFF",
          stateblobs::makeRawBlob (declaration + "<PARAMETERS><PARAM id=\"width\" base64:value=\"-1&#x40000000;\"/></PARAMETERS>") },
        { "a '<' in a value after a name outside ASCII",
          stateblobs::makeRawBlob (declaration + "<PARAMETERS><a><b\xc3\xa9 x=\"<?\?>y\"/></a></PARAMETERS>") },
        { "30,000 tags in a value after a name outside ASCII",
          stateblobs::makeRawBlob (declaration + "<PARAMETERS><a \xc3\xa9=\"" + stateblobs::repeated ("<b>", 30000) + "\"></a></PARAMETERS>") },
    };

    const auto expected = linesOfAFreshInstance();

    for (const auto& [description, blob] : cases)
    {
        SCOPED_TRACE (description);
        const auto file = writeHostState (folder.getChildFile ("state.bin"), blob.toBase64Encoding());

        const auto load = runHost ({ "state", pluginPath, "--load", file.getFullPathName() }, juce::ChildProcess::wantStdOut, 30000);
        ASSERT_TRUE (load.finished) << "still running after 30 s";
        EXPECT_EQ (load.exitCode, 0);

        const auto lines = load.getLines();
        ASSERT_EQ (lines.size(), numParameters + 1) << load.output;

        for (int i = 0; i < numParameters; ++i)
            EXPECT_EQ (lines[i], expected[i]);
    }
}

// The state file's own XML is read by the plug-in's reader, and JUCE's parser
// only ever sees that tree written out again.
TEST_F (HostState, LoadRefusesAStateFileWhoseOwnXmlCannotBeParsedSafely)
{
    const std::string declaration ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> ");
    const std::pair<const char*, std::string> cases[] {
        { "30,000 levels of nesting", declaration + "<VST3PluginState>" + stateblobs::repeated ("<a>", 30000)
                                           + stateblobs::repeated ("</a>", 30000) + "</VST3PluginState>" },
        { "a '<' in a value after a name outside ASCII", declaration + "<VST3PluginState><a><b\xc3\xa9 x=\"<?\?>y\"/></a></VST3PluginState>" },
        { "a name outside ASCII", declaration + "<VST3PluginState><b\xc3\xa9/></VST3PluginState>" },
        { "text after the root", declaration + "<VST3PluginState/><?x?>a" },
    };

    for (const auto& [description, xml] : cases)
    {
        SCOPED_TRACE (description);
        const auto blob = stateblobs::makeRawBlob (xml);
        const auto file = folder.getChildFile ("state.bin");
        ASSERT_TRUE (file.replaceWithData (blob.getData(), blob.getSize()));

        const auto load = runHost ({ "state", pluginPath, "--load", file.getFullPathName() },
                                   juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr, 30000);
        ASSERT_TRUE (load.finished) << "still running after 30 s";
        EXPECT_EQ (load.exitCode, 1) << load.output;
        EXPECT_TRUE (load.output.contains ("is not a state that can be loaded")) << load.output;
        EXPECT_FALSE (load.output.contains ("=")) << load.output;  // no parameter printed
    }
}

// The host sizes a block from the number before the '.' of its encoded text.
TEST_F (HostState, LoadRefusesAStateFileWhoseEncodedSizeFieldIsMalformed)
{
    for (const auto* encoded : { "-5.", "-5.AAAA", "2000000000.AAAA", "9.AAAA", "1e9.AAAA", " 5.AAAAAAAA" })
    {
        SCOPED_TRACE (encoded);
        const auto file = writeHostState (folder.getChildFile ("state.bin"), encoded);

        const auto load = runHost ({ "state", pluginPath, "--load", file.getFullPathName() });
        ASSERT_TRUE (load.finished);
        EXPECT_EQ (load.exitCode, 1) << load.output;
        EXPECT_TRUE (load.output.contains ("size field")) << load.output;
        EXPECT_TRUE (load.output.contains (file.getFullPathName())) << load.output;
        EXPECT_FALSE (load.output.contains ("=")) << load.output;  // no parameter printed
    }

    // The largest size that the data can fill still loads.
    const auto file = writeHostState (folder.getChildFile ("state.bin"), "3.AAAA");
    const auto load = runHost ({ "state", pluginPath, "--load", file.getFullPathName() });
    ASSERT_TRUE (load.finished);
    EXPECT_EQ (load.exitCode, 0) << load.output;
}
