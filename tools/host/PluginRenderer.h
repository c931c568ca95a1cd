#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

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

    // Runs work, which calls process(), on an audio thread of its own as a host
    // does, and returns when it is done. Parameters that work sets between the
    // blocks then reach a VST3 plug-in with the next block's process data, as a
    // host's automation does; set on the message thread, JUCE's VST3 hosting
    // hands them to the plug-in's controller at once instead, and the blocks
    // never carry them.
    void runOnAudioThread (const std::function<void()>& work);

    // From now on, calls moveParameters before every block, on the thread that
    // processes, as a host's automation lane writes its next values; process
    // inside runOnAudioThread() for the changes to travel with the blocks.
    void beforeEveryBlock (std::function<void()> moveParameters);

    // beforeEveryBlock() with a walk that moves each of these parameters to a
    // new value before every block.
    void automateEveryBlock (const juce::Array<juce::AudioProcessorParameter*>& parameters);

    int getBlockSize() const noexcept   { return blockSize; }

    // "audio-thread allocations: N": the heap allocations made during the
    // processor's process calls so far, on the thread that made them. They are
    // the plug-in's, its wrapper's and the hosting side's of the call alike, so
    // that zero leaves nothing out.
    juce::String describeAudioThreadAllocations() const;

private:
    juce::AudioProcessor& processor;
    const int blockSize;
    juce::MidiBuffer midi;
    std::function<void()> moveBeforeBlock;
    std::size_t audioThreadAllocations = 0;

    JUCE_DECLARE_NON_COPYABLE (PluginRenderer)
};
