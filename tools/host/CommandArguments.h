#pragma once

#include "CommandFailure.h"

#include <utility>
#include <vector>

// The words that follow a verb, sorted into plain arguments and options.
// Options take one value, as "--block 256" or "--block=256", and may repeat;
// flags are options without a value, as "--interactive".
class CommandArguments
{
public:
    // Fails as bad arguments on an unknown option, an option without a value
    // or a count of plain arguments other than numPositionals.
    CommandArguments (const juce::StringArray& words, int numPositionals, const juce::StringArray& knownOptions,
                      const juce::StringArray& knownFlags = {});

    const juce::String& getPositional (int index) const;

    // A plain argument as a file, relative to the working directory.
    juce::File getFile (int index) const;

    // The option's last value as a file, relative to the working directory; an
    // empty File when the option is absent.
    juce::File getFileOption (const juce::String& option) const;

    // A path as the command line means it: relative to the working directory.
    static juce::File resolvePath (const juce::String& path);

    // Every value given for the option, in command-line order.
    juce::StringArray getValues (const juce::String& option) const;

    bool hasFlag (const juce::String& flag) const   { return flags.contains (flag); }

    // The option's last value, or the fallback when it is absent; a value that
    // is not a number within [minimum, maximum] fails as bad arguments.
    int getInt (const juce::String& option, int fallback, int minimum, int maximum) const;
    double getDouble (const juce::String& option, double fallback, double minimum, double maximum) const;

private:
    juce::String getLastValue (const juce::String& option) const;

    juce::StringArray positionals;
    std::vector<std::pair<juce::String, juce::String>> options;
    juce::StringArray flags;
};
