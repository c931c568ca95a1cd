#include "HostCommand.h"
#include "HostedPlugin.h"
#include "ParameterSettings.h"
#include "StateTextScan.h"

#include <cstring>
#include <iostream>
#include <string>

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

// A state file is XML wrapped as JUCE wraps a processor's state ("VC2!", a
// byte count, the text). JUCE's parser recurses once per level of nesting and
// can loop for ever on some instructions, so a file that the plug-in's own
// restore would refuse for those reasons is refused here before it is parsed.
void checkXmlIsSafeToParse (const juce::MemoryBlock& state, const juce::File& file)
{
    constexpr size_t headerSize = 8;
    const auto* bytes = static_cast<const char*> (state.getData());

    if (state.getSize() < headerSize || std::memcmp (bytes, "VC2!", 4) != 0)
        return;

    const std::string text (bytes + headerSize, state.getSize() - headerSize);

    if (! StateTextScan::isSafeToParse (text.c_str()))
        failCommand (file.getFullPathName() + " is not a state that can be loaded: its XML nests too deep "
                     "or holds markup that cannot be parsed safely");
}

// JUCE's VST3 host keeps each part of a saved state as "SIZE.DATA" text and
// makes a block of SIZE bytes before it reads DATA, so a size that is not a
// count DATA can fill would throw (a negative one) or take memory out of all
// proportion to the file. Such a file is refused before any plug-in sees it.
void checkEncodedSizes (const juce::MemoryBlock& state, const juce::File& file)
{
    const auto head = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());

    if (head == nullptr || ! head->hasTagName ("VST3PluginState"))
        return;

    for (const auto* partName : { "IComponent", "IEditController" })
    {
        const auto* part = head->getChildByName (partName);

        if (part == nullptr)
            continue;

        const auto text = part->getAllSubText();
        const auto dot = text.indexOfChar ('.');

        if (dot < 0)
            continue;

        const auto size = text.substring (0, dot);
        const auto dataBits = (juce::int64) (text.length() - dot - 1) * 6;

        if (! size.containsOnly ("0123456789") || size.length() > 15 || size.getLargeIntValue() * 8 > dataBits)
            failCommand (file.getFullPathName() + " is not a state that can be loaded: the size field \"" + size
                         + "\" of its " + partName + " data is not a byte count that the data fills");
    }
}

// Loads the state into a fresh instance and prints every parameter as
// "NAME=VALUE", VALUE being the plug-in's own text for it.
void loadState (const CommandArguments& args, const juce::String& path)
{
    if (! args.getValues ("--set").isEmpty())
        failArguments ("--set only goes with --save");

    const auto file = CommandArguments::resolvePath (path);
    juce::MemoryBlock state;

    if (! file.loadFileAsData (state))
        failCommand ("could not read " + file.getFullPathName());

    checkXmlIsSafeToParse (state, file);
    checkEncodedSizes (state, file);

    HostedPlugin plugin (args.getPositional (0));
    auto& instance = plugin.getInstance();
    instance.setStateInformation (state.getData(), (int) state.getSize());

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
