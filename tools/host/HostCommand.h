#pragma once

#include "CommandArguments.h"

#include <functional>

// One verb of the host: how it is called, what it does and the code that does it.
struct HostCommand
{
    juce::String verb;
    juce::String synopsis;           // what follows the verb, for the usage text
    juce::String description;
    int numPositionals = 0;          // the command takes exactly this many plain arguments
    juce::StringArray valueOptions;  // the options it knows, each followed by one value
    std::function<void (const CommandArguments&)> run;
    juce::StringArray flagOptions {};  // the options it knows that take no value
};

// The verbs, one file each; HostCommandTable lists them.
HostCommand makeInfoCommand();
HostCommand makeRenderCommand();
HostCommand makeBenchCommand();
HostCommand makeGenerateCommand();
HostCommand makeEditorCommand();
HostCommand makeStateCommand();
