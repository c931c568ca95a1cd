#include "BenchmarkSupport.h"

namespace
{
using namespace bench;

// A prepared stereo processor as a host runs it, fed block after block of the
// test signal. Filter, envelope and delay state carry over between blocks.
class PreparedProcessor
{
public:
    enum class Setting { defaults, heavy };

    explicit PreparedProcessor (Setting setting)
    {
        if (setting == Setting::heavy)
            applyHeavySettings (processor);

        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        // Settles the envelopes and fills the width delay before timing starts.
        for (int i = 0; i < 16; ++i)
        {
            loadNextBlock();
            processor.processBlock (buffer, midi);
        }
    }

    ~PreparedProcessor()   { processor.releaseResources(); }

    void loadNextBlock() noexcept
    {
        const auto& signal = TestSignal::get();

        for (int ch = 0; ch < numChannels; ++ch)
            buffer.copyFrom (ch, 0, signal.block (ch, nextBlock), blockSize);

        nextBlock = (nextBlock + 1) % TestSignal::numBlocks;
    }

    QBPlauvixAudioProcessor processor;
    juce::AudioBuffer<float> buffer { numChannels, blockSize };
    juce::MidiBuffer midi;

private:
    int nextBlock = 0;
};

void runWholeBlocks (benchmark::State& state, PreparedProcessor::Setting setting)
{
    PreparedProcessor host (setting);

    for (auto _ : state)
    {
        host.loadNextBlock();
        host.processor.processBlock (host.buffer, host.midi);
        benchmark::DoNotOptimize (host.buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    countFrames (state, blockSize);
}

void ProcessBlock_Defaults (benchmark::State& state)   { runWholeBlocks (state, PreparedProcessor::Setting::defaults); }
void ProcessBlock_Heavy (benchmark::State& state)      { runWholeBlocks (state, PreparedProcessor::Setting::heavy); }

// Host automation of the equaliser: one band frequency, Q or gain changes
// before every 32-sample slice, cycling through the strips first so that
// consecutive changes land on different strips, and each parameter toggling
// between its heavy value and a neighbour so that every change is a real one.
class AutomationLane
{
public:
    explicit AutomationLane (QBPlauvixAudioProcessor& processor)
    {
        // Looked up once: a host holds its parameter objects, it does not search by name.
        const auto point = [&processor] (int index, float heavy, float alternative)
        {
            return Point { &parameterAt (processor, index), heavy, alternative };
        };

        for (size_t kind = 0; kind < 3; ++kind)
        {
            for (size_t band = 0; band < 4; ++band)
            {
                for (size_t k = 0; k < strips.size(); ++k)
                {
                    const auto& strip = *strips[k];
                    const auto& heavy = heavyBands()[k][band];

                    if (kind == 0)
                        points.push_back (point (strip.freq[band], heavy.frequency, heavy.frequency * 1.25f));
                    else if (kind == 1)
                        points.push_back (point (strip.q[band], heavy.q, heavy.q + 0.4f));
                    else
                        points.push_back (point (strip.gain[band], heavy.gain, heavy.gain - 2.5f));
                }
            }
        }
    }

    void applyNext()
    {
        const auto& point = points[next % points.size()];
        const auto useAlternative = (next / points.size()) % 2 == 0;
        setParameter (*point.parameter, useAlternative ? point.alternative : point.heavy);
        ++next;
    }

private:
    struct Point
    {
        juce::RangedAudioParameter* parameter;
        float heavy, alternative;
    };

    std::vector<Point> points;
    size_t next = 0;
};

void ProcessBlock_Automated (benchmark::State& state)
{
    constexpr int sliceSize = 32;
    PreparedProcessor host (PreparedProcessor::Setting::heavy);
    AutomationLane lane (host.processor);

    // Views into the host buffer, one per slice, made once so the timed loop
    // does no set-up a sample-accurate host would not do.
    std::vector<juce::AudioBuffer<float>> slices;
    slices.reserve (blockSize / sliceSize);

    for (int start = 0; start < blockSize; start += sliceSize)
        slices.emplace_back (host.buffer.getArrayOfWritePointers(), numChannels, start, sliceSize);

    for (auto _ : state)
    {
        host.loadNextBlock();

        for (auto& slice : slices)
        {
            lane.applyNext();
            host.processor.processBlock (slice, host.midi);
        }

        benchmark::DoNotOptimize (host.buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    countFrames (state, blockSize);
}
} // namespace

BENCHMARK (ProcessBlock_Defaults);
BENCHMARK (ProcessBlock_Heavy);
BENCHMARK (ProcessBlock_Automated);
