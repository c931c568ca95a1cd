#include "support/EngineHarness.h"

#include <gtest/gtest.h>

using namespace engine_test;

namespace
{
// Loud and quiet stretches, so that attack and release both act.
std::vector<float> bursts (std::uint32_t seed)
{
    auto signal = noise (9000, 1.0f, seed);
    const std::pair<int, float> stretches[] { { 1500, 1.0f }, { 2500, 0.05f }, { 800, 0.7f }, { 1200, 0.2f }, { 3000, 1.0f } };
    size_t i = 0;

    for (const auto& [length, level] : stretches)
        for (int n = 0; n < length && i < signal.size(); ++n)
            signal[i++] *= level;

    return signal;
}

struct Selection
{
    float compressType;
    int preset;
};

// Truncation toward zero; whatever names no preset is Soft.
const Selection selections[] {
    { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 },
    { 3.7f, 3 }, { 4.5f, 4 }, { 0.9f, 0 }, { -0.5f, 0 }, { -1, 0 }, { 5, 0 }, { 100, 0 },
};

class CompressorStage : public testing::TestWithParam<Bus>
{
};

// Each bus is driven by its own strip's CompressGain into its own compressor,
// set to the strip's preset; there is no make-up gain.
TEST_P (CompressorStage, SelectsThePresetAndGain)
{
    const auto bus = GetParam();
    const auto& strip = stripOf (bus);
    const auto spec = makeSpec (44100.0);
    const auto u = bursts (300u);

    for (const auto& s : selections)
    {
        for (float gainDecibels : { 0.0f, 12.0f, 24.0f })
        {
            SCOPED_TRACE (std::string ("CompressType ") + std::to_string (s.compressType) + ", CompressGain " + std::to_string (gainDecibels));
            BusTail tail (spec, engineWarm, 0.0f, gainDecibels, presetTable[s.preset]);
            EXPECT_TRUE (busFollowsTail (bus, spec, { { strip.compressType, s.compressType }, { strip.compressGain, gainDecibels } },
                                         tail, u, { 512, 77 }, compressorTolerance));
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Buses, CompressorStage, testing::ValuesIn (allBuses),
                          [] (const testing::TestParamInfo<Bus>& p) { return busName (p.param); });

std::vector<float> busOutputs (const std::vector<float>& observed)
{
    std::vector<float> outputs;
    for (auto y : observed)
        outputs.push_back (y / decodeGain());
    return outputs;
}

// At the defaults a bus that stays below full scale passes the compressor as it is.
TEST (CompressorStage, SoftAtZeroDecibelsPassesQuietSignals)
{
    const auto u = noise (4000, 0.9f, 310u);
    MidSideEngine engine;
    prepareWithDefaults (engine, makeSpec (48000.0));
    std::vector<float> expected;
    for (auto x : u)
        expected.push_back (decodedBus (Bus::centre, engineWarm (x, 1.0f)));

    EXPECT_TRUE (sameSamples (expected, runBus (engine, Bus::centre, u)));
}

// Soft at +24 dB: the bus enters about 15.85 times louder and is compressed at
// 2:1 only above full scale, so it comes out louder than it went in.
TEST (CompressorStage, SoftWithFullGainIsLouder)
{
    MidSideEngine engine;
    prepareWithDefaults (engine, makeSpec (48000.0));
    write (engine, { { ParameterIndex::midCompressGain, 24 } });
    const std::vector<float> u (24000, 0.5f);
    const auto outputs = busOutputs (runBus (engine, Bus::centre, u));
    const auto saturated = engineWarm (0.5f, 1.0f);
    const auto entering = dbToGain (24.0f) * saturated;

    // Steady state of 2:1 above a threshold of 1: the square root of the input.
    EXPECT_NEAR (outputs.back(), std::sqrt (entering), 0.01f * std::sqrt (entering));
    EXPECT_GT (outputs.back(), 5.0f * saturated);
}

// Limit on a constant input above -9 dBFS settles close to the threshold, through
// a short but real attack.
TEST (CompressorStage, LimitSettlesNearItsThreshold)
{
    MidSideEngine engine;
    prepareWithDefaults (engine, makeSpec (48000.0));
    write (engine, { { ParameterIndex::midCompressType, 4 }, { ParameterIndex::midCompressGain, 12 } });
    const std::vector<float> u (24000, 0.5f);
    const auto outputs = busOutputs (runBus (engine, Bus::centre, u));
    const auto threshold = dbToGain (-9.0f);
    const auto entering = dbToGain (12.0f) * engineWarm (0.5f, 1.0f);

    ASSERT_GT (entering, 2.0f * threshold);
    EXPECT_NEAR (outputs.back(), threshold, 0.02f * threshold);
    EXPECT_GT (outputs.front(), outputs.back());
}

// A change of preset acts from the next sample with the envelope carried over.
TEST (CompressorStage, PresetSwitchCarriesTheEnvelope)
{
    const auto spec = makeSpec (48000.0);
    const auto u = bursts (320u);
    const auto switchAt = 1400;

    MidSideEngine engine;
    prepareWithDefaults (engine, spec);
    write (engine, { { ParameterIndex::midCompressType, 4 }, { ParameterIndex::midCompressGain, 18 } });
    auto actual = runBus (engine, Bus::centre, { u.begin(), u.begin() + switchAt });
    write (engine, { { ParameterIndex::midCompressType, 0 } });
    const auto rest = runBus (engine, Bus::centre, { u.begin() + switchAt, u.end() });
    actual.insert (actual.end(), rest.begin(), rest.end());

    BusTail carried (spec, engineWarm, 0.0f, 18.0f, presetTable[4]);
    std::vector<float> expected;

    for (int i = 0; i < (int) u.size(); ++i)
    {
        if (i == switchAt)
            configure (carried.compressor, soft);

        expected.push_back (decodedBus (Bus::centre, carried.process (u[(size_t) i])));
    }

    EXPECT_TRUE (closeSamples (expected, actual, compressorTolerance));

    // The carried envelope makes a difference: Soft starting from silence at the
    // switch would give another sample.
    BusTail restarted (spec, engineWarm, 0.0f, 18.0f, soft);
    EXPECT_NE (expected[switchAt], decodedBus (Bus::centre, restarted.process (u[switchAt])));
}
} // namespace
