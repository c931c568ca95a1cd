#pragma once

#include "HostProcess.h"
#include "StateBlobs.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <stdexcept>

// State files as JUCE's VST3 host keeps them (each part's encoded block under
// an XML head, wrapped as a processor's state), and what `plauvix-host state
// --load` prints for an instance.
namespace hoststatefiles
{
// The file's bytes, with the given text for each part's encoded block, so that
// malformed blocks can be written too.
inline juce::MemoryBlock holding (const juce::String& encodedComponent,
                                  const std::optional<juce::String>& encodedController = std::nullopt)
{
    juce::XmlElement head ("VST3PluginState");
    head.createNewChildElement ("IComponent")->addTextElement (encodedComponent);

    if (encodedController.has_value())
        head.createNewChildElement ("IEditController")->addTextElement (*encodedController);

    juce::MemoryBlock data;
    juce::AudioProcessor::copyXmlToBinary (head, data);
    return data;
}

inline juce::File write (const juce::File& file, const juce::MemoryBlock& data)
{
    if (! file.replaceWithData (data.getData(), data.getSize()))
        throw std::runtime_error ("could not write " + file.getFullPathName().toStdString());

    return file;
}

// One "NAME=VALUE" line per parameter, VALUE being the parameter's own text.
inline juce::StringArray linesPrintedFor (const juce::AudioProcessor& processor)
{
    juce::StringArray lines;

    for (const auto* parameter : processor.getParameters())
        lines.add (parameter->getName (1024) + "=" + parameter->getCurrentValueAsText());

    return lines;
}

// The lines `state --load` prints for a processor holding the given plug-in
// state, with Bypass as the wrapper's trailer sets it.
inline juce::StringArray linesAfterRestoring (const juce::MemoryBlock& pluginState, bool bypassed)
{
    QBPlauvixAudioProcessor processor;
    stateblobs::restore (processor, pluginState);
    auto lines = linesPrintedFor (processor);
    lines.add (juce::String ("Bypass=") + (bypassed ? "On" : "Off"));
    return lines;
}

// What the host printed, line by line.
inline juce::String printed (const ProcessResult& load)
{
    return juce::StringArray::fromLines (load.stdoutText.trimEnd()).joinIntoString ("\n");
}
} // namespace hoststatefiles
