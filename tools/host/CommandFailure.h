#pragma once

#include <juce_core/juce_core.h>

// Thrown to stop the running command: the host prints the message on stderr and
// exits with the code (and, for bad arguments, the command's usage).
struct CommandFailure
{
    enum ExitCode
    {
        failed = 1,
        badArguments = 2
    };

    juce::String message;
    ExitCode exitCode = failed;
};

[[noreturn]] inline void failCommand (const juce::String& message)
{
    throw CommandFailure { message, CommandFailure::failed };
}

[[noreturn]] inline void failArguments (const juce::String& message)
{
    throw CommandFailure { message, CommandFailure::badArguments };
}
