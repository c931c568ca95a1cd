/*
 * Prepares a processor for mono or stereo in and out at a fixed rate and block size, then feeds a
 * buffer through it block by block. Before each processBlock it calls an optional hook, and it
 * sums the heap allocations counted inside those calls. The constructor sets the layout, the rate
 * details and prepareToPlay, and the destructor releases them, so the renderer's lifetime brackets
 * every process call.
 */
#include "PluginRenderer.h"

#include "CommandFailure.h"

#include "AllocationCounter.h"

#include <cmath>
#include <thread>

namespace
{
juce::AudioChannelSet channelSetFor (int numChannels)
{
    if (numChannels == 1)
        return juce::AudioChannelSet::mono();

    if (numChannels == 2)
        return juce::AudioChannelSet::stereo();

    failCommand ("only mono and stereo audio can be processed, not " + juce::String (numChannels) + " channels");
}

bool setLayout (juce::AudioProcessor& processor, const juce::AudioChannelSet& channels)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channels);
    layout.outputBuses.add (channels);
    return processor.setBusesLayout (layout);
}
} // namespace

PluginRenderer::PluginRenderer (juce::AudioProcessor& processorToUse, int numChannels, double sampleRate, int blockSizeToUse, bool offline)
    : processor (processorToUse), blockSize (blockSizeToUse)
{
    const auto channels = channelSetFor (numChannels);

    // An LV2 plug-in whose ports name no speakers has only discrete channels.
    if (! setLayout (processor, channels) && ! setLayout (processor, juce::AudioChannelSet::discreteChannels (numChannels)))
        failCommand ("the plug-in refuses " + channels.getDescription() + " in and out");

    processor.setNonRealtime (offline);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

PluginRenderer::~PluginRenderer()
{
    processor.releaseResources();
}

void PluginRenderer::process (juce::AudioBuffer<float>& buffer)
{
    const auto numSamples = buffer.getNumSamples();

    // With 1000 samples and a block size of 512, the blocks cover samples 0–511 and 512–999, so
    // the second block is 488 samples long.
    for (int start = 0; start < numSamples; start += blockSize)
    {
        // A view into the buffer: no copy and no allocation per block.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                                        start, juce::jmin (blockSize, numSamples - start));
        // Cleared every block because processBlock may leave events in the buffer.
        midi.clear();

        if (moveBeforeBlock)
            moveBeforeBlock();

        // Counting covers only processBlock, so allocations made by the hook above are left out.
        const ScopedAllocationCounter counter;
        processor.processBlock (block, midi);
        audioThreadAllocations += counter.getCount();
    }
}

void PluginRenderer::runOnAudioThread (const std::function<void()>& work)
{
    std::thread audioThread (work);
    audioThread.join();
}

void PluginRenderer::beforeEveryBlock (std::function<void()> moveParameters)
{
    moveBeforeBlock = std::move (moveParameters);
}

void PluginRenderer::automateEveryBlock (const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    if (parameters.isEmpty())
        return;

    // A golden-ratio walk: every block gets a value far from the last one, and
    // over many blocks the values cover the whole range.
    beforeEveryBlock ([parameters, position = 0.0]() mutable
    {
        // With a step of about 0.618, the first block puts position at 0.618, and parameters 0 to
        // 3 get 0.618, 0.868, 0.118 and 0.368, each 0.25 apart. The next block moves position to
        // 0.236. A fifth parameter would repeat the first one's value.
        constexpr auto step = 0.6180339887498949;
        position = std::fmod (position + step, 1.0);

        for (int i = 0; i < parameters.size(); ++i)
            parameters.getUnchecked (i)->setValueNotifyingHost ((float) std::fmod (position + i * 0.25, 1.0));
    });
}

juce::String PluginRenderer::describeAudioThreadAllocations() const
{
    return "audio-thread allocations: " + (ScopedAllocationCounter::isAvailable() ? juce::String (audioThreadAllocations)
                                                                                  : juce::String ("not counted in sanitizer builds"));
}
