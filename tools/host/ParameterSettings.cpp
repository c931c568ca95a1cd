/*
 * Finds parameters by display name and turns "NAME=VALUE" texts into normalised values through
 * each parameter's own text conversion. read parses one setting and looks up its parameter; apply
 * runs read over a list and sets each result.
 */
#include "ParameterSettings.h"

#include "CommandFailure.h"

juce::AudioProcessorParameter* ParameterSettings::findByName (juce::AudioProcessor& processor, const juce::String& name)
{
    // The comparison is exact and case-sensitive on names cut at 1024 characters, and the first
    // match wins when two parameters share a name.
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;

    return nullptr;
}

namespace
{
juce::AudioProcessorParameter& findOrFail (juce::AudioProcessor& processor, const juce::String& name)
{
    auto* parameter = ParameterSettings::findByName (processor, name);

    if (parameter == nullptr)
        failCommand ("unknown parameter '" + name + "' (the info command lists them)");

    return *parameter;
}
} // namespace

juce::Array<juce::AudioProcessorParameter*> ParameterSettings::findAllByName (juce::AudioProcessor& processor, const juce::StringArray& names)
{
    juce::Array<juce::AudioProcessorParameter*> parameters;

    for (const auto& name : names)
        parameters.add (&findOrFail (processor, name));

    return parameters;
}

ParameterSettings::Setting ParameterSettings::read (juce::AudioProcessor& processor, const juce::String& setting)
{
    // " Gain = -6 dB " gives name "Gain" and value "-6 dB". Only the first '=' splits, so "A=B=C"
    // gives the value "B=C".
    const auto name = setting.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto value = setting.fromFirstOccurrenceOf ("=", false, false).trim();

    if (! setting.containsChar ('=') || name.isEmpty() || value.isEmpty())
        failArguments ("a setting is \"NAME=VALUE\", not '" + setting + "'");

    auto& parameter = findOrFail (processor, name);
    return { parameter, parameter.getValueForText (value) };
}

void ParameterSettings::apply (juce::AudioProcessor& processor, const juce::StringArray& settings)
{
    for (const auto& setting : settings)
    {
        const auto [parameter, normalisedValue] = read (processor, setting);
        // No gesture is wrapped around the change, and a later setting for the same name overrides
        // an earlier one.
        parameter.setValueNotifyingHost (normalisedValue);
    }
}
