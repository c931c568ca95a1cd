/*
 * Implements the info command: it loads the plug-in named by the first argument and builds one
 * JSON object from its description, a probe of four bus layouts and a list of its parameters. It
 * prints that object as a single line on stdout. describeLayouts and describeParameters each
 * return a var array of DynamicObject entries, which printInfo attaches under the root object.
 */
#include "HostCommand.h"
#include "HostedPlugin.h"

#include <iostream>

namespace
{
struct LayoutToTry
{
    const char* input;
    const char* output;
};

// Those the plug-in should take, then some it should refuse.
constexpr LayoutToTry layoutsToTry[] { { "mono", "mono" }, { "stereo", "stereo" },
                                       { "mono", "stereo" }, { "stereo", "mono" } };

// Any name other than "mono" gives stereo, which covers both names the table uses.
juce::AudioChannelSet channelSetNamed (juce::StringRef name)
{
    return name == juce::StringRef ("mono") ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
}

juce::var describeLayouts (const juce::AudioProcessor& processor)
{
    juce::Array<juce::var> layouts;

    for (const auto& toTry : layoutsToTry)
    {
        // Each layout has one input bus and one output bus. checkBusesLayoutSupported only asks
        // the processor whether it would take the layout and leaves its current layout as it was.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (channelSetNamed (toTry.input));
        layout.outputBuses.add (channelSetNamed (toTry.output));

        auto* entry = new juce::DynamicObject();
        entry->setProperty ("input", toTry.input);
        entry->setProperty ("output", toTry.output);
        entry->setProperty ("accepted", processor.checkBusesLayoutSupported (layout));
        layouts.add (entry);
    }

    return layouts;
}

juce::var describeParameters (const juce::AudioProcessor& processor)
{
    juce::Array<juce::var> parameters;

    for (const auto* parameter : processor.getParameters())
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("index", parameter->getParameterIndex());
        entry->setProperty ("name", parameter->getName (1024));
        // The default is shown through the parameter's own text conversion, not as the normalised
        // number getDefaultValue returns.
        entry->setProperty ("default", parameter->getText (parameter->getDefaultValue(), 1024));
        entry->setProperty ("unit", parameter->getLabel());
        entry->setProperty ("steps", parameter->getNumSteps());
        parameters.add (entry);
    }

    return parameters;
}

void printInfo (const CommandArguments& args)
{
    HostedPlugin plugin (args.getPositional (0));
    const auto& description = plugin.getDescription();

    auto* info = new juce::DynamicObject();
    // root holds a reference to the object, so info and every entry added below are freed with it
    // when printInfo returns.
    juce::var root (info);
    info->setProperty ("name", description.name);
    info->setProperty ("vendor", description.manufacturerName);
    info->setProperty ("version", description.version);
    info->setProperty ("format", description.pluginFormatName);
    info->setProperty ("layouts", describeLayouts (plugin.getInstance()));
    info->setProperty ("parameters", describeParameters (plugin.getInstance()));

    std::cout << juce::JSON::toString (root) << std::endl;
}
} // namespace

HostCommand makeInfoCommand()
{
    return { "info", "PLUGIN",
             "Prints the plug-in's name, vendor, version, bus layouts and parameters as JSON.",
             1, {}, printInfo };
}
