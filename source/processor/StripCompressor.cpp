#include "MidSideEngine.h"

namespace
{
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

void MidSideEngine::configureCompressor (juce::dsp::Compressor<float>& compressor, int& appliedPreset, float compressType)
{
    const auto presetIndex = compressorPresetIndex (compressType);

    if (presetIndex != appliedPreset)
    {
        applyCompressType (compressor, compressType);
        appliedPreset = presetIndex;
    }
}

float MidSideEngine::compress (juce::dsp::Compressor<float>& compressor, float input) noexcept
{
    const auto output = compressor.processSample (0, input);

    // An envelope that has reached infinity or NaN would silence or jam the bus
    // for good; it starts over instead.
    if (! (std::abs (output) <= runawayLevel))
    {
        compressor.reset();
        return 0.0f;
    }

    return output;
}
