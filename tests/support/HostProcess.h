#pragma once

#include "SpawnedProcess.h"

#include <juce_core/juce_core.h>

// The outcome of one run of the plauvix-host tool.
struct HostRun
{
    bool finished = false;  // false: it could not start, or was killed at the time limit
    int exitCode = -1;      // a crash reads as 0 through juce::ChildProcess, so check the output too
    juce::String output;

    juce::StringArray getLines() const;
};

// Runs the host built next to the tests with the given arguments, keeping the
// streams asked for, and kills it if it is still running after timeoutMs.
HostRun runHost (const juce::StringArray& arguments,
                 int streams = juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr,
                 int timeoutMs = 60000);

// The host run to its end with its address space limited to the given number
// of bytes, so that a state that makes it reserve memory out of all proportion
// ends there, as it would on a host with less memory than this machine,
// instead of taking the machine's memory. A crash shows as 128 + its signal.
ProcessResult runHostWithin (size_t addressSpaceBytes, const juce::StringArray& arguments, int timeoutMs = 60000);
