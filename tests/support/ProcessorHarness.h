#pragma once

#include <initializer_list>
#include <utility>

#include "processor/PluginProcessor.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

// Drives a QBPlauvixAudioProcessor the way a plug-in wrapper does: layout,
// preparation, notified parameter changes and host-sized blocks.
namespace processorharness
{
inline juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}

inline juce::AudioChannelSet channelSetFor (int numChannels)
{
    return numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
}

// A processor with a mono (1) or stereo (2) layout, prepared for the given rate and block size.
inline std::unique_ptr<QBPlauvixAudioProcessor> makePrepared (int numChannels, double sampleRate, int maxBlockSize)
{
    auto processor = std::make_unique<QBPlauvixAudioProcessor>();
    const auto set = channelSetFor (numChannels);
    const auto applied = processor->setBusesLayout (layoutOf (set, set));
    jassertquiet (applied);
    processor->prepareToPlay (sampleRate, maxBlockSize);
    return processor;
}

inline juce::RangedAudioParameter& parameter (QBPlauvixAudioProcessor& processor, const juce::String& id)
{
    auto* p = processor.getValueTreeState().getParameter (id);
    jassert (p != nullptr);
    return *p;
}

// A notified change to a raw value, as a host's automation or an editor makes it.
inline void setRaw (QBPlauvixAudioProcessor& processor, const juce::String& id, float raw)
{
    auto& p = parameter (processor, id);
    p.setValueNotifyingHost (p.convertTo0to1 (raw));
}

// Several raw values at once, each by setRaw.
inline void setRaws (QBPlauvixAudioProcessor& processor, std::initializer_list<std::pair<const char*, float>> values)
{
    for (const auto& [id, value] : values)
        setRaw (processor, id, value);
}

inline float raw (QBPlauvixAudioProcessor& processor, const juce::String& id)
{
    return processor.getValueTreeState().getRawParameterValue (id)->load();
}

// Deterministic white noise in [-amplitude, amplitude].
inline juce::AudioBuffer<float> noise (int numChannels, int numSamples, float amplitude, juce::int64 seed = 1)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

// Feeds the buffer to the processor in host blocks of blockSize samples (the
// last one shorter). The blocks refer to the buffer's memory, so this itself
// allocates nothing and can run inside an allocation count.
inline void processInBlocks (QBPlauvixAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize, juce::MidiBuffer& midi)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        processor.processBlock (block, midi);
    }
}

inline void processInBlocks (QBPlauvixAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::MidiBuffer midi;
    processInBlocks (processor, buffer, blockSize, midi);
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;

    return true;
}

// The largest magnitude in a range of samples; infinity if any is not finite,
// so that a NaN can never pass for silence.
inline float peak (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    float result = 0.0f;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        for (int i = start; i < start + numSamples; ++i)
        {
            const auto v = buffer.getSample (ch, i);

            if (! std::isfinite (v))
                return std::numeric_limits<float>::infinity();

            result = juce::jmax (result, std::abs (v));
        }
    }

    return result;
}

// Number of samples at which two buffers of equal shape differ in their bits.
inline int countBitDifferences (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    int differences = 0;

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::memcmp (a.getReadPointer (ch, i), b.getReadPointer (ch, i), sizeof (float)) != 0)
                ++differences;

    return differences;
}

// The harshest settings the parameters allow: every drive at its maximum and
// every band of every strip on with a high Q and full boost or cut.
inline void applyMaximumDrive (QBPlauvixAudioProcessor& processor, int colour, int compressorPreset)
{
    setRaw (processor, "input", 24.0f);
    setRaw (processor, "width", 100.0f);

    for (const juce::String strip : { "mid", "left", "right" })
    {
        setRaw (processor, strip + "DistColor", (float) colour);
        setRaw (processor, strip + "DistGain", 24.0f);
        setRaw (processor, strip + "CompressType", (float) compressorPreset);
        setRaw (processor, strip + "CompressGain", 24.0f);
        setRaw (processor, strip + "Vol", 24.0f);
        setRaw (processor, strip + "FilterShelf1", 1.0f);
        setRaw (processor, strip + "FilterShelf4", 1.0f);

        const float frequencies[] { 120.0f, 900.0f, 4000.0f, 11000.0f };
        const float gains[] { 24.0f, -24.0f, 24.0f, 24.0f };

        for (int band = 0; band < 4; ++band)
        {
            const auto number = juce::String (band + 1);
            setRaw (processor, strip + "FilterFreq" + number, frequencies[band]);
            setRaw (processor, strip + "FilterQ" + number, 18.0f);
            setRaw (processor, strip + "FilterGain" + number, gains[band]);
        }
    }
}
} // namespace processorharness
