#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Parameters found by their display names and set from "NAME=VALUE" texts.
namespace ParameterSettings
{
// The first parameter whose display name is exactly `name`, or nullptr.
juce::AudioProcessorParameter* findByName (juce::AudioProcessor&, const juce::String& name);

// The parameters with these display names, in the same order. Fails the
// command on a name that no parameter has.
juce::Array<juce::AudioProcessorParameter*> findAllByName (juce::AudioProcessor&, const juce::StringArray& names);

struct Setting
{
    juce::AudioProcessorParameter& parameter;
    float normalisedValue;
};

// Reads one "NAME=VALUE": VALUE is in the parameter's own unit and goes through
// the plug-in's own text conversion. Fails as bad arguments on a text without
// '=' or without a name or value, and the command on a name no parameter has.
Setting read (juce::AudioProcessor&, const juce::String& setting);

// Applies each "NAME=VALUE" in order. VALUE is in the parameter's own unit and
// goes through the plug-in's own text conversion. Fails the command on a
// setting without '=' or a name that no parameter has.
void apply (juce::AudioProcessor&, const juce::StringArray& settings);
} // namespace ParameterSettings
