/*
 * Implements the render command: it reads a WAV file, loads the plug-in and prepares a
 * PluginRenderer offline for the file's channel count. It then applies the --set values, adds
 * per-block automation for each --automate name, and processes the samples in place on a thread of
 * their own. The renderer is closed before the result is written as a 32-bit float WAV, and then
 * the allocation count and a summary are printed.
 */
#include "HostCommand.h"
#include "HostedPlugin.h"
#include "ParameterSettings.h"
#include "PluginRenderer.h"
#include "WavFiles.h"

#include <iostream>

namespace
{
void render (const CommandArguments& args)
{
    auto audio = WavFiles::read (args.getFile (1));
    const auto outputFile = args.getFile (2);
    // Without --rate the samples are taken at the file's own rate; with it they
    // are reinterpreted, not resampled, and the output is labelled with it.
    const auto sampleRate = args.getDouble ("--rate", audio.sampleRate, 1000.0, 1536000.0);
    const auto blockSize = args.getInt ("--block", 512, 1, 65536);

    HostedPlugin plugin (args.getPositional (0));
    juce::String allocations;

    {
        PluginRenderer renderer (plugin.getInstance(), audio.samples.getNumChannels(), sampleRate, blockSize, true);
        // Applied after the renderer exists, since preparing may bring back the defaults.
        ParameterSettings::apply (plugin.getInstance(), args.getValues ("--set"));
        renderer.automateEveryBlock (ParameterSettings::findAllByName (plugin.getInstance(), args.getValues ("--automate")));

        renderer.runOnAudioThread ([&] { renderer.process (audio.samples); });
        // Read while the renderer still exists. The end of this block releases the plug-in's
        // resources before the file is written.
        allocations = renderer.describeAudioThreadAllocations();
    }

    WavFiles::writeFloat (outputFile, audio.samples, sampleRate);
    std::cout << allocations << "\n"
              << "rendered " << audio.samples.getNumSamples() << " samples of " << audio.samples.getNumChannels()
              << " channel(s) at " << sampleRate << " Hz in blocks of " << blockSize << " to "
              << outputFile.getFullPathName() << std::endl;
}
} // namespace

HostCommand makeRenderCommand()
{
    return { "render", "PLUGIN IN.wav OUT.wav [--set \"NAME=VALUE\"]... [--automate NAME]... [--block N] [--rate HZ]",
             "Renders a mono or stereo WAV file through the plug-in into a 32-bit float WAV file. Each --automate\n"
             "      parameter gets a new value with every block. Prints the heap allocations made during the process calls.",
             3, { "--set", "--automate", "--block", "--rate" }, render };
}
