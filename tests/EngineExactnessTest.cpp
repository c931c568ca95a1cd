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
// -100 dBFS, or twice the reference's own spread where that is larger.
//
// The engine evaluates the curves within 2.1e-7 of the library functions
// (SaturationCurves4Test). A compressor's peak envelope rounds anew at every
// sample with a release factor within 5e-4 of 1, so once its input differs by
// one unit in the last place the two envelopes round apart for the rest of the
// release, by tens to hundreds of units in the last place; with up to +24 dB of
// compress gain and the decode's +6 dB on top this reaches the output at about
// 2e-5. The reference is just as sensitive to the last bit of its own curves:
// its spread is how far its output moves when every curve result moves by one
// unit in the last place (the larger of up and down). Over 64 runs (this table
// and 58 more seeds across its rates, channel counts and change rates) the
// engine's deviation stayed below 1.15 times that spread in this table and
// below 1.95 times in all; the factor 2 covers that. (Two further seeds, at
// 25 kHz with a change every other sample, drove the reference's filters past
// the engine's runaway level, where the engine's guard departs on purpose.)
// The spread must itself stay below 5e-5 here, so that the allowance cannot
// grow unnoticed.
//
// With the reference evaluating the engine's own four-lane curves nothing is
// left to drift apart but the compressors' four-lane power (within 1 ulp, and
// never fed back), so there the engine holds -100 dBFS in every run with no
// allowance: any other departure, in the filters, the envelope recursion, the
// routing or the decode, shows there unmasked by the curves.
constexpr double randomAutomationBound = 1.0e-5;
constexpr double spreadFactor = 2.0;
constexpr double largestSpread = 5.0e-5;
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

// One random-automation run: the starting values, the changes and the block
// cuts the engine sees, and the input.
struct AutomationRun
{
    std::vector<float> startValues;
    std::vector<Event> events;
    std::vector<int> cuts;
    juce::AudioBuffer<float> input;
};

AutomationRun makeRun (const ExactnessCase& param)
{
    const auto numSamples = (int) (param.sampleRate * param.seconds);
    std::mt19937 generator (param.seed);
    AutomationRun run;

    for (int i = 0; i < numParameters; ++i)
        run.startValues.push_back (randomValue (i, generator));

    std::uniform_int_distribution<int> anyParameter (0, numParameters - 1);
    std::geometric_distribution<int> gap (1.0 / param.meanSamplesBetweenChanges);

    for (int sample = gap (generator); sample < numSamples; sample += gap (generator))
    {
        const auto index = anyParameter (generator);
        run.events.push_back ({ sample, index, randomValue (index, generator) });
    }

    // The engine takes a change from the start of the block that follows it, so
    // a change at a sample is made by cutting the block there; further random
    // cuts (some longer than the prepared maximum, some single samples) vary
    // the block lengths.
    run.cuts = { 0, numSamples };
    for (const auto& e : run.events)
        run.cuts.push_back (e.sample);
    for (int c = 0; c < numSamples; c += std::uniform_int_distribution<int> (1, 900) (generator))
        run.cuts.push_back (c);
    std::sort (run.cuts.begin(), run.cuts.end());
    run.cuts.erase (std::unique (run.cuts.begin(), run.cuts.end()), run.cuts.end());

    run.input = programme (param.numChannels, numSamples, param.sampleRate, param.seed);
    return run;
}

juce::AudioBuffer<float> runEngine (const ExactnessCase& param, const AutomationRun& run)
{
    MidSideEngine engine;
    engine.prepare (makeSpec (param.sampleRate, 512, param.numChannels));

    for (int i = 0; i < numParameters; ++i)
        engine.getSnapshot().set (i, run.startValues[(size_t) i]);

    juce::AudioBuffer<float> output;
    output.makeCopyOf (run.input);
    size_t nextEvent = 0;

    for (size_t c = 0; c + 1 < run.cuts.size(); ++c)
    {
        for (; nextEvent < run.events.size() && run.events[nextEvent].sample == run.cuts[c]; ++nextEvent)
            engine.getSnapshot().set (run.events[nextEvent].index, run.events[nextEvent].value);

        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), param.numChannels, run.cuts[c], run.cuts[c + 1] - run.cuts[c]);
        engine.encode (block);
        engine.process (block);
    }

    return output;
}

juce::AudioBuffer<float> runReference (const ExactnessCase& param, const AutomationRun& run, ReferenceEngine::Curves curves)
{
    ReferenceEngine reference;
    reference.curves = curves;
    reference.prepare (makeSpec (param.sampleRate, 512, param.numChannels));
    std::copy (run.startValues.begin(), run.startValues.end(), reference.parameters.begin());

    juce::AudioBuffer<float> output;
    output.makeCopyOf (run.input);
    size_t nextEvent = 0;

    for (int i = 0; i < output.getNumSamples(); ++i)
    {
        for (; nextEvent < run.events.size() && run.events[nextEvent].sample == i; ++nextEvent)
            reference.parameters[(size_t) run.events[nextEvent].index] = run.events[nextEvent].value;

        juce::AudioBuffer<float> frame (output.getArrayOfWritePointers(), param.numChannels, i, 1);
        reference.process (frame);
    }

    return output;
}

TEST_P (EngineExactness, BlockEngineFollowsPerSampleRecomputation)
{
    const auto& param = GetParam();
    // The block callback runs the engine with denormals flushed.
    std::optional<juce::ScopedNoDenormals> noDenormals;
    if (param.flushDenormals)
        noDenormals.emplace();

    const auto run = makeRun (param);
    const auto numSamples = run.input.getNumSamples();
    const auto actual = runEngine (param, run);
    const auto expected = runReference (param, run, ReferenceEngine::Curves::library);
    const auto sameCurves = runReference (param, run, ReferenceEngine::Curves::fourLane);

    const auto spread = std::max (largestDeviation (expected, runReference (param, run, ReferenceEngine::Curves::oneUlpUp), numSamples, param.numChannels).amount,
                                  largestDeviation (expected, runReference (param, run, ReferenceEngine::Curves::oneUlpDown), numSamples, param.numChannels).amount);
    const auto bound = std::max (randomAutomationBound, spreadFactor * spread);

    double sumOfSquares = 0.0;
    const auto deviation = largestDeviation (expected, actual, numSamples, param.numChannels);
    const auto withSameCurves = largestDeviation (sameCurves, actual, numSamples, param.numChannels);

    const auto text = [] (double value)
    {
        std::ostringstream s;
        s << std::setprecision (3) << value;
        return s.str();
    };

    RecordProperty ("deviation", text (deviation.amount));
    RecordProperty ("referenceSpread", text (spread));
    RecordProperty ("bound", text (bound));
    RecordProperty ("deviationWithSameCurves", text (withSameCurves.amount));
    std::cout << "largest deviation from the per-sample reference " << text (deviation.amount) << " (at sample " << deviation.sample
              << "), the reference's own spread " << text (spread) << ", bound " << text (bound)
              << "; from the reference with the engine's curves " << text (withSameCurves.amount) << std::endl;

    EXPECT_LE (spread, largestSpread);
    EXPECT_LE (withSameCurves.amount, randomAutomationBound) << "at sample " << withSameCurves.sample << ", channel " << withSameCurves.channel;

    if (! (deviation.amount <= bound))
    {
        std::ostringstream recent;
        for (const auto& ev : run.events)
            if (ev.sample <= deviation.sample && ev.sample > deviation.sample - 200)
                recent << "\n  sample " << ev.sample << ": " << parameterSpecs()[(size_t) ev.index].id.toStdString() << " = " << ev.value;

        ADD_FAILURE() << std::setprecision (9) << "largest deviation " << deviation.amount << " (bound " << bound << ") at sample " << deviation.sample
                      << ", channel " << deviation.channel << ": reference " << expected.getSample (deviation.channel, deviation.sample)
                      << ", engine " << actual.getSample (deviation.channel, deviation.sample) << "; changes in the 200 samples before:" << recent.str();
    }

    for (int i = 0; i < numSamples; ++i)
        for (int ch = 0; ch < param.numChannels; ++ch)
            sumOfSquares += (double) expected.getSample (ch, i) * expected.getSample (ch, i);

    // The comparison means something only if the run produced a real signal.
    EXPECT_TRUE (std::isfinite (sumOfSquares));
    EXPECT_GT (std::sqrt (sumOfSquares / (numSamples * param.numChannels)), 1.0e-3);
    EXPECT_GT (run.events.size(), (size_t) (numSamples / param.meanSamplesBetweenChanges / 2));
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
