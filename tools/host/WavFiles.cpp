/*
 * Loads a whole WAV file into a float buffer with its sample rate, and writes a buffer out as a
 * 32-bit WAV. Writing goes through a temporary file that replaces the target only after every
 * sample is written. Each problem is reported through failCommand with the file's path.
 */
#include "WavFiles.h"

#include "CommandFailure.h"

WavFiles::Audio WavFiles::read (const juce::File& file)
{
    if (! file.existsAsFile())
        failCommand ("no such file: " + file.getFullPathName());

    auto stream = file.createInputStream();

    if (stream == nullptr)
        failCommand ("cannot open " + file.getFullPathName());

    juce::WavAudioFormat wav;
    // The true argument lets the format delete the stream when the data is not readable as WAV; on
    // success the reader owns it.
    const std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));

    if (reader == nullptr)
        failCommand ("not a WAV file that can be read: " + file.getFullPathName());

    // AudioBuffer sizes are int, so a longer file is refused here, before the casts below.
    if (reader->lengthInSamples > std::numeric_limits<int>::max())
        failCommand ("too long to render in one piece: " + file.getFullPathName());

    Audio audio;
    audio.sampleRate = reader->sampleRate;
    audio.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);

    // Reads every sample from position 0 into the start of the buffer, for all channels.
    if (! reader->read (&audio.samples, 0, audio.samples.getNumSamples(), 0, true, true))
        failCommand ("could not read the samples of " + file.getFullPathName());

    return audio;
}

void WavFiles::writeFloat (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate)
{
    // Replaces the file as a whole, and only once every sample is written.
    juce::TemporaryFile temporary (file);
    auto stream = temporary.getFile().createOutputStream();

    if (stream == nullptr)
        failCommand ("cannot write " + file.getFullPathName());

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                          (unsigned int) samples.getNumChannels(),
                                                                          32, {}, 0));
    if (writer == nullptr)
        failCommand ("cannot write a WAV file with " + juce::String (samples.getNumChannels()) + " channels at "
                     + juce::String (sampleRate) + " Hz");

    stream.release(); // the writer owns it now

    const auto written = writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    // Destroying the writer finishes and closes the file, so this must happen before the temporary
    // replaces the target.
    writer.reset();

    // On either failure the target stays as it was.
    if (! written || ! temporary.overwriteTargetFileWithTemporary())
        failCommand ("could not write " + file.getFullPathName());
}
