#pragma once

#include "XvfbSession.h"

#include <juce_graphics/juce_graphics.h>

// plauvix-host's interactive editor on a test's X server, for tests that
// drive a plug-in's editor with real input: it starts the host, waits for
// its readiness line and speaks its line protocol (see the host's
// EditorCommand.cpp). Every wait has a time limit; none is a fixed sleep.
class InteractiveHost
{
public:
    static constexpr int defaultTimeoutMs = 30000;

    // Where the editor is on the screen, from the readiness line.
    struct Window
    {
        juce::uint64 id = 0;
        juce::Rectangle<int> bounds;

        // A point given in the editor's own coordinates, on the screen.
        juce::Point<int> toScreen (juce::Point<int> local) const   { return bounds.getPosition() + local; }
    };

    // A `value` or `set done` line: `<index> "<Name>" <normalised> "<text>"`.
    struct ParameterValue
    {
        int index = -1;
        juce::String name;
        double normalised = 0.0;
        juce::String text;

        static std::optional<ParameterValue> parse (const juce::String& description);
    };

    // Starts `plauvix-host editor PLUGIN --interactive ARGUMENTS...` on the display.
    InteractiveHost (const XvfbSession&, const juce::String& pluginPath, const juce::StringArray& arguments = {});

    // Waits for the readiness line; false when the host failed or was too slow.
    bool waitUntilReady (int timeoutMs = defaultTimeoutMs);
    const Window& getWindow() const noexcept   { return window; }

    // Sends one command line.
    bool send (const juce::String& command);

    // The next line (after the last one waited for) starting with the prefix.
    std::optional<juce::String> waitForLine (const juce::String& prefix, int timeoutMs = defaultTimeoutMs);

    // `get NAME`, waiting for its answer.
    std::optional<ParameterValue> get (const juce::String& name, int timeoutMs = defaultTimeoutMs);

    // `screenshot PATH`, waiting for it; a null image when it failed.
    juce::Image screenshot (const juce::File& file, int timeoutMs = defaultTimeoutMs);

    // `quit`, then the exit code once it has gone (nullopt when it did not go in time).
    std::optional<int> quit (int timeoutMs = defaultTimeoutMs);

    SpawnedProcess& getProcess() noexcept   { return process; }

    // Everything the host printed, for failure messages.
    juce::String describeOutput()            { return process.describeOutput(); }

private:
    SpawnedProcess process;
    Window window;

    JUCE_DECLARE_NON_COPYABLE (InteractiveHost)
};
