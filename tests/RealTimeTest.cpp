#include "AllocationCounter.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace processorharness;

namespace
{
struct BlockCase
{
    int channels;
    double sampleRate;
    int preparedSize, hostBlockSize;
};

std::ostream& operator<< (std::ostream& os, const BlockCase& c)
{
    return os << c.channels << " ch, " << c.sampleRate << " Hz, prepared " << c.preparedSize << ", blocks of " << c.hostBlockSize;
}

const BlockCase blockCases[] {
    { 2, 48000.0, 512, 512 },
    { 1, 48000.0, 512, 512 },
    { 2, 44100.0, 512, 100 },
    { 2, 44100.0, 256, 1000 }, // longer than prepared: processed in pieces
    { 1, 96000.0, 64, 777 },
    { 2, 22050.0, 1, 33 },
};

// Walks through every parameter, moving it to a new normalised position, so
// band coefficients, compressor presets, colours and dB factors all change.
void changeOneParameter (QBPlauvixAudioProcessor& processor, int step)
{
    auto* p = processor.getParameters()[step % numParameters];
    p->setValueNotifyingHost ((float) ((step * 37) % 101) / 100.0f);
}

class RealTime : public testing::TestWithParam<BlockCase> {};
} // namespace

// A host delivering automation with the blocks changes parameters on the audio
// thread itself, so the changes are counted along with the blocks.
TEST_P (RealTime, ProcessingAndParameterChangesDoNotAllocate)
{
    const auto c = GetParam();
    auto processor = makePrepared (c.channels, c.sampleRate, c.preparedSize);
    auto buffer = noise (c.channels, c.hostBlockSize, 0.7f);
    juce::MidiBuffer midi;

    ScopedAllocationCounter counter;

    for (int step = 0; step < 3 * numParameters; ++step)
    {
        changeOneParameter (*processor, step);
        processor->processBlock (buffer, midi);
    }

    EXPECT_EQ (counter.getCount(), 0u);
    EXPECT_TRUE (allFinite (buffer));
}

TEST_P (RealTime, ChangesFromAnotherThreadDuringBlocksDoNotMakeTheAudioThreadAllocate)
{
    const auto c = GetParam();
    auto processor = makePrepared (c.channels, c.sampleRate, c.preparedSize);
    auto buffer = noise (c.channels, c.hostBlockSize, 0.7f);
    juce::MidiBuffer midi;

    std::atomic<bool> running { true };
    std::atomic<int> changes { 0 };

    std::thread writer ([&]
    {
        for (int step = 0; running.load() && step < 1000000; ++step)
        {
            changeOneParameter (*processor, step);
            changes.fetch_add (1);
        }
    });

    std::size_t allocations = 0;

    {
        ScopedAllocationCounter counter;

        // Keep processing until the writer has demonstrably overlapped with the blocks.
        for (int block = 0; block < 100 || (changes.load() < 500 && block < 100000); ++block)
            processor->processBlock (buffer, midi);

        allocations = counter.getCount();
    }

    running = false;
    writer.join();

    EXPECT_EQ (allocations, 0u);
    EXPECT_GE (changes.load(), 500);
    EXPECT_TRUE (allFinite (buffer));
}

INSTANTIATE_TEST_SUITE_P (Blocks, RealTime, testing::ValuesIn (blockCases));

namespace
{
void applyBusySettings (QBPlauvixAudioProcessor& processor)
{
    setRaws (processor, { { "width", 100.0f },
                         { "mix", 80.0f },
                         { "midFilterFreq2", 700.0f },
                         { "midFilterGain2", 9.0f },
                         { "leftFilterFreq1", 150.0f },
                         { "rightFilterFreq4", 5000.0f },
                         { "rightFilterShelf4", 0.0f },
                         { "midDistColor", 2.0f },
                         { "leftCompressType", 2.0f },
                         { "leftCompressGain", 12.0f } });
}
} // namespace

// Nothing in the signal path depends on where one block ends, so a block longer
// than prepared, processed in prepared-size pieces, must give exactly what a
// processor prepared for the whole block gives.
TEST (RealTime, LongBlocksMatchALargerPreparationBitForBit)
{
    struct Case { int channels, preparedSize; std::vector<int> blockLengths; };
    const Case cases[] {
        { 2, 64, { 1000, 1000, 1000 } },
        { 1, 64, { 1000, 1000, 1000 } },
        { 2, 1, { 300, 7, 300 } },
        { 2, 100, { 250, 17, 100, 1001, 99, 4096 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.channels << " channels, prepared " << c.preparedSize);

        auto chunked = makePrepared (c.channels, 48000.0, c.preparedSize);
        auto whole = makePrepared (c.channels, 48000.0, 4096);

        for (auto* processor : { chunked.get(), whole.get() })
            applyBusySettings (*processor);

        int seed = 1;

        for (const auto length : c.blockLengths)
        {
            auto a = noise (c.channels, length, 0.9f, seed++);
            auto b = a;
            juce::MidiBuffer midi;
            chunked->processBlock (a, midi);
            whole->processBlock (b, midi);

            ASSERT_EQ (countBitDifferences (a, b), 0) << "block of " << length;

            // A change between blocks reaches both alike.
            for (auto* processor : { chunked.get(), whole.get() })
                setRaw (*processor, "midVol", (float) (seed % 7) - 3.0f);
        }
    }
}
