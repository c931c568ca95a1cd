/*
 * Writes a buffer to a WAV file as 32-bit float samples and reads one back with its rate, bit
 * depth and float flag. Both go through JUCE's WavAudioFormat, which takes over the file's stream
 * once a writer or reader exists.
 */
#include "TestWavFiles.h"

bool TestWavFiles::writeFloat (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate)
{
    // Deleting first matters because a JUCE file output stream appends to an existing file, which
    // would leave the old bytes ahead of the new header.
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) samples.getNumChannels(), 32, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
}

TestWavFiles::Contents TestWavFiles::read (const juce::File& file)
{
    Contents contents;
    auto stream = file.createInputStream();

    if (stream == nullptr)
        return contents;

    juce::WavAudioFormat wav;
    // Passing true makes the reader delete the stream, including when opening fails, which is why
    // the stream is released here.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));

    if (reader == nullptr)
        return contents;

    contents.sampleRate = reader->sampleRate;
    contents.bitsPerSample = (int) reader->bitsPerSample;
    contents.isFloat = reader->usesFloatingPointData;
    contents.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&contents.samples, 0, contents.samples.getNumSamples(), 0, true, true);
    return contents;
}
