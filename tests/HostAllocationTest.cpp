// The built VST3 module, wrapper included, makes no heap allocation on the
// audio thread: plauvix-host counts every allocation made during its process
// calls, and a probe module that allocates in every block shows that the count
// sees a module's own allocations.

#include "support/HostProcess.h"
#include "support/TempFolderTest.h"
#include "support/TestWavFiles.h"

#include <gtest/gtest.h>

#include <ostream>
#include <tuple>

namespace
{
const juce::String pluginPath (PLAUVIX_VST3_PATH);
const juce::String probePath (PLAUVIX_ALLOCATING_PROBE_PATH);

constexpr double fileRate = 48000.0;

// Several blocks of every size tested, and a last block cut short.
constexpr int signalLength = 3 * 4096 + 100;

const juce::String noAllocations ("audio-thread allocations: 0");

juce::AudioBuffer<float> makeNoise (int numChannels)
{
    juce::AudioBuffer<float> noise (numChannels, signalLength);
    juce::Random random (7);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < signalLength; ++i)
            noise.setSample (ch, i, random.nextFloat() * 1.6f - 0.8f);

    return noise;
}

// The measured heavy setting (benchmarks/heavy-setting.txt, whose lines are
// plauvix-host's --set arguments): every stage at work on every strip. Width
// and Mix are moved off their defaults as well, so that the width delay and
// the dry blend run too.
juce::StringArray heavySettings()
{
    juce::StringArray settings;

    for (const auto& line : juce::StringArray::fromLines (juce::File (PLAUVIX_HEAVY_SETTING_FILE).loadFileAsString()))
        if (line.trim().isNotEmpty() && ! line.trimStart().startsWithChar ('#'))
            settings.add (line.trim());

    EXPECT_GT (settings.size(), 0) << "no heavy setting in " << PLAUVIX_HEAVY_SETTING_FILE;
    settings.addArray ({ "Width=60", "Mix=80" });
    return settings;
}

// Moved with every block: levels, pans, band frequency, Q, gain and shape,
// colour, preset, switches, the wrapper's bypass and the gains around it all.
const juce::StringArray automatedParameters { "Width", "Mid Vol", "Left Pan", "Right Filter Freq 2", "Mid Filter Q 3",
                                              "Left Filter Gain 4", "Right Filter Shelf 1", "Mid Distort Color",
                                              "Left Distort Gain", "Right Compress Type", "Mid Compress Gain",
                                              "Left Flip", "Right Phase", "Input", "Mix", "Output", "Bypass" };

enum class Setting { defaults, heavy };

std::ostream& operator<< (std::ostream& os, Setting setting)
{
    return os << (setting == Setting::heavy ? "heavy setting" : "defaults");
}

struct RenderRun
{
    HostRun run;
    juce::String allocationLine;  // the last line but one
};

class HostAllocations : public TempFolderTest
{
protected:
    RenderRun render (const juce::String& plugin, int numChannels, int blockSize, const juce::StringArray& extraArguments)
    {
        const auto input = folder.getChildFile ("in.wav");
        const auto output = folder.getChildFile ("out.wav");
        EXPECT_TRUE (TestWavFiles::writeFloat (input, makeNoise (numChannels), fileRate));

        juce::StringArray arguments { "render", plugin, input.getFullPathName(), output.getFullPathName(),
                                      "--block", juce::String (blockSize) };
        arguments.addArray (extraArguments);

        RenderRun result { runHost (arguments, juce::ChildProcess::wantStdOut), {} };
        const auto lines = result.run.getLines();
        result.allocationLine = lines[lines.size() - 2];
        return result;
    }
};

using Case = std::tuple<Setting, int /* block size */, int /* channels */, bool /* automated */>;

class HostAllocationsInTheModule : public HostAllocations,
                                   public testing::WithParamInterface<Case>
{
};

std::string describe (const testing::TestParamInfo<Case>& info)
{
    const auto [setting, blockSize, numChannels, automated] = info.param;
    return std::string (setting == Setting::heavy ? "Heavy" : "Defaults") + "_BlocksOf" + std::to_string (blockSize)
         + (numChannels == 1 ? "_Mono" : "_Stereo") + (automated ? "_Automated" : "");
}
} // namespace

TEST_P (HostAllocationsInTheModule, NoneOnTheAudioThread)
{
    const auto [setting, blockSize, numChannels, automated] = GetParam();
    juce::StringArray arguments;

    if (setting == Setting::heavy)
        for (const auto& s : heavySettings())
            arguments.addArray ({ "--set", s });

    if (automated)
        for (const auto& name : automatedParameters)
            arguments.addArray ({ "--automate", name });

    const auto result = render (pluginPath, numChannels, blockSize, arguments);
    ASSERT_TRUE (result.run.finished) << result.run.output;
    ASSERT_EQ (result.run.exitCode, 0) << result.run.output;
    EXPECT_EQ (result.allocationLine, noAllocations) << result.run.output;
}

INSTANTIATE_TEST_SUITE_P (Renders, HostAllocationsInTheModule,
                          testing::Combine (testing::Values (Setting::defaults, Setting::heavy),
                                            testing::Values (1, 64, 512, 4096),
                                            testing::Values (1, 2),
                                            testing::Bool()),
                          describe);

// The probe allocates once in every process call and nowhere else while it
// runs, so the count is exactly the number of blocks: the host sees what a
// loaded module allocates, and counts nothing outside the process calls.
TEST_F (HostAllocations, CountsEveryAllocationAModuleMakesInItsProcessCalls)
{
    struct ProbeCase
    {
        int numChannels;
        int blockSize;
    };

    for (const auto c : { ProbeCase { 2, 64 }, ProbeCase { 1, 4096 } })
    {
        SCOPED_TRACE (juce::String (c.numChannels) + " channel(s) in blocks of " + juce::String (c.blockSize));
        const auto numBlocks = (signalLength + c.blockSize - 1) / c.blockSize;
        const auto result = render (probePath, c.numChannels, c.blockSize, {});

        ASSERT_TRUE (result.run.finished) << result.run.output;
        ASSERT_EQ (result.run.exitCode, 0) << result.run.output;
        EXPECT_EQ (result.allocationLine, "audio-thread allocations: " + juce::String (numBlocks)) << result.run.output;
    }
}

TEST (HostBenchAllocations, NoneOnTheAudioThread)
{
    const auto run = runHost ({ "bench", pluginPath, "--seconds", "0.5", "--block", "64", "--set", "Mid Compress Type=2" },
                              juce::ChildProcess::wantStdOut);
    ASSERT_TRUE (run.finished);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto lines = run.getLines();
    EXPECT_EQ (lines[lines.size() - 2], noAllocations) << run.output;
}
