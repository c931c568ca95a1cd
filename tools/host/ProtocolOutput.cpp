/*
 * Formats parameter descriptions and prints protocol lines, holding one lock for each line.
 */
#include "ProtocolOutput.h"

#include <iostream>
#include <mutex>

void ProtocolOutput::printLine (const juce::String& line)
{
    static std::mutex mutex;
    // A single static mutex serialises every caller, and std::endl flushes before the lock is
    // released.
    const std::scoped_lock lock (mutex);
    std::cout << line << std::endl;
}

juce::String ProtocolOutput::quoted (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

juce::String ProtocolOutput::describe (const juce::AudioProcessorParameter& parameter)
{
    return juce::String (parameter.getParameterIndex()) + " " + quoted (parameter.getName (1024));
}

juce::String ProtocolOutput::describe (const juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    return describe (parameter) + " " + juce::String (normalisedValue, 6) + " "
           + quoted (parameter.getText (normalisedValue, 1024));
}
