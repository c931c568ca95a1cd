#pragma once

#include "processor/MidSideEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Drives a MidSideEngine the way the processor does and isolates single buses so
// that a test can predict, sample for sample, what one stage does.
namespace engine_test
{
// The decode gain, +6 dB in single precision.
inline float decodeGain()   { return std::pow (10.0f, 0.3f); }

inline float dbToGain (float decibels)   { return juce::Decibels::decibelsToGain (decibels); }

juce::dsp::ProcessSpec makeSpec (double sampleRate, int maxBlockSize = 512, int numChannels = 2);

// Prepares the engine and then writes every parameter's default, as the
// processor's refresh at the end of a preparation does.
void prepareWithDefaults (MidSideEngine& engine, const juce::dsp::ProcessSpec& spec);

struct Setting
{
    int index;
    float value;
};

void write (MidSideEngine& engine, std::initializer_list<Setting> settings);
void write (MidSideEngine& engine, const std::vector<Setting>& settings);

// Deterministic white noise in [-amplitude, amplitude].
std::vector<float> noise (int numSamples, float amplitude, std::uint32_t seed);

juce::AudioBuffer<float> makeBuffer (const std::vector<std::vector<float>>& channels);

// Encodes and processes the input in place, in consecutive blocks of the given
// lengths (repeated until the input is used up); returns the processed copy.
juce::AudioBuffer<float> run (MidSideEngine& engine, const juce::AudioBuffer<float>& input,
                              const std::vector<int>& blockLengths = { 256 });

enum class Bus { left, centre, right };

const StripIndices& stripOf (Bus bus);
std::string busName (Bus bus);
inline const Bus allBuses[] { Bus::left, Bus::centre, Bus::right };

// Mutes the two strips that do not feed the bus, so that with the default pans
// the bus carries its own strip's signal and the other buses carry silence.
void isolate (MidSideEngine& engine, Bus bus);

// Feeds the signal u into the isolated bus exactly (a stereo input of 2u on both
// channels for the mid strip, 2u and -2u for a side strip) and returns the output
// channel the bus reaches: channel 0 for leftBus and centreBus, 1 for rightBus.
std::vector<float> runBus (MidSideEngine& engine, Bus bus, const std::vector<float>& u,
                           const std::vector<int>& blockLengths = { 256 });

// What the output channel of runBus holds when the isolated bus's compressor
// returns busOut and the width is 0.
inline float decodedBus (Bus bus, float busOut)
{
    return bus == Bus::right ? decodeGain() * (0.0f - busOut) : decodeGain() * busOut;
}

using Curve = float (*) (float, float);

// The curves as the engine evaluates them: the same expressions with the
// vectorised tanh, exp and sin, here on one lane. They stay within 2.1e-7 of
// the scalar curves (SaturationCurves4Test), so a test that predicts the
// engine's samples exactly uses these.
float engineWarm (float x, float drive);
float engineTube (float x, float drive);
float engineTape (float x, float drive);
float engineAmp (float x, float drive);
float engineDestroy (float x, float drive);

struct CompressorSetting
{
    float threshold, ratio, attack, release;
};

// The five presets in CompressType order.
inline constexpr CompressorSetting soft { 0.0f, 2.0f, 20.0f, 250.0f };
inline constexpr CompressorSetting presetTable[] {
    soft,
    { -6.0f, 2.5f, 30.0f, 300.0f },
    { -6.0f, 4.0f, 10.0f, 150.0f },
    { -9.0f, 8.0f, 5.0f, 200.0f },
    { -9.0f, 100.0f, 0.01f, 50.0f },
};

void configure (juce::dsp::Compressor<float>& compressor, const CompressorSetting& setting);

// The stages a bus passes after its equaliser, built independently from the
// framework's compressor: the colour's curve with its drive, the compress gain
// and the compressor.
class BusTail
{
public:
    BusTail (const juce::dsp::ProcessSpec& spec, Curve curve = engineWarm, float driveDecibels = 0.0f,
             float compressGainDecibels = 0.0f, const CompressorSetting& preset = soft);

    float process (float x);

    juce::dsp::Compressor<float> compressor;

private:
    Curve curve;
    float drive, compressFactor;
};

// Runs u through the isolated bus of a freshly prepared engine, with the settings
// written over the parameter defaults, and through the tail, and compares the
// two: exactly, or within the tolerance (see closeSamples).
testing::AssertionResult busFollowsTail (Bus bus, const juce::dsp::ProcessSpec& spec, const std::vector<Setting>& settings,
                                         BusTail& tail, const std::vector<float>& u, const std::vector<int>& blockLengths = { 256 },
                                         double tolerance = 0.0);

// Exact equality sample by sample (+0 and -0 count as equal), naming the first
// difference.
testing::AssertionResult sameSamples (const std::vector<float>& expected, const std::vector<float>& actual);

// Equality within the tolerance, absolutely up to magnitude 1 and relatively
// beyond, naming the first sample outside it. The engine's compressors raise
// to a power with a vectorised function that may round a gain one step apart
// from powf, so where a compressor acts above its threshold its output is
// predicted to within a few units in the last place, not exactly.
testing::AssertionResult closeSamples (const std::vector<float>& expected, const std::vector<float>& actual, double tolerance);

// The tolerance for closeSamples where a compressor acts above its threshold.
inline constexpr double compressorTolerance = 1.0e-6;

std::vector<float> channelOf (const juce::AudioBuffer<float>& buffer, int channel);
} // namespace engine_test
