// plauvix-host's editor command on the built VST3 module, under a private Xvfb
// server: the picture it writes is the plug-in's own editor, painted.

#include "support/EditorTestFixture.h"
#include "support/PictureChecks.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Runs plauvix-host's editor command on the built module as a child process on the fixture's
// display. It takes one screenshot with any --set settings applied and loads the written picture
// back. runEditor builds the command line and can strip the display from the child's environment.
// takePicture adds the screenshot file and settings, and checks the exit code and that the file
// exists. The tests compare the picture's size, fixed pixels and differences from the defaults,
// and check the error exits, which must leave no picture behind.
const juce::String pluginPath (PLAUVIX_VST3_PATH);
// Each host run is given up to 60 s before runProcess stops waiting.
constexpr int hostTimeoutMs = 60000;

using PictureChecks::countColours;
using PictureChecks::countDifferingPixels;

class HostEditorScreenshot : public EditorTestFixture
{
protected:
    // With withDisplay false, DISPLAY is removed from the child's environment, so the host has no
    // X server to connect to; only the "no display" case uses this.
    ProcessResult runEditor (const juce::StringArray& arguments, bool withDisplay = true) const
    {
        juce::StringArray commandLine { PLAUVIX_HOST_PATH, "editor" };
        commandLine.addArray (arguments);

        auto options = display->childOptions();

        if (! withDisplay)
            options.environment["DISPLAY"] = std::nullopt;

        return runProcess (commandLine, options, hostTimeoutMs);
    }

    // The picture with these settings, or a null image after a test failure.
    juce::Image takePicture (const juce::StringArray& settings, const juce::String& fileName) const
    {
        const auto file = folder.getChildFile (fileName);
        juce::StringArray arguments { pluginPath, "--screenshot", file.getFullPathName() };

        for (const auto& setting : settings)
            arguments.addArray ({ "--set", setting });

        const auto run = runEditor (arguments);
        EXPECT_EQ (run.exitCode, 0) << run.stdoutText << run.stderrText;
        EXPECT_TRUE (file.existsAsFile());
        // loadFrom returns a null image if the file is missing or unreadable. The EXPECTs above do
        // not stop the test, so callers must check isValid before looking at pixels.
        return juce::ImageFileFormat::loadFrom (file);
    }
};
} // namespace

TEST_F (HostEditorScreenshot, HasTheEditorsSizeAndIsPainted)
{
    const auto picture = takePicture ({}, "editor.png");
    ASSERT_TRUE (picture.isValid());

    EXPECT_EQ (picture.getBounds(), getPluginEditorBounds());
    // A window whose editor never drew shows a single flat colour.
    EXPECT_GT (countColours (picture), 16);
}

TEST_F (HostEditorScreenshot, ShowsTheSkinnedEditorAtItsDefaults)
{
    const auto picture = takePicture ({}, "defaults.png");
    ASSERT_TRUE (picture.isValid());
    // The coordinates below are fixed for an 800 x 500 editor, so a different size makes them
    // meaningless and stops the test.
    ASSERT_EQ (picture.getBounds(), juce::Rectangle<int> (800, 500));

    struct Pixel { const char* what; int x, y; juce::uint32 argb; };
    // Colours are compared as exact ARGB, with opaque alpha, at one pixel each.
    const Pixel pixels[] = {
        { "Width knob's dark red disc", 400, 112, 0xff8c0000 },
        { "Width knob's white dot, lower left at minimum", 379, 159, 0xffffffff },
        { "Mid Vol knob's black disc", 320, 178, 0xff000000 },
        { "Mid band button 1, selected: white", 329, 247, 0xffffffff },
        { "Mid band button 2: grey", 367, 247, 0xff8a8a8a },
        { "Sync toggle's white disc: on", 385, 425, 0xffffffff },
    };

    for (const auto& p : pixels)
        EXPECT_EQ (picture.getPixelAt (p.x, p.y).getARGB(), p.argb) << p.what;

    // Mid Phase is off: its tick circle's centre shows the skin, not white.
    EXPECT_NE (picture.getPixelAt (465, 89).getARGB(), 0xffffffffu);
}

TEST_F (HostEditorScreenshot, ShowsTheSettingsAndRepeatsExactly)
{
    // Baseline that every case is compared against, taken with no settings.
    const auto atDefaults = takePicture ({}, "defaults.png");
    ASSERT_TRUE (atDefaults.isValid());

    struct Case
    {
        const char* label;
        juce::StringArray settings;
        bool looksLikeDefaults;
    };

    // Loose on purpose: which pixels change is the skinned editor's business,
    // and its own tests check them.
    const Case cases[] {
        { "no settings again", {}, true },
        { "a setting at its default", { "Width=0" }, true },
        { "Width at its maximum", { "Width=100" }, false },
        { "two settings", { "Mid Vol=12", "Mid Pan=-50" }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // File names come from the labels, e.g. "Width at its maximum" becomes
        // Width-at-its-maximum.png, so no case overwrites another's picture or the defaults.png
        // baseline.
        const auto picture = takePicture (c.settings, juce::String (c.label).replaceCharacter (' ', '-') + ".png");
        ASSERT_TRUE (picture.isValid());

        // Equal to the pixel when equal: a picture taken before the editor had
        // finished painting would differ somewhere.
        if (c.looksLikeDefaults)
            EXPECT_EQ (countDifferingPixels (picture, atDefaults), 0);
        else
            EXPECT_GT (countDifferingPixels (picture, atDefaults), 0);
    }
}

TEST_F (HostEditorScreenshot, FailsWithAMessageAndNoPicture)
{
    const auto output = folder.getChildFile ("editor.png");
    const auto out = output.getFullPathName();

    struct Case
    {
        const char* label;
        juce::StringArray arguments;
        bool withDisplay;
        int exitCode;
        const char* message;
    };

    // Exit code 1 marks a failure while running (missing module, unknown parameter, no display,
    // unwritable picture). Exit code 2 marks a malformed command line. The message is matched as a
    // substring of stderr.
    const Case cases[] {
        { "missing plug-in", { folder.getChildFile ("Missing.vst3").getFullPathName(), "--screenshot", out }, true, 1, "no such file" },
        { "unknown parameter", { pluginPath, "--screenshot", out, "--set", "Widht=50" }, true, 1, "unknown parameter 'Widht'" },
        { "setting without a value", { pluginPath, "--screenshot", out, "--set", "Width" }, true, 2, "not 'Width'" },
        { "neither picture nor interactive", { pluginPath }, true, 2, "either --screenshot" },
        { "both picture and interactive", { pluginPath, "--screenshot", out, "--interactive" }, true, 2, "either --screenshot" },
        { "quit file without interactive", { pluginPath, "--screenshot", out, "--quit-file", out }, true, 2, "--quit-file" },
        { "no display", { pluginPath, "--screenshot", out }, false, 1, "cannot open the X display" },
        { "picture in a missing folder", { pluginPath, "--screenshot", folder.getChildFile ("none/editor.png").getFullPathName() },
          true, 1, "cannot write" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto run = runEditor (c.arguments, c.withDisplay);

        EXPECT_EQ (run.exitCode, c.exitCode);
        EXPECT_TRUE (run.stderrText.contains (c.message)) << run.stderrText;
        // All cases write to the same path, so a picture left by any case would also fail every
        // case after it.
        EXPECT_FALSE (output.exists());
    }
}
