#pragma once

#include "InteractiveHost.h"

// Real mouse and keyboard input on a test's X server through xdotool, at
// points given in the editor's own coordinates. Each call returns once xdotool
// has sent its events; what the editor makes of them shows later in the host's
// lines or pictures, so wait for those (InteractiveHost::waitForLine, get,
// screenshot) rather than for time.
class Xdotool
{
public:
    Xdotool (const XvfbSession&, const InteractiveHost::Window&);

    // Runs xdotool with these arguments; false, with the reason in getError(), when it failed.
    bool run (const juce::StringArray& arguments);

    bool moveTo (juce::Point<int> point);
    bool press (juce::Point<int> point, int button = 1);   // moves there, then holds the button down
    bool release (int button = 1);
    bool click (juce::Point<int> point, int button = 1);
    bool doubleClick (juce::Point<int> point);

    // Presses at `from`, moves to `to` in even steps with the button held, and releases.
    bool drag (juce::Point<int> from, juce::Point<int> to, int steps = 10, int button = 1);

    // Types the text as key strokes into whatever has the keyboard focus.
    bool type (const juce::String& text);

    // Presses and releases keys by X names: "Return", "Escape", "ctrl+a".
    bool key (const juce::String& keyName);

    const juce::String& getError() const noexcept   { return error; }

    static constexpr int timeoutMs = 30000;

private:
    juce::StringArray moveArguments (juce::Point<int> point) const;

    SpawnedProcess::Options options;
    InteractiveHost::Window window;
    juce::String error;
};
