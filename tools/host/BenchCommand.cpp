#include "CommandFailure.h"
#include "HostCommand.h"
#include "HostedPlugin.h"
#include "ParameterSettings.h"
#include "PluginRenderer.h"

#include <ctime>
#include <optional>
#include <vector>
#include <iostream>

namespace
{
double processCpuSeconds()
{
    return (double) std::clock() / CLOCKS_PER_SEC;
}

// Host automation: one parameter change every so many samples (by default one
// per block), each moving the next parameter in turn from the kinds a mix
// automates (band frequency, gain and Q, drive, compressor type and gain, pan,
// level) on all three strips, between the value it was set to and its
// neighbour one step (or 1 % of the range) away. The changes that fall in a
// block are made on the audio thread just before it, as from a host's
// automation lane, so that they travel with that block's process data; as
// there are more parameters in the turn than a block of 512 holds changes
// every 32 samples, no change in a block overwrites another.
class Automation
{
public:
    explicit Automation (juce::AudioProcessor& processor)
    {
        for (auto* kind : { "Filter Freq 2", "Filter Gain 3", "Filter Q 1", "Distort Gain",
                            "Compress Type", "Compress Gain", "Pan", "Vol" })
        {
            for (auto* strip : { "Mid ", "Left ", "Right " })
            {
                if (auto* parameter = ParameterSettings::findByName (processor, juce::String (strip) + kind))
                {
                    const auto steps = parameter->getNumSteps();
                    const auto step = steps > 1 && steps <= 100 ? 1.0f / (float) (steps - 1) : 0.01f;
                    const auto value = parameter->getValue();
                    moves.push_back ({ parameter, value, value + step <= 1.0f ? value + step : value - step });
                }
            }
        }

        if (moves.empty())
            failCommand ("--automate found none of the parameters it moves");
    }

    // Makes the changes that fall due within the next block of the given length.
    void moveForBlock (int blockLength, int samplesBetweenChanges)
    {
        for (dueIn -= blockLength; dueIn < 0; dueIn += samplesBetweenChanges)
            moveNext();
    }

private:
    void moveNext()
    {
        auto& move = moves[next];
        move.parameter->setValue (move.atNeighbour ? move.value : move.neighbour);
        move.atNeighbour = ! move.atNeighbour;
        next = (next + 1) % moves.size();
    }

    struct Move
    {
        juce::AudioProcessorParameter* parameter;
        float value, neighbour;
        bool atNeighbour = false;
    };

    std::vector<Move> moves;
    size_t next = 0;
    int dueIn = 0;
};

void bench (const CommandArguments& args)
{
    const auto seconds = args.getDouble ("--seconds", 10.0, 0.001, 3600.0);
    const auto sampleRate = args.getDouble ("--rate", 48000.0, 1000.0, 1536000.0);
    const auto blockSize = args.getInt ("--block", 512, 1, 65536);

    HostedPlugin plugin (args.getPositional (0));

    // About a second of noise, a whole number of blocks long, made before the
    // clock starts and played in a loop: each pass is copied into the work
    // buffer at once and processed there in place, block by block, so that the
    // host adds no copying or resizing of its own to every block.
    const auto loopBlocks = (int) std::ceil (sampleRate / blockSize);
    juce::AudioBuffer<float> noise (2, loopBlocks * blockSize), work (2, noise.getNumSamples());
    juce::Random random (1);

    for (int ch = 0; ch < noise.getNumChannels(); ++ch)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);

    const auto totalSamples = (juce::int64) std::ceil (seconds * sampleRate);
    PluginRenderer renderer (plugin.getInstance(), 2, sampleRate, blockSize, false);
    ParameterSettings::apply (plugin.getInstance(), args.getValues ("--set"));
    std::optional<Automation> automation;

    const auto samplesBetweenChanges = args.getInt ("--automate-every", blockSize, 1, 65536);

    if (args.hasFlag ("--automate"))
    {
        automation.emplace (plugin.getInstance());
        renderer.beforeEveryBlock ([&automation, blockSize, samplesBetweenChanges]
                                   { automation->moveForBlock (blockSize, samplesBetweenChanges); });
    }

    const auto started = processCpuSeconds();

    renderer.runOnAudioThread ([&]
    {
        for (juce::int64 done = 0; done < totalSamples; done += work.getNumSamples())
        {
            const auto length = (int) juce::jmin ((juce::int64) work.getNumSamples(), totalSamples - done);

            // In pieces of 1 KiB: libc copies longer runs with a string
            // instruction that callgrind counts once per byte, which would add
            // eight instructions to every frame of the measure.
            constexpr int piece = 256;

            for (int ch = 0; ch < 2; ++ch)
                for (int start = 0; start < length; start += piece)
                    work.copyFrom (ch, start, noise, ch, start, juce::jmin (piece, length - start));

            juce::AudioBuffer<float> pass (work.getArrayOfWritePointers(), 2, length);
            renderer.process (pass);
        }
    });

    const auto cpuSeconds = juce::jmax (1.0e-9, processCpuSeconds() - started);
    const auto audioSeconds = (double) totalSamples / sampleRate;

    std::cout << "plug-in: " << plugin.getDescription().name << "\n"
              << "audio: " << audioSeconds << " s of stereo noise at " << sampleRate << " Hz in blocks of " << blockSize << "\n"
              << "cpu: " << cpuSeconds << " s\n"
              << (automation ? "automation: one parameter change every " + juce::String (samplesBetweenChanges) + " samples\n" : juce::String())
              << renderer.describeAudioThreadAllocations() << "\n"
              << "realtime factor: " << audioSeconds / cpuSeconds << std::endl;
}
} // namespace

HostCommand makeBenchCommand()
{
    return { "bench", "PLUGIN [--seconds S] [--block N] [--rate HZ] [--set \"NAME=VALUE\"]... [--automate [--automate-every SAMPLES]]",
             "Processes S seconds (default 10) of stereo noise and prints the realtime factor (audio seconds per CPU second); "
             "with --automate a parameter changes with every block, or every SAMPLES samples, delivered with the blocks.",
             1, { "--seconds", "--block", "--rate", "--set", "--automate-every" }, bench, { "--automate" } };
}
