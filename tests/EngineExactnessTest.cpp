#include "support/EngineHarness.h"
#include "support/ReferenceEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <limits>
#include <cstring>
#include <iomanip>
#include <optional>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

using namespace engine_test;

namespace
{
struct Event
{
    int sample, index;
    float value;
};

bool contains (const std::array<int, 4>& indices, int index)
{
    return std::find (indices.begin(), indices.end(), index) != indices.end();
}

template <typename T>
T pick (std::mt19937& generator, std::initializer_list<T> choices)
{
    std::uniform_int_distribution<size_t> which (0, choices.size() - 1);
    return *(choices.begin() + which (generator));
}

// A value a host could automate, biased towards the edges where the engine's
// decisions flip: band on/off, frequency clamps, switch thresholds, pan sides
// and out-of-range selectors.
float randomValue (int index, std::mt19937& generator)
{
    const auto& spec = parameterSpecs()[(size_t) index];
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const auto chance = unit (generator);
    const auto inRange = [&] { return spec.start + unit (generator) * (spec.end - spec.start); };

    for (const auto* strip : { &StripIndex::mid, &StripIndex::left, &StripIndex::right })
    {
        if (contains (strip->freq, index))
        {
            if (chance < 0.3f)
                return pick (generator, { 19.0f, 19.5f, 19.51f, 20.0f, 11999.0f, 12000.0f, 12001.0f, 20000.0f });

            const auto logUniform = 19.0f * std::pow (20000.0f / 19.0f, unit (generator));
            return chance < 0.7f ? std::round (logUniform) : logUniform;
        }

        if (contains (strip->q, index))
            return chance < 0.1f ? pick (generator, { 0.1f, 18.0f }) : 0.1f * std::pow (180.0f, unit (generator));

        if (index == strip->distColor || index == strip->compressType)
            return chance < 0.85f ? (float) std::uniform_int_distribution<int> (0, 4) (generator)
                                  : pick (generator, { -1.0f, -0.5f, 2.5f, 4.99f, 5.0f, 7.0f });

        if (index == strip->pan && chance < 0.35f)
            return pick (generator, { -100.0f, -50.0f, -0.01f, 0.0f, 0.01f, 100.0f });

        if ((index == strip->vol || index == strip->distGain || index == strip->compressGain) && chance < 0.05f)
            return pick (generator, { -100.0f, -99.99f });
    }

    if (spec.start == 0.0f && spec.end == 1.0f)
        return chance < 0.9f ? (float) (chance < 0.45f) : pick (generator, { 0.5f, 0.51f });

    return inRange();
}

// Noise and tones under a slow swell, with distinct channels, so the
// compressors attack and release and all bands have something to act on.
juce::AudioBuffer<float> programme (int numChannels, int numSamples, double sampleRate, std::uint32_t seed)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto hiss = noise (numSamples, 0.25f, seed + (std::uint32_t) ch);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto t = (double) i / sampleRate;
            const auto swell = 0.9 + 0.8 * std::sin (2.0 * juce::MathConstants<double>::pi * (0.7 + 0.3 * ch) * t);
            const auto tones = 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * (110.0 + 37.0 * ch) * t)
                             + 0.15 * std::sin (2.0 * juce::MathConstants<double>::pi * 3100.0 * t);
            buffer.setSample (ch, i, (float) (swell * (tones + hiss[(size_t) i])));
        }
    }

    return buffer;
}

// How far the block engine may stray from the per-sample reference, in full
// scale; where a sample lies beyond full scale the bound is relative to it (the
// output clipper maps such samples onto full scale, and single precision
// carries only about 24 bits of any value).
//
// At the defaults and the demo's settings: -120 dBFS. Under random automation:
// 3e-5 (-90 dBFS). The engine evaluates the curves within 2.1e-7 of the library
// functions, but a compressor's envelope follower rounds anew at every sample
// with a coefficient within 5e-4 of 1 over a release of up to 300 ms, so once
// its input differs by a unit in the last place the two envelopes drift apart by
// tens of units in the last place, like any two runs whose inputs differ in the
// last bit; with up to +24 dB of compress gain and the decode's +6 dB on top
// this reaches 2.2e-5 in the 48 kHz run, and stays below 6e-6 in the others.
constexpr double randomAutomationBound = 3.0e-5;
constexpr double fixedSettingsBound = 1.0e-6;

struct Deviation
{
    double amount = 0.0;
    int sample = 0, channel = 0;
};

Deviation largestDeviation (const juce::AudioBuffer<float>& expected, const juce::AudioBuffer<float>& actual, int numSamples, int numChannels)
{
    Deviation largest;

    for (int i = 0; i < numSamples; ++i)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto e = (double) expected.getSample (ch, i), a = (double) actual.getSample (ch, i);
            const auto amount = std::abs (e - a) / std::max (1.0, std::abs (e));

            // NaN never passes.
            if (! (amount <= largest.amount))
                largest = { std::isnan (amount) ? std::numeric_limits<double>::infinity() : amount, i, ch };
        }
    }

    return largest;
}

struct ExactnessCase
{
    double sampleRate;
    int numChannels;
    double seconds;
    int meanSamplesBetweenChanges;
    std::uint32_t seed;
    bool flushDenormals = false;
};

class EngineExactness : public testing::TestWithParam<ExactnessCase>
{
};

TEST_P (EngineExactness, BlockEngineFollowsPerSampleRecomputation)
{
    const auto& param = GetParam();
    // The block callback runs the engine with denormals flushed.
    std::optional<juce::ScopedNoDenormals> noDenormals;
    if (param.flushDenormals)
        noDenormals.emplace();

    const auto numSamples = (int) (param.sampleRate * param.seconds);
    const auto spec = makeSpec (param.sampleRate, 512, param.numChannels);
    std::mt19937 generator (param.seed);

    MidSideEngine engine;
    ReferenceEngine reference;
    engine.prepare (spec);
    reference.prepare (spec);

    const auto write = [&] (int index, float value)
    {
        engine.getSnapshot().set (index, value);
        reference.parameters[(size_t) index] = value;
    };

    for (int i = 0; i < numParameters; ++i)
        write (i, randomValue (i, generator));

    std::vector<Event> events;
    std::uniform_int_distribution<int> anyParameter (0, numParameters - 1);
    std::geometric_distribution<int> gap (1.0 / param.meanSamplesBetweenChanges);

    for (int sample = gap (generator); sample < numSamples; sample += gap (generator))
    {
        const auto index = anyParameter (generator);
        events.push_back ({ sample, index, randomValue (index, generator) });
    }

    // The engine takes a change from the start of the block that follows it, so
    // a change at a sample is made by cutting the block there; further random
    // cuts (some longer than the prepared maximum, some single samples) vary
    // the block lengths.
    std::vector<int> cuts { 0, numSamples };
    for (const auto& e : events)
        cuts.push_back (e.sample);
    for (int c = 0; c < numSamples; c += std::uniform_int_distribution<int> (1, 900) (generator))
        cuts.push_back (c);
    std::sort (cuts.begin(), cuts.end());
    cuts.erase (std::unique (cuts.begin(), cuts.end()), cuts.end());

    const auto input = programme (param.numChannels, numSamples, param.sampleRate, param.seed);
    juce::AudioBuffer<float> actual, expected;
    actual.makeCopyOf (input);
    expected.makeCopyOf (input);

    size_t nextEvent = 0;

    for (size_t c = 0; c + 1 < cuts.size(); ++c)
    {
        for (; nextEvent < events.size() && events[nextEvent].sample == cuts[c]; ++nextEvent)
            engine.getSnapshot().set (events[nextEvent].index, events[nextEvent].value);

        juce::AudioBuffer<float> block (actual.getArrayOfWritePointers(), param.numChannels, cuts[c], cuts[c + 1] - cuts[c]);
        engine.encode (block);
        engine.process (block);
    }

    nextEvent = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        for (; nextEvent < events.size() && events[nextEvent].sample == i; ++nextEvent)
            reference.parameters[(size_t) events[nextEvent].index] = events[nextEvent].value;

        juce::AudioBuffer<float> frame (expected.getArrayOfWritePointers(), param.numChannels, i, 1);
        reference.process (frame);
    }

    double sumOfSquares = 0.0;
    const auto deviation = largestDeviation (expected, actual, numSamples, param.numChannels);

    if (! (deviation.amount <= randomAutomationBound))
    {
        std::ostringstream recent;
        for (const auto& ev : events)
            if (ev.sample <= deviation.sample && ev.sample > deviation.sample - 200)
                recent << "\n  sample " << ev.sample << ": " << parameterSpecs()[(size_t) ev.index].id.toStdString() << " = " << ev.value;

        FAIL() << std::setprecision (9) << "largest deviation " << deviation.amount << " at sample " << deviation.sample
               << ", channel " << deviation.channel << ": reference " << expected.getSample (deviation.channel, deviation.sample)
               << ", engine " << actual.getSample (deviation.channel, deviation.sample) << "; changes in the 200 samples before:" << recent.str();
    }

    std::cout << "largest deviation from the per-sample reference: " << deviation.amount << std::endl;

    for (int i = 0; i < numSamples; ++i)
        for (int ch = 0; ch < param.numChannels; ++ch)
            sumOfSquares += (double) expected.getSample (ch, i) * expected.getSample (ch, i);

    // The comparison means something only if the run produced a real signal.
    EXPECT_TRUE (std::isfinite (sumOfSquares));
    EXPECT_GT (std::sqrt (sumOfSquares / (numSamples * param.numChannels)), 1.0e-3);
    EXPECT_GT (events.size(), (size_t) (numSamples / param.meanSamplesBetweenChanges / 2));
}

INSTANTIATE_TEST_SUITE_P (RandomAutomation, EngineExactness,
                          testing::Values (ExactnessCase { 48000.0, 2, 3.0, 60, 1u },
                                           ExactnessCase { 44100.0, 2, 2.0, 90, 2u, true },
                                           ExactnessCase { 48000.0, 1, 1.0, 60, 3u },
                                           ExactnessCase { 96000.0, 2, 1.0, 200, 4u },
                                           ExactnessCase { 25000.0, 2, 1.0, 100, 6u },
                                           ExactnessCase { 48000.0, 2, 0.3, 2, 5u }),
                          [] (const testing::TestParamInfo<ExactnessCase>& p)
                          {
                              return std::to_string ((int) p.param.sampleRate) + "Hz_" + std::to_string (p.param.numChannels)
                                   + "ch_every" + std::to_string (p.param.meanSamplesBetweenChanges) + "samples"
                                   + (p.param.flushDenormals ? "_flushed" : "");
                          });

struct FixedSettingsCase
{
    const char* name;
    std::vector<std::pair<int, float>> settings;   // over the parameter defaults
    double sampleRate;
    int numChannels;
};

class EngineFixedSettings : public testing::TestWithParam<FixedSettingsCase>
{
};

// At the settings most users hear, the defaults and the demo's, the block engine
// stays within -120 dBFS of the per-sample reference.
TEST_P (EngineFixedSettings, StayWithinTheTighterBound)
{
    const auto& param = GetParam();
    juce::ScopedNoDenormals noDenormals;
    const auto numSamples = (int) param.sampleRate * 2;
    const auto spec = makeSpec (param.sampleRate, 512, param.numChannels);

    MidSideEngine engine;
    ReferenceEngine reference;
    engine.prepare (spec);
    reference.prepare (spec);

    for (int i = 0; i < numParameters; ++i)
    {
        engine.getSnapshot().set (i, parameterSpecs()[(size_t) i].defaultValue);
        reference.parameters[(size_t) i] = parameterSpecs()[(size_t) i].defaultValue;
    }

    for (const auto& [index, value] : param.settings)
    {
        engine.getSnapshot().set (index, value);
        reference.parameters[(size_t) index] = value;
    }

    // Loud enough for the compressors and curves to work.
    auto input = programme (param.numChannels, numSamples, param.sampleRate, 11u);
    input.applyGain (2.0f);
    juce::AudioBuffer<float> actual, expected;
    actual.makeCopyOf (input);
    expected.makeCopyOf (input);

    for (int start = 0; start < numSamples; start += 512)
    {
        juce::AudioBuffer<float> block (actual.getArrayOfWritePointers(), param.numChannels, start, juce::jmin (512, numSamples - start));
        engine.encode (block);
        engine.process (block);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        juce::AudioBuffer<float> frame (expected.getArrayOfWritePointers(), param.numChannels, i, 1);
        reference.process (frame);
    }

    const auto deviation = largestDeviation (expected, actual, numSamples, param.numChannels);
    std::cout << "largest deviation from the per-sample reference: " << deviation.amount << std::endl;
    EXPECT_LE (deviation.amount, fixedSettingsBound) << "at sample " << deviation.sample << ", channel " << deviation.channel;
    EXPECT_GT (actual.getRMSLevel (0, 0, numSamples), 1.0e-2f);
}

const std::vector<std::pair<int, float>> demoSettings { { ParameterIndex::width, 40.0f },
                                                        { ParameterIndex::midDistColor, 1.0f },
                                                        { ParameterIndex::midDistGain, 6.0f },
                                                        { ParameterIndex::leftFilterFreq2, 2500.0f },
                                                        { ParameterIndex::leftFilterGain2, 4.0f } };

INSTANTIATE_TEST_SUITE_P (DefaultsAndDemo, EngineFixedSettings,
                          testing::Values (FixedSettingsCase { "defaults_48000Hz_2ch", {}, 48000.0, 2 },
                                           FixedSettingsCase { "defaults_44100Hz_1ch", {}, 44100.0, 1 },
                                           FixedSettingsCase { "demo_48000Hz_2ch", demoSettings, 48000.0, 2 },
                                           FixedSettingsCase { "demo_96000Hz_2ch", demoSettings, 96000.0, 2 }),
                          [] (const testing::TestParamInfo<FixedSettingsCase>& p) { return std::string (p.param.name); });
} // namespace
