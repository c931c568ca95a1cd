#pragma once

#include "ParameterSnapshot.h"

#include <juce_dsp/juce_dsp.h>

// Splits a block into mid and side, runs the mid strip and the two side strips
// through polarity, mute, level, pan, flips, equaliser, saturation and
// compressor, and decodes the three buses back into the block with the width
// term. Everything runs per sample in single precision.
class MidSideEngine
{
public:
    MidSideEngine();
    ~MidSideEngine() = default;

    void prepare (const juce::dsp::ProcessSpec& spec);
    void encode (const juce::AudioBuffer<float>& block);
    void process (juce::AudioBuffer<float>& block);

    ParameterSnapshot& getSnapshot() noexcept               { return snapshot; }
    const ParameterSnapshot& getSnapshot() const noexcept   { return snapshot; }

    // The saturation colours; pure functions of the bus value and the drive.
    static float warmCurve (float x, float drive) noexcept;
    static float tubeCurve (float x, float drive) noexcept;
    static float tapeCurve (float x, float drive) noexcept;
    static float ampCurve (float x, float drive) noexcept;
    static float destroyCurve (float x, float drive) noexcept;
    static float saturate (float x, float distColor, float drive) noexcept;

    struct CompressorPreset
    {
        float threshold, ratio, attack, release;
    };

    // The preset a CompressType entry selects; values outside the list select Soft.
    static int compressorPresetIndex (float compressType) noexcept;
    static const CompressorPreset& compressorPreset (float compressType) noexcept;
    static void applyCompressType (juce::dsp::Compressor<float>& compressor, float compressType);

    // The band frequency the filter factories receive for a raw frequency entry.
    float clampedFrequency (float frequency) const noexcept;

    static constexpr float bandOnAbove = 19.5f;
    static constexpr float switchOnAbove = 0.5f;

    // Far above anything a stable filter or compressor reaches from a clipped
    // input (about +200 dB); beyond it, or at NaN, a stage has run away.
    static constexpr float runawayLevel = 1.0e10f;

    enum FilterSlot { highPass1, lowShelf1, peak2, peak3, lowPass4, highShelf4, numFilterSlots };

    // A dB value as a linear factor, recomputed only when the value changes.
    struct CachedGain
    {
        float get (float decibels) noexcept;

    private:
        float lastDecibels = std::numeric_limits<float>::quiet_NaN();
        float factor = 1.0f;
    };

private:
    // One equaliser filter with the raw inputs its coefficients were made from,
    // so the coefficients are only recomputed when an input changes.
    struct EqFilter
    {
        juce::dsp::IIR::Filter<float> filter;
        std::array<float, 3> madeFrom {};
        bool valid = false;
    };

    using FilterGroup = std::array<EqFilter, numFilterSlots>;

    // What shapes one bus after the flips: its strip's equaliser, saturation and
    // compressor settings, with the values derived from them.
    struct BusChain
    {
        FilterGroup& filters;
        juce::dsp::Compressor<float>& compressor;
        const StripIndices& strip;
        CachedGain drive, compressGain;
        int appliedPreset = -1;
    };

    void updateFilters();
    void updateFilterGroup (FilterGroup& group, const StripIndices& strip);
    float runEqualiser (FilterGroup& group, const StripIndices& strip, float x) noexcept;
    float processBus (BusChain& chain, float x) noexcept;
    static float compress (juce::dsp::Compressor<float>& compressor, float input) noexcept;
    // Setting a preset only recomputes the compressor's derived values, so it is
    // done only when the selected preset changes.
    static void configureCompressor (juce::dsp::Compressor<float>& compressor, int& appliedPreset, float compressType);
    void resetCaches() noexcept;
    void setInitialSnapshot() noexcept;

    float sampleRate = 44100.0f;
    juce::AudioBuffer<float> leftBuffer, rightBuffer, midBuffer, sideBuffer, leftStripBuffer, rightStripBuffer;
    FilterGroup midFilters, leftFilters, rightFilters;
    float minFrequency = 20.0f;
    float maxFrequency = 12000.0f;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> midDelay;
    float delaySeconds = 0.008f;
    juce::dsp::Compressor<float> leftCompressor, midCompressor, rightCompressor;
    ParameterSnapshot snapshot;

    // Derived values kept between samples; none of them is signal state.
    float frequencyLimit = 12000.0f;
    std::array<CachedGain, 3> volGains;   // the strips': left, mid, right

    // In the order the buses are processed: centre, left, right.
    std::array<BusChain, 3> busChains { { { midFilters, midCompressor, StripIndex::mid, {}, {} },
                                          { leftFilters, leftCompressor, StripIndex::left, {}, {} },
                                          { rightFilters, rightCompressor, StripIndex::right, {}, {} } } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidSideEngine)
};
