#include "HostCommand.h"
#include "WavFiles.h"

#include <iostream>

namespace
{
// A short stereo phrase with real width: a chord whose voices sit at different
// places in the stereo field, a plucked bass in the centre and a little
// decorrelated air on the sides, so every strip of the plug-in has work to do.
void generate (const CommandArguments& args)
{
    const auto seconds = args.getDouble ("--seconds", 6.0, 0.1, 600.0);
    const auto sampleRate = args.getDouble ("--rate", 48000.0, 8000.0, 384000.0);
    const auto numSamples = (int) std::ceil (seconds * sampleRate);
    const auto twoPi = juce::MathConstants<double>::twoPi;

    struct Voice { double frequency, pan; };
    const Voice chord[] { { 220.0, -0.8 }, { 277.18, 0.0 }, { 329.63, 0.8 }, { 440.0, -0.3 } };

    juce::AudioBuffer<float> audio (2, numSamples);
    juce::Random random (7);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto t = i / sampleRate;
        const auto beat = std::fmod (t, 0.5);
        const auto bass = 0.35 * std::sin (twoPi * 55.0 * t) * std::exp (-6.0 * beat);
        double left = bass, right = bass;

        for (const auto& voice : chord)
        {
            const auto tone = 0.08 * std::sin (twoPi * voice.frequency * t) * (0.6 + 0.4 * std::sin (twoPi * 0.25 * t));
            left += tone * (1.0 - voice.pan) * 0.5;
            right += tone * (1.0 + voice.pan) * 0.5;
        }

        left += 0.02 * (random.nextDouble() - 0.5);
        right += 0.02 * (random.nextDouble() - 0.5);
        audio.setSample (0, i, (float) left);
        audio.setSample (1, i, (float) right);
    }

    const auto file = args.getFile (0);
    WavFiles::writeFloat (file, audio, sampleRate);
    std::cout << "wrote " << file.getFullPathName() << " (" << seconds << " s, stereo, " << sampleRate << " Hz)" << std::endl;
}
} // namespace

HostCommand makeGenerateCommand()
{
    return { "generate", "OUT.wav [--seconds S] [--rate HZ]",
             "Writes a short stereo demo phrase (default 6 s at 48 kHz) as a 32-bit float WAV file.",
             1, { "--seconds", "--rate" }, generate };
}
