/*
 * Drives xdotool as a child process with the X session's display settings, turning points in the
 * editor's coordinates into screen points. Each action builds one command line, so the move and
 * the button events after it run in a single xdotool call. A failed call leaves its reason in
 * error.
 */
#include "Xdotool.h"

Xdotool::Xdotool (const XvfbSession& display, const InteractiveHost::Window& windowToUse)
    : options (display.childOptions()), window (windowToUse)
{
}

bool Xdotool::run (const juce::StringArray& arguments)
{
    // An empty File from findOnPath means no xdotool was found; the check is repeated on every
    // run.
    if (SpawnedProcess::findOnPath ("xdotool") == juce::File())
    {
        error = "xdotool is not installed (scripts/install-dependencies.sh installs it)";
        return false;
    }

    juce::StringArray commandLine ("xdotool");
    commandLine.addArray (arguments);
    // runProcess waits at most timeoutMs; an exit code with no value stands for a timeout rather
    // than an exit.
    const auto result = runProcess (commandLine, options, timeoutMs);

    if (result.exitCode == 0)
        return true;

    error = "xdotool " + arguments.joinIntoString (" ") + " failed ("
            + (result.exitCode.has_value() ? "exit code " + juce::String (*result.exitCode) : juce::String ("timed out"))
            + "): " + result.stderrText;
    return false;
}

juce::StringArray Xdotool::moveArguments (juce::Point<int> point) const
{
    const auto onScreen = window.toScreen (point);
    // --sync waits until the pointer is there, so the press that follows lands there.
    return { "mousemove", "--sync", juce::String (onScreen.x), juce::String (onScreen.y) };
}

bool Xdotool::moveTo (juce::Point<int> point)
{
    return run (moveArguments (point));
}

bool Xdotool::press (juce::Point<int> point, int button)
{
    auto arguments = moveArguments (point);
    arguments.addArray ({ "mousedown", juce::String (button) });
    return run (arguments);
}

bool Xdotool::release (int button)
{
    return run ({ "mouseup", juce::String (button) });
}

bool Xdotool::click (juce::Point<int> point, int button)
{
    auto arguments = moveArguments (point);
    arguments.addArray ({ "click", juce::String (button) });
    return run (arguments);
}

bool Xdotool::doubleClick (juce::Point<int> point)
{
    auto arguments = moveArguments (point);
    // Two clicks of button 1 in one call, so both land on the same point.
    arguments.addArray ({ "click", "--repeat", "2", "1" });
    return run (arguments);
}

bool Xdotool::drag (juce::Point<int> from, juce::Point<int> to, int steps, int button)
{
    auto arguments = moveArguments (from);
    arguments.addArray ({ "mousedown", juce::String (button) });

    // Step k goes k/steps of the way with integer division. For example, from (0,0) to (10,0) in 3
    // steps visits x = 3, 6 and 10, so the last step lands exactly on the end point.
    for (int step = 1; step <= steps; ++step)
        arguments.addArray (moveArguments (from + (to - from) * step / steps));

    arguments.addArray ({ "mouseup", juce::String (button) });
    return run (arguments);
}

bool Xdotool::type (const juce::String& text)
{
    // "--" keeps a text such as "-6" from being read as an option.
    return run ({ "type", "--", text });
}

bool Xdotool::key (const juce::String& keyName)
{
    return run ({ "key", "--", keyName });
}
