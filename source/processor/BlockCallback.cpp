#include "PluginProcessor.h"

float QBPlauvixAudioProcessor::softClip (float v) noexcept
{
    // A NaN sample counts as silence: bounding it would make it full scale.
    // Everything else, infinities included, is bounded by std::min/std::max.
    const auto c = std::max (-1.0f, std::min (1.0f, v == v ? v : 0.0f));
    const auto wide = (double) c;
    const auto y = (float) (1.5 * wide - ((0.5 * wide) * wide) * wide);
    return y < -1.0f ? -1.0f : (y > 1.0f ? 1.0f : y);
}

namespace
{
#if PLAUVIX_VECTOR_SSE2
// softClip on four samples with the same arithmetic: the ordered mask clears
// the NaN lanes to +0 as the scalar test does, minps/maxps bound the rest,
// and the polynomial runs in double precision, two lanes at a time.
__m128 softClip4 (__m128 v) noexcept
{
    const auto numbers = _mm_and_ps (v, _mm_cmpord_ps (v, v));
    const auto c = _mm_max_ps (_mm_min_ps (numbers, _mm_set1_ps (1.0f)), _mm_set1_ps (-1.0f));
    const auto polynomial = [] (__m128d w)
    {
        return _mm_sub_pd (_mm_mul_pd (_mm_set1_pd (1.5), w),
                           _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_set1_pd (0.5), w), w), w));
    };
    const auto low = _mm_cvtpd_ps (polynomial (_mm_cvtps_pd (c)));
    const auto high = _mm_cvtpd_ps (polynomial (_mm_cvtps_pd (_mm_movehl_ps (c, c))));
    const auto y = _mm_movelh_ps (low, high);
    return _mm_min_ps (_mm_max_ps (y, _mm_set1_ps (-1.0f)), _mm_set1_ps (1.0f));
}
#endif

// samples[i] = softClip (shape (i) * gain) for every sample.
template <typename Shape>
void clipInto (float* samples, int numSamples, float gain, Shape&& shape) noexcept
{
    int i = 0;

#if PLAUVIX_VECTOR_SSE2
    const auto g = _mm_set1_ps (gain);

    for (; i + 4 <= numSamples; i += 4)
        _mm_storeu_ps (samples + i, softClip4 (_mm_mul_ps (shape.four (i), g)));
#endif

    for (; i < numSamples; ++i)
        samples[i] = QBPlauvixAudioProcessor::softClip (shape.one (i) * gain);
}

struct Unchanged
{
    const float* samples;

#if PLAUVIX_VECTOR_SSE2
    __m128 four (int i) const noexcept   { return _mm_loadu_ps (samples + i); }
#endif
    float one (int i) const noexcept     { return samples[i]; }
};

// (1 - m) · dry + m · wet.
struct Blend
{
    const float* dry;
    const float* wet;
    float m;

#if PLAUVIX_VECTOR_SSE2
    __m128 four (int i) const noexcept
    {
        return _mm_add_ps (_mm_mul_ps (_mm_set1_ps (1.0f - m), _mm_loadu_ps (dry + i)),
                           _mm_mul_ps (_mm_set1_ps (m), _mm_loadu_ps (wet + i)));
    }
#endif
    float one (int i) const noexcept     { return (1.0f - m) * dry[i] + m * wet[i]; }
};
} // namespace

void QBPlauvixAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto totalNumInputChannels = getTotalNumInputChannels();
    const auto totalNumOutputChannels = getTotalNumOutputChannels();
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = juce::jmin (totalNumOutputChannels, buffer.getNumChannels());

    for (auto ch = totalNumInputChannels; ch < numChannels; ++ch)
        buffer.clear (ch, 0, numSamples);

    if (! prepared)
    {
        // Never prepared: there is no engine to run, and silence is the safe answer.
        buffer.clear();
        return;
    }

    // Limited by the prepared width: a block with more channels than prepared
    // has its extra channels left out of the engine.
    const auto numWetChannels = juce::jmin (buffer.getNumChannels(), wetChannelCapacity);
    std::array<float*, 8> channels {};

    if (numWetChannels > (int) channels.size())
        return;

    // Everything runs in sub-blocks, which read the gains and the mix once each:
    // a change stored while a block runs acts from the next sub-block.
    for (int start = 0; start < numSamples; start += MidSideEngine::maxSubBlock)
    {
        for (int ch = 0; ch < numWetChannels; ++ch)
            channels[(size_t) ch] = buffer.getWritePointer (ch, start);

        processSubBlock (channels.data(), numChannels, numWetChannels, juce::jmin (MidSideEngine::maxSubBlock, numSamples - start));
    }
}

void QBPlauvixAudioProcessor::processSubBlock (float* const* channels, int numChannels, int numWetChannels, int numSamples) noexcept
{
    const auto& snapshot = engine.getSnapshot();
    const auto inGain = inputGain.get (snapshot.get (ParameterIndex::input));

    for (int ch = 0; ch < numChannels; ++ch)
        clipInto (channels[ch], numSamples, inGain, Unchanged { channels[ch] });

    engine.processSubBlock (channels, wetBuffer.getArrayOfWritePointers(), numWetChannels, numSamples);

    const auto m = snapshot.get (ParameterIndex::mix) / 100.0f;
    const auto outGain = outputGain.get (snapshot.get (ParameterIndex::output));

    for (int ch = 0; ch < juce::jmin (numChannels, numWetChannels); ++ch)
        clipInto (channels[ch], numSamples, outGain, Blend { channels[ch], wetBuffer.getReadPointer (ch), m });
}
