/*
 * Tests MidSideEngine end to end against reference values worked out inside each test. It covers
 * the snapshot written on construction and preparation, the split of channels into mid and side,
 * and the routing of strips into three buses through pans, phases, mutes and flips. It also covers
 * the delayed-mid width path, small-signal levels at the defaults, behaviour across re-preparation
 * and block lengths, and finiteness under extreme settings. Each test prepares an engine with
 * prepareWithDefaults, writes settings, runs a buffer and compares the samples with a model built
 * from the harness's BusTail, decodedBus and the engineWarm, engineTube and engineAmp curves.
 */
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

using namespace engine_test;
using namespace ParameterIndex;

namespace
{
// The snapshot the engine fills on construction and preparation; these are not
// the parameter defaults.
std::vector<float> initialSnapshot()
{
    // Every index starts at 0 and only the ones set below differ, so a parameter missing from this
    // list is expected to read exactly 0.
    std::vector<float> values ((size_t) numParameters, 0.0f);
    values[leftPan] = -100.0f;
    values[rightPan] = 100.0f;
    values[ParameterIndex::sync] = 1.0f;
    values[mix] = 100.0f;

    // The three strips get identical values: four band frequencies, Q 0.7 on every band and shelf4
    // switched on, while shelf1 stays 0.
    for (const auto* strip : { &StripIndex::mid, &StripIndex::left, &StripIndex::right })
    {
        const float frequencies[] { 100.0f, 500.0f, 2000.0f, 12000.0f };

        for (size_t band = 0; band < 4; ++band)
        {
            values[(size_t) strip->freq[band]] = frequencies[band];
            values[(size_t) strip->q[band]] = 0.7f;
        }

        values[(size_t) strip->shelf4] = 1.0f;
    }

    return values;
}

void expectSnapshot (const MidSideEngine& engine, const std::vector<float>& expected)
{
    // EXPECT_EQ compares exactly, not within a tolerance, and the parameter id from parameterSpecs
    // names any index that differs.
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ (engine.getSnapshot().get (i), expected[(size_t) i]) << parameterSpecs()[(size_t) i].id;
}

TEST (EngineSnapshot, ConstructionAndPreparationWriteTheEnginesInitialValues)
{
    MidSideEngine engine;
    expectSnapshot (engine, initialSnapshot());

    // Overwriting every value with 5 means the second check can only pass if prepare itself
    // rewrites the snapshot, not merely because construction already did.
    for (int i = 0; i < numParameters; ++i)
        engine.getSnapshot().set (i, 5.0f);

    engine.prepare (makeSpec (48000.0));
    expectSnapshot (engine, initialSnapshot());
}

// L and R are the even and odd channel sums divided by the channel count; M and S
// reach centreBus and the side buses, which the output shows through the
// bus's own Warm curve.
TEST (EngineSplit, EvenAndOddChannelsBecomeMidAndSide)
{
    for (int numChannels : { 1, 2, 3 })
    {
        // A different seed per channel keeps the channels distinct, so a mix-up between even and
        // odd channels would show.
        std::vector<std::vector<float>> channels;
        for (int ch = 0; ch < numChannels; ++ch)
            channels.push_back (noise (600, 0.4f, 10u + (std::uint32_t) ch));

        // The textbook example first: (0.4, 0.1) gives M = 0.125 and S = 0.075.
        channels[0][0] = 0.4f;
        // Only in stereo is the worked example exact: L = 0.4 / 2 = 0.2 and R = 0.1 / 2 = 0.05, so
        // M = (0.2 + 0.05) * 0.5 = 0.125 and S = 0.075.
        if (numChannels == 2)
            channels[1][0] = 0.1f;

        const auto input = makeBuffer (channels);

        for (auto bus : allBuses)
        {
            // With one channel there is no odd output channel, so the right bus has nothing to
            // inspect.
            if (bus == Bus::right && numChannels == 1)
                continue;

            SCOPED_TRACE (std::to_string (numChannels) + " channels, " + busName (bus));
            const auto spec = makeSpec (48000.0, 512, numChannels);
            MidSideEngine engine;
            prepareWithDefaults (engine, spec);
            isolate (engine, bus);

            juce::AudioBuffer<float> block;
            block.makeCopyOf (input);
            // encode is checked to leave the block's samples as they were; only process changes
            // them.
            engine.encode (block);

            for (int ch = 0; ch < numChannels; ++ch)
                EXPECT_TRUE (sameSamples (channels[(size_t) ch], channelOf (block, ch))) << "encode changed the block";

            engine.process (block);

            // A fresh BusTail is fed the bus value one sample at a time in order, so any state it
            // holds advances in step with the engine's.
            BusTail tail (spec);
            std::vector<float> expected;

            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                float even = 0.0f, odd = 0.0f;
                for (int ch = 0; ch < numChannels; ++ch)
                    (ch % 2 == 0 ? even : odd) += input.getSample (ch, i);

                // The divisor is the total channel count, not the count of each parity: with three
                // channels L = (ch0 + ch2) / 3 and R = ch1 / 3.
                const auto L = even / (float) numChannels, R = odd / (float) numChannels;
                // Centre carries M = (L + R) / 2 and both side buses carry S = (L - R) / 2; in
                // mono R is 0, so M and S are both L / 2.
                const auto busValue = bus == Bus::centre ? (L + R) * 0.5f : (L - R) * 0.5f;
                expected.push_back (decodedBus (bus, tail.process (busValue)));
            }

            if (numChannels == 2)
            {
                const auto firstBusValue = bus == Bus::centre ? 0.125f : 0.075f;
                // Ties the model's first sample to the hand-worked M or S passed through the Warm
                // curve at drive 1.
                EXPECT_FLOAT_EQ (expected[0], decodedBus (bus, engineWarm (firstBusValue, 1.0f)));
            }

            // Every channel of the bus's parity carries it.
            for (int ch = bus == Bus::right ? 1 : 0; ch < numChannels; ch += 2)
                EXPECT_TRUE (sameSamples (expected, channelOf (block, ch))) << "channel " << ch;
        }
    }
}

// What each bus holds before the equalisers, as a multiple of S and M.
struct Mix
{
    // Coefficients on S and M; for example { 1, 0 } means the bus holds exactly S and { 0, -1 }
    // means it holds M inverted.
    float s, m;
};

struct RoutingCase
{
    const char* name;
    std::vector<Setting> settings;
    Mix left, centre, right;
};

// The right strip is at -6 dB throughout, so its share can be told from the
// left strip's.
const float g = std::pow (10.0f, -0.3f);

// Each case lists settings written over the base ones, then the expected mix of leftBus, centre
// and rightBus. Negative pans are traced here, e.g. left pan -0.01 puts 0.01 / 100 = 0.0001 of S
// in leftBus and 0.9999 in centre with its sign, while pan 0 puts all of it in centre inverted.
const RoutingCase routingCases[] {
    { "defaults: left strip to leftBus, mid to centre, right to rightBus", {}, { 1, 0 }, { 0, 1 }, { g, 0 } },
    { "left phase inverts", { { leftPhase, 1 } }, { -1, 0 }, { 0, 1 }, { g, 0 } },
    { "mid phase inverts", { { midPhase, 1 } }, { 1, 0 }, { 0, -1 }, { g, 0 } },
    { "right phase inverts", { { rightPhase, 1 } }, { 1, 0 }, { 0, 1 }, { -g, 0 } },
    { "a switch at exactly 0.5 is off", { { leftPhase, 0.5f } }, { 1, 0 }, { 0, 1 }, { g, 0 } },
    { "a switch just above 0.5 is on", { { midPhase, 0.51f } }, { 1, 0 }, { 0, -1 }, { g, 0 } },
    { "mutes silence each strip", { { leftMute, 1 }, { rightMute, 1 } }, { 0, 0 }, { 0, 1 }, { 0, 0 } },
    { "phase and mute together silence", { { midPhase, 1 }, { midMute, 1 } }, { 1, 0 }, { 0, 0 }, { g, 0 } },
    { "vol -24 dB and +6 dB", { { leftVol, -24 }, { midVol, 6 } }, { std::pow (10.0f, -1.2f), 0 }, { 0, std::pow (10.0f, 0.3f) }, { g, 0 } },
    { "left pan 0 sends the left strip to centre inverted", { { leftPan, 0 } }, { 0, 0 }, { -1, 1 }, { g, 0 } },
    { "left pan -0.01 keeps almost all in centre with its sign", { { leftPan, -0.01f } }, { 0.0001f, 0 }, { 0.9999f, 1 }, { g, 0 } },
    { "left pan +40 shares between rightBus and centre", { { leftPan, 40 } }, { 0, 0 }, { -0.6f, 1 }, { 0.4f + g, 0 } },
    { "right pan 0 sends the right strip to centre inverted", { { rightPan, 0 } }, { 1, 0 }, { -g, 1 }, { 0, 0 } },
    { "right pan -100 joins the left strip", { { rightPan, -100 } }, { 1 + g, 0 }, { 0, 1 }, { 0, 0 } },
    { "right pan -30 shares between leftBus and centre", { { rightPan, -30 } }, { 1 + 0.3f * g, 0 }, { 0.7f * g, 1 }, { 0, 0 } },
    { "mid pan +100 leaves centre and enters rightBus negated", { { midPan, 100 } }, { 1, 0 }, { 0, 0 }, { g, -1 } },
    { "mid pan -100 joins leftBus", { { midPan, -100 } }, { 1, 1 }, { 0, 0 }, { g, 0 } },
    { "mid pan +25", { { midPan, 25 } }, { 1, 0 }, { 0, 0.75f }, { g, -0.25f } },
    { "mid pan -60", { { midPan, -60 } }, { 1, 0.6f }, { 0, 0.4f }, { g, 0 } },
    { "all strips swapped over", { { leftPan, 100 }, { midPan, -100 }, { rightPan, -100 } }, { g, 1 }, { 0, 0 }, { 1, 0 } },
    { "left flip adds leftBus to rightBus", { { leftFlip, 1 } }, { 1, 0 }, { 0, 1 }, { 1 + g, 0 } },
    { "right flip adds rightBus to leftBus", { { rightFlip, 1 } }, { 1 + g, 0 }, { 0, 1 }, { g, 0 } },
    { "both flips copy rightBus to leftBus", { { leftFlip, 1 }, { rightFlip, 1 } }, { g, 0 }, { 0, 1 }, { g, 0 } },
    { "left flip after the mid strip entered rightBus", { { leftFlip, 1 }, { midPan, 100 } }, { 1, 0 }, { 0, 0 }, { 1 + g, -1 } },
    { "right flip after the left strip went to centre", { { rightFlip, 1 }, { leftPan, 0 } }, { g, 0 }, { -1, 1 }, { g, 0 } },
};

// Small signals keep every compressor below its threshold, so the output is the
// decode of the three curves. Each bus has its own colour, which shows that a
// bus is shaped by its own strip's settings whichever strips feed it.
TEST (EngineRouting, StripsPansAndFlipsFillTheBuses)
{
    // Two stereo noise channels with different seeds make S non-zero, so every S and M coefficient
    // in the table affects the output.
    const auto spec = makeSpec (48000.0);
    const auto x0 = noise (400, 0.2f, 21u), x1 = noise (400, 0.2f, 22u);
    const auto k = decodeGain();

    for (const auto& c : routingCases)
    {
        SCOPED_TRACE (c.name);
        MidSideEngine engine;
        prepareWithDefaults (engine, spec);
        // Three different colours let each bus's curve be told apart; these base writes go before
        // the case's settings.
        write (engine, { { leftDistColor, 1 }, { midDistColor, 0 }, { rightDistColor, 3 }, { rightVol, -6 } });
        write (engine, c.settings);
        const auto output = run (engine, makeBuffer ({ x0, x1 }));

        for (size_t i = 0; i < x0.size(); ++i)
        {
            // The inner halving is the channel-count divisor for two channels; the outer 0.5 is
            // the mid/side split.
            const auto M = (x0[i] / 2 + x1[i] / 2) * 0.5f, S = (x0[i] / 2 - x1[i] / 2) * 0.5f;
            // leftBus goes through Tube, centre through Warm and rightBus through Amp, matching
            // the colours 1, 0 and 3 written above, whichever strips fed each bus.
            const auto left = engineTube (c.left.s * S + c.left.m * M, 1.0f);
            const auto centre = engineWarm (c.centre.s * S + c.centre.m * M, 1.0f);
            const auto right = engineAmp (c.right.s * S + c.right.m * M, 1.0f);

            // Output channel 0 is k * (left + centre) and channel 1 is k * (centre - right), to
            // within 1e-6.
            ASSERT_NEAR (output.getSample (0, (int) i), k * (left + centre), 1.0e-6f) << "sample " << i;
            ASSERT_NEAR (output.getSample (1, (int) i), k * (centre - right), 1.0e-6f) << "sample " << i;
        }
    }
}

struct WidthCase
{
    // Rate and width vary together so the 8 ms delay length in samples differs between instances.
    double sampleRate;
    float width;
};

class EngineWidth : public testing::TestWithParam<WidthCase>
{
};

// The processed mid bus, delayed by 8 ms with linear interpolation, is added to
// the even channels and subtracted from the odd ones, scaled by width / 100.
TEST_P (EngineWidth, AddsTheDelayedMidOutput)
{
    // Doubling the input makes L = R = x after the divisor of 2, so M = x and S = 0; that is why
    // the model feeds x alone to the tail and the side terms are written as 0.0f.
    const auto [sampleRate, width] = GetParam();
    const auto spec = makeSpec (sampleRate);
    const auto u = noise (2000, 0.2f, 31u);

    MidSideEngine engine;
    prepareWithDefaults (engine, spec);
    engine.getSnapshot().set (ParameterIndex::width, width);
    isolate (engine, Bus::centre);
    std::vector<float> doubled;
    for (auto x : u)
        doubled.push_back (2.0f * x);
    // Blocks of 100 and 333 samples make the delay's read and write positions cross block
    // boundaries.
    const auto output = run (engine, makeBuffer ({ doubled, doubled }), { 100, 333 });

    BusTail tail (spec);
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> delay;
    delay.prepare (spec);
    // A maximum of one second leaves ample room for the 8 ms read.
    delay.setMaximumDelayInSamples ((int) sampleRate);
    // 8 ms is 384 samples at 48 kHz and 352.8 at 44.1 kHz; the fractional part is covered by the
    // linear interpolation.
    delay.setDelay (0.008f * (float) sampleRate);
    const auto k = decodeGain();
    std::vector<float> even, odd;

    for (auto x : u)
    {
        const auto midOut = tail.process (x);
        delay.pushSample (0, midOut);
        const auto w = (width / 100.0f) * delay.popSample (0);
        // The delayed term is added on the even channel and subtracted on the odd one, both scaled
        // by the same decode gain k as the direct path.
        even.push_back (k * ((0.0f + midOut) + w));
        odd.push_back (k * ((midOut - 0.0f) - w));
    }

    EXPECT_TRUE (sameSamples (even, channelOf (output, 0)));
    EXPECT_TRUE (sameSamples (odd, channelOf (output, 1)));

    // Nothing has come through the delay for the first 8 ms after preparation.
    const auto silentSamples = (int) (0.008f * (float) sampleRate);
    for (int i = 0; i < silentSamples; ++i)
        ASSERT_EQ (output.getSample (0, i), output.getSample (1, i)) << "sample " << i;
    // The check at the first index past the silence holds even at width 0.01, so any non-zero
    // width must leave a trace there.
    EXPECT_NE (output.getSample (0, silentSamples), output.getSample (1, silentSamples));
}

INSTANTIATE_TEST_SUITE_P (RatesAndWidths, EngineWidth,
                          testing::Values (WidthCase { 48000.0, 100.0f }, WidthCase { 44100.0, 100.0f },
                                           WidthCase { 48000.0, 37.5f }, WidthCase { 96000.0, 0.01f }));

struct DefaultsCase
{
    const char* name;
    int numChannels;
    bool pureSide;
    // Expected output over input per channel.
    float expectedRatio;
};

// At the parameter defaults small signals come out at about half their level in
// stereo (the channel-count divisor and Warm each halve, the decode doubles) and
// at about their level in mono.
TEST (EngineDefaults, SmallSignalsKeepTheirShape)
{
    const DefaultsCase cases[] {
        { "stereo", 2, false, 0.5f },
        { "stereo pure side", 2, true, 0.5f },
        { "mono", 1, false, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<std::vector<float>> channels { noise (1000, 0.001f, 41u) };
        if (c.numChannels == 2)
        {
            channels.push_back (noise (1000, 0.001f, 42u));
            if (c.pureSide)
                for (size_t i = 0; i < channels[0].size(); ++i)
                    channels[1][i] = -channels[0][i];
        }

        MidSideEngine engine;
        prepareWithDefaults (engine, makeSpec (48000.0, 512, c.numChannels));
        const auto output = run (engine, makeBuffer (channels));

        for (int ch = 0; ch < c.numChannels; ++ch)
            for (int i = 0; i < output.getNumSamples(); ++i)
                ASSERT_NEAR (output.getSample (ch, i), c.expectedRatio * channels[(size_t) ch][(size_t) i], 5.0e-6f)
                    << "channel " << ch << ", sample " << i;
    }
}

// In mono rightBus is still processed but reaches no output.
TEST (EngineDefaults, MonoOutputIgnoresTheRightBus)
{
    const auto input = makeBuffer ({ noise (3000, 0.5f, 43u) });
    const auto spec = makeSpec (44100.0, 512, 1);
    MidSideEngine plain, loudRight;
    prepareWithDefaults (plain, spec);
    prepareWithDefaults (loudRight, spec);
    // Every right-strip stage is pushed hard, so any leak of rightBus into the mono output would
    // change it.
    write (loudRight, { { rightVol, 24 }, { rightFilterFreq2, 1000 }, { rightFilterGain2, 24 },
                        { rightDistColor, 2 }, { rightDistGain, 24 }, { rightCompressType, 4 } });

    EXPECT_TRUE (sameSamples (channelOf (run (plain, input), 0), channelOf (run (loudRight, input), 0)));
}

// Equaliser, saturation, compressor, flips, pans and width all busy, so that
// filter states, envelopes and the delay line all matter.
const std::vector<Setting> busySettings {
    { width, 100 }, { leftFlip, 1 }, { leftPan, -40 }, { midPan, 20 }, { rightPan, 70 }, { midVol, 3 },
    { midFilterFreq1, 120 }, { midFilterShelf1, 1 }, { midFilterGain1, 6 }, { midFilterFreq3, 3000 }, { midFilterQ3, 4 }, { midFilterGain3, -9 },
    { leftFilterFreq1, 200 }, { leftFilterFreq4, 6000 }, { leftFilterShelf4, 0 }, { leftFilterQ4, 2 },
    { rightFilterFreq2, 800 }, { rightFilterGain2, 12 }, { rightFilterQ2, 3 }, { rightFilterFreq4, 20000 }, { rightFilterGain4, 6 },
    { midDistColor, 2 }, { leftDistColor, 4 }, { rightDistColor, 1 }, { midDistGain, 9 }, { leftDistGain, 4 },
    { midCompressType, 4 }, { leftCompressType, 2 }, { rightCompressType, 3 }, { midCompressGain, 12 }, { rightCompressGain, 6 },
};

juce::AudioBuffer<float> stereoNoise (int numSamples, std::uint32_t seed)
{
    // Channel 1 uses seed + 1, so callers space their seeds by at least 2 to keep buffers apart.
    return makeBuffer ({ noise (numSamples, 0.7f, seed), noise (numSamples, 0.7f, seed + 1) });
}

void expectSameOutput (const juce::AudioBuffer<float>& expected, const juce::AudioBuffer<float>& actual)
{
    // Iterates over the expected buffer's channel count.
    for (int ch = 0; ch < expected.getNumChannels(); ++ch)
        EXPECT_TRUE (sameSamples (channelOf (expected, ch), channelOf (actual, ch))) << "channel " << ch;
}

// A preparation, also at another rate, leaves nothing of what came before:
// filter states, envelopes, the delay line, coefficients and presets.
TEST (EngineLifecycle, PreparationStartsFromSilenceAtTheNewRate)
{
    const auto second = stereoNoise (6000, 52u);

    MidSideEngine used;
    prepareWithDefaults (used, makeSpec (44100.0, 256));
    write (used, busySettings);
    // Runs the engine at another rate and block size first, leaving state behind that the second
    // preparation must clear.
    run (used, stereoNoise (6000, 50u));
    prepareWithDefaults (used, makeSpec (48000.0, 512));
    // Settings are written again because preparation rewrites the snapshot, as the first test
    // shows.
    write (used, busySettings);

    MidSideEngine fresh;
    prepareWithDefaults (fresh, makeSpec (48000.0, 512));
    write (fresh, busySettings);

    expectSameOutput (run (fresh, second), run (used, second));
}

// Filter states, envelopes and the delay carry across blocks of any length,
// including empty blocks and blocks longer than the prepared maximum.
TEST (EngineLifecycle, BlockLengthsDoNotChangeTheOutput)
{
    const auto input = stereoNoise (8000, 60u);
    const auto spec = makeSpec (48000.0, 256);
    MidSideEngine steady, ragged;

    for (auto* engine : { &steady, &ragged })
    {
        prepareWithDefaults (*engine, spec);
        write (*engine, busySettings);
    }

    // The ragged lengths include 0 and 2000, above the 256-sample maximum given to prepare, yet
    // the result must match uniform 256-sample blocks.
    expectSameOutput (run (steady, input, { 256 }), run (ragged, input, { 1, 0, 700, 33, 0, 2000, 256, 5 }));
}

// Extreme settings on every stage, at full drive for every colour and preset:
// the output must stay a number.
TEST (EngineRobustness, FullDriveStaysFinite)
{
    const auto input = makeBuffer ({ noise (4800, 1.0f, 70u), noise (4800, 1.0f, 71u) });

    // Every colour and compressor type in 0 to 4 is combined, giving 25 engines.
    for (int colour = 0; colour < 5; ++colour)
    {
        for (int type = 0; type < 5; ++type)
        {
            MidSideEngine engine;
            prepareWithDefaults (engine, makeSpec (44100.0));
            write (engine, { { width, 100 }, { leftFlip, 1 }, { rightFlip, 1 } });

            for (const auto* strip : { &StripIndex::mid, &StripIndex::left, &StripIndex::right })
            {
                // Band 3 gets 19.6 Hz, just above the 19.5 Hz cutoff, so it runs at 20 Hz with Q
                // 0.1 and -24 dB; the other bands use Q 18 and +24 dB.
                const float frequencies[] { 20.0f, 20000.0f, 19.6f, 20000.0f };
                for (size_t band = 0; band < 4; ++band)
                    write (engine, { { strip->freq[band], frequencies[band] }, { strip->q[band], band == 2 ? 0.1f : 18.0f },
                                     { strip->gain[band], band == 2 ? -24.0f : 24.0f } });

                // Both shelf switches on turn bands 1 and 4 into shelves, so their +24 dB gains
                // take effect too.
                write (engine, { { strip->shelf1, 1 }, { strip->shelf4, 1 }, { strip->vol, 24 }, { strip->distColor, (float) colour },
                                 { strip->distGain, 24 }, { strip->compressType, (float) type }, { strip->compressGain, 24 } });
            }

            const auto output = run (engine, input);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < output.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (output.getSample (ch, i)))
                        << "colour " << colour << ", type " << type << ", channel " << ch << ", sample " << i;
        }
    }
}
} // namespace
