#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// WAV files that tests hand to the host and read back from it.
namespace TestWavFiles
{
// Writes 32-bit float samples, so the host reads exactly what the test holds.
bool writeFloat (const juce::File&, const juce::AudioBuffer<float>&, double sampleRate);

struct Contents
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool isFloat = false;
};

// Empty (no channels) when the file is missing or not a readable WAV.
Contents read (const juce::File&);
} // namespace TestWavFiles
