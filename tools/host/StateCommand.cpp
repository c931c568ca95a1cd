#include "HostCommand.h"
#include "HostedPlugin.h"
#include "ParameterSettings.h"
#include "StateFileReader.h"

#include <iostream>

namespace
{
// Applies the settings and lets them reach the plug-in itself before its state
// is read. A host may hold a change until the next block: JUCE's LV2 host
// writes it to the plug-in's control port only then, and saves the ports, so
// without a block the state would still hold the defaults. The settings come
// after preparing because preparing may make a new instance from the ports.
juce::MemoryBlock stateAfter (juce::AudioPluginInstance& instance, const juce::StringArray& settings)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 32;

    instance.setNonRealtime (true);
    instance.setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance.prepareToPlay (sampleRate, blockSize);
    const juce::ScopeGuard release { [&] { instance.releaseResources(); } };
    ParameterSettings::apply (instance, settings);

    juce::AudioBuffer<float> silence (juce::jmax (1, instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), blockSize);
    silence.clear();
    juce::MidiBuffer midi;
    instance.processBlock (silence, midi);

    juce::MemoryBlock state;
    instance.getStateInformation (state);
    return state;
}

// The state as the plug-in format hands it to a host's project (for VST3 the
// component state, which wraps the plug-in's own blob).
void saveState (const CommandArguments& args, const juce::String& path)
{
    HostedPlugin plugin (args.getPositional (0));
    const auto state = stateAfter (plugin.getInstance(), args.getValues ("--set"));

    const auto file = CommandArguments::resolvePath (path);

    if (! file.replaceWithData (state.getData(), state.getSize()))
        failCommand ("could not write " + file.getFullPathName());

    std::cout << "saved " << state.getSize() << " bytes of state to " << file.getFullPathName() << std::endl;
}

// The whole file, refused unread when it is longer than any state file the
// host can need. The read stops past that length too, for a file can hold
// more than its size says (a device, a pipe, a file still being written).
juce::MemoryBlock readStateFile (const juce::File& file)
{
    const auto maxSize = StateFileReader::maxFileSize();
    const auto refuseAsTooLong = [&]
    {
        failCommand (file.getFullPathName() + " is not a state that can be loaded: it is longer than the "
                     + juce::String (maxSize) + " bytes of the longest state file the host can need");
    };

    if (file.getSize() > (juce::int64) maxSize)
        refuseAsTooLong();

    juce::FileInputStream in (file);
    juce::MemoryBlock data;

    if (in.openedOk())
        in.readIntoMemoryBlock (data, (ssize_t) maxSize + 1);

    if (in.getStatus().failed())
        failCommand ("could not read " + file.getFullPathName());

    if (data.getSize() > maxSize)
        refuseAsTooLong();

    return data;
}

// Loads the state into a fresh instance and prints every parameter as
// "NAME=VALUE", VALUE being the plug-in's own text for it.
void loadState (const CommandArguments& args, const juce::String& path)
{
    if (! args.getValues ("--set").isEmpty())
        failArguments ("--set only goes with --save");

    const auto file = CommandArguments::resolvePath (path);
    const auto checked = StateFileReader::read (readStateFile (file));

    if (checked.refusal.isNotEmpty())
        failCommand (file.getFullPathName() + " is not a state that can be loaded: " + checked.refusal);

    HostedPlugin plugin (args.getPositional (0));
    auto& instance = plugin.getInstance();
    instance.setStateInformation (checked.state.getData(), (int) checked.state.getSize());

    for (const auto* parameter : instance.getParameters())
        std::cout << parameter->getName (1024) << "=" << parameter->getCurrentValueAsText() << "\n";

    std::cout << std::flush;
}

void runState (const CommandArguments& args)
{
    const auto saves = args.getValues ("--save");
    const auto loads = args.getValues ("--load");

    if (saves.size() + loads.size() != 1)
        failArguments ("give exactly one of --save FILE and --load FILE");

    if (saves.size() == 1)
        saveState (args, saves[0]);
    else
        loadState (args, loads[0]);
}
} // namespace

HostCommand makeStateCommand()
{
    return { "state", "PLUGIN (--save FILE [--set \"NAME=VALUE\"]... | --load FILE)",
             "Saves the plug-in's state after the settings to FILE, or loads FILE into a new instance\n"
             "      and prints every parameter as \"NAME=VALUE\".",
             1, { "--save", "--load", "--set" }, runState };
}
