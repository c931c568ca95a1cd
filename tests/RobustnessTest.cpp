#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <limits>

using namespace processorharness;

namespace
{
constexpr auto infinity = std::numeric_limits<float>::infinity();

// What each unusable input must behave like: the input clipper bounds
// everything before the engine, NaN counts as silence, and denormals count
// as zero while the callback runs.
struct SpecialInput
{
    const char* description;
    float value, behavesLike;
};

const SpecialInput specialInputs[] {
    { "NaN", std::numeric_limits<float>::quiet_NaN(), 0.0f },
    { "-NaN", -std::numeric_limits<float>::quiet_NaN(), 0.0f },
    { "+infinity", infinity, 1.0e30f },
    { "-infinity", -infinity, -1.0e30f },
    { "largest float", std::numeric_limits<float>::max(), 1.0e30f },
    { "denormal", 1.0e-40f, 0.0f },
    { "negative denormal", -std::numeric_limits<float>::denorm_min(), 0.0f },
};

struct Setting
{
    const char* description;
    int channels;
    float inputDb;
    bool maximumDrive;
    int blockSize;
};

// Blocks of 7 leave three samples of every block to the clippers' one-sample
// path, and place each unusable sample in every lane of the four-sample one.
const Setting settings[] {
    { "stereo defaults", 2, 0.0f, false, 256 },
    { "mono defaults", 1, 0.0f, false, 256 },
    { "stereo, input -24 dB", 2, -24.0f, false, 256 },
    { "stereo, maximum drive", 2, 24.0f, true, 256 },
    { "mono, maximum drive", 1, 24.0f, true, 256 },
    { "stereo defaults, blocks of 7", 2, 0.0f, false, 7 },
    { "mono, maximum drive, blocks of 7", 1, 24.0f, true, 7 },
};

std::unique_ptr<QBPlauvixAudioProcessor> makeForSetting (const Setting& s)
{
    auto processor = makePrepared (s.channels, 48000.0, 256);

    if (s.maximumDrive)
        applyMaximumDrive (*processor, 4, 4);

    setRaw (*processor, "input", s.inputDb);
    return processor;
}
} // namespace

// Unusable samples scattered through an ordinary signal: the result is finite
// and identical, bit for bit, to the same signal with each such sample
// replaced by what it stands for.
TEST (Robustness, UnusableInputSamplesActLikeTheirBoundedStandIns)
{
    for (const auto& setting : settings)
    {
        for (const auto& special : specialInputs)
        {
            SCOPED_TRACE (testing::Message() << setting.description << ", " << special.description);

            auto subject = makeForSetting (setting);
            auto reference = makeForSetting (setting);

            auto withSpecial = noise (setting.channels, 2048, 0.5f, 3);

            for (int ch = 0; ch < setting.channels; ++ch)
                for (int i = ch * 5; i < 2048; i += 97)
                    withSpecial.setSample (ch, i, special.value);

            auto withStandIn = withSpecial;

            for (int ch = 0; ch < setting.channels; ++ch)
                for (int i = ch * 5; i < 2048; i += 97)
                    withStandIn.setSample (ch, i, special.behavesLike);

            processInBlocks (*subject, withSpecial, setting.blockSize);
            processInBlocks (*reference, withStandIn, setting.blockSize);

            ASSERT_TRUE (allFinite (withSpecial));
            EXPECT_EQ (countBitDifferences (withSpecial, withStandIn), 0);
            EXPECT_LE (peak (withSpecial, 0, 2048), 1.0f);
        }
    }
}

// A whole block of non-numbers must not poison the engine's state: once the
// input is silent again, so is the output.
TEST (Robustness, BlocksOfNonNumbersLeaveNoLastingTrace)
{
    for (const auto& setting : settings)
    {
        for (const auto& special : specialInputs)
        {
            SCOPED_TRACE (testing::Message() << setting.description << ", " << special.description);
            auto processor = makeForSetting (setting);

            // A tenth of a second of them, then silence long enough for the
            // highest-Q band at full boost to ring out.
            juce::AudioBuffer<float> buffer (setting.channels, 3 * 48000);
            buffer.clear();

            for (int ch = 0; ch < setting.channels; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), special.value, 4800);

            processInBlocks (*processor, buffer, setting.blockSize);

            ASSERT_TRUE (allFinite (buffer));
            EXPECT_LT (peak (buffer, 3 * 48000 - 4800, 4800), 1.0e-4f);
        }
    }
}

namespace
{
// Settings under which each parameter below changes the sound: a mid band
// and a left band on, the mid saturation and the left compressor driven.
void makeEveryCaseAudible (QBPlauvixAudioProcessor& processor)
{
    setRaws (processor, { { "midFilterFreq2", 1000.0f },
                         { "midFilterGain2", 9.0f },
                         { "midFilterQ2", 3.0f },
                         { "midFilterGain3", 9.0f },
                         { "leftFilterFreq4", 6000.0f },
                         { "leftFilterShelf4", 0.0f },
                         { "midDistColor", 2.0f },
                         { "leftCompressGain", 12.0f } });
}

struct NotANumberCase
{
    const char* id;
    float otherValue;  // a value whose sound differs from the default's
};

const NotANumberCase notANumberCases[] {
    { "width", 50.0f },          { "mix", 40.0f },           { "input", 6.0f },
    { "output", -6.0f },         { "leftPan", 30.0f },       { "midVol", -9.0f },
    { "midFilterQ2", 12.0f },    { "midFilterGain2", -6.0f }, { "leftFilterQ4", 5.0f },
    { "midFilterFreq3", 3000.0f }, { "midDistGain", 12.0f }, { "leftCompressType", 3.0f },
};

juce::AudioBuffer<float> renderNoise (QBPlauvixAudioProcessor& processor, juce::int64 seed)
{
    auto buffer = noise (2, 4096, 0.7f, seed);
    processInBlocks (processor, buffer, 256);
    return buffer;
}

// The case's parameter moved to its other value and then given its last
// normalised value, either before the processor is prepared or while it
// plays (after a stretch at the other value); what follows is returned.
juce::AudioBuffer<float> renderAfterLastChange (const NotANumberCase& c, bool whilePlaying, float lastValue)
{
    QBPlauvixAudioProcessor processor;

    if (whilePlaying)
        processor.prepareToPlay (48000.0, 256);

    makeEveryCaseAudible (processor);
    setRaw (processor, c.id, c.otherValue);

    if (whilePlaying)
        renderNoise (processor, 23);

    parameter (processor, c.id).setValueNotifyingHost (lastValue);

    if (std::isnan (lastValue))
    {
        EXPECT_TRUE (std::isnan (raw (processor, c.id))) << "the parameter did not take the NaN";
    }

    if (! whilePlaying)
        processor.prepareToPlay (48000.0, 256);

    return renderNoise (processor, 17);
}
} // namespace

// A host may send NaN as a normalised value, and the framework passes it to the
// parameter unchanged. Whether it arrives before the processor is prepared or
// while it plays, it must sound as the parameter's default does, to the bit,
// away from whatever value it replaced.
TEST (Robustness, NotANumberParameterValuesActAsTheDefaults)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    for (const auto& c : notANumberCases)
    {
        SCOPED_TRACE (c.id);
        QBPlauvixAudioProcessor fresh;
        auto& p = parameter (fresh, c.id);
        const auto defaultValue = p.getDefaultValue();
        const auto otherValue = p.convertTo0to1 (c.otherValue);

        for (const auto whilePlaying : { false, true })
        {
            SCOPED_TRACE (whilePlaying ? "sent while playing" : "sent before preparing");
            const auto expected = renderAfterLastChange (c, whilePlaying, defaultValue);
            ASSERT_GT (countBitDifferences (renderAfterLastChange (c, whilePlaying, otherValue), expected), 0)
                << "the case is not audible";

            const auto output = renderAfterLastChange (c, whilePlaying, nan);
            ASSERT_TRUE (allFinite (output));
            EXPECT_LE (peak (output, 0, output.getNumSamples()), 1.0f);
            EXPECT_EQ (countBitDifferences (output, expected), 0);
        }
    }
}

namespace
{
struct StressCase
{
    double sampleRate;
    int preparedSize, hostBlockSize, colour, compressorPreset, channels;
};

std::ostream& operator<< (std::ostream& os, const StressCase& c)
{
    return os << c.sampleRate << " Hz, prepared " << c.preparedSize << ", blocks of " << c.hostBlockSize
              << ", colour " << c.colour << ", preset " << c.compressorPreset << ", " << c.channels << " ch";
}

std::vector<StressCase> stressCases()
{
    std::vector<StressCase> cases;

    for (double rate : { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
        cases.push_back ({ rate, 512, 512, 4, 4, 2 });

    struct Blocks { int prepared, host; };

    for (const auto b : { Blocks { 1, 1 }, Blocks { 7, 7 }, Blocks { 4096, 4096 }, Blocks { 512, 3000 } })
        cases.push_back ({ 48000.0, b.prepared, b.host, 2, 3, 2 });

    for (int colour = 0; colour < 5; ++colour)
        for (int preset = 0; preset < 5; ++preset)
            cases.push_back ({ 44100.0, 512, 512, colour, preset, colour % 2 == 0 ? 2 : 1 });

    return cases;
}

class Stress : public testing::TestWithParam<StressCase> {};
} // namespace

// Loud noise and a full-scale sweep through the harshest settings, then
// silence: the output stays finite and bounded, and after the slowest band's
// ringing and the compressors' release have died away it is silent again.
TEST_P (Stress, MaximumDriveStaysFiniteAndRecoversToSilence)
{
    const auto c = GetParam();
    auto processor = makePrepared (c.channels, c.sampleRate, c.preparedSize);
    applyMaximumDrive (*processor, c.colour, c.compressorPreset);

    const auto rate = (int) c.sampleRate;
    const auto loud = rate / 2;
    const auto total = 3 * rate;

    auto buffer = noise (c.channels, total, 1.5f, 11);
    buffer.clear (loud, total - loud);

    // Half the loud part is a sweep, to hit every band's resonance.
    for (int ch = 0; ch < c.channels; ++ch)
    {
        double phase = 0.0;

        for (int i = loud / 2; i < loud; ++i)
        {
            const auto frequency = 20.0 * std::pow (0.45 * c.sampleRate / 20.0, (double) (i - loud / 2) / (loud / 2));
            phase += juce::MathConstants<double>::twoPi * frequency / c.sampleRate;
            buffer.setSample (ch, i, (float) std::sin (phase));
        }
    }

    // Blocks of no samples in between must be harmless.
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> empty (c.channels, 0);

    for (int start = 0; start < total; start += c.hostBlockSize)
    {
        const auto length = juce::jmin (c.hostBlockSize, total - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), c.channels, start, length);
        processor->processBlock (block, midi);

        if ((start / c.hostBlockSize) % 16 == 0)
            processor->processBlock (empty, midi);
    }

    ASSERT_TRUE (allFinite (buffer));
    EXPECT_LE (peak (buffer, 0, total), 1.0f);
    EXPECT_GT (peak (buffer, 0, loud), 0.1f);

    // Two and a half seconds after the input stops, the output is silent or nearly so.
    EXPECT_LT (peak (buffer, total - rate / 10, rate / 10), 1.0e-4f);
}

INSTANTIATE_TEST_SUITE_P (Settings, Stress, testing::ValuesIn (stressCases()));

// Automation as fast as the snapshot allows: band parameters of every strip
// moving between (nearly) every pair of samples, then everything back at its
// default and silence in. Whatever the churn did to the filters, compressors
// and delay line, the output must die away instead of staying stuck.
TEST (Robustness, RecoversAfterAutomationAtAudioRate)
{
    std::vector<int> bandParameters;

    for (const auto* strip : { &StripIndex::mid, &StripIndex::left, &StripIndex::right })
    {
        for (int band = 0; band < 4; ++band)
            bandParameters.insert (bandParameters.end(), { strip->freq[(size_t) band], strip->q[(size_t) band], strip->gain[(size_t) band] });

        bandParameters.insert (bandParameters.end(), { strip->shelf1, strip->shelf4 });
    }

    for (const int samplesBetweenChanges : { 1, 2, 4, 64 })
    {
        SCOPED_TRACE (testing::Message() << "changes every " << samplesBetweenChanges << " samples");
        auto processor = makePrepared (2, 48000.0, 512);
        auto buffer = noise (2, 48000, 0.5f, 5);
        juce::MidiBuffer midi;
        int step = 0;

        for (int start = 0; start < buffer.getNumSamples(); start += samplesBetweenChanges)
        {
            for (int k = 0; k < 5; ++k, ++step)
            {
                auto* p = processor->getParameters()[bandParameters[(size_t) step % bandParameters.size()]];
                p->setValueNotifyingHost ((float) ((step * 37) % 101) / 100.0f);
            }

            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, samplesBetweenChanges);
            processor->processBlock (block, midi);
        }

        ASSERT_TRUE (allFinite (buffer));

        for (auto* p : processor->getParameters())
            p->setValueNotifyingHost (p->getDefaultValue());

        juce::AudioBuffer<float> silence (2, 2 * 48000);
        silence.clear();
        processInBlocks (*processor, silence, 512);

        EXPECT_LT (peak (silence, 2 * 48000 - 4800, 4800), 1.0e-4f);
    }
}

// A host may hand over a buffer with fewer channels than prepared, once. Silence
// leaves the engine as it was, so the stereo blocks after it must come out
// exactly as from a processor that never saw the narrow block.
TEST (Robustness, ANarrowBlockDoesNotNarrowLaterBlocks)
{
    auto subject = makePrepared (2, 48000.0, 256);
    auto reference = makePrepared (2, 48000.0, 256);

    juce::AudioBuffer<float> narrow (1, 256);
    narrow.clear();
    processInBlocks (*subject, narrow, 256);

    auto a = noise (2, 1024, 0.5f, 9);
    auto b = a;
    processInBlocks (*subject, a, 256);
    processInBlocks (*reference, b, 256);

    EXPECT_EQ (countBitDifferences (a, b), 0);
}

// Without a preparation there is no engine to run: any block, ordinary or
// full of non-numbers, gives silence.
TEST (Robustness, UnpreparedProcessorOutputsSilenceForAnyInput)
{
    std::vector<float> values { 0.5f, -0.25f };

    for (const auto& special : specialInputs)
        values.push_back (special.value);

    for (const auto value : values)
    {
        QBPlauvixAudioProcessor processor;
        juce::AudioBuffer<float> buffer (2, 64);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), value, 64);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (1), value, 64);

        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        EXPECT_EQ (peak (buffer, 0, 64), 0.0f) << value;
    }
}
