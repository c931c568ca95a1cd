#include "PluginProcessor.h"

float QBPlauvixAudioProcessor::softClip (float v) noexcept
{
    // std::min/std::max in this order also turn NaN into a bound, so nothing
    // that is not a number gets past the clipper.
    const auto c = std::max (-1.0f, std::min (1.0f, v));
    const auto wide = (double) c;
    const auto y = (float) (1.5 * wide - ((0.5 * wide) * wide) * wide);
    return y < -1.0f ? -1.0f : (y > 1.0f ? 1.0f : y);
}

void QBPlauvixAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto totalNumInputChannels = getTotalNumInputChannels();
    const auto totalNumOutputChannels = getTotalNumOutputChannels();
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = juce::jmin (totalNumOutputChannels, buffer.getNumChannels());

    for (auto ch = totalNumInputChannels; ch < numChannels; ++ch)
        buffer.clear (ch, 0, numSamples);

    if (wetCapacity == 0)
    {
        // Never prepared: there is no engine to run, and silence is the safe answer.
        buffer.clear();
        return;
    }

    const auto& snapshot = engine.getSnapshot();

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);

        for (int i = 0; i < numSamples; ++i)
            samples[i] = softClip (samples[i] * inputGain.get (snapshot.get (ParameterIndex::input)));
    }

    // The engine's output does not depend on block boundaries, so a block longer
    // than prepared runs in prepared-size pieces instead of allocating.
    for (int start = 0; start < numSamples; start += wetCapacity)
        processChunk (buffer, start, juce::jmin (wetCapacity, numSamples - start), numChannels);
}

void QBPlauvixAudioProcessor::processChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int numChannels)
{
    // Limited by the prepared width, not by the wet buffer's current one: a single
    // narrower block must not narrow every block after it.
    const auto numWetChannels = juce::jmin (buffer.getNumChannels(), wetChannelCapacity);
    wetBuffer.setSize (numWetChannels, numSamples, false, false, true);

    for (int ch = 0; ch < numWetChannels; ++ch)
        wetBuffer.copyFrom (ch, 0, buffer, ch, startSample, numSamples);

    engine.encode (wetBuffer);
    engine.process (wetBuffer);

    const auto& snapshot = engine.getSnapshot();

    for (int ch = 0; ch < juce::jmin (numChannels, numWetChannels); ++ch)
    {
        auto* samples = buffer.getWritePointer (ch, startSample);
        const auto* wet = wetBuffer.getReadPointer (ch);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto m = snapshot.get (ParameterIndex::mix) / 100.0f;
            const auto v = (1.0f - m) * samples[i] + m * wet[i];
            samples[i] = softClip (v * outputGain.get (snapshot.get (ParameterIndex::output)));
        }
    }
}
