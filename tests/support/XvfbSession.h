#pragma once

#include "SpawnedProcess.h"

// A private X server for one test: Xvfb on a free display number of its own,
// so tests run in parallel never share a display. The numbers are high ones:
// JUCE connects a process without DISPLAY to ":0", and a test process that
// builds an editor in memory must not attach itself to a server that another
// test will shut down. The server goes with this object, or with the test
// process if that dies first.
class XvfbSession
{
public:
    XvfbSession (int width = 1280, int height = 1024);
    ~XvfbSession();

    // False, with the reason in getError(), when Xvfb is missing or did not start.
    bool isRunning() const noexcept            { return displayName.isNotEmpty(); }
    const juce::String& getError() const       { return error; }

    // ":N", as DISPLAY takes it.
    const juce::String& getDisplay() const     { return displayName; }

    // The environment change that points a child process at this server.
    SpawnedProcess::Options childOptions() const;

private:
    bool start (int displayNumber, int width, int height);

    std::unique_ptr<SpawnedProcess> server;
    juce::String displayName, error;

    JUCE_DECLARE_NON_COPYABLE (XvfbSession)
};
