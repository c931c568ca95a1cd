#pragma once

#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace bench
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;

// The counter every benchmark reports; the ratio line looks it up by this name.
inline const char* const nsPerFrameCounter = "ns_per_frame";

// This thread's CPU time in seconds, for timing single calls: other work on a
// busy machine advances it less than the wall clock.
double threadSeconds();

// Counts one iteration as this many stereo frames, for items_per_second and a
// per-frame time in nanoseconds.
void countFrames (benchmark::State& state, int framesPerIteration);

// About a second of a deterministic stereo programme (tones, a sweep-like
// partial and noise, with real side content) at 48 kHz, cut into whole blocks,
// so that processing sees changing, music-like levels instead of a constant.
class TestSignal
{
public:
    static const TestSignal& get();

    static constexpr int numBlocks = 96;
    static constexpr int numFrames = numBlocks * blockSize;

    const float* channel (int ch) const noexcept   { return samples[(size_t) ch].data(); }
    const float* block (int ch, int blockIndex) const noexcept   { return channel (ch) + (blockIndex % numBlocks) * blockSize; }

private:
    TestSignal();
    std::array<std::vector<float>, numChannels> samples;
};

// The heavy setting, benchmarks/heavy-setting.txt compiled in: the profiling
// scripts pass the same list to plauvix-host, so the processor, engine and
// kernel benchmarks and the profiles all run the same filters, drive and
// compression. A list that names no parameter or gives no number in its range
// stops the benchmarks with a message, before anything is measured.
struct ParameterValue
{
    int index;    // in host order, as in the engine's snapshot
    float value;  // in the parameter's own range
};

// The list's settings, in its order.
const std::vector<ParameterValue>& heavySetting();
// A parameter's value in the heavy setting: its default if the list leaves it alone.
float heavyValue (int parameterIndex);

struct BandSetting
{
    float frequency, q, gain;
};

// The heavy bands, indexed left, mid, right as the engine's per-strip arrays.
const std::array<std::array<BandSetting, 4>, 3>& heavyBands();
extern const std::array<const StripIndices*, 3> strips;

juce::RangedAudioParameter& parameterAt (QBPlauvixAudioProcessor& processor, int parameterIndex);
// Sets a value in the parameter's own range the way a host's automation does.
void setParameter (juce::RangedAudioParameter& parameter, float value);
void setParameter (QBPlauvixAudioProcessor& processor, int parameterIndex, float value);
// Sets every parameter of heavySetting() as a host's automation would.
void applyHeavySettings (QBPlauvixAudioProcessor& processor);
} // namespace bench
