#pragma once

#include "processor/ParameterSet.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

// A deliberately naive mid/side engine for exactness checks: at every sample it
// builds all eighteen coefficient sets with the framework's allocating
// factories, sets all four values of all three compressors and converts every
// decibel value afresh, and evaluates the saturation curves and the compressors'
// gain with the library functions. The engine under test caches the derived
// values and evaluates those functions its own way; EngineExactnessTest bounds
// how far it may stray from this one.
class ReferenceEngine
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Raw parameter values in their own ranges, in host order.
    std::array<float, numParameters> parameters {};

    // How the saturation curves' results enter the chain: as the library
    // functions give them, each moved one unit in the last place up or down,
    // or from the engine's four-lane curves. The moved results show how far
    // this engine's own output hangs on the last bit of a curve, which is all
    // that another faithful evaluation of the curves can change.
    enum class Curves { library, oneUlpUp, oneUlpDown, fourLane };
    Curves curves = Curves::library;

    // Encodes and processes the block in place.
    void process (juce::AudioBuffer<float>& block);

private:
    enum Slot { highPass1, lowShelf1, peak2, peak3, lowPass4, highShelf4 };
    using FilterGroup = std::array<juce::dsp::IIR::Filter<float>, 6>;

    float get (int index) const noexcept   { return parameters[(size_t) index]; }
    float clamp (float frequency) const noexcept;
    void updateFilters (FilterGroup& group, const StripIndices& strip);
    float equalise (FilterGroup& group, const StripIndices& strip, float x);
    float saturate (const StripIndices& strip, float x) const;
    void applyCompressType (juce::dsp::Compressor<float>& compressor, float compressType) const;
    float processFrame (float sideIn, float midIn, float& leftOut, float& rightOut);

    float sampleRate = 44100.0f;
    FilterGroup midFilters, leftFilters, rightFilters;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> midDelay;
    juce::dsp::Compressor<float> leftCompressor, midCompressor, rightCompressor;
};
