#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Keeps a processor prepared for one layout, rate and block size while it
// lives, and runs audio through it in blocks of that size. Set parameters
// once it is made: some formats make a new instance when prepared, and a
// plug-in without saved state comes back with its defaults.
class PluginRenderer
{
public:
    // One channel means mono in and out, two mean stereo in and out; any other
    // count, or a layout the processor refuses, fails the command.
    PluginRenderer (juce::AudioProcessor&, int numChannels, double sampleRate, int blockSize, bool offline);
    ~PluginRenderer();

    // Processes the buffer in place, block by block; the last block may be shorter.
    void process (juce::AudioBuffer<float>& buffer);

    int getBlockSize() const noexcept   { return blockSize; }

private:
    juce::AudioProcessor& processor;
    const int blockSize;
    juce::MidiBuffer midi;

    JUCE_DECLARE_NON_COPYABLE (PluginRenderer)
};
