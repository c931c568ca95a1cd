/*
 * Prepares a MidSideEngine with every parameter default, writes settings into its snapshot, and
 * runs buffers through encode and then process, block by block. To test one bus, the other strips
 * are muted and the single output channel that bus reaches is read. busFollowsTail compares that
 * channel with a BusTail (curve, gain and framework compressor) passed through decodedBus.
 * sameSamples or closeSamples then reports the first mismatch.
 */
#include "EngineHarness.h"

#include "processor/SaturationCurves4.h"

#include <iomanip>
#include <random>

namespace engine_test
{
juce::dsp::ProcessSpec makeSpec (double sampleRate, int maxBlockSize, int numChannels)
{
    return { sampleRate, (juce::uint32) maxBlockSize, (juce::uint32) numChannels };
}

void prepareWithDefaults (MidSideEngine& engine, const juce::dsp::ProcessSpec& spec)
{
    engine.prepare (spec);

    // Reads parameterSpecs by index, so it must hold at least numParameters entries.
    for (int i = 0; i < numParameters; ++i)
        engine.getSnapshot().set (i, parameterSpecs()[(size_t) i].defaultValue);
}

void write (MidSideEngine& engine, std::initializer_list<Setting> settings)
{
    for (const auto& s : settings)
        engine.getSnapshot().set (s.index, s.value);
}

void write (MidSideEngine& engine, const std::vector<Setting>& settings)
{
    for (const auto& s : settings)
        engine.getSnapshot().set (s.index, s.value);
}

std::vector<float> noise (int numSamples, float amplitude, std::uint32_t seed)
{
    // The fixed seed gives the same sequence on every run, so a failing input repeats.
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-amplitude, amplitude);
    std::vector<float> samples ((size_t) numSamples);

    for (auto& s : samples)
        s = distribution (generator);

    return samples;
}

juce::AudioBuffer<float> makeBuffer (const std::vector<std::vector<float>>& channels)
{
    // The length comes from the first channel, so there must be at least one channel and none
    // shorter than the first.
    juce::AudioBuffer<float> buffer ((int) channels.size(), (int) channels.front().size());

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, channels[(size_t) ch][(size_t) i]);

    return buffer;
}

juce::AudioBuffer<float> run (MidSideEngine& engine, const juce::AudioBuffer<float>& input, const std::vector<int>& blockLengths)
{
    juce::AudioBuffer<float> output;
    output.makeCopyOf (input);

    int start = 0;

    // The lengths cycle. With {100, 30} and 250 samples the blocks are 100, 30, 100, then 20,
    // clipped by jmin. The list must be non-empty and its lengths positive, or start never
    // advances.
    for (size_t b = 0; start < output.getNumSamples(); ++b)
    {
        const auto length = juce::jmin (blockLengths[b % blockLengths.size()], output.getNumSamples() - start);
        // The block points into output's channels at start, so encode and process write output in
        // place.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
        engine.encode (block);
        engine.process (block);
        start += length;
    }

    return output;
}

const StripIndices& stripOf (Bus bus)
{
    switch (bus)
    {
        case Bus::left:   return StripIndex::left;
        case Bus::centre: return StripIndex::mid;
        case Bus::right:  break;
    }

    // Bus::right reaches here, which keeps a return on every path out of the switch.
    return StripIndex::right;
}

std::string busName (Bus bus)
{
    switch (bus)
    {
        case Bus::left:   return "leftBus";
        case Bus::centre: return "centreBus";
        case Bus::right:  break;
    }

    return "rightBus";
}

void isolate (MidSideEngine& engine, Bus bus)
{
    // All three strips are written, so a mute left by an earlier isolate is cleared: 0 for the
    // chosen bus's strip, 1 for the other two.
    for (auto other : allBuses)
        engine.getSnapshot().set (stripOf (other).mute, other == bus ? 0.0f : 1.0f);
}

std::vector<float> runBus (MidSideEngine& engine, Bus bus, const std::vector<float>& u, const std::vector<int>& blockLengths)
{
    isolate (engine, bus);

    std::vector<float> first, second;

    for (auto x : u)
    {
        first.push_back (2.0f * x);
        second.push_back (bus == Bus::centre ? 2.0f * x : -2.0f * x);
    }

    return channelOf (run (engine, makeBuffer ({ first, second }), blockLengths), bus == Bus::right ? 1 : 0);
}

namespace
{
template <typename LaneCurve>
float onOneLane (LaneCurve curve, float x, float drive)
{
    // Broadcasts x and drive to all four lanes and keeps lane 0, so the value comes from the
    // vectorised expressions.
    return curve (VectorMath::Float4 (x), VectorMath::Float4 (drive))[0];
}
} // namespace

float engineWarm (float x, float drive)     { return onOneLane (SaturationCurves4::warm, x, drive); }
float engineTube (float x, float drive)     { return onOneLane (SaturationCurves4::tube, x, drive); }
float engineTape (float x, float drive)     { return onOneLane (SaturationCurves4::tape, x, drive); }
float engineAmp (float x, float drive)      { return onOneLane (SaturationCurves4::amp, x, drive); }
float engineDestroy (float x, float drive)  { return onOneLane (SaturationCurves4::destroy, x, drive); }

void configure (juce::dsp::Compressor<float>& compressor, const CompressorSetting& setting)
{
    compressor.setThreshold (setting.threshold);
    compressor.setRatio (setting.ratio);
    compressor.setAttack (setting.attack);
    compressor.setRelease (setting.release);
}

BusTail::BusTail (const juce::dsp::ProcessSpec& spec, Curve curveToUse, float driveDecibels,
                  float compressGainDecibels, const CompressorSetting& preset)
    : curve (curveToUse), drive (dbToGain (driveDecibels)), compressFactor (dbToGain (compressGainDecibels))
{
    // The compressor is prepared before configure sets its threshold, ratio and times.
    compressor.prepare (spec);
    configure (compressor, preset);
}

float BusTail::process (float x)
{
    // The order is curve, then gain, then compressor. It always uses compressor channel 0, whose
    // envelope carries from call to call, so samples must arrive in order.
    return compressor.processSample (0, compressFactor * curve (x, drive));
}

testing::AssertionResult busFollowsTail (Bus bus, const juce::dsp::ProcessSpec& spec, const std::vector<Setting>& settings,
                                         BusTail& tail, const std::vector<float>& u, const std::vector<int>& blockLengths,
                                         double tolerance)
{
    MidSideEngine engine;
    prepareWithDefaults (engine, spec);
    write (engine, settings);

    std::vector<float> expected;
    // The whole of u passes through the tail before the engine runs. The tail's compressor
    // therefore starts in whatever state the caller's tail is in, and a reused tail keeps its old
    // envelope.
    for (auto x : u)
        expected.push_back (decodedBus (bus, tail.process (x)));

    const auto actual = runBus (engine, bus, u, blockLengths);
    // The default tolerance of 0 selects exact comparison; any positive value uses closeSamples.
    return tolerance > 0.0 ? closeSamples (expected, actual, tolerance) : sameSamples (expected, actual);
}

testing::AssertionResult sameSamples (const std::vector<float>& expected, const std::vector<float>& actual)
{
    if (expected.size() != actual.size())
        return testing::AssertionFailure() << "lengths differ: " << expected.size() << " vs " << actual.size();

    for (size_t i = 0; i < expected.size(); ++i)
        if (! (expected[i] == actual[i]))
            return testing::AssertionFailure() << std::setprecision (9) << "first difference at sample " << i
                                               << ": expected " << expected[i] << ", got " << actual[i];

    return testing::AssertionSuccess();
}

testing::AssertionResult closeSamples (const std::vector<float>& expected, const std::vector<float>& actual, double tolerance)
{
    if (expected.size() != actual.size())
        return testing::AssertionFailure() << "lengths differ: " << expected.size() << " vs " << actual.size();

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto e = (double) expected[i], a = (double) actual[i];

        // With tolerance 1e-6, an expected 0.5 allows a difference of 1e-6, and an expected 4
        // allows 4e-6. The negated test makes a NaN difference fail.
        if (! (std::abs (e - a) <= tolerance * std::max (1.0, std::abs (e))))
            return testing::AssertionFailure() << std::setprecision (9) << "first sample beyond " << tolerance << " at " << i
                                               << ": expected " << expected[i] << ", got " << actual[i];
    }

    return testing::AssertionSuccess();
}

std::vector<float> channelOf (const juce::AudioBuffer<float>& buffer, int channel)
{
    const auto* data = buffer.getReadPointer (channel);
    // Copies the samples, so the vector outlives the buffer.
    return { data, data + buffer.getNumSamples() };
}
} // namespace engine_test
