// Drives the built VST3 module through the plauvix-host tool, as a host would,
// and holds its renders against the processor run in this process.

#include "support/HostProcess.h"
#include "support/TempFolderTest.h"
#include "support/TestWavFiles.h"

#include "processor/ParameterSet.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Path of the built VST3 module, fixed at compile time; every host run in this file loads this one
// module.
const juce::String pluginPath (PLAUVIX_VST3_PATH);
// Rate the test WAV files are written at, and the rate a render is expected at when a case passes
// no --rate.
constexpr double fileRate = 48000.0;

// A parameter named as the host lists it, with a value in that parameter's own units, applied both
// through the host's --set and directly to the in-process processor.
struct Setting
{
    const char* name;
    float value;

    // For example {"Width", 50.0f} gives "Width=50", formatted by juce::String's float conversion,
    // which is the text the host then parses.
    juce::String asArgument() const   { return juce::String (name) + "=" + juce::String (value); }
};

// Two seconds of tones and seeded noise, different on each channel, loud enough
// to reach the saturation and the clippers.
juce::AudioBuffer<float> makeTestSignal (int numChannels)
{
    // Two seconds at 48000 Hz is 96000 samples per channel.
    juce::AudioBuffer<float> signal (numChannels, (int) (2 * fileRate));
    // The fixed seed gives the same noise on every run, so a failing render can be reproduced.
    juce::Random random (42);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < signal.getNumSamples(); ++i)
        {
            // Time in seconds at the file's rate, even for a case that renders at another rate.
            const auto t = i / fileRate;
            // Channel ch gets a 110*(1+ch) Hz tone at 0.5 (110 Hz left, 220 Hz right), a 3150 Hz
            // tone at 0.25 shifted by ch radians, and noise within ±0.05, so a sample peaks no
            // higher than 0.85.
            signal.setSample (ch, i, (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * 110.0 * (1 + ch) * t)
                                              + 0.25 * std::sin (juce::MathConstants<double>::twoPi * 3150.0 * t + ch)
                                              + 0.1 * (random.nextDouble() - 0.5)));
        }

    return signal;
}

// Linear search by the full name, read up to 1024 characters; returns the first match, or nullptr
// when nothing matches or the match is not a ranged parameter.
juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (1024) == name)
            return dynamic_cast<juce::RangedAudioParameter*> (parameter);

    return nullptr;
}

// What the host should produce: the same blocks through the processor itself.
juce::AudioBuffer<float> renderInProcess (const juce::AudioBuffer<float>& input, double sampleRate, int blockSize,
                                          const std::vector<Setting>& settings)
{
    // A new processor for each call, so one render leaves no state in the next.
    QBPlauvixAudioProcessor processor;
    // The layout follows the input: one channel is mono, any other count is stereo.
    const auto channels = input.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channels);
    layout.outputBuses.add (channels);
    // EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
    // void; a refused layout is recorded and the render still runs.
    EXPECT_TRUE (processor.setBusesLayout (layout));

    processor.setNonRealtime (true);
    // Set before prepareToPlay so the rate and block size the processor reports agree with the
    // values it is prepared with.
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // In the host's order: prepared first, then set.
    for (const auto& setting : settings)
    {
        auto* parameter = findParameter (processor, setting.name);

        // An unknown name fails the test and returns an empty buffer instead of rendering with a
        // setting silently left out.
        if (parameter == nullptr)
        {
            ADD_FAILURE() << "no parameter named " << setting.name;
            return {};
        }

        // The plain value is normalised by the parameter's own range, the form in which a host
        // sends parameter values.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.value));
    }

    // A copy of the input, processed in place block by block.
    auto output = input;
    // An empty MIDI buffer, shared by every block.
    juce::MidiBuffer midi;

    // Steps of blockSize with a shorter last block: 96000 samples in blocks of 333 give 288 full
    // blocks (95904 samples) and a last one of 96.
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        // The block refers to output's own channel data from start onwards, so processBlock writes
        // straight into output with no copy back.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start,
                                        juce::jmin (blockSize, output.getNumSamples() - start));
        processor.processBlock (block, midi);
    }

    processor.releaseResources();
    return output;
}

// How far two renders are apart: how many samples differ at all, and the largest absolute
// difference, reported when a comparison fails.
struct Difference
{
    int numDiffering = 0;
    float largest = 0.0f;
};

// Walks a's channels and samples, so b must have at least as many of each; equality is exact, so a
// difference of a single float step counts.
Difference compare (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    Difference difference;

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const auto delta = std::abs (a.getSample (ch, i) - b.getSample (ch, i));
            difference.numDiffering += a.getSample (ch, i) != b.getSample (ch, i) ? 1 : 0;
            difference.largest = juce::jmax (difference.largest, delta);
        }

    return difference;
}

// Runs the host's info command and parses its stdout as JSON; a failed run is recorded but its
// output is still parsed and returned.
juce::var runInfo()
{
    // stdout only: whatever the plug-in logs on stderr must not spoil the JSON.
    const auto run = runHost ({ "info", pluginPath }, juce::ChildProcess::wantStdOut);
    EXPECT_TRUE (run.finished);
    EXPECT_EQ (run.exitCode, 0);
    return juce::JSON::parse (run.output);
}
} // namespace

TEST (HostInfo, DescribesThePlugin)
{
    const auto info = runInfo();

    // Name, vendor and version must equal the JucePlugin_ macros this test was compiled with.
    EXPECT_EQ (info["name"].toString(), JucePlugin_Name);
    EXPECT_EQ (info["vendor"].toString(), JucePlugin_Manufacturer);
    EXPECT_EQ (info["version"].toString(), JucePlugin_VersionString);
    EXPECT_EQ (info["format"].toString(), "VST3");
}

// A host sees the parameters in the table's order, with the same names and
// defaults as the processor, and then the wrapper's own bypass switch.
TEST (HostInfo, ListsEveryParameterInHostOrderThenBypass)
{
    const auto parameters = runInfo()["parameters"];
    ASSERT_TRUE (parameters.isArray());
    // The table's numParameters entries plus one more for the bypass switch.
    ASSERT_EQ (parameters.size(), numParameters + 1);

    EXPECT_EQ (parameters[0]["name"].toString(), "Width");
    EXPECT_EQ (parameters[1]["name"].toString(), "Mid Phase");
    EXPECT_EQ (parameters[numParameters - 1]["name"].toString(), "Output");
    EXPECT_EQ (parameters[numParameters]["name"].toString(), "Bypass");
    // Two steps: the bypass is a switch with two positions.
    EXPECT_EQ ((int) parameters[numParameters]["steps"], 2);

    QBPlauvixAudioProcessor processor;

    for (int i = 0; i < numParameters; ++i)
    {
        // Each failure inside this loop names the parameter it concerns.
        SCOPED_TRACE (parameterSpecs()[(size_t) i].name);
        const auto* expected = processor.getParameters()[i];
        const auto& actual = parameters[i];

        EXPECT_EQ ((int) actual["index"], i);
        EXPECT_EQ (actual["name"].toString(), parameterSpecs()[(size_t) i].name);
        // Defaults are compared as the processor's own text for its default value, so a difference
        // in formatting fails as surely as one in value.
        EXPECT_EQ (actual["default"].toString(), expected->getText (expected->getDefaultValue(), 1024));
    }
}

TEST (HostInfo, AcceptsMatchingMonoAndStereoLayoutsOnly)
{
    struct Case
    {
        const char* input;
        const char* output;
        bool accepted;
    };

    // Only layouts with the same channel count in and out are to be accepted.
    const Case cases[] { { "mono", "mono", true }, { "stereo", "stereo", true },
                         { "mono", "stereo", false }, { "stereo", "mono", false } };

    const auto layouts = runInfo()["layouts"];
    ASSERT_TRUE (layouts.isArray());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.input) + " in, " + c.output + " out");
        const juce::var* found = nullptr;

        // When a pair is listed more than once, the last entry listed is the one checked.
        for (const auto& layout : *layouts.getArray())
            if (layout["input"].toString() == c.input && layout["output"].toString() == c.output)
                found = &layout;

        // ASSERT ends the whole test when a pair is missing from the report, before it is
        // dereferenced.
        ASSERT_NE (found, nullptr);
        EXPECT_EQ ((bool) (*found)["accepted"], c.accepted);
    }
}

using HostRender = TempFolderTest;

// The values cross the VST3 boundary as normalised doubles made from the
// plug-in's own text conversion, so nothing should be lost: the render must
// equal the in-process one to the bit.
TEST_F (HostRender, MatchesTheProcessorRunInProcess)
{
    struct Case
    {
        const char* label;
        int numChannels;
        int blockSize;
        double sampleRate;  // 0: the file's own
        std::vector<Setting> settings;
    };

    // The second case's 333-sample blocks do not divide 96000, and its 44100 Hz rate is not the
    // file's 48000.
    const Case cases[] {
        { "stereo with the image, colour and a side band changed", 2, 256, 0.0,
          { { "Width", 50.0f }, { "Mid Distort Color", 2.0f }, { "Mid Distort Gain", 9.0f },
            { "Left Filter", 1.0f }, { "Left Filter Freq 2", 1000.0f }, { "Left Filter Gain 2", 12.0f } } },
        { "mono at another rate, with a last block cut short", 1, 333, 44100.0,
          { { "Mid Vol", -6.0f }, { "Input", 3.0f }, { "Mix", 75.0f }, { "Mid Compress Type", 3.0f } } },
        { "stereo at the defaults", 2, 64, 0.0, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto input = makeTestSignal (c.numChannels);
        const auto inputFile = folder.getChildFile ("in.wav");
        const auto outputFile = folder.getChildFile ("out.wav");
        // Deleted first so a file left by the previous case cannot pass as this case's output.
        outputFile.deleteFile();
        ASSERT_TRUE (TestWavFiles::writeFloat (inputFile, input, fileRate));

        juce::StringArray arguments { "render", pluginPath, inputFile.getFullPathName(), outputFile.getFullPathName(),
                                      "--block", juce::String (c.blockSize) };

        if (c.sampleRate > 0.0)
            arguments.addArray ({ "--rate", juce::String (c.sampleRate) });

        for (const auto& setting : c.settings)
            arguments.addArray ({ "--set", setting.asArgument() });

        const auto run = runHost (arguments);
        ASSERT_TRUE (run.finished) << run.output;
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto rendered = TestWavFiles::read (outputFile);
        // The rate the host should have rendered at: the case's own, or else the file's 48000.
        const auto sampleRate = c.sampleRate > 0.0 ? c.sampleRate : fileRate;
        ASSERT_EQ (rendered.samples.getNumChannels(), c.numChannels);
        ASSERT_EQ (rendered.samples.getNumSamples(), input.getNumSamples());
        EXPECT_EQ (rendered.sampleRate, sampleRate);
        EXPECT_TRUE (rendered.isFloat);
        // A 32-bit float file carries the render unrounded, which a bit-exact comparison depends
        // on.
        EXPECT_EQ (rendered.bitsPerSample, 32);

        const auto expected = renderInProcess (input, sampleRate, c.blockSize, c.settings);
        const auto difference = compare (rendered.samples, expected);
        EXPECT_EQ (difference.numDiffering, 0) << "largest difference " << difference.largest;

        // Otherwise a host that dropped the settings could still pass.
        if (! c.settings.empty())
        {
            // At least one sample of the render with settings must differ from the render at the
            // defaults.
            EXPECT_GT (compare (expected, renderInProcess (input, sampleRate, c.blockSize, {})).numDiffering, 0);
        }
    }
}

// "nan" passes the plug-in's own text conversion as NaN and crosses the VST3
// boundary as a NaN normalised value, which the framework hands to the
// parameter unchanged: the render must be the one at the defaults, not a
// full-scale constant.
TEST_F (HostRender, NotANumberSettingsRenderAsTheDefaults)
{
    const auto input = makeTestSignal (2);
    const auto inputFile = folder.getChildFile ("in.wav");
    ASSERT_TRUE (TestWavFiles::writeFloat (inputFile, input, fileRate));
    // The in-process render at the defaults, with the same 512-sample blocks as the --block 512
    // given to the host below.
    const auto expected = renderInProcess (input, fileRate, 512, {});

    // One run per setting, so each NaN is tested alone.
    for (const auto* setting : { "Width=nan", "Mix=nan" })
    {
        SCOPED_TRACE (setting);
        const auto outputFile = folder.getChildFile ("out.wav");
        outputFile.deleteFile();

        const auto run = runHost ({ "render", pluginPath, inputFile.getFullPathName(), outputFile.getFullPathName(),
                                    "--block", "512", "--set", setting });
        ASSERT_TRUE (run.finished) << run.output;
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto rendered = TestWavFiles::read (outputFile);
        ASSERT_EQ (rendered.samples.getNumChannels(), 2);
        ASSERT_EQ (rendered.samples.getNumSamples(), input.getNumSamples());

        // A constant full-scale output would average close to ±1 over the channel and fail this
        // check before the exact comparison; the input's tones complete whole cycles in two
        // seconds and its noise is centred on zero.
        for (int ch = 0; ch < 2; ++ch)
        {
            double sum = 0.0;

            for (int i = 0; i < rendered.samples.getNumSamples(); ++i)
                sum += rendered.samples.getSample (ch, i);

            EXPECT_LT (std::abs (sum / rendered.samples.getNumSamples()), 0.01) << "channel " << ch;
        }

        const auto difference = compare (rendered.samples, expected);
        EXPECT_EQ (difference.numDiffering, 0) << "largest difference " << difference.largest;
    }
}

using HostErrors = TempFolderTest;

TEST_F (HostErrors, FailWithAMessageAndNoOutput)
{
    const auto input = folder.getChildFile ("in.wav");
    const auto output = folder.getChildFile ("out.wav");
    const auto notWav = folder.getChildFile ("text.wav");
    const auto surround = folder.getChildFile ("three.wav");
    const auto brokenPlugin = folder.getChildFile ("Broken.vst3");
    ASSERT_TRUE (TestWavFiles::writeFloat (input, makeTestSignal (2), fileRate));
    // Three channels of 64 samples, a count the host does not take.
    ASSERT_TRUE (TestWavFiles::writeFloat (surround, juce::AudioBuffer<float> (3, 64), fileRate));
    ASSERT_TRUE (notWav.replaceWithText ("not audio"));
    // Broken.vst3 exists as a folder but holds only an empty Contents folder.
    ASSERT_TRUE (brokenPlugin.getChildFile ("Contents").createDirectory());

    const auto in = input.getFullPathName();
    const auto out = output.getFullPathName();

    struct Case
    {
        const char* label;
        juce::StringArray arguments;
        const char* message;
    };

    const Case cases[] {
        { "missing input", { "render", pluginPath, folder.getChildFile ("missing.wav").getFullPathName(), out }, "no such file" },
        { "missing plug-in", { "render", folder.getChildFile ("Missing.vst3").getFullPathName(), in, out }, "no such file" },
        { "plug-in that does not load", { "render", brokenPlugin.getFullPathName(), in, out }, "Broken.vst3" },
        { "unknown parameter", { "render", pluginPath, in, out, "--set", "Widht=50" }, "unknown parameter 'Widht'" },
        { "unknown automated parameter", { "render", pluginPath, in, out, "--automate", "Widht" }, "unknown parameter 'Widht'" },
        { "setting without a value", { "render", pluginPath, in, out, "--set", "Width" }, "not 'Width'" },
        { "not a WAV file", { "render", pluginPath, notWav.getFullPathName(), out }, "not a WAV file" },
        { "three channels", { "render", pluginPath, surround.getFullPathName(), out }, "3 channels" },
        { "missing output argument", { "render", pluginPath, in }, "usage" },
        { "unknown option", { "render", pluginPath, in, out, "--speed", "2" }, "unknown option --speed" },
        { "block size of zero", { "render", pluginPath, in, out, "--block", "0" }, "--block expects" },
        { "rate that is not a number", { "bench", pluginPath, "--rate", "fast" }, "--rate expects" },
        { "unknown command", { "play", pluginPath }, "unknown command 'play'" },
        { "no command", {}, "usage" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Only stderr is captured, so each message has to arrive there.
        const auto run = runHost (c.arguments, juce::ChildProcess::wantStdErr);

        ASSERT_TRUE (run.finished);
        EXPECT_NE (run.exitCode, 0);
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        // The output file is never created beforehand, so it exists here only if a failing run
        // wrote it.
        EXPECT_FALSE (output.exists());
    }
}

TEST (HostBench, EndsWithTheRealtimeFactor)
{
    // Plain, with a parameter change delivered with every block, and with
    // several changes delivered with each block.
    const struct { juce::StringArray extra; const char* automationLine; } cases[] {
        { {}, nullptr },
        { { "--automate" }, "automation: one parameter change every 32 samples" },
        { { "--automate", "--automate-every", "8" }, "automation: one parameter change every 8 samples" },
    };

    for (const auto& c : cases)
    {
        // Half a second in 32-sample blocks with one setting, before any automation options are
        // added.
        juce::StringArray arguments { "bench", pluginPath, "--seconds", "0.5", "--block", "32", "--set", "Width=30" };
        arguments.addArray (c.extra);
        SCOPED_TRACE (arguments.joinIntoString (" "));
        const auto run = runHost (arguments, juce::ChildProcess::wantStdOut);
        ASSERT_TRUE (run.finished);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto lines = run.getLines().strings;
        const auto lastLine = lines.getLast();
        // The factor has to be the last line, and the number after its colon has to be positive.
        ASSERT_TRUE (lastLine.startsWith ("realtime factor:")) << run.output;
        EXPECT_GT (lastLine.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue(), 0.0);
        // The exact line, so any count other than 0 fails.
        EXPECT_TRUE (lines.contains ("audio-thread allocations: 0")) << run.output;

        // Without --automate, no automation line may appear anywhere in the output.
        if (c.automationLine != nullptr)
            EXPECT_TRUE (lines.contains (c.automationLine)) << run.output;
        else
            EXPECT_FALSE (run.output.contains ("automation:")) << run.output;
    }
}
