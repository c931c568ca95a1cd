#pragma once

#include "HostCommand.h"

// The host's verbs and the dispatch of a command line to one of them.
class HostCommandTable
{
public:
    HostCommandTable();

    // Runs the verb that the first word names with the words after it, and
    // returns the process's exit code; failures are reported on stderr.
    int run (const juce::StringArray& commandLine) const;

    juce::String getUsage() const;

private:
    const HostCommand* find (const juce::String& verb) const;
    static juce::String getUsageLine (const HostCommand&);

    std::vector<HostCommand> commands;
};
