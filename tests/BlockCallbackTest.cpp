/*
 * Checks the processor's block callback from outside, through the harness: each sample goes
 * through the input gain and the soft clipper, is blended with the mid/side engine's wet signal by
 * the mix, and then goes through the output gain and the clipper again. The figures of softClip
 * are pinned first, so later tests can use it as their reference. The mix test builds its expected
 * output from an engine of its own, given the processor's parameter values. The remaining tests
 * check that stereo channels stay apart, that MIDI passes through and that gain changes apply
 * without smoothing.
 */
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace processorharness;

namespace
{
// Decibels to amplitude as 10^(dB/20). For example, -24 dB gives 10^-1.2 ≈ 0.0630957, +6 dB gives
// ≈ 1.9952623 and +24 dB gives ≈ 15.848932, the constants written out in the cases below.
float gainOf (float decibels)   { return std::pow (10.0f, decibels * 0.05f); }
} // namespace

TEST (BlockCallback, SoftClipperFigures)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

    struct Case { float in, out; };
    // The curve is 1.5c − 0.5c³ with c clamped to [-1, 1]. For example, 0.5 gives 0.75 − 0.0625 =
    // 0.6875. Any input beyond ±1, infinities included, saturates at exactly ±1. Either NaN gives
    // +0, and the bitwise compare rejects a −0 there.
    const Case cases[] {
        { 0.0f, 0.0f }, { 0.5f, 0.6875f }, { -0.5f, -0.6875f }, { 1.0f, 1.0f }, { 1.5f, 1.0f },
        { -1.0f, -1.0f }, { -2.0f, -1.0f }, { 1.0e30f, 1.0f }, { -1.0e30f, -1.0f },
        { inf, 1.0f }, { -inf, -1.0f }, { nan, 0.0f }, { -nan, 0.0f },
    };

    // Compared by their bits, so that a NaN out never passes for a number and
    // -0 never for 0.
    for (const auto& c : cases)
    {
        const auto out = QBPlauvixAudioProcessor::softClip (c.in);
        EXPECT_EQ (std::memcmp (&out, &c.out, sizeof (float)), 0) << c.in << " gave " << out;
    }

    // The second pass that the dry path takes: 1.03125 − 0.5·0.6875³ ≈ 0.8688. This is the figure
    // the dry test expects for a 0.5 input.
    EXPECT_NEAR (QBPlauvixAudioProcessor::softClip (0.6875f), 0.8688f, 5.0e-5f);

    // Odd, monotonic and never beyond the bounds across the whole input range,
    // and the polynomial is evaluated in double precision, which a float
    // evaluation misses by an ulp here and there.
    float previous = -1.0f;
    int matchesDoubleEvaluation = 0;

    // There are 4001 points from −2.0 to 2.0 in steps of 0.001. Half of them lie beyond the clamp,
    // where the output must be exactly ±1.
    for (int i = -2000; i <= 2000; ++i)
    {
        const auto x = (float) i / 1000.0f;
        const auto y = QBPlauvixAudioProcessor::softClip (x);
        const auto c = (double) juce::jlimit (-1.0f, 1.0f, x);
        matchesDoubleEvaluation += y == (float) (1.5 * c - ((0.5 * c) * c) * c) ? 1 : 0;
        EXPECT_EQ (y, -QBPlauvixAudioProcessor::softClip (-x)) << x;
        // Non-decreasing across the sweep. `previous` starts at −1, the value at x = −2.
        EXPECT_GE (y, previous) << x;
        EXPECT_LE (std::abs (y), 1.0f) << x;
        previous = y;
    }

    EXPECT_EQ (matchesDoubleEvaluation, 4001);
}

// With mix at 0 the engine has no share, so each output sample is the input
// stage's result passed again through the output gain and the clipper.
TEST (BlockCallback, DrySignalPassesBothGainStagesAndClippers)
{
    struct Case { float inputDb, outputDb, sample, expected, tolerance; };
    // Each expected value is the input sample clipped, scaled by the output gain and clipped
    // again. With both gains at 0 dB, 0.5 becomes 0.6875 and then 0.8688.
    const Case cases[] {
        { 0.0f, 0.0f, 0.5f, 0.8688f, 5.0e-5f },
        { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
        { 0.0f, 0.0f, 1.0f, 1.0f, 0.0f },
        { 0.0f, 0.0f, 3.0f, 1.0f, 0.0f },
        { 0.0f, 0.0f, -2.0f, -1.0f, 0.0f },
        { 0.0f, 0.0f, -0.5f, -0.8688f, 5.0e-5f },
        // -24 dB scales the once-clipped 0.6875 by about 0.0631 before the second clipper.
        { 0.0f, -24.0f, 0.5f, QBPlauvixAudioProcessor::softClip (0.6875f * 0.0630957f), 1.0e-6f },
        { 6.0f, 0.0f, 0.25f, QBPlauvixAudioProcessor::softClip (QBPlauvixAudioProcessor::softClip (0.25f * 1.9952623f)), 1.0e-6f },
        { -24.0f, 24.0f, 0.1f, QBPlauvixAudioProcessor::softClip (15.848932f * QBPlauvixAudioProcessor::softClip (0.1f * 0.0630957f)), 1.0e-5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "input " << c.inputDb << " dB, output " << c.outputDb << " dB, sample " << c.sample);

        // Mono and stereo each get a fresh processor, so no state carries over from one case to
        // the next.
        for (int channels : { 1, 2 })
        {
            auto processor = makePrepared (channels, 48000.0, 64);
            setRaw (*processor, "mix", 0.0f);
            setRaw (*processor, "input", c.inputDb);
            setRaw (*processor, "output", c.outputDb);

            juce::AudioBuffer<float> buffer (channels, 64);

            for (int ch = 0; ch < channels; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), c.sample, 64);

            // The block size equals the buffer's length, so the whole test signal is handled in
            // one callback.
            processInBlocks (*processor, buffer, 64);

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < 64; ++i)
                    ASSERT_NEAR (buffer.getSample (ch, i), c.expected, c.tolerance) << "channel " << ch << " sample " << i;
        }
    }
}

namespace
{
// The wet signal computed independently: a second engine, prepared alike and
// given the same parameter values, processes the input stage's result.
juce::AudioBuffer<float> referenceWet (QBPlauvixAudioProcessor& processor, const juce::AudioBuffer<float>& dry, double sampleRate)
{
    // The engine is prepared with the dry buffer's length as its largest block and with the same
    // channel count as the processor.
    MidSideEngine engine;
    engine.prepare ({ sampleRate, (juce::uint32) dry.getNumSamples(), (juce::uint32) dry.getNumChannels() });

    // Every parameter is copied by index from the processor's snapshot. Without this, the
    // reference engine would run at its own values rather than the values the test set.
    for (int i = 0; i < numParameters; ++i)
        engine.getSnapshot().set (i, processor.getSnapshot().get (i));

    // The engine works on a copy, so the caller's dry buffer stays usable for the blend.
    auto wet = dry;
    engine.encode (wet);
    engine.process (wet);
    return wet;
}

struct MixCase
{
    int channels;
    float mix, inputDb, outputDb;
};

// Googletest prints each parameter through this overload in test names and failure messages.
void PrintTo (const MixCase& c, std::ostream* os)
{
    *os << c.channels << " ch, mix " << c.mix << ", input " << c.inputDb << " dB, output " << c.outputDb << " dB";
}

class BlockCallbackMix : public testing::TestWithParam<MixCase> {};
} // namespace

TEST_P (BlockCallbackMix, EachChannelBlendsItsDryWithItsOwnWetChannel)
{
    const auto c = GetParam();
    constexpr double rate = 44100.0;
    constexpr int length = 2048;

    // The whole 2048-sample signal is one prepared block.
    auto processor = makePrepared (c.channels, rate, length);
    setRaw (*processor, "mix", c.mix);
    setRaw (*processor, "input", c.inputDb);
    setRaw (*processor, "output", c.outputDb);
    // Make the wet channels clearly unlike each other and unlike the dry signal.
    setRaw (*processor, "width", 60.0f);
    setRaw (*processor, "midDistColor", 2.0f);
    setRaw (*processor, "leftVol", 9.0f);
    setRaw (*processor, "rightFilterFreq2", 800.0f);
    setRaw (*processor, "rightFilterGain2", 12.0f);

    // Seeded noise at 0.9 peak, so each run sees the same input.
    auto input = noise (c.channels, length, 0.9f, 7);

    // Scaling the right channel by −0.3 makes left and right differ, so the side path carries
    // signal and a swapped channel would show.
    if (c.channels == 2)
        input.applyGain (1, 0, length, -0.3f);

    auto dry = input;
    const auto inputGain = gainOf (c.inputDb);

    // The dry reference reproduces the input stage: for example, at −12 dB a sample of 0.5 becomes
    // softClip(0.5 · 0.2512).
    for (int ch = 0; ch < c.channels; ++ch)
        for (int i = 0; i < length; ++i)
            dry.setSample (ch, i, QBPlauvixAudioProcessor::softClip (dry.getSample (ch, i) * inputGain));

    const auto wet = referenceWet (*processor, dry, rate);

    auto output = input;
    processInBlocks (*processor, output, length);

    // Mix is in percent, so 37.5 becomes 0.375 of wet.
    const auto m = c.mix / 100.0f;
    const auto outputGain = gainOf (c.outputDb);
    int wetDiffersFromDry = 0;

    for (int ch = 0; ch < c.channels; ++ch)
    {
        for (int i = 0; i < length; ++i)
        {
            const auto d = dry.getSample (ch, i);
            const auto w = wet.getSample (ch, i);
            // For example, with m = 0.5, d = 0.4 and w = 0.2, the blend is 0.3, which is then
            // scaled by the output gain and clipped.
            const auto expected = QBPlauvixAudioProcessor::softClip (((1.0f - m) * d + m * w) * outputGain);
            ASSERT_FLOAT_EQ (output.getSample (ch, i), expected) << "channel " << ch << " sample " << i;
            // Counts the samples where wet and dry differ by more than 0.001.
            wetDiffersFromDry += std::abs (w - d) > 1.0e-3f ? 1 : 0;
        }
    }

    // Otherwise a processor that ignored the engine could pass.
    EXPECT_GT (wetDiffersFromDry, length / 2);
}

// These cases cover full wet, a half blend, full dry, an uneven blend with gains on both stages,
// and mono at two settings.
INSTANTIATE_TEST_SUITE_P (Mixes, BlockCallbackMix,
                          testing::Values (MixCase { 2, 100.0f, 0.0f, 0.0f },
                                           MixCase { 2, 50.0f, 0.0f, 0.0f },
                                           MixCase { 2, 0.0f, 0.0f, 0.0f },
                                           MixCase { 2, 37.5f, 6.0f, -6.0f },
                                           MixCase { 1, 100.0f, 0.0f, 0.0f },
                                           MixCase { 1, 50.0f, -12.0f, 3.0f }));

TEST (BlockCallback, StereoWetChannelsAreNotSwappedOrShared)
{
    auto processor = makePrepared (2, 44100.0, 256);
    setRaw (*processor, "mix", 100.0f);

    // Left-only input: at the defaults the right output stays near silent.
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.2f, 256);
    processInBlocks (*processor, buffer, 256);

    // Checked well into the block. A swapped or shared wet channel would put the left signal's
    // level on the right.
    EXPECT_GT (std::abs (buffer.getSample (0, 200)), 0.1f);
    EXPECT_LT (std::abs (buffer.getSample (1, 200)), 1.0e-3f);
}

TEST (BlockCallback, MidiPassesThroughUntouched)
{
    auto processor = makePrepared (2, 48000.0, 128);

    juce::MidiBuffer midi;
    // The three events sit on the first sample, an inner sample and the last sample of the
    // 128-sample block.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 7, 64), 17);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 127);

    juce::MidiBuffer original (midi);
    auto buffer = noise (2, 128, 0.5f);
    processInBlocks (*processor, buffer, 128, midi);

    ASSERT_EQ (midi.getNumEvents(), original.getNumEvents());

    auto a = midi.begin();

    // Compared in order by position, size and bytes, so a reordered, moved or altered event fails.
    for (const auto expected : original)
    {
        const auto actual = *a++;
        EXPECT_EQ (actual.samplePosition, expected.samplePosition);
        ASSERT_EQ (actual.numBytes, expected.numBytes);
        EXPECT_EQ (std::memcmp (actual.data, expected.data, (size_t) expected.numBytes), 0);
    }
}

// Nothing is smoothed: a gain change between two blocks applies in full from
// the first sample of the next block.
TEST (BlockCallback, GainChangesApplyWithoutRamp)
{
    auto processor = makePrepared (2, 48000.0, 32);
    setRaw (*processor, "mix", 0.0f);

    juce::AudioBuffer<float> buffer (2, 32);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.1f, 32);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (1), 0.1f, 32);
    processInBlocks (*processor, buffer, 32);

    setRaw (*processor, "input", -24.0f);
    // Refilled because the first block overwrote the buffer with processed samples.
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.1f, 32);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (1), 0.1f, 32);
    processInBlocks (*processor, buffer, 32);

    // With mix at 0, this is the dry path at −24 dB: 0.1 · 0.0631 clipped twice.
    const auto expected = QBPlauvixAudioProcessor::softClip (QBPlauvixAudioProcessor::softClip (0.1f * gainOf (-24.0f)));
    // The first left sample and the last right sample both carry the full new gain, so no ramp is
    // present anywhere in the block.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), expected);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 31), expected);
}
