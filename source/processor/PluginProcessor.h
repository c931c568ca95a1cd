#pragma once

#include "MidSideEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

class QBPlauvixAudioProcessor : public juce::AudioProcessor,
                                public juce::AudioProcessorValueTreeState::Listener
{
public:
    QBPlauvixAudioProcessor();
    ~QBPlauvixAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept   { return apvts; }
    const ParameterSnapshot& getSnapshot() const noexcept             { return engine.getSnapshot(); }

    // The cubic soft clipper of the input and output stages.
    static float softClip (float v) noexcept;

    // The type of the parameter tree, and so the root element of the state blob.
    static constexpr const char* stateType = "PARAMETERS";

private:
    void updateParameterSnapshot();
    void updateSnapshotEntry (int index);
    int findParameterIndex (const juce::String& parameterID) const noexcept;
    static size_t idTableSlot (const char* text) noexcept;
    void processSubBlock (float* const* channels, int numChannels, int numWetChannels, int numSamples) noexcept;

    juce::AudioProcessorValueTreeState apvts;
    MidSideEngine engine;

    // The raw value of every parameter in host order, looked up once so that
    // a refresh on the audio thread is 76 plain atomic loads.
    std::array<std::atomic<float>*, numParameters> rawValues {};

    // Each parameter's host-order index under the address of its identifier's
    // text, in an open-addressed table: a change notification names its
    // parameter by that identifier, and finding it takes a hash and a compare or
    // two instead of string compares.
    static constexpr size_t idTableSize = 256;
    std::array<std::pair<const char*, int>, idTableSize> indexByIdText {};
    static_assert (idTableSize == 256 && idTableSize > 2 * numParameters);

    // Set once a refresh has copied every parameter into the snapshot. Until
    // then the engine's start values stand in the other entries, so a change
    // refreshes all of them rather than its own.
    std::atomic<bool> snapshotFilled { false };

    // The engine's output for one sub-block, kept beside the dry signal for the
    // mix; sized when prepared so that no block allocates.
    juce::AudioBuffer<float> wetBuffer;
    int wetChannelCapacity = 0;
    bool prepared = false;
    MidSideEngine::CachedGain inputGain, outputGain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QBPlauvixAudioProcessor)
};
