#include "HostCommand.h"
#include "HostedPlugin.h"
#include "ParameterSettings.h"
#include "PluginRenderer.h"

#include <ctime>
#include <iostream>

namespace
{
double processCpuSeconds()
{
    return (double) std::clock() / CLOCKS_PER_SEC;
}

void bench (const CommandArguments& args)
{
    const auto seconds = args.getDouble ("--seconds", 10.0, 0.001, 3600.0);
    const auto sampleRate = args.getDouble ("--rate", 48000.0, 1000.0, 1536000.0);
    const auto blockSize = args.getInt ("--block", 512, 1, 65536);

    HostedPlugin plugin (args.getPositional (0));

    // One second of noise, made before the clock starts and played in a loop.
    juce::AudioBuffer<float> noise (2, (int) sampleRate);
    juce::Random random (1);

    for (int ch = 0; ch < noise.getNumChannels(); ++ch)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);

    const auto totalSamples = (juce::int64) std::ceil (seconds * sampleRate);
    juce::AudioBuffer<float> block (2, blockSize);
    PluginRenderer renderer (plugin.getInstance(), 2, sampleRate, blockSize, false);
    ParameterSettings::apply (plugin.getInstance(), args.getValues ("--set"));

    const auto started = processCpuSeconds();
    int noisePosition = 0;

    for (juce::int64 done = 0; done < totalSamples; done += blockSize)
    {
        const auto length = (int) juce::jmin ((juce::int64) blockSize, totalSamples - done);
        block.setSize (2, length, false, false, true);

        for (int filled = 0; filled < length;)
        {
            const auto run = juce::jmin (length - filled, noise.getNumSamples() - noisePosition);

            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, filled, noise, ch, noisePosition, run);

            filled += run;
            noisePosition = (noisePosition + run) % noise.getNumSamples();
        }

        renderer.process (block);
    }

    const auto cpuSeconds = juce::jmax (1.0e-9, processCpuSeconds() - started);
    const auto audioSeconds = (double) totalSamples / sampleRate;

    std::cout << "plug-in: " << plugin.getDescription().name << "\n"
              << "audio: " << audioSeconds << " s of stereo noise at " << sampleRate << " Hz in blocks of " << blockSize << "\n"
              << "cpu: " << cpuSeconds << " s\n"
              << renderer.describeAudioThreadAllocations() << "\n"
              << "realtime factor: " << audioSeconds / cpuSeconds << std::endl;
}
} // namespace

HostCommand makeBenchCommand()
{
    return { "bench", "PLUGIN [--seconds S] [--block N] [--rate HZ] [--set \"NAME=VALUE\"]...",
             "Processes S seconds (default 10) of stereo noise and prints the realtime factor (audio seconds per CPU second).",
             1, { "--seconds", "--block", "--rate", "--set" }, bench };
}
