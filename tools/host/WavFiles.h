#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Whole WAV files in and out of memory, failing the command on any problem.
namespace WavFiles
{
struct Audio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

Audio read (const juce::File&);

// Writes 32-bit float samples, so a render loses nothing on the way to disk.
void writeFloat (const juce::File&, const juce::AudioBuffer<float>&, double sampleRate);
} // namespace WavFiles
