/*
 * Drives `plauvix-host editor --interactive` through a SpawnedProcess on the test's display.
 * Commands go out as single lines, and each request waits for the line that answers it, or an
 * error line. The readiness line fills the window, so getWindow holds only zeros and an empty
 * rectangle until waitUntilReady succeeds.
 */
#include "InteractiveHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
juce::StringArray makeCommandLine (const juce::String& pluginPath, const juce::StringArray& arguments)
{
    juce::StringArray commandLine { PLAUVIX_HOST_PATH, "editor", pluginPath, "--interactive" };
    commandLine.addArray (arguments);
    return commandLine;
}

// The value after "key=" in a line of space-separated key=value fields.
juce::String field (const juce::String& line, const juce::String& key)
{
    // Splits on spaces only and returns the first token whose start is key plus "=". With key "x",
    // "x=0" matches but "window=5" does not. A missing key gives an empty string, which reads as
    // 0.
    for (const auto& token : juce::StringArray::fromTokens (line, " ", ""))
        if (token.startsWith (key + "="))
            return token.fromFirstOccurrenceOf ("=", false, false);

    return {};
}
} // namespace

std::optional<InteractiveHost::ParameterValue> InteractiveHost::ParameterValue::parse (const juce::String& description)
{
    // Quoted words keep their spaces; the host escapes '"' and '\' inside them.
    const auto words = juce::StringArray::fromTokens (description, " ", "\"");

    // Expects index, quoted name, normalised value and quoted text. An index such as "-1" holds a
    // non-digit and is rejected.
    if (words.size() != 4 || ! words[0].containsOnly ("0123456789"))
        return std::nullopt;

    const auto unquote = [] (const juce::String& word)
    {
        // Escaped quotes become quotes first, then escaped backslashes become single ones.
        return word.unquoted().replace ("\\\"", "\"").replace ("\\\\", "\\");
    };

    return ParameterValue { words[0].getIntValue(), unquote (words[1]), words[2].getDoubleValue(), unquote (words[3]) };
}

InteractiveHost::InteractiveHost (const XvfbSession& display, const juce::String& pluginPath, const juce::StringArray& arguments)
    : process (makeCommandLine (pluginPath, arguments), display.childOptions())
{
}

bool InteractiveHost::waitUntilReady (int timeoutMs)
{
    const auto line = process.waitForLineStartingWith ("ready ", timeoutMs);

    if (! line.has_value())
        return false;

    window.id = (juce::uint64) field (*line, "window").getLargeIntValue();
    // Missing fields read as 0. A zero width or height gives empty bounds, so the result is false
    // even though the line came.
    window.bounds = { field (*line, "x").getIntValue(), field (*line, "y").getIntValue(),
                      field (*line, "width").getIntValue(), field (*line, "height").getIntValue() };
    return ! window.bounds.isEmpty();
}

bool InteractiveHost::send (const juce::String& command)
{
    return process.writeLine (command);
}

std::optional<juce::String> InteractiveHost::waitForLine (const juce::String& prefix, int timeoutMs)
{
    return process.waitForLineStartingWith (prefix, timeoutMs);
}

std::optional<InteractiveHost::ParameterValue> InteractiveHost::get (const juce::String& name, int timeoutMs)
{
    if (! send ("get " + name))
        return std::nullopt;

    // Waiting for "error " lines too ends the wait as soon as the host refuses. An error line then
    // gives nullopt.
    const auto line = process.waitForLine ([] (const juce::String& l) { return l.startsWith ("value ") || l.startsWith ("error "); },
                                           timeoutMs);

    if (! line.has_value() || ! line->startsWith ("value "))
        return std::nullopt;

    return ParameterValue::parse (line->fromFirstOccurrenceOf ("value ", false, false));
}

juce::Image InteractiveHost::screenshot (const juce::File& file, int timeoutMs)
{
    const auto path = file.getFullPathName();

    if (! send ("screenshot " + path))
        return {};

    const auto line = process.waitForLine ([] (const juce::String& l) { return l.startsWith ("screenshot done ") || l.startsWith ("error "); },
                                           timeoutMs);

    // Only a done line naming exactly the path sent counts. The image is then read from disk, so
    // an unreadable file still gives a null image.
    if (! line.has_value() || *line != "screenshot done " + path)
        return {};

    return juce::ImageFileFormat::loadFrom (file);
}

std::optional<int> InteractiveHost::quit (int timeoutMs)
{
    // The send result is not checked; only the exit wait decides.
    send ("quit");
    return process.waitForExit (timeoutMs);
}
