#include "BenchmarkSupport.h"

#include <cmath>
#include <cstdint>

namespace bench
{
void countFrames (benchmark::State& state, int framesPerIteration)
{
    const auto frames = (double) framesPerIteration;
    state.SetItemsProcessed (state.iterations() * framesPerIteration);
    // Inverted rate of frames scaled by 1e-9: seconds per frame shown in nanoseconds.
    state.counters[nsPerFrameCounter] = benchmark::Counter (frames * 1.0e-9,
                                                            benchmark::Counter::kIsIterationInvariantRate
                                                                | benchmark::Counter::kInvert);
}

const TestSignal& TestSignal::get()
{
    static const TestSignal signal;
    return signal;
}

TestSignal::TestSignal()
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    std::uint32_t noiseState = 0x12345678u;

    const auto noise = [&noiseState]
    {
        noiseState = noiseState * 1664525u + 1013904223u;
        return (float) ((double) (noiseState >> 8) / (double) (1u << 24) * 2.0 - 1.0);
    };

    for (auto& ch : samples)
        ch.resize ((size_t) numFrames);

    double glidePhase = 0.0;

    for (int i = 0; i < numFrames; ++i)
    {
        const auto t = (double) i / sampleRate;
        const auto progress = (double) i / (double) numFrames;
        // A slow swell makes the compressors attack and release as on music.
        const auto swell = 0.65 + 0.35 * std::sin (twoPi * 3.0 * t);
        glidePhase += twoPi * (300.0 + 5700.0 * progress) / sampleRate;

        const auto left = 0.30 * std::sin (twoPi * 110.0 * t)
                        + 0.12 * std::sin (twoPi * 1320.0 * t)
                        + 0.08 * std::sin (glidePhase);
        const auto right = 0.30 * std::sin (twoPi * 110.0 * t + 0.9)
                         + 0.10 * std::sin (twoPi * 2200.0 * t)
                         - 0.08 * std::sin (glidePhase);

        samples[0][(size_t) i] = (float) (swell * left) + 0.04f * noise();
        samples[1][(size_t) i] = (float) (swell * right) + 0.04f * noise();
    }
}

const std::array<std::array<BandSetting, 4>, 3> heavyBands { {
    { { { 120.0f, 0.8f, 4.0f }, { 700.0f, 1.2f, -3.0f }, { 3500.0f, 2.0f, 4.0f }, { 10000.0f, 0.7f, -2.0f } } },
    { { { 80.0f, 0.7f, 3.0f }, { 450.0f, 1.0f, -4.0f }, { 2500.0f, 1.4f, 5.0f }, { 9000.0f, 0.7f, 2.0f } } },
    { { { 60.0f, 0.7f, -2.0f }, { 300.0f, 0.9f, 3.0f }, { 1800.0f, 1.6f, -5.0f }, { 7000.0f, 0.8f, 3.0f } } },
} };

const std::array<const StripIndices*, 3> strips { &StripIndex::left, &StripIndex::mid, &StripIndex::right };

juce::RangedAudioParameter& parameterAt (QBPlauvixAudioProcessor& processor, int parameterIndex)
{
    auto* parameter = processor.getValueTreeState().getParameter (parameterSpecs()[(size_t) parameterIndex].id);
    jassert (parameter != nullptr);
    return *parameter;
}

void setParameter (juce::RangedAudioParameter& parameter, float value)
{
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

void setParameter (QBPlauvixAudioProcessor& processor, int parameterIndex, float value)
{
    setParameter (parameterAt (processor, parameterIndex), value);
}

void applyHeavySettings (QBPlauvixAudioProcessor& processor)
{
    for (size_t k = 0; k < strips.size(); ++k)
    {
        const auto& strip = *strips[k];

        for (size_t band = 0; band < 4; ++band)
        {
            setParameter (processor, strip.freq[band], heavyBands[k][band].frequency);
            setParameter (processor, strip.q[band], heavyBands[k][band].q);
            setParameter (processor, strip.gain[band], heavyBands[k][band].gain);
        }

        setParameter (processor, strip.shelf1, 1.0f);
        setParameter (processor, strip.shelf4, 1.0f);
        setParameter (processor, strip.distColor, tapeColour);
        setParameter (processor, strip.distGain, heavyDriveDecibels);
        setParameter (processor, strip.compressType, punchType);
        setParameter (processor, strip.compressGain, heavyCompressGainDecibels);
    }
}
} // namespace bench
