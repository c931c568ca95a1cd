#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The interactive editor's lines on stdout. Any thread may print: each line is
// written whole and flushed at once, so a reader sees complete lines in the
// order they were printed.
namespace ProtocolOutput
{
void printLine (const juce::String& line);

// A text in double quotes, with '"' and '\' escaped by a backslash.
juce::String quoted (const juce::String& text);

// `<index> "<Name>"`
juce::String describe (const juce::AudioProcessorParameter&);

// `<index> "<Name>" <normalised value> "<value text>"`
juce::String describe (const juce::AudioProcessorParameter&, float normalisedValue);
} // namespace ProtocolOutput
