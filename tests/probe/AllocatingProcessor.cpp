/*
 * A JUCE audio processor that a plug-in wrapper builds through createPluginFilter: it leaves every
 * buffer as it came in and makes one heap allocation in each processBlock call. It has no
 * parameters, no editor and a single program, and its state calls save and restore nothing.
 */
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Passes audio through unchanged and allocates one heap block in every process
// call, the one thing a real-time plug-in must not do.
class AllocatingProcessor : public juce::AudioProcessor
{
public:
    AllocatingProcessor()
        : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo())
                                           .withOutput ("Output", juce::AudioChannelSet::stereo()))
    {
    }

    const juce::String getName() const override   { return JucePlugin_Name; }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        const auto output = layouts.getMainOutputChannelSet();
        // The main input must match the main output, which is mono or stereo: stereo in and stereo
        // out is taken, stereo in and mono out is refused.
        return (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo())
            && layouts.getMainInputChannelSet() == output;
    }

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    using AudioProcessor::processBlock;

    // The buffer is never written, so the output is the input in place; a 512-sample block
    // allocates 512 floats, 2048 bytes, and frees them on return.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // Stored where the optimiser cannot prove it unused, so the allocation stays.
        const auto block = std::make_unique<float[]> ((size_t) buffer.getNumSamples());
        lastBlock = block.get();
    }

    double getTailLengthSeconds() const override                  { return 0.0; }
    bool acceptsMidi() const override                             { return false; }
    bool producesMidi() const override                            { return false; }
    juce::AudioProcessorEditor* createEditor() override           { return nullptr; }
    bool hasEditor() const override                               { return false; }
    int getNumPrograms() override                                 { return 1; }
    int getCurrentProgram() override                              { return 0; }
    void setCurrentProgram (int) override                         {}
    const juce::String getProgramName (int) override              { return "Default"; }
    void changeProgramName (int, const juce::String&) override    {}
    // Saves write nothing into the block, and restores ignore whatever bytes they get.
    void getStateInformation (juce::MemoryBlock&) override        {}
    void setStateInformation (const void*, int) override          {}

private:
    // After each call this points at a block already freed, so it is only ever written.
    float* volatile lastBlock = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AllocatingProcessor)
};

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The caller owns the new processor.
    return new AllocatingProcessor();
}
