/*
 * Sorts a verb's words into plain arguments, value options and flags once, at construction, then
 * answers typed queries over them. Options keep every value in command-line order, so getValues
 * returns repeats while the typed getters read only the last. Any broken rule, at construction or
 * in a typed getter, throws through failArguments and ends the command as bad arguments.
 */
#include "CommandArguments.h"

#include <cstdlib>

CommandArguments::CommandArguments (const juce::StringArray& words, int numPositionals, const juce::StringArray& knownOptions,
                                    const juce::StringArray& knownFlags)
{
    for (int i = 0; i < words.size(); ++i)
    {
        const auto& word = words[i];

        if (! word.startsWith ("--"))
        {
            positionals.add (word);
            continue;
        }

        // The name is the part before any '=', so "--block=256" is looked up as "--block"; a word
        // without '=' is its own name.
        const auto name = word.upToFirstOccurrenceOf ("=", false, false);

        // Flags match the whole word, so a flag written with '=' falls through and fails as an
        // unknown option unless an option of that name exists; a repeated flag is stored once.
        if (knownFlags.contains (word))
        {
            flags.addIfNotAlreadyThere (word);
            continue;
        }

        if (! knownOptions.contains (name))
            failArguments ("unknown option " + name);

        // A separate value is simply the next word, whatever it is, so "--block --rate" gives
        // --block the value "--rate".
        if (word.containsChar ('='))
            options.emplace_back (name, word.fromFirstOccurrenceOf ("=", false, false));
        else if (i + 1 < words.size())
            options.emplace_back (name, words[++i]);
        else
            failArguments (name + " needs a value");
    }

    // Counted only after every word is sorted, so options may sit before, between or after the
    // plain arguments.
    if (positionals.size() != numPositionals)
        failArguments ("expected " + juce::String (numPositionals) + " argument(s), got " + juce::String (positionals.size()));
}

const juce::String& CommandArguments::getPositional (int index) const
{
    return positionals.getReference (index);
}

juce::File CommandArguments::resolvePath (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

juce::File CommandArguments::getFile (int index) const
{
    return resolvePath (getPositional (index));
}

juce::File CommandArguments::getFileOption (const juce::String& option) const
{
    const auto value = getLastValue (option);
    return value.isEmpty() ? juce::File() : resolvePath (value);
}

juce::StringArray CommandArguments::getValues (const juce::String& option) const
{
    juce::StringArray values;

    for (const auto& [name, value] : options)
        if (name == option)
            values.add (value);

    return values;
}

juce::String CommandArguments::getLastValue (const juce::String& option) const
{
    // With no value, getLast on the empty array gives an empty string, which the getters read as
    // absent; "--block=" therefore also yields the fallback.
    return getValues (option).strings.getLast();
}

int CommandArguments::getInt (const juce::String& option, int fallback, int minimum, int maximum) const
{
    const auto text = getLastValue (option);

    if (text.isEmpty())
        return fallback;

    const auto value = text.getLargeIntValue();

    // Only digits pass, so "-5" and "+5" are refused even when in range, and "70000" fails
    // --block's maximum of 65536. The range is checked on the 64-bit value before the narrowing
    // cast.
    if (! text.containsOnly ("0123456789") || value < minimum || value > maximum)
        failArguments (option + " expects a whole number from " + juce::String (minimum) + " to "
                       + juce::String (maximum) + ", not '" + text + "'");

    return (int) value;
}

double CommandArguments::getDouble (const juce::String& option, double fallback, double minimum, double maximum) const
{
    const auto text = getLastValue (option);

    if (text.isEmpty())
        return fallback;

    // strtod reports where it stopped, so trailing garbage is caught.
    char* end = nullptr;
    const auto value = std::strtod (text.toRawUTF8(), &end);

    // The negated range test also refuses NaN, whose comparisons are all false. "2.5s" leaves end
    // at 's' and fails, and text with no number leaves end at the start.
    if (end == text.toRawUTF8() || *end != 0 || ! (value >= minimum && value <= maximum))
        failArguments (option + " expects a number from " + juce::String (minimum) + " to "
                       + juce::String (maximum) + ", not '" + text + "'");

    return value;
}
