#include "BenchmarkSupport.h"

// The engine alone, one sub-block at a time as the block callback hands it over:
// the strips, the three buses side by side through equaliser, curves and
// compressors, and the decode; and what one parameter change before a
// sub-block adds (the change count, one reading of the snapshot and the
// settings derived again from the entries that changed).
namespace
{
using namespace bench;

class PreparedEngine
{
public:
    explicit PreparedEngine (bool heavy)
    {
        engine.prepare ({ sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels });

        for (int i = 0; i < numParameters; ++i)
            engine.getSnapshot().set (i, parameterSpecs()[(size_t) i].defaultValue);

        if (heavy)
            for (const auto& [index, value] : heavySetting())
                engine.getSnapshot().set (index, value);

        // Settles the envelopes and fills the width delay before timing starts.
        for (int i = 0; i < 16 * blockSize / MidSideEngine::maxSubBlock; ++i)
            runNextSubBlock();
    }

    void runNextSubBlock() noexcept
    {
        const auto& signal = TestSignal::get();
        const float* input[] { signal.channel (0) + position, signal.channel (1) + position };
        float* output[] { left.data(), right.data() };
        engine.processSubBlock (input, output, numChannels, MidSideEngine::maxSubBlock);
        position = (position + MidSideEngine::maxSubBlock) % TestSignal::numFrames;
    }

    MidSideEngine engine;
    std::array<float, MidSideEngine::maxSubBlock> left {}, right {};

private:
    int position = 0;
};

void runSubBlocks (benchmark::State& state, bool heavy, bool changeEverySubBlock)
{
    juce::ScopedNoDenormals noDenormals;
    PreparedEngine prepared (heavy);
    // A band gain of the mid strip, moved between two values as automation would.
    const auto index = StripIndex::mid.gain[1];
    const auto value = prepared.engine.getSnapshot().get (index);
    bool moved = false;

    for (auto _ : state)
    {
        if (changeEverySubBlock)
        {
            prepared.engine.getSnapshot().set (index, moved ? value : value + 0.5f);
            moved = ! moved;
        }

        prepared.runNextSubBlock();
        benchmark::DoNotOptimize (prepared.left.data());
        benchmark::ClobberMemory();
    }

    countFrames (state, MidSideEngine::maxSubBlock);
}

void Engine_SubBlock_Defaults (benchmark::State& state)          { runSubBlocks (state, false, false); }
void Engine_SubBlock_Heavy (benchmark::State& state)             { runSubBlocks (state, true, false); }
void Engine_SubBlock_HeavyChangeEach (benchmark::State& state)   { runSubBlocks (state, true, true); }
} // namespace

BENCHMARK (Engine_SubBlock_Defaults);
BENCHMARK (Engine_SubBlock_Heavy);
BENCHMARK (Engine_SubBlock_HeavyChangeEach);
