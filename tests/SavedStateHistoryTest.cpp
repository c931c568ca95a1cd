// Blobs that earlier builds of the plug-in wrote (tests/data/saved-states,
// see the README there) restore exactly as they did when each expectation
// was recorded: the same raw value for every parameter and, byte for byte,
// the same next save. Hosts keep these blobs in their projects for ever, so a
// change to the restore that reads any of them differently loses a user's
// settings or the extra content a blob carried.
//
// Each fixture NAME.state has beside it NAME.values (every parameter's raw
// value as float bits, with a hex float for the reader) and NAME.next-save
// (what getStateInformation writes right after the restore). To record them
// again from the restore as it is now, run
//
//     PLAUVIX_WRITE_STATE_EXPECTATIONS=1 build/tests/plauvix-tests --gtest_filter='*SavedStateHistory*'
//
// which writes the files under the UTF-8 locale instead of comparing (the
// C-locale cases are then skipped), and review the difference before
// committing it: a changed expectation means old projects restore differently.

#include "support/ScopedLocale.h"
#include "support/StateBlobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace stateblobs;

namespace
{
const std::filesystem::path fixtureFolder (PLAUVIX_SAVED_STATES_DIR);

// Fixtures are named KIND-COMMIT.state, after what they hold and the commit
// whose module wrote them.
const std::vector<std::string> fixtureKinds { "defaults", "minimum", "maximum", "many-digits", "references-non-ascii" };
const std::vector<std::string> fixtureCommits { "11651ae", "6c2488d", "b1fe986" };

struct LocaleCase
{
    const char* name;
    const char* locale;
};

const LocaleCase cLocale { "C", "C" };
const LocaleCase utf8Locale { "UTF8", "C.UTF-8" };

bool writingExpectations()
{
    const auto* value = std::getenv ("PLAUVIX_WRITE_STATE_EXPECTATIONS");
    return value != nullptr && std::strcmp (value, "1") == 0;
}

std::vector<std::string> fixtureNames()
{
    std::vector<std::string> names;
    std::error_code error;

    for (const auto& entry : std::filesystem::directory_iterator (fixtureFolder, error))
        if (entry.path().extension() == ".state")
            names.push_back (entry.path().stem().string());

    std::sort (names.begin(), names.end());
    return names;
}

std::filesystem::path pathOf (const std::string& fixtureName, const char* extension)
{
    return fixtureFolder / (fixtureName + extension);
}

bool readFile (const std::filesystem::path& path, juce::MemoryBlock& data)
{
    return juce::File (juce::String (path.string())).loadFileAsData (data);
}

juce::uint32 bitsOf (float value)
{
    juce::uint32 bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

// One line per parameter in host order: "id BITS HEXFLOAT". The bits are what
// is compared; the hex float only spares a reader the decoding. Written with
// the C library's formatting, whose hex floats hold no locale's decimal
// separator in the locales used here.
std::string formatValues (const std::vector<float>& values)
{
    std::string text;

    for (size_t i = 0; i < values.size(); ++i)
    {
        char line[128];
        std::snprintf (line, sizeof line, "%s 0x%08x %a\n", parameterSpecs()[i].id.toRawUTF8(), (unsigned) bitsOf (values[i]), (double) values[i]);
        text += line;
    }

    return text;
}

// The raw values from a .values file, in host order; an empty list when a
// line names another parameter or does not hold the bits.
std::vector<float> parseValues (const std::string& text)
{
    std::vector<float> values;
    std::istringstream lines (text);
    std::string id, bitsText, hexFloat;

    while (lines >> id >> bitsText >> hexFloat)
    {
        if (values.size() >= parameterSpecs().size() || id != parameterSpecs()[values.size()].id.toStdString()
            || bitsText.size() != 10 || bitsText.rfind ("0x", 0) != 0)
            return {};

        const auto bits = (juce::uint32) std::stoul (bitsText, nullptr, 16);
        float value;
        std::memcpy (&value, &bits, sizeof value);
        values.push_back (value);
    }

    return values;
}

std::string hexFloat (float value)
{
    char text[32];
    std::snprintf (text, sizeof text, "%a", (double) value);
    return text;
}

// The parameters whose raw value differs in its bits, for a readable failure.
std::string describeDifferences (const std::vector<float>& actual, const std::vector<float>& expected)
{
    if (actual.size() != expected.size())
        return "expected " + std::to_string (expected.size()) + " values, got " + std::to_string (actual.size());

    std::string text;

    for (size_t i = 0; i < actual.size(); ++i)
        if (bitsOf (actual[i]) != bitsOf (expected[i]))
            text += "\n  " + parameterSpecs()[i].id.toStdString() + ": " + hexFloat (actual[i]) + " instead of " + hexFloat (expected[i]);

    return text;
}

// Where two saves part, with the text around it.
std::string describeDifference (const juce::MemoryBlock& actual, const juce::MemoryBlock& expected)
{
    size_t offset = 0;
    const auto common = std::min (actual.getSize(), expected.getSize());

    while (offset < common && actual[offset] == expected[offset])
        ++offset;

    const auto around = [offset] (const juce::MemoryBlock& block)
    {
        const auto start = offset < 40 ? 0 : offset - 40;
        const auto end = std::min (block.getSize(), offset + 40);
        return std::string (static_cast<const char*> (block.getData()) + start, end - start);
    };

    return "sizes " + std::to_string (actual.getSize()) + " and " + std::to_string (expected.getSize()) + ", first difference at byte "
           + std::to_string (offset) + "\n  got:      ..." + around (actual) + "...\n  expected: ..." + around (expected) + "...";
}

struct RestoreResult
{
    std::vector<float> values;
    juce::MemoryBlock nextSave;
};

// A fresh processor, as a host makes one to load a project, restored from the blob.
RestoreResult restoreIntoFreshProcessor (const juce::MemoryBlock& blob)
{
    QBPlauvixAudioProcessor processor;
    restore (processor, blob);
    return { rawValues (processor.getValueTreeState()), save (processor) };
}

struct HistoryCase
{
    std::string fixture;
    LocaleCase locale;
};

std::vector<HistoryCase> historyCases()
{
    std::vector<HistoryCase> cases;

    for (const auto& locale : { cLocale, utf8Locale })
        for (const auto& name : fixtureNames())
            cases.push_back ({ name, locale });

    return cases;
}

void PrintTo (const HistoryCase& historyCase, std::ostream* out)
{
    *out << historyCase.fixture << " in the " << historyCase.locale.locale << " locale";
}

std::string caseName (const testing::TestParamInfo<HistoryCase>& info)
{
    auto name = info.param.fixture + "_" + info.param.locale.name;
    std::replace_if (name.begin(), name.end(), [] (char c) { return ! std::isalnum ((unsigned char) c); }, '_');
    return name;
}

class SavedStateHistory : public testing::TestWithParam<HistoryCase> {};
} // namespace

TEST_P (SavedStateHistory, RestoresTheSameValuesAndNextSaveAsRecorded)
{
    const auto& [fixture, locale] = GetParam();
    const ScopedLocale scopedLocale (locale.locale);

    if (! scopedLocale.wasApplied())
        GTEST_SKIP() << "the locale " << locale.locale << " is not installed on this machine";

    if (writingExpectations() && std::strcmp (locale.name, utf8Locale.name) != 0)
        GTEST_SKIP() << "expectations are written under the UTF-8 locale only";

    juce::MemoryBlock blob;
    ASSERT_TRUE (readFile (pathOf (fixture, ".state"), blob)) << fixture;

    const auto result = restoreIntoFreshProcessor (blob);
    ASSERT_EQ (result.values.size(), (size_t) numParameters);

    if (writingExpectations())
    {
        std::ofstream (pathOf (fixture, ".values"), std::ios::binary) << formatValues (result.values);
        ASSERT_TRUE (juce::File (juce::String (pathOf (fixture, ".next-save").string())).replaceWithData (result.nextSave.getData(), result.nextSave.getSize()));
    }

    juce::MemoryBlock valuesFile, expectedNextSave;
    ASSERT_TRUE (readFile (pathOf (fixture, ".values"), valuesFile)) << fixture << ".values is missing";
    ASSERT_TRUE (readFile (pathOf (fixture, ".next-save"), expectedNextSave)) << fixture << ".next-save is missing";

    const auto expectedValues = parseValues (valuesFile.toString().toStdString());
    ASSERT_EQ (expectedValues.size(), (size_t) numParameters) << fixture << ".values does not list every parameter in host order";

    const auto valuesMatch = std::equal (result.values.begin(), result.values.end(), expectedValues.begin(), expectedValues.end(),
                                         [] (float a, float b) { return bitsOf (a) == bitsOf (b); });
    const auto nextSaveMatches = result.nextSave == expectedNextSave;

    EXPECT_TRUE (valuesMatch) << describeDifferences (result.values, expectedValues);
    EXPECT_TRUE (nextSaveMatches) << describeDifference (result.nextSave, expectedNextSave);

    // What the plug-in writes now restores to the same values again, and
    // saves the same bytes again.
    const auto again = restoreIntoFreshProcessor (result.nextSave);
    EXPECT_EQ (again.values, result.values) << describeDifferences (again.values, result.values);
    EXPECT_TRUE (again.nextSave == result.nextSave) << describeDifference (again.nextSave, result.nextSave);
}

INSTANTIATE_TEST_SUITE_P (Fixtures, SavedStateHistory, testing::ValuesIn (historyCases()), caseName);

// A fixture lost from the folder would otherwise only shrink the table above.
TEST (SavedStateHistoryFixtures, EveryKindFromEveryHistoryPointIsPresentWithItsExpectations)
{
    const auto names = fixtureNames();
    const std::set<std::string> present (names.begin(), names.end());

    for (const auto& kind : fixtureKinds)
    {
        for (const auto& commit : fixtureCommits)
        {
            const auto name = kind + "-" + commit;
            EXPECT_TRUE (present.count (name) == 1) << name << ".state is missing";
            EXPECT_TRUE (std::filesystem::exists (pathOf (name, ".values"))) << name;
            EXPECT_TRUE (std::filesystem::exists (pathOf (name, ".next-save"))) << name;
        }
    }
}

// The recorded expectations hold what each fixture was made to hold, so that
// regenerating them from a broken restore shows here too.
TEST (SavedStateHistoryFixtures, ExpectationsHoldWhatEachFixtureWasSavedWith)
{
    struct KindCheck
    {
        const char* kind;
        float (*expected) (const ParameterSpec&);
    };

    const KindCheck checks[] {
        { "defaults", [] (const ParameterSpec& spec) { return spec.defaultValue; } },
        { "minimum", [] (const ParameterSpec& spec) { return spec.start; } },
        { "maximum", [] (const ParameterSpec& spec) { return spec.end; } },
    };

    for (const auto& commit : fixtureCommits)
    {
        for (const auto& check : checks)
        {
            const auto name = std::string (check.kind) + "-" + commit;
            juce::MemoryBlock valuesFile;
            ASSERT_TRUE (readFile (pathOf (name, ".values"), valuesFile)) << name;
            const auto values = parseValues (valuesFile.toString().toStdString());
            ASSERT_EQ (values.size(), (size_t) numParameters) << name;

            for (size_t i = 0; i < values.size(); ++i)
                EXPECT_EQ (values[i], check.expected (parameterSpecs()[i])) << name << " " << parameterSpecs()[i].id;
        }

        // The in-between values keep their many digits, and the extra content
        // of a hand-written blob survives with its references and its
        // non-ASCII text and name.
        juce::MemoryBlock digits, extras;
        ASSERT_TRUE (readFile (pathOf ("many-digits-" + commit, ".next-save"), digits));
        ASSERT_TRUE (readFile (pathOf ("references-non-ascii-" + commit, ".next-save"), extras));

        for (const auto* piece : { "id=\"midFilterFreq1\" value=\"1235.0\"", "id=\"midFilterQ1\" value=\"0.7100000381469727\"",
                                   "id=\"leftPan\" value=\"-12.34000396728516\"" })
            EXPECT_TRUE (textOf (digits).contains (piece)) << commit << " lacks " << piece;

        // The framework writes characters outside ASCII in attribute values
        // as references, but a name as it is.
        const auto extraText = textOf (extras);

        for (const auto* piece : { "origin=\"hand &amp; test\"", "&amp; b &lt;c&gt; &quot;quoted&quot;", "&#9;tab&#10;next line",
                                   "caf&#233; no&#160;break ideographic&#12288;space emoji &#127898;\" caf\xc3\xa9=\"1\"",
                                   "<EXTRA kind=\"b&#252;hne &amp; more\" count=\"2\"/>" })
            EXPECT_TRUE (extraText.contains (juce::String::fromUTF8 (piece))) << commit << " lacks " << piece;
    }
}
