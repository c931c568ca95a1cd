/*
 * Provides the shared pieces the benchmarks build on: a thread CPU clock, per-frame counters, a
 * deterministic stereo test signal and the heavy setting parsed from compiled-in text. The signal
 * and the parsed setting are each built once, on first use, in function-local statics, so every
 * benchmark sees identical data. The heavy setting feeds heavyValue, which heavyBands reads per
 * strip and band. applyHeavySettings pushes the list into a processor through its value-tree
 * parameters, converted to the 0..1 form a host sends.
 */
#include "BenchmarkSupport.h"

#include "HeavySettingText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <ctime>

namespace bench
{
double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    // Joins whole seconds and nanoseconds; 2 s and 500000000 ns give 2.5.
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

void countFrames (benchmark::State& state, int framesPerIteration)
{
    const auto frames = (double) framesPerIteration;
    // Items are iterations times frames: 1000 iterations of 512 frames count 512000.
    state.SetItemsProcessed (state.iterations() * framesPerIteration);
    // Inverted rate of frames scaled by 1e-9: seconds per frame shown in nanoseconds.
    state.counters[nsPerFrameCounter] = benchmark::Counter (frames * 1.0e-9,
                                                            benchmark::Counter::kIsIterationInvariantRate
                                                                | benchmark::Counter::kInvert);
}

const TestSignal& TestSignal::get()
{
    // Constructed on the first call only; C++ makes this initialisation thread-safe.
    static const TestSignal signal;
    return signal;
}

TestSignal::TestSignal()
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    // A fixed seed makes the noise, and so every run's input, identical.
    std::uint32_t noiseState = 0x12345678u;

    const auto noise = [&noiseState]
    {
        // Linear congruential step; unsigned arithmetic wraps modulo 2^32.
        noiseState = noiseState * 1664525u + 1013904223u;
        // Keeps the top 24 bits, divides by 2^24 for [0, 1), then maps to [-1, 1).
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
        // Accumulated rather than computed from t so the phase stays continuous while the
        // frequency rises from 300 Hz to 6000 Hz; halfway it is 3150 Hz.
        glidePhase += twoPi * (300.0 + 5700.0 * progress) / sampleRate;

        const auto left = 0.30 * std::sin (twoPi * 110.0 * t)
                        + 0.12 * std::sin (twoPi * 1320.0 * t)
                        + 0.08 * std::sin (glidePhase);
        // The phase offset and the subtracted glide make left and right differ, giving side
        // content.
        const auto right = 0.30 * std::sin (twoPi * 110.0 * t + 0.9)
                         + 0.10 * std::sin (twoPi * 2200.0 * t)
                         - 0.08 * std::sin (glidePhase);

        // noise() advances on each call, so the two channels get different noise samples.
        samples[0][(size_t) i] = (float) (swell * left) + 0.04f * noise();
        samples[1][(size_t) i] = (float) (swell * right) + 0.04f * noise();
    }
}

namespace
{
[[noreturn]] void rejectHeavySetting (const juce::String& line, const juce::String& reason)
{
    throw std::runtime_error ((juce::String (heavySettingFile) + ": '" + line + "': " + reason).toStdString());
}

std::vector<ParameterValue> readHeavySetting()
{
    const auto& specs = parameterSpecs();
    std::vector<ParameterValue> setting;

    // Lines are trimmed; blank lines and lines starting with '#' are skipped.
    for (auto line : juce::StringArray::fromLines (heavySettingText))
    {
        line = line.trim();

        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;

        if (! line.containsChar ('='))
            rejectHeavySetting (line, "not \"Parameter Name=value\"");

        // Splits at the first '=', so "Name=1=2" leaves "1=2", which fails the number check.
        const auto name = line.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto text = line.fromFirstOccurrenceOf ("=", false, false).trim();
        const auto spec = std::find_if (specs.begin(), specs.end(), [&name] (const auto& s) { return s.name == name; });

        if (spec == specs.end())
            rejectHeavySetting (line, "no parameter has that name");

        // getFloatValue reads "12 dB" or "x" as a number too; the list holds bare numbers.
        if (text.isEmpty() || ! text.containsOnly ("0123456789.-+eE"))
            rejectHeavySetting (line, "the value is not a number");

        const auto value = text.getFloatValue();

        // Both range ends are allowed.
        if (value < spec->start || value > spec->end)
            rejectHeavySetting (line, "the value is outside the parameter's range");

        // The position in parameterSpecs, which is the index the processor and engine use.
        const auto index = (int) std::distance (specs.begin(), spec);

        if (std::any_of (setting.begin(), setting.end(), [index] (const auto& v) { return v.index == index; }))
            rejectHeavySetting (line, "the parameter is set twice");

        setting.push_back ({ index, value });
    }

    return setting;
}
} // namespace

const std::vector<ParameterValue>& heavySetting()
{
    // Parsed on the first call; if parsing throws, the exception leaves that call and the next
    // call tries again.
    static const auto setting = readHeavySetting();
    return setting;
}

float heavyValue (int parameterIndex)
{
    for (const auto& v : heavySetting())
        if (v.index == parameterIndex)
            return v.value;

    // Falls back to the spec's default; parameterIndex must lie within parameterSpecs.
    return parameterSpecs()[(size_t) parameterIndex].defaultValue;
}

const std::array<std::array<BandSetting, 4>, 3>& heavyBands()
{
    static const auto bands = []
    {
        std::array<std::array<BandSetting, 4>, 3> b {};

        // Three strips times four bands, each read from that strip's frequency, Q and gain
        // indices.
        for (size_t k = 0; k < strips.size(); ++k)
            for (size_t band = 0; band < 4; ++band)
                b[k][band] = { heavyValue (strips[k]->freq[band]), heavyValue (strips[k]->q[band]), heavyValue (strips[k]->gain[band]) };

        return b;
    }();

    return bands;
}

// Left, mid, right: the order of heavyBands' first index.
const std::array<const StripIndices*, 3> strips { &StripIndex::left, &StripIndex::mid, &StripIndex::right };

juce::RangedAudioParameter& parameterAt (QBPlauvixAudioProcessor& processor, int parameterIndex)
{
    auto* parameter = processor.getValueTreeState().getParameter (parameterSpecs()[(size_t) parameterIndex].id);
    jassert (parameter != nullptr);
    return *parameter;
}

void setParameter (juce::RangedAudioParameter& parameter, float value)
{
    // Maps the value from the parameter's range to 0..1 and notifies listeners as an automation
    // change does.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

void setParameter (QBPlauvixAudioProcessor& processor, int parameterIndex, float value)
{
    setParameter (parameterAt (processor, parameterIndex), value);
}

void applyHeavySettings (QBPlauvixAudioProcessor& processor)
{
    for (const auto& [index, value] : heavySetting())
        setParameter (processor, index, value);
}
} // namespace bench
