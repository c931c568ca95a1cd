#include "HostCommand.h"
#include "HostedPlugin.h"
#include "ParameterSettings.h"
#include "EncodedBlock.h"
#include "StateBlobText.h"
#include "XmlElementReader.h"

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

// JUCE's VST3 host keeps each part of a saved state as "SIZE.DATA" text and
// makes a block of SIZE bytes before it reads DATA, so a size that is not a
// count DATA can fill would throw (a negative one) or take memory out of all
// proportion to the file. Such a file is refused before any plug-in sees it.
void checkEncodedSizes (const juce::XmlElement& head, const juce::File& file)
{
    if (! head.hasTagName ("VST3PluginState"))
        return;

    for (const auto* partName : { "IComponent", "IEditController" })
    {
        const auto* part = head.getChildByName (partName);

        if (part == nullptr)
            continue;

        const auto text = part->getAllSubText().toStdString();

        if (EncodedBlock::decode (text).form == EncodedBlock::Form::malformed)
            failCommand (file.getFullPathName() + " is not a state that can be loaded: the size field of its "
                         + partName + " data is not a byte count that the data fills");
    }
}

// A state file as a host takes it from a project: for a format whose state is
// XML wrapped as JUCE wraps it ("VC2!", a byte count, the text), the text is
// read by the plug-in's own reader, and JUCE's host is given that tree written
// out again by JUCE's writer, never the file's own text. Any other state (an
// LV2 host's) is handed over as it is.
juce::MemoryBlock readStateFile (const juce::MemoryBlock& state, const juce::File& file)
{
    const auto text = StateBlobText::find (state.getData(), state.getSize());

    if (! text.has_value())
        return state;

    const auto head = XmlElementReader::read (*text);

    if (head == nullptr)
        failCommand (file.getFullPathName() + " is not a state that can be loaded: its XML is not well-formed, "
                     "breaks the reader's limits or has names outside ASCII");

    checkEncodedSizes (*head, file);

    juce::MemoryBlock rewritten;
    juce::AudioProcessor::copyXmlToBinary (*head, rewritten);
    return rewritten;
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

    const auto checked = readStateFile (state, file);

    HostedPlugin plugin (args.getPositional (0));
    auto& instance = plugin.getInstance();
    instance.setStateInformation (checked.getData(), (int) checked.getSize());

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
