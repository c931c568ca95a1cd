#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace processorharness;

namespace
{
// Width changes what the output shows of the delayed centre but no state of the
// chain, so a run whose width changes at some sample equals a run at the old
// width before that sample and a run at the new width from it on.
struct WidthRuns
{
    int numSamples;
    juce::AudioBuffer<float> input;
    juce::AudioBuffer<float> narrow, wide;

    explicit WidthRuns (int length, int blockSize)
        : numSamples (length), input (noise (2, length, 0.5f, 7))
    {
        narrow = run (0.0f, blockSize);
        wide = run (100.0f, blockSize);
    }

    juce::AudioBuffer<float> run (float width, int blockSize) const
    {
        auto processor = makePrepared (2, 48000.0, blockSize);
        setRaw (*processor, "width", width);
        auto output = input;
        processInBlocks (*processor, output, blockSize);
        return output;
    }

    // The first sample from which the output follows the wide run; fails when
    // the output is neither run before it or leaves the wide run after it.
    testing::AssertionResult switchesOnce (const juce::AudioBuffer<float>& output, int& switchSample) const
    {
        switchSample = numSamples;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto isNarrow = output.getSample (0, i) == narrow.getSample (0, i) && output.getSample (1, i) == narrow.getSample (1, i);
            const auto isWide = output.getSample (0, i) == wide.getSample (0, i) && output.getSample (1, i) == wide.getSample (1, i);

            if (switchSample == numSamples && ! isNarrow)
                switchSample = i;

            if (i < switchSample ? ! isNarrow : ! isWide)
                return testing::AssertionFailure() << "sample " << i << " follows neither width (switch at " << switchSample << ")";
        }

        return testing::AssertionSuccess();
    }
};

// A change the host delivers with a block is in the snapshot before the block
// runs and acts from its first sample, wherever the block starts.
TEST (ParameterTiming, ChangeDeliveredWithABlockActsFromItsFirstSample)
{
    constexpr int blockSize = 100, changeBlock = 7;
    const WidthRuns runs (2000, blockSize);

    auto processor = makePrepared (2, 48000.0, blockSize);
    setRaw (*processor, "width", 0.0f);
    auto output = runs.input;

    for (int start = 0, b = 0; start < runs.numSamples; start += blockSize, ++b)
    {
        if (b == changeBlock)
            setRaw (*processor, "width", 100.0f);

        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, blockSize);
        juce::MidiBuffer midi;
        processor->processBlock (block, midi);
    }

    int switchSample = 0;
    ASSERT_TRUE (runs.switchesOnce (output, switchSample));
    EXPECT_EQ (switchSample, changeBlock * blockSize);
}

// A change stored by another thread while a long block runs acts from the start
// of a sub-block, so never more than 32 samples after it was stored, and the
// block before it is untouched by it.
TEST (ParameterTiming, ChangeFromAnotherThreadActsAtASubBlockStart)
{
    constexpr int blockSize = 48000;
    const WidthRuns runs (blockSize, blockSize);
    int landedInside = 0;

    for (int attempt = 0; attempt < 40 && landedInside < 3; ++attempt)
    {
        auto processor = makePrepared (2, 48000.0, blockSize);
        setRaw (*processor, "width", 0.0f);
        auto output = runs.input;
        std::atomic<bool> started { false };

        std::thread writer ([&]
        {
            while (! started.load())
                std::this_thread::yield();

            // Somewhere inside the block, at a different point each attempt.
            for (volatile int spin = 0; spin < attempt * 2000; ++spin) {}
            setRaw (*processor, "width", 100.0f);
        });

        juce::MidiBuffer midi;
        started = true;
        processor->processBlock (output, midi);
        writer.join();

        int switchSample = 0;
        ASSERT_TRUE (runs.switchesOnce (output, switchSample)) << "attempt " << attempt;
        EXPECT_EQ (switchSample % MidSideEngine::maxSubBlock, 0) << "attempt " << attempt;

        if (switchSample > 0 && switchSample < blockSize)
            ++landedInside;
    }

    if (landedInside == 0)
        GTEST_SKIP() << "no change landed inside a block on this machine";
}
} // namespace
