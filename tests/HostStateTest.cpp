// Saves the plug-in's state through the built VST3 module with plauvix-host,
// loads it into a new instance there, and holds both ends against the
// processor run in this process.

#include "StateFileReader.h"
#include "XmlDocumentReader.h"
#include "support/ComponentStates.h"
#include "support/HostProcess.h"
#include "support/HostStateFiles.h"
#include "support/SavedValueTexts.h"
#include "support/StateBlobs.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <tuple>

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
    return hoststatefiles::write (file, hoststatefiles::holding (encodedComponent));
}

// What --load prints for an instance that kept its defaults.
juce::StringArray linesOfAFreshInstance()
{
    return hoststatefiles::linesPrintedFor (QBPlauvixAudioProcessor());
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

namespace
{
// A state file's XML as JUCE's VST3 host writes it, with its two parts.
juce::MemoryBlock hostStateHolding (const juce::MemoryBlock& component, const juce::MemoryBlock& controller)
{
    return hoststatefiles::holding (component.toBase64Encoding(), controller.toBase64Encoding());
}

std::string textOf (const juce::MemoryBlock& file)
{
    return std::string (static_cast<const char*> (file.getData()) + 8, file.getSize() - 9);
}

// The host with an address space far beyond what loading any state takes.
ProcessResult loadWithinOneGigabyte (const juce::File& file)
{
    return runHostWithin (size_t { 1 } << 30, { "state", pluginPath, "--load", file.getFullPathName() });
}
} // namespace

// JUCE's VST3 host is handed a fresh state holding only the two parts it
// reads, however the file holds them: never the file's own XML, whose
// escaped rewrite JUCE's parser would read in time growing with its square.
TEST_F (HostState, AStateFileIsHandedOverAsTheTwoPartsJucesHostReadsFromIt)
{
    QBPlauvixAudioProcessor processor;
    stateblobs::setAwayFromDefaults (processor, 16);
    const auto component = stateblobs::save (processor);
    const auto controller = stateblobs::makeRawBlob ("controller");
    const auto saved = hostStateHolding (component, controller);

    const auto savedText = textOf (saved);
    const auto declaration = savedText.substr (0, savedText.find ("<VST3PluginState>"));
    const auto rootEnd = declaration.size() + std::strlen ("<VST3PluginState");
    const auto c = component.toBase64Encoding().toStdString();
    const auto e = controller.toBase64Encoding().toStdString();
    const auto dot = c.find ('.');

    const std::pair<const char*, std::string> cases[] {
        { "the file as the host saves it", savedText },
        { "1,040,000 quotes in an attribute of the root",
          savedText.substr (0, rootEnd) + " a='" + std::string (1040000, '"') + "'" + savedText.substr (rootEnd) },
        { "another root, the parts' names in other cases among other elements, comments and text",
          declaration + "<Project v=\"2\"><!-- x --><Other>1.AA</Other> text <icomponent>" + c + "</icomponent>\n<IEDITCONTROLLER>"
              + e + "</IEDITCONTROLLER><IComponent>-5.</IComponent><a><IEditController>1.</IEditController></a></Project>" },
        { "a part's text in pieces: in a child, a CDATA section and references",
          declaration + "<VST3PluginState><IEditController>" + e + "</IEditController><IComponent><size>" + c.substr (0, dot)
              + "</size>&#46;<![CDATA[" + c.substr (dot + 1, 10) + "]]>" + c.substr (dot + 11) + "</IComponent></VST3PluginState>" },
    };

    for (const auto& [description, text] : cases)
    {
        SCOPED_TRACE (description);
        const auto file = stateblobs::makeRawBlob (text);
        const auto handedOver = StateFileReader::read (file);

        EXPECT_TRUE (handedOver.refusal.isEmpty()) << handedOver.refusal;
        EXPECT_LE (handedOver.state.getSize(), file.getSize());
        EXPECT_EQ (handedOver.state, saved) << "handed over " << handedOver.state.getSize() << " bytes";
    }
}

// JUCE's VST3 host reads the first IComponent and IEditController right under
// any root, ignoring case, and sizes a block from the number before the '.'
// of all the text inside before it reads the rest.
TEST_F (HostState, LoadRefusesExactlyThePartsJucesHostWouldSizeBeyondTheirData)
{
    const std::string declaration ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> ");
    const std::tuple<const char*, std::string, bool> cases[] {
        { "a gigabyte under another root", "<X><IComponent>1000000000.</IComponent></X>", true },
        { "a negative size", "<X><IComponent>-5.</IComponent></X>", true },
        { "a negative controller size", "<X><IEditController>-5.</IEditController></X>", true },
        { "names in lower case", "<x><icomponent>2000000000.AAAA</icomponent></x>", true },
        { "the size in a child", "<X><IComponent><a>-5</a>.AAAA</IComponent></X>", true },
        { "a part below the root's children, which JUCE never reads", "<X><a><IComponent>-5.</IComponent></a></X>", false },
        { "a second part, which JUCE never reads", "<X><IComponent>no block</IComponent><IComponent>-5.</IComponent></X>", false },
    };

    const auto defaults = linesOfAFreshInstance();

    for (const auto& [description, xml, refused] : cases)
    {
        SCOPED_TRACE (description);
        const auto blob = stateblobs::makeRawBlob (declaration + xml);
        const auto file = folder.getChildFile ("state.bin");
        ASSERT_TRUE (file.replaceWithData (blob.getData(), blob.getSize()));

        const auto load = loadWithinOneGigabyte (file);
        ASSERT_TRUE (load.exitCode.has_value()) << "still running after 60 s";

        if (refused)
        {
            EXPECT_EQ (*load.exitCode, 1) << load.stderrText;
            EXPECT_TRUE (load.stderrText.contains (file.getFullPathName() + " is not a state that can be loaded: the size field"))
                << load.stderrText;
            EXPECT_EQ (load.stdoutText, "");
        }
        else
        {
            EXPECT_EQ (*load.exitCode, 0) << load.stderrText;
            const auto lines = juce::StringArray::fromLines (load.stdoutText);
            ASSERT_EQ (lines.size(), numParameters + 1) << load.stdoutText << load.stderrText;

            for (int i = 0; i < numParameters; ++i)
                EXPECT_EQ (lines[i], defaults[i]);
        }
    }
}

namespace
{
// A file of the given size that begins as a state file does, with a blob's
// header whose length runs to its end, and is a hole after that: it takes
// no room on the disk.
juce::File sparseStateFile (const juce::File& file, std::uintmax_t size)
{
    hoststatefiles::write (file, stateblobs::makeRawBlob ({}, (juce::int64) size - 9));
    std::filesystem::resize_file (file.getFullPathName().toStdString(), size);
    return file;
}
} // namespace

// No state file the host can need is longer than JUCE's host writes when both
// its parts hold the longest component state the plug-in restores. A longer
// file is refused before it is read, so the host never holds it in memory,
// even in an address space far smaller than the file; the read of a file
// that says nothing of its size stops there too.
TEST_F (HostState, LoadRefusesUnreadAFileLongerThanTheLongestStateFile)
{
    const auto maxSize = StateFileReader::maxFileSize();
    const std::pair<const char*, juce::File> cases[] {
        { "2 GiB, too long for any plug-in format's host, which takes a state's size as an int",
          sparseStateFile (folder.getChildFile ("2GiB.bin"), (std::uintmax_t) std::numeric_limits<int>::max() + 1) },
        { "1.5 GB", sparseStateFile (folder.getChildFile ("1.5GB.bin"), 1500000000) },
        { "one byte longer than the longest state file", sparseStateFile (folder.getChildFile ("longest+1.bin"), maxSize + 1) },
        { "a device that never ends, whose size reads as 0", juce::File ("/dev/zero") },
    };

    for (const auto& [description, file] : cases)
    {
        SCOPED_TRACE (description);
        const auto load = loadWithinOneGigabyte (file);
        ASSERT_TRUE (load.exitCode.has_value()) << "still running after 60 s";
        EXPECT_EQ (*load.exitCode, 1) << load.stderrText;
        EXPECT_TRUE (load.stderrText.contains (file.getFullPathName() + " is not a state that can be loaded: it is longer than the "
                                               + juce::String (maxSize) + " bytes of the longest state file the host can need"))
            << load.stderrText;
        EXPECT_EQ (load.stdoutText, "");
    }
}

// The longest state file itself loads: each part holds the plug-in's largest
// blob (the reader's megabyte of text, more than a restore takes) followed by
// the wrapper's trailer.
TEST_F (HostState, TheLongestStateFileLoads)
{
    const auto blob = stateblobs::makeStateOfTextSize (XmlDocumentReader::Limits{}.maxTextBytes);
    const auto componentState = componentstates::withTrailer (blob, componentstates::privateTree (true));
    const auto file = hoststatefiles::write (folder.getChildFile ("state.bin"), hostStateHolding (componentState, componentState));
    ASSERT_EQ ((size_t) file.getSize(), StateFileReader::maxFileSize());

    const auto load = loadWithinOneGigabyte (file);
    ASSERT_TRUE (load.exitCode.has_value()) << "still running after 60 s";
    EXPECT_EQ (*load.exitCode, 0) << load.stderrText;
    EXPECT_EQ (hoststatefiles::printed (load), hoststatefiles::linesAfterRestoring (blob, true).joinIntoString ("\n"));
}

namespace
{
// A state as another host may keep it: the plug-in's save with an attribute of
// the host's own on the root.
juce::MemoryBlock withAttributeOnTheRoot (const juce::MemoryBlock& blob, int length)
{
    const auto root = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());

    if (root == nullptr)
        throw std::runtime_error ("not a state");

    root->setAttribute ("note", juce::String::repeatedString ("n", length));
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*root, state);
    return state;
}

juce::StringPairArray rootAttributesOf (const juce::MemoryBlock& blob)
{
    juce::StringPairArray attributes;

    if (const auto root = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()))
        for (int i = 0; i < root->getNumAttributes(); ++i)
            attributes.set (root->getAttributeName (i), root->getAttributeValue (i));

    return attributes;
}
} // namespace

// Every state the plug-in takes goes through a state file into the module,
// and so does the module's own save of it, right after the restore and once
// every parameter has moved to its longest text: each arrives as the plug-in
// restores it in this process.
TEST_F (HostState, EveryStateThePluginTakesGoesThroughAStateFileAndBack)
{
    QBPlauvixAudioProcessor source;
    stateblobs::setAwayFromDefaults (source, 16);

    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "a save with an attribute of 850,000 characters on its root", withAttributeOnTheRoot (stateblobs::save (source), 850000) },
        { "the largest state the plug-in takes", stateblobs::makeStateOfTextSize (stateblobs::largestStateTextTaken()) },
    };

    for (const auto& [description, state] : cases)
    {
        SCOPED_TRACE (description);
        QBPlauvixAudioProcessor processor;
        ASSERT_TRUE (stateblobs::takes (processor, state));
        const auto savedAtOnce = stateblobs::save (processor);
        EXPECT_TRUE (rootAttributesOf (savedAtOnce) == rootAttributesOf (state));
        ASSERT_EQ (savedvaluetexts::moveToLongestValueTexts (processor.getValueTreeState()), numParameters);

        const std::pair<const char*, juce::MemoryBlock> pluginStates[] {
            { "the state", state },
            { "its save", savedAtOnce },
            { "its save with every parameter at its longest text", stateblobs::save (processor) },
        };

        for (const auto& [which, pluginState] : pluginStates)
        {
            SCOPED_TRACE (which);
            const auto componentState = componentstates::withTrailer (pluginState, componentstates::privateTree (true));
            const auto load = loadWithinOneGigabyte (writeHostState (folder.getChildFile ("state.bin"), componentState.toBase64Encoding()));
            ASSERT_TRUE (load.exitCode.has_value()) << "still running after 60 s";
            EXPECT_EQ (*load.exitCode, 0) << load.stderrText;
            EXPECT_EQ (hoststatefiles::printed (load), hoststatefiles::linesAfterRestoring (pluginState, true).joinIntoString ("\n"));
        }
    }
}
