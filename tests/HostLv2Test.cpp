// Hosts LV2 plug-ins through the plauvix-host tool: Debian's lsp-plugins-lv2,
// which scripts/install-dependencies.sh installs, is a bundle of many plug-ins
// that keep their settings in control ports.

#include "support/HostProcess.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// Fixed install path of the package; SetUp fails every test here when the bundle's manifest is
// missing.
const juce::File lspBundle ("/usr/lib/lv2/lsp-plugins.lv2");
// The URIs of two plug-ins in the bundle, used as the state command's target and expected in the
// bundle's refusal listing.
const juce::String compressorUri ("http://lsp-plug.in/plugins/lv2/compressor_ms");
const juce::String equaliserUri ("http://lsp-plug.in/plugins/lv2/para_equalizer_x16_ms");

class HostLv2 : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // A failed ASSERT in SetUp keeps the test body from running at all.
        ASSERT_TRUE (lspBundle.getChildFile ("manifest.ttl").existsAsFile())
            << "lsp-plugins-lv2 is not installed: run scripts/install-dependencies.sh";
    }

    // A bundle of its own that declares one of the installed plug-ins.
    juce::File makeBundleOfOne (const juce::String& uri, const juce::String& descriptionFile) const
    {
        // Exactly one shared library is expected in the bundle; the manifest below names the first
        // one found.
        const auto binaries = lspBundle.findChildFiles (juce::File::findFiles, false, "lsp-plugins-lv2-*.so");
        EXPECT_EQ (binaries.size(), 1);

        // Always one.lv2 inside the test's folder, so a test can make only one such bundle.
        const auto bundle = folder.getChildFile ("one.lv2");
        EXPECT_TRUE (bundle.createDirectory().wasOk());
        // The manifest declares the one plug-in and points, by file URL, at the installed binary
        // and its description file, so nothing is copied out of the installed bundle.
        EXPECT_TRUE (bundle.getChildFile ("manifest.ttl").replaceWithText (
            "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
            "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n"
            "<" + uri + ">\n"
            "    a lv2:Plugin ;\n"
            "    lv2:binary <" + juce::URL (binaries.getFirst()).toString (false) + "> ;\n"
            "    rdfs:seeAlso <" + juce::URL (lspBundle.getChildFile (descriptionFile)).toString (false) + "> .\n"));
        return bundle;
    }

    // Every parameter as the host prints it after loading the state in `file`.
    std::map<juce::String, juce::String> loadState (const juce::String& uri, const juce::File& file) const
    {
        // Splits each stdout line at its first '='; a line without one maps the whole line to an
        // empty value, and a repeated name keeps its last value.
        const auto run = runHost ({ "state", uri, "--load", file.getFullPathName() }, juce::ChildProcess::wantStdOut);
        EXPECT_TRUE (run.finished);
        EXPECT_EQ (run.exitCode, 0) << run.output;

        std::map<juce::String, juce::String> values;

        for (const auto& line : run.getLines())
            values[line.upToFirstOccurrenceOf ("=", false, false)] = line.fromFirstOccurrenceOf ("=", false, false);

        return values;
    }
};

// Counts lines that read exactly "a lv2:Plugin ;" once trimmed, so it relies on the manifest
// declaring each plug-in on such a line of its own.
int countPluginsDeclaredIn (const juce::File& manifest)
{
    int count = 0;

    for (const auto& line : juce::StringArray::fromLines (manifest.loadFileAsString()))
        count += line.trim() == "a lv2:Plugin ;" ? 1 : 0;

    return count;
}
} // namespace

TEST_F (HostLv2, ABundleOfSeveralPluginsIsRefusedWithTheUriOfEachOnALineOfItsOwn)
{
    const auto run = runHost ({ "info", lspBundle.getFullPathName() });
    ASSERT_TRUE (run.finished);
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_FALSE (run.output.contains ("\"parameters\"")) << "loaded one of them";

    const auto lines = run.getLines();
    ASSERT_FALSE (lines.isEmpty());
    // The first line names the bundle's path and mentions URI.
    EXPECT_TRUE (lines[0].contains (lspBundle.getFullPathName()) && lines[0].contains ("URI")) << lines[0];

    juce::StringArray uris;

    for (const auto& line : lines)
        if (line.startsWith ("http://"))
            uris.add (line);

    EXPECT_EQ (uris.size(), countPluginsDeclaredIn (lspBundle.getChildFile ("manifest.ttl")));
    EXPECT_TRUE (uris.contains (compressorUri));
    EXPECT_TRUE (uris.contains (equaliserUri));
}

TEST_F (HostLv2, ABundleOfOnePluginLoadsIt)
{
    const auto run = runHost ({ "info", makeBundleOfOne (compressorUri, "compressor_ms.ttl").getFullPathName() },
                              juce::ChildProcess::wantStdOut);
    ASSERT_TRUE (run.finished);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto info = juce::JSON::parse (run.output);
    EXPECT_EQ (info["format"].toString(), "LV2");
    EXPECT_EQ (info["name"].toString(), "LSP Compressor MidSide");
}

// The values set are the ones a new instance shows after loading the saved
// state, and nothing else moves from its default.
TEST_F (HostLv2, SavedStateHoldsTheValuesSet)
{
    // The value given to --set and the text the host prints after loading it, which can differ:
    // "1" is printed as "On".
    struct Setting
    {
        const char* name;
        const char* value;
        const char* printed;
    };

    struct Case
    {
        juce::String uri;
        std::vector<Setting> settings;
    };

    const Case cases[] {
        { compressorUri, { { "Ratio Mid", "8", "8" },
                           { "Attack time Side", "5", "5" },
                           { "Sidechain mode Side", "Peak", "Peak" },
                           { "Mid/Side listen", "1", "On" } } },
        { equaliserUri, { { "Filter type Mid 3", "Bell", "Bell" },
                          { "Frequency Mid 3", "2500", "2500" },
                          { "Quality factor Mid 3", "1.4", "1.4" },
                          { "Gain Side 7", "2", "2" } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.uri);
        const auto defaultsFile = folder.getChildFile ("defaults.ttl");
        const auto settingsFile = folder.getChildFile ("settings.ttl");

        juce::StringArray arguments { "state", c.uri, "--save", settingsFile.getFullPathName() };

        for (const auto& setting : c.settings)
            arguments.addArray ({ "--set", juce::String (setting.name) + "=" + setting.value });

        // Two saves: one with no settings, which gives the defaults, then one with every --set of
        // the case.
        for (const auto& save : { juce::StringArray { "state", c.uri, "--save", defaultsFile.getFullPathName() }, arguments })
        {
            const auto run = runHost (save);
            ASSERT_TRUE (run.finished);
            ASSERT_EQ (run.exitCode, 0) << run.output;
        }

        const auto defaults = loadState (c.uri, defaultsFile);
        auto expected = defaults;

        for (const auto& setting : c.settings)
        {
            // Each name must exist among the defaults, and its default must differ from the value
            // set, or a host that ignored the setting could still pass.
            ASSERT_EQ (defaults.count (setting.name), 1u) << setting.name;
            ASSERT_NE (defaults.at (setting.name), setting.printed) << setting.name << " is already at that value";
            expected[setting.name] = setting.printed;
        }

        const auto loaded = loadState (c.uri, settingsFile);
        // The same count, so no parameter appears or goes missing.
        EXPECT_EQ (loaded.size(), expected.size());

        for (const auto& [name, value] : expected)
        {
            const auto found = loaded.find (name);
            // A name that is not loaded at all is compared as "(missing)", so the failure message
            // names it.
            EXPECT_EQ (found != loaded.end() ? found->second : "(missing)", value) << name;
        }
    }
}
