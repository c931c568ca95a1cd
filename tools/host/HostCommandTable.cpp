/*
 * Holds the host's verbs in a fixed order, which is also the order of the usage text, and
 * dispatches a command line. The first word picks a verb by exact match and the remaining words
 * become its CommandArguments. Every outcome becomes an exit code: 0 on success, otherwise one of
 * CommandFailure's codes.
 */
#include "HostCommandTable.h"

#include <iostream>

HostCommandTable::HostCommandTable()
    : commands { makeInfoCommand(), makeRenderCommand(), makeBenchCommand(), makeGenerateCommand(),
                 makeStateCommand(), makeEditorCommand() }
{
}

const HostCommand* HostCommandTable::find (const juce::String& verb) const
{
    for (const auto& command : commands)
        if (command.verb == verb)
            return &command;

    return nullptr;
}

juce::String HostCommandTable::getUsageLine (const HostCommand& command)
{
    return "  plauvix-host " + command.verb + " " + command.synopsis + "\n      " + command.description + "\n";
}

juce::String HostCommandTable::getUsage() const
{
    juce::String usage ("usage:\n");

    for (const auto& command : commands)
        usage << getUsageLine (command);

    return usage + "PLUGIN is a VST3 bundle, an LV2 bundle or an LV2 plug-in URI; NAME is a parameter's\n"
                   "display name (see info) and VALUE is in the parameter's own unit.\n";
}

int HostCommandTable::run (const juce::StringArray& commandLine) const
{
    // An empty command line gives an empty verb here. No command matches it, so it is reported
    // below as no command given.
    const auto verb = commandLine[0];

    if (verb == "help" || verb == "--help" || verb == "-h")
    {
        std::cout << getUsage() << std::flush;
        return 0;
    }

    const auto* command = find (verb);

    if (command == nullptr)
    {
        std::cerr << (verb.isEmpty() ? juce::String ("plauvix-host: no command given")
                                     : "plauvix-host: unknown command '" + verb + "'")
                  << "\n" << getUsage() << std::flush;
        return CommandFailure::badArguments;
    }

    // The arguments are parsed inside the try. A bad option thrown by the CommandArguments
    // constructor is therefore reported like a failure of the command itself, together with its
    // usage line.
    try
    {
        juce::StringArray words (commandLine);
        words.remove (0);
        command->run (CommandArguments (words, command->numPositionals, command->valueOptions, command->flagOptions));
        return 0;
    }
    catch (const CommandFailure& failure)
    {
        std::cerr << "plauvix-host " << verb << ": " << failure.message << "\n";

        if (failure.exitCode == CommandFailure::badArguments)
            std::cerr << "usage:\n" << getUsageLine (*command);

        std::cerr << std::flush;
        return failure.exitCode;
    }
    catch (const std::exception& e)
    {
        // Any other standard exception exits as a plain failure, without the usage line.
        std::cerr << "plauvix-host " << verb << ": " << e.what() << std::endl;
        return CommandFailure::failed;
    }
}
