// plauvix-host's interactive editor on the built VST3 module, under a private
// Xvfb server and driven by real X input through xdotool: the groundwork for
// the editor's own end-to-end tests.

#include "support/EditorTestFixture.h"
#include "support/PictureChecks.h"
#include "support/Xdotool.h"

#include <signal.h>

namespace
{
// Starts plauvix-host's interactive editor on the built module against the fixture's display and
// drives it with text commands on stdin or real pointer input through Xdotool. Each test waits for
// the host to report ready, then reads the lines it prints: begin, change and end around a
// gesture, set done after a set, error for a command it refuses. Expected parameter values come
// from expectPluginValue for a name and a text. Every test that keeps the host running ends by
// asking it to quit and expects exit code 0.
const juce::String pluginPath (PLAUVIX_VST3_PATH);

// The Width knob (100 x 100 at 350, 81) turns up as the mouse moves up; the
// window sits at the top of the screen, so the drag can cover 125 pixels.
const juce::Point<int> widthControlStart { 400, 131 }, widthControlEnd { 400, 6 };

// Compares index, name, text and the normalised value, allowing 1e-5 on the float. The ASSERTs
// return only from this helper, not from the calling test, so an empty optional reports a failure
// and the test goes on.
void expectEqualValues (const std::optional<InteractiveHost::ParameterValue>& actual,
                        const std::optional<InteractiveHost::ParameterValue>& expected)
{
    ASSERT_TRUE (actual.has_value());
    ASSERT_TRUE (expected.has_value());
    EXPECT_EQ (actual->index, expected->index);
    EXPECT_EQ (actual->name, expected->name);
    EXPECT_NEAR (actual->normalised, expected->normalised, 1.0e-5);
    EXPECT_EQ (actual->text, expected->text);
}

using HostEditorInteractive = EditorTestFixture;
} // namespace

TEST_F (HostEditorInteractive, ReportsTheEditorsWindowOnceItHasPainted)
{
    InteractiveHost host (*display, pluginPath);
    ASSERT_TRUE (host.waitUntilReady()) << host.describeOutput();

    // An id of 0 would mean the host reported no window at all.
    EXPECT_NE (host.getWindow().id, 0u);
    EXPECT_EQ (host.getWindow().bounds, getPluginEditorBounds());

    // The screenshot must match the window's bounds, so the host captured the editor itself and
    // not the screen or a larger frame.
    const auto picture = host.screenshot (folder.getChildFile ("editor.png"));
    ASSERT_TRUE (picture.isValid()) << host.describeOutput();
    EXPECT_EQ (picture.getBounds(), getPluginEditorBounds());

    EXPECT_EQ (host.quit(), 0) << host.describeOutput();
}

TEST_F (HostEditorInteractive, QuitsCleanlyOnEveryWayOfAsking)
{
    struct Case
    {
        const char* label;
        std::function<void (InteractiveHost&, const juce::File& quitFile)> askToQuit;
    };

    // Each case starts a fresh host so that every way of quitting is tried on a running one. Only
    // the last case uses the quit file.
    const Case cases[] {
        { "quit command", [] (InteractiveHost& host, const juce::File&) { host.send ("quit"); } },
        { "end of stdin", [] (InteractiveHost& host, const juce::File&) { host.getProcess().closeStdin(); } },
        { "SIGTERM", [] (InteractiveHost& host, const juce::File&) { host.getProcess().sendSignal (SIGTERM); } },
        { "SIGINT", [] (InteractiveHost& host, const juce::File&) { host.getProcess().sendSignal (SIGINT); } },
        { "quit file", [] (InteractiveHost&, const juce::File& quitFile) { quitFile.create(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A name with no file behind it yet, so a host never finds its quit file already present
        // and exits before it is asked to.
        const auto quitFile = folder.getNonexistentChildFile ("quit", "");
        InteractiveHost host (*display, pluginPath, { "--quit-file", quitFile.getFullPathName() });
        ASSERT_TRUE (host.waitUntilReady()) << host.describeOutput();

        c.askToQuit (host, quitFile);
        // waitForExit gives the exit code, so a hang or a crash on any path fails the 0 expected
        // here.
        EXPECT_EQ (host.getProcess().waitForExit (InteractiveHost::defaultTimeoutMs), 0) << host.describeOutput();
    }
}

TEST_F (HostEditorInteractive, HostSetReachesTheHostInOneGestureAndTheEditorFollows)
{
    InteractiveHost host (*display, pluginPath);
    ASSERT_TRUE (host.waitUntilReady()) << host.describeOutput();
    const auto before = host.screenshot (folder.getChildFile ("before.png"));
    ASSERT_TRUE (before.isValid()) << host.describeOutput();

    // Gives the parameter's index and its value at "6" as the plug-in reports it. An index of 5,
    // for example, makes described read 5 "Mid Vol", as in the lines the host prints.
    const auto expected = expectPluginValue ("Mid Vol", "6");
    ASSERT_TRUE (expected.has_value());
    const auto described = juce::String (expected->index) + " \"Mid Vol\"";

    ASSERT_TRUE (host.send ("set Mid Vol=6"));

    // In this order, each after the one before.
    EXPECT_EQ (host.waitForLine ("begin "), "begin " + described) << host.describeOutput();
    const auto change = host.waitForLine ("change ");
    ASSERT_TRUE (change.has_value()) << host.describeOutput();
    // Only the text after "change " is parsed, and it must equal the expected value field by
    // field.
    expectEqualValues (InteractiveHost::ParameterValue::parse (change->fromFirstOccurrenceOf ("change ", false, false)), expected);
    EXPECT_EQ (host.waitForLine ("end "), "end " + described) << host.describeOutput();
    const auto done = host.waitForLine ("set done ");
    ASSERT_TRUE (done.has_value()) << host.describeOutput();
    expectEqualValues (InteractiveHost::ParameterValue::parse (done->fromFirstOccurrenceOf ("set done ", false, false)), expected);

    // A separate get afterwards must agree, so the value stuck and the report was not of a passing
    // state.
    expectEqualValues (host.get ("Mid Vol"), expected);

    // The editor shows the new value: its picture changes once it has repainted.
    const auto after = host.screenshot (folder.getChildFile ("after.png"));
    ASSERT_TRUE (after.isValid()) << host.describeOutput();
    EXPECT_GT (PictureChecks::countDifferingPixels (before, after), 0);

    EXPECT_EQ (host.quit(), 0) << host.describeOutput();
}

TEST_F (HostEditorInteractive, CommandsItCannotCarryOutLeaveItRunning)
{
    InteractiveHost host (*display, pluginPath);
    ASSERT_TRUE (host.waitUntilReady()) << host.describeOutput();

    // In order: an unknown command, a get and a set of an unknown parameter, a set with no value,
    // and a screenshot into a missing folder. Each must answer with an error line and leave the
    // host reading commands.
    const juce::StringArray badCommands { "jump", "get Nothing", "set Width", "set Nothing=1",
                                          "screenshot " + folder.getChildFile ("none/x.png").getFullPathName() };

    for (const auto& command : badCommands)
    {
        SCOPED_TRACE (command);
        ASSERT_TRUE (host.send (command));
        EXPECT_TRUE (host.waitForLine ("error ").has_value()) << host.describeOutput();
    }

    // Width still reads its default "0", so the refused "set Width" changed nothing.
    expectEqualValues (host.get ("Width"), expectPluginValue ("Width", "0"));
    EXPECT_EQ (host.quit(), 0) << host.describeOutput();
}

TEST_F (HostEditorInteractive, ClicksAnywhereInTheEditorLeaveItRunning)
{
    InteractiveHost host (*display, pluginPath);
    ASSERT_TRUE (host.waitUntilReady()) << host.describeOutput();

    Xdotool input (*display, host.getWindow());
    // The points are relative to the window, so its screen position is dropped.
    const auto area = host.getWindow().bounds.withZeroOrigin();

    // The centre and the four corners. Right and bottom edges are exclusive, so 1 is taken off to
    // stay inside, e.g. (799, 499) in an 800 x 500 window.
    for (const auto point : { area.getCentre(), area.getTopLeft(), area.getBottomRight() - juce::Point<int> (1, 1),
                              juce::Point<int> (area.getRight() - 1, 0), juce::Point<int> (0, area.getBottom() - 1) })
    {
        SCOPED_TRACE (point.toString());
        ASSERT_TRUE (input.click (point)) << input.getError();
        // The host still answers, so it has handled the click.
        ASSERT_TRUE (host.get ("Width").has_value()) << host.describeOutput();
    }

    EXPECT_EQ (host.quit(), 0) << host.describeOutput();
}

TEST_F (HostEditorInteractive, DraggingAControlIsOneGestureOfChanges)
{
    InteractiveHost host (*display, pluginPath);
    ASSERT_TRUE (host.waitUntilReady()) << host.describeOutput();

    Xdotool input (*display, host.getWindow());
    ASSERT_TRUE (input.drag (widthControlStart, widthControlEnd)) << input.getError();

    // The text "100" only serves to obtain Width's index and name here. The drag's end value is
    // checked loosely below.
    const auto width = expectPluginValue ("Width", "100");
    ASSERT_TRUE (width.has_value());
    const auto described = juce::String (width->index) + " \"Width\"";

    EXPECT_EQ (host.waitForLine ("begin "), "begin " + described) << host.describeOutput();
    const auto change = host.waitForLine ("change ");
    ASSERT_TRUE (change.has_value()) << host.describeOutput();
    EXPECT_TRUE (change->startsWith ("change " + described + " "));
    EXPECT_EQ (host.waitForLine ("end "), "end " + described) << host.describeOutput();

    // Everything between begin and end was a change of Width.
    const auto lines = host.getProcess().getStdoutLines();
    // The first begin and end of Width bound the gesture. Every line between them must be a change
    // of Width, with nothing else interleaved.
    const auto begin = lines.indexOf ("begin " + described);
    const auto end = lines.indexOf ("end " + described);

    for (int i = begin + 1; i < end; ++i)
        EXPECT_TRUE (lines[i].startsWith ("change " + described + " ")) << lines[i];

    const auto value = host.get ("Width");
    ASSERT_TRUE (value.has_value());
    // Width starts at 0, so more than 0.3 shows the upward drag moved it well along and not just
    // by a pixel.
    EXPECT_GT (value->normalised, 0.3);

    EXPECT_EQ (host.quit(), 0) << host.describeOutput();
}

TEST_F (HostEditorInteractive, QuittingWhileAControlIsHeldEndsItsGestureAndExitsCleanly)
{
    // A rotary knob turns up as the mouse moves up; the horizontal slider follows the mouse along.
    struct Case { const char* name; juce::Point<int> press, holdAt; };
    const Case cases[] = {
        { "Mid Vol", { 320, 170 }, { 320, 120 } },   // the knob at 301, 151, 38 x 38
        { "Input", { 60, 462 }, { 150, 462 } },      // the slider at 17, 455, 178 x 15
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // As with Width above, "0" only yields the parameter's index for the expected lines.
        const auto parameter = expectPluginValue (c.name, "0");
        ASSERT_TRUE (parameter.has_value());
        const auto described = juce::String (parameter->index) + " \"" + c.name + "\"";

        InteractiveHost host (*display, pluginPath);
        ASSERT_TRUE (host.waitUntilReady()) << host.describeOutput();
        Xdotool input (*display, host.getWindow());

        // Pressing alone must open the gesture, and moving while held must bring at least one
        // change before the host is told to quit.
        ASSERT_TRUE (input.press (c.press)) << input.getError();
        EXPECT_EQ (host.waitForLine ("begin "), "begin " + described) << host.describeOutput();
        ASSERT_TRUE (input.moveTo (c.holdAt)) << input.getError();
        ASSERT_TRUE (host.waitForLine ("change " + described + " ").has_value()) << host.describeOutput();

        // The host closes the window with the button still down.
        const auto exitCode = host.quit();
        // Released only after quit has returned, so the host shut down with the button still held.
        // Releasing afterwards leaves the pointer up on the shared display for the next case.
        ASSERT_TRUE (input.release()) << input.getError();
        EXPECT_EQ (exitCode, 0) << host.describeOutput();

        // The gesture ended, after its last change, and nothing followed.
        const auto lines = host.getProcess().getStdoutLines();
        const auto end = lines.indexOf ("end " + described);
        EXPECT_GT (end, lines.indexOf ("begin " + described)) << host.describeOutput();

        // Skipped when no end line was found. Otherwise nothing of any gesture may follow the end
        // line.
        for (int i = end + 1; end >= 0 && i < lines.size(); ++i)
            EXPECT_FALSE (lines[i].startsWith ("change ") || lines[i].startsWith ("begin ") || lines[i].startsWith ("end "))
                << lines[i];
    }
}
