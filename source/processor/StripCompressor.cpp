#include "MidSideEngine.h"

namespace
{
using VectorMath::Float4;

// Soft, Smooth, Punch, Hard, Limit: threshold (dB), ratio, attack and release (ms).
constexpr std::array<MidSideEngine::CompressorPreset, 5> presets { {
    { 0.0f, 2.0f, 20.0f, 250.0f },
    { -6.0f, 2.5f, 30.0f, 300.0f },
    { -6.0f, 4.0f, 10.0f, 150.0f },
    { -9.0f, 8.0f, 5.0f, 200.0f },
    { -9.0f, 100.0f, 0.01f, 50.0f },
} };
} // namespace

int MidSideEngine::compressorPresetIndex (float compressType) noexcept
{
    // Written so that NaN, like any value outside the list, selects Soft.
    return compressType >= 0.0f && compressType < (float) presets.size() ? (int) compressType : 0;
}

const MidSideEngine::CompressorPreset& MidSideEngine::compressorPreset (float compressType) noexcept
{
    return presets[(size_t) compressorPresetIndex (compressType)];
}

void MidSideEngine::applyCompressType (juce::dsp::Compressor<float>& compressor, float compressType)
{
    const auto& preset = compressorPreset (compressType);
    compressor.setThreshold (preset.threshold);
    compressor.setRatio (preset.ratio);
    compressor.setAttack (preset.attack);
    compressor.setRelease (preset.release);
}

void MidSideEngine::setCompressorLane (int lane, int presetIndex) noexcept
{
    // The derived values exactly as juce::dsp::Compressor and its
    // BallisticsFilter compute them from threshold, ratio, attack and release.
    const auto& preset = presets[(size_t) presetIndex];
    const auto expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / preciseSampleRate;
    const auto smoothing = [expFactor] (float timeMs)
    {
        return timeMs < 1.0e-3f ? 0.0f : (float) std::exp (expFactor / timeMs);
    };

    const auto l = (size_t) lane;
    thresholdLanes[l] = juce::Decibels::decibelsToGain (preset.threshold, -200.0f);
    thresholdInverseLanes[l] = 1.0f / thresholdLanes[l];
    ratioExponentLanes[l] = 1.0f / preset.ratio - 1.0f;
    attackLanes[l] = smoothing (preset.attack);
    releaseLanes[l] = smoothing (preset.release);
}

void MidSideEngine::refreshCompressor (int lane, const ParameterValues& values) noexcept
{
    auto& bus = buses[(size_t) lane];
    const auto presetIndex = compressorPresetIndex (values[(size_t) bus.strip.compressType]);

    // The envelope carries on through a change of preset.
    if (presetIndex != bus.preset)
    {
        setCompressorLane (lane, presetIndex);
        bus.preset = presetIndex;
    }

    compressGainLanes[(size_t) lane] = bus.compressGain.get (values[(size_t) bus.strip.compressGain]);
}

template <bool guarded>
int MidSideEngine::compressFrames (int start, int numSamples) noexcept
{
    const auto gain = Float4::load (compressGainLanes.data());
    const auto threshold = Float4::load (thresholdLanes.data());
    const auto thresholdInverse = Float4::load (thresholdInverseLanes.data());
    const auto exponent = Float4::load (ratioExponentLanes.data());
    const auto attack = Float4::load (attackLanes.data());
    const auto release = Float4::load (releaseLanes.data());
    const Float4 runaway (runawayLevel);
    auto env = envelope;
    Float4 unusable (0.0f);

    for (int i = start; i < numSamples; ++i)
    {
        const auto input = gain * Float4::load (busSamples[(size_t) i].data());

        // Peak envelope: the attack coefficient while the level rises above it.
        const auto level = VectorMath::abs (input);
        const auto coefficient = VectorMath::select (level > env, attack, release);
        env = level + coefficient * (env - level);

        // (envelope / threshold)^(1 / ratio - 1) at and above the threshold,
        // 1 below it, where the input passes as it is.
        auto output = input;
        const auto below = env < threshold;

        if ((VectorMath::laneBits (below) & 7) != 7)
            output = VectorMath::select (below, Float4 (1.0f), VectorMath::pow4 (env * thresholdInverse, exponent)) * input;

        const auto beyond = VectorMath::abs (output) <= runaway;

        if constexpr (guarded)
        {
            // An envelope that has reached infinity or NaN would silence or jam
            // the bus for good; it starts over instead.
            const auto kept = beyond | (Float4 (1.0f, 1.0f, 1.0f, 0.0f) < Float4 (0.5f));
            env = VectorMath::select (kept, env, Float4 (0.0f));
            output = VectorMath::select (kept, output, Float4 (0.0f));
        }
        else
        {
            unusable = unusable | ~beyond;
        }

        output.store (busSamples[(size_t) i].data());
    }

    envelope = env;
    return VectorMath::laneBits (unusable) & 7;
}

void MidSideEngine::runCompressors (int numSamples) noexcept
{
    // Run away lanes are rare: the sub-block runs unguarded and, only if one
    // appears, again from its start with the guard at every sample.
    const auto startEnvelope = envelope;
    std::copy (busSamples.begin(), busSamples.begin() + numSamples, savedSamples.begin());

    if (compressFrames<false> (0, numSamples) != 0)
    {
        envelope = startEnvelope;
        std::copy (savedSamples.begin(), savedSamples.begin() + numSamples, busSamples.begin());
        compressFrames<true> (0, numSamples);
    }
}
