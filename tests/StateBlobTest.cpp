// The state blob: its layout, round trips, the blobs a restore accepts and
// what they set, and the blobs it refuses.

#include "support/ProcessorHarness.h"
#include "support/ScopedLocale.h"
#include "support/StateBlobs.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <set>

using namespace stateblobs;

namespace
{
const juce::String declaration ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

juce::uint32 readLittleEndian (const juce::MemoryBlock& blob, size_t offset)
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (blob.getData()) + offset);
}

int indexOf (const juce::String& id)
{
    for (int i = 0; i < numParameters; ++i)
        if (parameterSpecs()[(size_t) i].id == id)
            return i;

    ADD_FAILURE() << "no parameter " << id;
    return 0;
}

// A processor whose parameters all sit away from their defaults, so that any
// reset to a default, any change and any notification shows.
std::unique_ptr<QBPlauvixAudioProcessor> makeUnusualInstance()
{
    auto processor = processorharness::makePrepared (2, 48000.0, 256);
    setAwayFromDefaults (*processor, 7);
    return processor;
}

void expectSnapshotFollowsParameters (QBPlauvixAudioProcessor& processor)
{
    EXPECT_EQ (snapshotValues (processor), rawValues (processor.getValueTreeState()));
}

// Some blobs below once made the restore run for ever, or for minutes; each
// restore fails the run rather than hang it.
void restoreWatched (QBPlauvixAudioProcessor& processor, const juce::MemoryBlock& blob, const juce::String& description)
{
    const Watchdog watchdog ("restoring the blob with " + description.toStdString(), std::chrono::seconds (10));
    processor.setStateInformation (blob.isEmpty() ? nullptr : blob.getData(), (int) blob.getSize());
}

const std::string declarationAndSpace ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> ");

juce::MemoryBlock rootHolding (const std::string& inside)
{
    return makeRawBlob (declarationAndSpace + "<PARAMETERS>" + inside + "</PARAMETERS>");
}
} // namespace

TEST (StateBlobLayout, NewInstanceWritesMagicLengthOneLineTreeAndZeroByte)
{
    QBPlauvixAudioProcessor processor;
    const auto blob = save (processor);

    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (blob.getData()), 4), "VC2!");
    EXPECT_EQ (readLittleEndian (blob, 0), 0x21324356u);
    EXPECT_EQ (readLittleEndian (blob, 4), blob.getSize() - 9);
    EXPECT_EQ (blob[blob.getSize() - 1], 0);

    const auto text = textOf (blob);
    EXPECT_TRUE (text.startsWith (declaration + " <PARAMETERS>")) << text.substring (0, 80);
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_EQ ((size_t) text.getNumBytesAsUTF8(), blob.getSize() - 9);

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 0);
    EXPECT_EQ (xml->getNumChildElements(), numParameters);

    // Each parameter exactly once, at its default, with nothing but id and value.
    std::set<juce::String> seen;

    for (auto* param : xml->getChildIterator())
    {
        EXPECT_EQ (param->getTagName(), "PARAM");
        ASSERT_EQ (param->getNumAttributes(), 2);
        EXPECT_EQ (param->getAttributeName (0), "id");
        EXPECT_EQ (param->getAttributeName (1), "value");

        const auto id = param->getStringAttribute ("id");
        EXPECT_TRUE (seen.insert (id).second) << id;
        EXPECT_FLOAT_EQ ((float) param->getDoubleAttribute ("value"), parameterSpecs()[(size_t) indexOf (id)].defaultValue) << id;
    }

    EXPECT_EQ ((int) seen.size(), numParameters);
}

// The value-tree state's timer never runs here (no message loop), so only the
// flush inside the save can have put these values into the tree.
TEST (StateBlobRoundTrip, SaveRightAfterAChangeHoldsTheNewValue)
{
    QBPlauvixAudioProcessor processor;
    processorharness::setRaw (processor, "midVol", -7.5f);
    processorharness::setRaw (processor, "rightFilterFreq3", 2500.0f);

    const auto xml = juce::parseXML (textOf (save (processor)));
    ASSERT_NE (xml, nullptr);

    EXPECT_FLOAT_EQ ((float) xml->getChildByAttribute ("id", "midVol")->getDoubleAttribute ("value"), -7.5f);
    EXPECT_FLOAT_EQ ((float) xml->getChildByAttribute ("id", "rightFilterFreq3")->getDoubleAttribute ("value"), 2500.0f);
}

TEST (StateBlobRoundTrip, FreshInstanceTakesEverySavedValueAndSavesTheSameBytes)
{
    for (const juce::int64 seed : { 1, 2, 3 })
    {
        SCOPED_TRACE (seed);
        QBPlauvixAudioProcessor source;
        setAwayFromDefaults (source, seed);
        const auto blob = save (source);

        auto target = processorharness::makePrepared (2, 44100.0, 512);
        restore (*target, blob);

        EXPECT_EQ (rawValues (target->getValueTreeState()), rawValues (source.getValueTreeState()));
        expectSnapshotFollowsParameters (*target);
        EXPECT_EQ (save (*target), blob);
        EXPECT_EQ (save (source), blob);
    }
}

// Parameters that a partial blob leaves alone keep their values, and those
// values must reach the next blob too, not only the parameters.
TEST (StateBlobRoundTrip, ValuesKeptThroughAPartialRestoreReachTheNextBlob)
{
    auto processor = makeUnusualInstance();
    const auto before = rawValues (processor->getValueTreeState());

    restore (*processor, makeBlobFromXml ("<PARAMETERS><PARAM id=\"mix\" value=\"12.5\"/></PARAMETERS>"));

    QBPlauvixAudioProcessor fresh;
    restore (fresh, save (*processor));

    auto expected = before;
    expected[(size_t) ParameterIndex::mix] = 12.5f;
    EXPECT_EQ (rawValues (fresh.getValueTreeState()), expected);
}

namespace
{
struct Expected
{
    const char* id;
    float value;
};

struct AcceptedCase
{
    const char* description;
    juce::MemoryBlock blob;
    std::vector<Expected> changes;  // every other parameter keeps its value
};

std::vector<AcceptedCase> acceptedCases()
{
    const auto tree = [] (const juce::String& params) { return makeBlobFromXml ("<PARAMETERS>" + params + "</PARAMETERS>"); };
    const juce::String complete ("<PARAMETERS><PARAM id=\"width\" value=\"33\"/></PARAMETERS>");

    return {
        { "a subset of the elements", tree ("<PARAM id=\"midVol\" value=\"-6\"/><PARAM id=\"mix\" value=\"50\"/>"),
          { { "midVol", -6.0f }, { "mix", 50.0f } } },
        { "no elements at all", tree (""), {} },
        { "an element without value", tree ("<PARAM id=\"leftPan\"/><PARAM id=\"midFilterQ2\"/>"),
          { { "leftPan", -100.0f }, { "midFilterQ2", 0.7f } } },
        { "the root in other case", makeBlobFromXml ("<parameters><PARAM id=\"output\" value=\"-3\"/></parameters>"),
          { { "output", -3.0f } } },
        { "no XML declaration", makeBlob ("<PARAMETERS><PARAM id=\"input\" value=\"4\"/></PARAMETERS>"),
          { { "input", 4.0f } } },
        { "values above and below the range",
          tree ("<PARAM id=\"mix\" value=\"1000\"/><PARAM id=\"width\" value=\"-5\"/><PARAM id=\"rightFilterFreq2\" value=\"1e30\"/>"),
          { { "mix", 100.0f }, { "width", 0.0f }, { "rightFilterFreq2", 20000.0f } } },
        { "values between steps",
          tree ("<PARAM id=\"midDistColor\" value=\"2.4\"/><PARAM id=\"leftCompressType\" value=\"1.6\"/>"
                "<PARAM id=\"midPhase\" value=\"0.7\"/><PARAM id=\"midVol\" value=\"1.234\"/>"),
          { { "midDistColor", 2.0f }, { "leftCompressType", 2.0f }, { "midPhase", 1.0f }, { "midVol", 1.23f } } },
        { "text that is not a number",
          tree ("<PARAM id=\"midVol\" value=\"loud\"/><PARAM id=\"leftFilterFreq1\" value=\"\"/><PARAM id=\"output\" value=\"0x10\"/>"),
          { { "midVol", 0.0f }, { "leftFilterFreq1", 19.0f }, { "output", 0.0f } } },
        // Defaults that 0 would not give, and a value whose default is 0.
        { "NaN in any spelling",
          tree ("<PARAM id=\"mix\" value=\"nan\"/><PARAM id=\"midFilterQ2\" value=\"-nan\"/>"
                "<PARAM id=\"leftPan\" value=\"NaN\"/><PARAM id=\"midVol\" value=\" NAN(1) \"/>"),
          { { "mix", 100.0f }, { "midFilterQ2", 0.7f }, { "leftPan", -100.0f }, { "midVol", 0.0f } } },
        // However large the exponent, a number beyond the range clamps to it;
        // the framework's conversion wrapped some exponents round to small ones.
        { "exponents beyond any double",
          tree ("<PARAM id=\"midVol\" value=\"1e9999999999\"/><PARAM id=\"input\" value=\"1e4294967297\"/>"
                "<PARAM id=\"output\" value=\"-1e400\"/><PARAM id=\"midPan\" value=\"-1e-4294967297\"/>"
                "<PARAM id=\"rightPan\" value=\"1e99999999999999999999999999999\"/><PARAM id=\"width\" value=\"0.0e99999999999\"/>"),
          { { "midVol", 24.0f }, { "input", 24.0f }, { "output", -24.0f }, { "midPan", 0.0f }, { "rightPan", 100.0f }, { "width", 0.0f } } },
        { "many digits, a sign, white space and a unit",
          tree ("<PARAM id=\"midVol\" value=\" +1.2500000000000000000000000000001dB\"/>"
                "<PARAM id=\"leftPan\" value=\"&#9;-0000000000000000000000000050.5e-0\"/>"),
          { { "midVol", 1.25f }, { "leftPan", -50.5f } } },
        { "infinities", tree ("<PARAM id=\"midPan\" value=\"inf\"/><PARAM id=\"rightPan\" value=\"-inf\"/>"),
          { { "midPan", 100.0f }, { "rightPan", -100.0f } } },
        { "unknown ids, elements without id and extra attributes and children",
          tree ("<PARAM id=\"volume\" value=\"3\"/><PARAM value=\"3\"/>"
                "<PARAM id=\"leftVol\" value=\"5\" colour=\"red\"><PARAM id=\"rightVol\" value=\"5\"/></PARAM>"),
          { { "leftVol", 5.0f } } },
        // The value-tree state links children by their id alone, whatever their tag.
        { "an element of another tag naming a parameter", tree ("<KNOB id=\"midVol\" value=\"3\"/>"),
          { { "midVol", 3.0f } } },
        { "an id twice: the later element wins", tree ("<PARAM id=\"sync\" value=\"0\"/><PARAM id=\"sync\" value=\"1\"/>"),
          { { "sync", 1.0f } } },
        { "a length field beyond the data, text complete", makeBlob (declaration + " " + complete, 100000),
          { { "width", 33.0f } } },
        // The deepest nesting taken: the root and 15 levels inside it.
        { "elements nested 16 deep", rootHolding ("<PARAM id=\"midVol\" value=\"-6\"/>" + repeated ("<a>", 15) + repeated ("</a>", 15)),
          { { "midVol", -6.0f } } },
        // Markup that is only text must not count as nesting.
        { "escaped tags in attribute values, tags in comments and CDATA",
          rootHolding ("<!-- " + repeated ("<a>", 1000) + " -->"
                       "<PARAM id=\"midVol\" value=\"-6\" note=\"" + repeated ("&lt;a>", 1000) + "\" other='\"&lt;b>\"'/>"
                       "<![CDATA[" + repeated ("<a><?x?>", 1000) + "]]>"),
          { { "midVol", -6.0f } } },
        { "references in values and text",
          rootHolding ("<PARAM id=\"mix\" value=\"5&#48;\" note=\"&amp;&lt;&gt;&quot;&apos;&#x41;&#x10FFFF;\"/>a &amp; b"),
          { { "mix", 50.0f } } },
        { "a value made of references", rootHolding ("<PARAM id=\"mix\" value=\"&#50;&#x35;&#46;&#53;\"/>"),
          { { "mix", 25.5f } } },
        { "comments before, in and after the root",
          makeRawBlob (declarationAndSpace + "<!-- c --><PARAMETERS><!-- a --><PARAM id=\"mix\" value=\"25\"/></PARAMETERS><!-- b --> "),
          { { "mix", 25.0f } } },
        // Instructions are read past wherever XML allows them.
        { "instructions with text around them, and before and after the root",
          makeRawBlob (declarationAndSpace + "<?pi?><PARAMETERS><?x?>a<PARAM id=\"width\" value=\"20\"><?pi?>x</PARAM>"
                       "<?pi?>x<?pi?></PARAMETERS><?x?>"),
          { { "width", 20.0f } } },
        // Names and text outside ASCII read the same in every locale.
        { "names and values outside ASCII",
          rootHolding ("<a><b\xc3\xa9 x=\"&lt;?\?&gt;y\"/></a><PARAM id=\"mix\" value=\"25\" caf\xc3\xa9=\"\xc2\xa0\xe3\x80\x80&#160;\xf0\x9f\x8e\x9b\"/>"
                       "<\xe6\x97\xa5\xc2\xb7/>"),
          { { "mix", 25.0f } } },
        // A text node is no level of nesting.
        { "text at the deepest level", rootHolding (repeated ("<a>", 15) + "x" + repeated ("</a>", 15) + "<PARAM id=\"mix\" value=\"25\"/>"),
          { { "mix", 25.0f } } },
        { "a block attribute that its data fills", rootHolding ("<PARAM id=\"mix\" value=\"25\" base64:colour=\"3.AAAA\"/>"),
          { { "mix", 25.0f } } },
        // Without a '.' it is text, which a save writes with references.
        { "text named like a block attribute, holding '>'",
          rootHolding ("<PARAM id=\"mix\" value=\"25\" base64:note=\"2>AAAA\"/>"), { { "mix", 25.0f } } },
        { "text named like a block attribute, with references",
          rootHolding ("<PARAM id=\"mix\" value=\"25\" base64:note=\"2&gt;AAAA&#233;\"/>"), { { "mix", 25.0f } } },
        // With PARAMETERS, PARAM, id and value: the most different names taken.
        { "4,092 more names", rootHolding ("<PARAM id=\"mix\" value=\"25\"/>" + elementsWithNames (4092)),
          { { "mix", 25.0f } } },
        { "256 attributes in one element", rootHolding (elementWithAttributes ("PARAM id=\"mix\" value=\"25\"", 254)),
          { { "mix", 25.0f } } },
    };
}
} // namespace

TEST (StateBlobRestore, SetsOnlyTheNamedParametersWithNotificationsAndTheSnapshotFollows)
{
    for (const auto& c : acceptedCases())
    {
        SCOPED_TRACE (c.description);
        auto processor = makeUnusualInstance();
        auto expected = rawValues (processor->getValueTreeState());

        for (const auto& change : c.changes)
            expected[(size_t) indexOf (change.id)] = change.value;

        NotificationCounter notifications (*processor);
        restoreWatched (*processor, c.blob, c.description);
        const auto actual = rawValues (processor->getValueTreeState());

        for (int i = 0; i < numParameters; ++i)
        {
            SCOPED_TRACE (parameterSpecs()[(size_t) i].id);
            EXPECT_TRUE (std::isfinite (actual[(size_t) i]));
            EXPECT_NEAR (actual[(size_t) i], expected[(size_t) i], 1.0e-4f);

            const auto named = std::any_of (c.changes.begin(), c.changes.end(),
                                            [i] (const Expected& e) { return indexOf (e.id) == i; });

            if (! named)
                EXPECT_EQ (notifications.getCount (i), 0);
            else
                EXPECT_GE (notifications.getCount (i), 1);
        }

        expectSnapshotFollowsParameters (*processor);
    }
}

// Whatever an accepted blob leaves in the tree, the next save writes in a form
// that the restore takes again.
TEST (StateBlobRestore, TheStateSavedAfterEachAcceptedBlobRestoresTheSame)
{
    for (const auto& c : acceptedCases())
    {
        SCOPED_TRACE (c.description);
        auto processor = makeUnusualInstance();
        restoreWatched (*processor, c.blob, c.description);

        auto other = processorharness::makePrepared (2, 48000.0, 256);
        setAwayFromDefaults (*other, 8);
        restoreWatched (*other, save (*processor), "the state saved after it");

        EXPECT_EQ (rawValues (other->getValueTreeState()), rawValues (processor->getValueTreeState()));
        EXPECT_EQ (save (*other), save (*processor));
    }
}

// A value the parameter takes only after snapping or rounding is saved as the
// parameter's value, whether or not the restore changed the parameter: an
// instance that held that value already once saved the blob's own text, and
// another instance the snapped value.
TEST (StateBlobRestore, AValueBetweenStepsIsSavedAsTheParametersValueWhateverItHeldBefore)
{
    struct Case { const char* id; const char* text; };
    const Case cases[] {
        { "midPhase", "0.7" },
        { "midVol", "1.234" },
        { "leftCompressType", "1.6" },
        { "midFilterFreq2", "1234.567" },
        { "mix", "nan" },
        { "width", "-5" },
        { "rightPan", "-1e400" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id + juce::String ("=") + c.text);
        const auto blob = rootHolding ("<PARAM id=\"" + std::string (c.id) + "\" value=\"" + c.text + "\"/>");

        // The value the parameter takes from the text.
        QBPlauvixAudioProcessor scratch;
        restore (scratch, blob);
        const auto taken = processorharness::raw (scratch, c.id);

        QBPlauvixAudioProcessor fresh, holding;
        processorharness::setRaw (holding, c.id, taken);
        ASSERT_EQ (processorharness::raw (holding, c.id), taken);
        processorharness::setRaw (fresh, c.id, taken == 0.0f ? 50.0f : 0.0f);

        // Saving writes the pending values into the trees, as the value-tree
        // state's timer would have long before a host restores.
        save (fresh);
        save (holding);

        restore (fresh, blob);
        restore (holding, blob);

        EXPECT_EQ (processorharness::raw (fresh, c.id), taken);
        EXPECT_EQ (save (fresh), save (holding));
    }
}

// Every changed value in the cases above differs from the unusual instance's,
// or the cases could not tell a restore from nothing.
TEST (StateBlobRestore, CasesChangeWhatTheyName)
{
    for (const auto& c : acceptedCases())
    {
        auto processor = makeUnusualInstance();

        for (const auto& change : c.changes)
            EXPECT_GT (std::abs (processorharness::raw (*processor, change.id) - change.value), 1.0e-3f)
                << c.description << ": " << change.id;
    }
}

TEST (StateBlobRestore, OtherCaseRootBecomesTheTreeTypeOfLaterBlobs)
{
    QBPlauvixAudioProcessor processor;
    restore (processor, makeBlobFromXml ("<parameters><PARAM id=\"output\" value=\"-3\"/></parameters>"));

    const auto text = textOf (save (processor));
    EXPECT_TRUE (text.startsWith (declaration + " <parameters>")) << text.substring (0, 80);

    QBPlauvixAudioProcessor fresh;
    restore (fresh, save (processor));
    EXPECT_FLOAT_EQ (processorharness::raw (fresh, "output"), -3.0f);
    EXPECT_EQ (rawValues (fresh.getValueTreeState()), rawValues (processor.getValueTreeState()));
}

namespace
{
struct RefusedCase
{
    juce::String description;
    juce::MemoryBlock blob;
};

juce::MemoryBlock withInt (juce::MemoryBlock blob, size_t offset, juce::uint32 value)
{
    value = juce::ByteOrder::swapIfBigEndian (value);
    blob.copyFrom (&value, (int) offset, sizeof (value));
    return blob;
}

juce::MemoryBlock randomBytes (juce::int64 seed, size_t size, const void* head = nullptr, size_t headSize = 0)
{
    juce::Random random (seed);
    juce::MemoryBlock blob (size);

    for (size_t i = 0; i < size; ++i)
        blob[i] = (char) random.nextInt (256);

    if (head != nullptr)
        blob.copyFrom (head, 0, headSize);

    return blob;
}

std::vector<RefusedCase> refusedCases()
{
    QBPlauvixAudioProcessor other;
    setAwayFromDefaults (other, 99);
    const auto valid = save (other);
    const auto length = valid.getSize() - 9;

    std::vector<RefusedCase> cases;

    for (size_t size = 0; size <= 8; ++size)
        cases.push_back ({ "the first " + juce::String ((int) size) + " bytes", juce::MemoryBlock (valid.getData(), size) });

    const auto cutData = juce::MemoryBlock (valid.getData(), valid.getSize() / 2);
    const auto tree = [] (const juce::String& root) { return makeBlobFromXml ("<" + root + "><PARAM id=\"mix\" value=\"1\"/></" + root + ">"); };

    const std::vector<RefusedCase> more {
        { "a null pointer", {} },
        { "magic in the other byte order", withInt (valid, 0, 0x56433221) },
        { "magic of another format", withInt (valid, 0, 0x21324357) },
        { "length 0", withInt (valid, 4, 0) },
        { "length -1", withInt (valid, 4, 0xffffffff) },
        { "the largest negative length", withInt (valid, 4, 0x80000000) },
        { "length beyond the data, which is cut off", cutData },
        { "XML cut off by the length field", withInt (valid, 4, (juce::uint32) length / 2) },
        { "XML cut off by one byte", withInt (valid, 4, (juce::uint32) length - 1) },
        { "only the declaration", makeBlob (declaration) },
        { "text that is not XML", makeBlob ("PARAMETERS mix=1") },
        { "an unclosed root", makeBlobFromXml ("<PARAMETERS><PARAM id=\"mix\" value=\"1\"/>") },
        { "a root named PARAM", makeBlobFromXml ("<PARAM id=\"mix\" value=\"1\"/>") },
        { "a root named PARAMETERSX", tree ("PARAMETERSX") },
        { "a root named PARAMETER", tree ("PARAMETER") },
        { "a root in another namespace", tree ("x:PARAMETERS") },
        { "a byte sequence that is not UTF-8 between elements",
          makeRawBlob ("<PARAMETERS><PARAM id=\"mix\" value=\"1\"/>\xc0 </PARAMETERS>") },
        { "bytes that are not UTF-8 in the declaration and the closing tag",
          makeRawBlob ("<?x" + std::string (120, '\xff') + "ml version=\"1.0\" encoding=\"UTF-8\"?> "
                       "<PARAMETERS><PARAM id=\"width\" value=\"33\"/></PARAMETER\xc0S>") },
        { "a byte sequence that is not UTF-8 in a value", makeRawBlob ("<PARAMETERS><PARAM id=\"mix\" value=\"1\xff\xff\"/></PARAMETERS>") },
        // Overlong forms, an encoded surrogate and a code point past U+10FFFF:
        // shapes a lenient check lets through, which the tree then cannot save
        // as it read them.
        { "an overlong encoding in a tag name",
          makeRawBlob ("<PARAMETERS><PARAM id=\"mix\" value=\"1\"/><PAR\xc0\xb2\xdf\x96" "d=\"width\" value=\"0\"/></PARAMETERS>") },
        { "an overlong three-byte encoding", makeRawBlob ("<PARAMETERS><PARAM id=\"mix\" value=\"1\"/>\xe0\x80\xaf</PARAMETERS>") },
        { "an encoded surrogate", makeRawBlob ("<PARAMETERS><PARAM id=\"mix\" value=\"1\"/>\xed\xa0\x80</PARAMETERS>") },
        { "a code point past U+10FFFF", makeRawBlob ("<PARAMETERS><PARAM id=\"mix\" value=\"1\"/>\xf4\x90\x80\x80</PARAMETERS>") },
        { "a sequence cut off at the end", makeRawBlob ("<PARAMETERS><PARAM id=\"mix\" value=\"1\"/></PARAMETERS>\xe2\x82") },
        { "an attribute twice in one element", makeBlobFromXml ("<PARAMETERS><PARAM id=\"mix\" value=\"1\" value=\"2\"/></PARAMETERS>") },
        { "a value attribute and a base64 one", makeBlobFromXml ("<PARAMETERS><PARAM id=\"mix\" value=\"1\" base64:value=\"2.AAAA\"/></PARAMETERS>") },
        { "random bytes", randomBytes (1, 300) },
        { "random bytes after the magic", randomBytes (2, 300, valid.getData(), 4) },
        { "random bytes after magic and length", randomBytes (3, 300, valid.getData(), 8) },
        // Each level of nesting costs the parser's recursion stack.
        { "elements nested 17 deep", makeNestedBlob (16) },
        { "1,000 levels of nesting", makeNestedBlob (1000) },
        { "100,000 levels of nesting", makeNestedBlob (100000) },
        { "1,000,000 levels of nesting", makeNestedBlob (1000000) },
        // The parser reads the name of a reference starting with '<' as elements.
        { "100,000 levels of nesting in a reference's name", rootHolding ("&" + repeated ("<a>", 100000) + ";") },
        { "an element in a reference's name", rootHolding ("&<PARAM id=\"mix\" value=\"1\"/>;") },
        { "an unterminated instruction", rootHolding ("<PARAM id=\"width\" value=\"20\"/><?pi x") },
        { "an instruction inside a tag", rootHolding ("<PARAM <?pi?> id=\"width\" value=\"20\"/>") },
        { "a comment inside a tag", rootHolding ("<PARAM <!-- a --> id=\"width\" value=\"20\"/>") },
        { "an end tag holding more than its name", rootHolding ("<PARAM id=\"width\" value=\"20\"></PARAM junk=\">") },
        { "text and deep nesting after the root",
          makeRawBlob (declarationAndSpace + "<PARAMETERS><PARAM id=\"width\" value=\"20\"/></PARAMETERS><?x?>a" + repeated ("<a>", 100000)) },
        { "a reference to an entity never declared", rootHolding ("<PARAM id=\"width\" value=\"20&x;\"/>") },
        { "a reference to no character", rootHolding ("<PARAM id=\"width\" value=\"20&#;\"/>") },
        // A '<' inside a value ends nothing in XML; a reader that took it for
        // markup could be sent round in circles or down thousands of levels.
        { "a '<' in a value after a name outside ASCII", rootHolding ("<a><b\xc3\xa9 x=\"<?\?>y\"/></a>") },
        { "30,000 tags in a value after a name outside ASCII",
          rootHolding ("<a \xc3\xa9=\"" + repeated ("<b>", 30000) + "\"></a>") },
        { "names that are no XML names", rootHolding ("<PARAM id=\"width\" value=\"20\" 1x=\"\"/>") },
        { "a name holding U+00A0", rootHolding ("<PARAM id=\"width\" value=\"20\" a\xc2\xa0" "b=\"\"/>") },
        { "a name holding U+3000", rootHolding ("<PARAM\xe3\x80\x80id=\"width\" value=\"20\"/>") },
        { "a document type with an entity",
          makeRawBlob (declarationAndSpace + "<!DOCTYPE PARAMETERS [<!ENTITY w \"20\">]>"
                       "<PARAMETERS><PARAM id=\"width\" value=\"&w;\"/></PARAMETERS>") },
        // The parser looks for a ';' through the rest of the text for each '&'.
        { "1,000,000 '&' that start no reference", rootHolding (std::string (1000000, '&')) },
        { "an '&' that starts no reference in a value", rootHolding ("<PARAM id=\"width\" value=\"2&0\"/>") },
        // A block attribute is "SIZE.DATA", and SIZE bytes are made before DATA is read.
        { "a block attribute of negative size", rootHolding ("<PARAM id=\"mix\" value=\"1\" base64:colour=\"-5.\"/>") },
        { "a block attribute larger than its data", rootHolding ("<PARAM id=\"mix\" value=\"1\" base64:colour=\"100000000.AAAA\"/>") },
        { "a block size written as a reference", rootHolding ("<PARAM id=\"mix\" value=\"1\" base64:colour=\"&#45;5.\"/>") },
        { "a block size with a reference past U+10FFFF", rootHolding ("<PARAM id=\"width\" base64:value=\"-1&#x40000000;\"/>") },
        { "the largest block size with such a reference",
          rootHolding ("<PARAM id=\"width\" base64:value=\"2147483647&#x40000000;\"/>") },
        { "a block size of ten digits", rootHolding ("<PARAM id=\"mix\" value=\"1\" base64:colour=\"0000000003.AAAA\"/>") },
        // The framework's pool of names shifts all it holds for each new one.
        { "4,093 more names", rootHolding ("<PARAM id=\"mix\" value=\"1\"/>" + elementsWithNames (4093)) },
        { "200,000 more names", rootHolding ("<PARAM id=\"mix\" value=\"1\"/>" + elementsWithNames (200000)) },
        { "257 attributes in one element", rootHolding (elementWithAttributes ("PARAM id=\"mix\" value=\"1\"", 255)) },
        // Blobs within every limit whose next save would not be: the restore
        // adds PARAM, id and value to the names, and the framework writes a
        // '"' as "&quot;", so 180 kB of them are saved as over a megabyte.
        { "4,096 names of its own, none of those a restore adds",
          makeRawBlob (declarationAndSpace + "<PARAMETERS>" + elementsWithNames (4095) + "</PARAMETERS>") },
        { "a value that its save writes six times as long",
          rootHolding ("<PARAM id=\"mix\" value=\"1\" note='" + std::string (180000, '"') + "'/>") },
        { "200,000 attributes in one element", rootHolding (elementWithAttributes ("PARAM id=\"mix\" value=\"1\"", 199998)) },
        // Saved at once it fits, but the values of its "0.0"s grow as the
        // parameters move: to 1,048,889 bytes of text at their longest.
        { "a state whose next save fits only until its parameters move", makeStateOfTextSize (1048185) },
        // A saved state is a few kilobytes; a megabyte of text is not one.
        { "more than a megabyte of text",
          rootHolding ("<PARAM id=\"mix\" value=\"1\" note=\"" + std::string (1u << 20, 'x') + "\"/>") },
    };

    cases.insert (cases.end(), more.begin(), more.end());
    return cases;
}
} // namespace

TEST (StateBlobRestore, RefusedBlobsChangeNothingAndNotifyNothing)
{
    for (const auto& c : refusedCases())
    {
        SCOPED_TRACE (c.description);
        auto processor = makeUnusualInstance();
        const auto valuesBefore = rawValues (processor->getValueTreeState());
        const auto snapshotBefore = snapshotValues (*processor);
        const auto blobBefore = save (*processor);

        NotificationCounter notifications (*processor);
        restoreWatched (*processor, c.blob, c.description);

        EXPECT_EQ (notifications.getTotal(), 0);
        EXPECT_EQ (rawValues (processor->getValueTreeState()), valuesBefore);
        EXPECT_EQ (snapshotValues (*processor), snapshotBefore);
        EXPECT_EQ (save (*processor), blobBefore);
    }
}

namespace
{
// A restore on a thread with a stack as small as some hosts give theirs.
class SmallStackRestore : public juce::Thread
{
public:
    SmallStackRestore (QBPlauvixAudioProcessor& processorToRestore, const juce::MemoryBlock& blobToRestore)
        : juce::Thread ("small-stack restore", 256 * 1024), processor (processorToRestore), blob (blobToRestore)
    {
    }

    void run() override   { restore (processor, blob); }

private:
    QBPlauvixAudioProcessor& processor;
    const juce::MemoryBlock& blob;
};

void restoreOnASmallStack (QBPlauvixAudioProcessor& processor, const juce::MemoryBlock& blob, const juce::String& description)
{
    const Watchdog watchdog ("restoring the blob with " + description.toStdString() + " on a small stack", std::chrono::seconds (10));
    SmallStackRestore thread (processor, blob);
    ASSERT_TRUE (thread.startThread());
    thread.waitForThreadToExit (-1);
}
} // namespace

// Before its fix, 10,000 levels overflowed a 256 kB stack many times over.
TEST (StateBlobRestore, DeepBlobsOnASmallStackChangeNothingAndTheDeepestTakenStillRestores)
{
    const std::pair<const char*, juce::MemoryBlock> refused[] {
        { "10,000 levels of nesting", makeNestedBlob (10000) },
        { "10,000 levels of nesting in a reference's name", rootHolding ("&" + repeated ("<a>", 10000) + ";") },
    };

    for (const auto& [description, blob] : refused)
    {
        SCOPED_TRACE (description);
        auto processor = makeUnusualInstance();
        const auto blobBefore = save (*processor);
        NotificationCounter notifications (*processor);

        restoreOnASmallStack (*processor, blob, description);

        EXPECT_EQ (notifications.getTotal(), 0);
        EXPECT_EQ (save (*processor), blobBefore);
    }

    auto processor = makeUnusualInstance();
    restoreOnASmallStack (*processor, makeNestedBlob (15), "elements nested 16 deep");
    EXPECT_FLOAT_EQ (processorharness::raw (*processor, "width"), 20.0f);
    expectSnapshotFollowsParameters (*processor);
}

// The framework's parser read name characters by the locale; the reader now
// takes a blob the same way whatever the host's locale is.
TEST (StateBlobRestore, NamesAndValuesOutsideAsciiRestoreTheSameInTheCAndAUtf8Locale)
{
    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "a name with a two-byte character", rootHolding ("<PARAM id=\"mix\" value=\"25\" caf\xc3\xa9=\"1\"/>") },
        { "an element name of ideographs", rootHolding ("<\xe6\x97\xa5\xe6\x9c\xac id=\"width\" value=\"20\"/>") },
        { "values holding U+00A0, U+3000 and an emoji",
          rootHolding ("<PARAM id=\"mix\" value=\"\xc2\xa0" "25\" note=\"\xe3\x80\x80\xf0\x9f\x8e\x9b&#160;&#x3000;\"/>") },
        { "a name holding U+00A0", rootHolding ("<PARAM id=\"mix\" value=\"25\" a\xc2\xa0" "b=\"\"/>") },
        { "a '<' in a value after a name outside ASCII", rootHolding ("<a><b\xc3\xa9 x=\"<?\?>y\"/></a><PARAM id=\"mix\" value=\"25\"/>") },
    };

    for (const auto& [description, blob] : cases)
    {
        SCOPED_TRACE (description);
        std::vector<juce::MemoryBlock> saves;

        for (const auto* locale : { "C", "C.UTF-8" })
        {
            const ScopedLocale scoped (locale);

            if (! scoped.wasApplied())
                GTEST_SKIP() << "no locale " << locale << " on this machine";

            auto processor = makeUnusualInstance();
            restoreWatched (*processor, blob, description);
            saves.push_back (save (*processor));
        }

        EXPECT_EQ (saves[0], saves[1]);
    }
}
