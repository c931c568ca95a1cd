#include "PluginProcessor.h"
#include "editor/PluginEditor.h"

QBPlauvixAudioProcessor::QBPlauvixAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, juce::Identifier ("PARAMETERS"), createParameterLayout())
{
    for (const auto& spec : parameterSpecs())
        apvts.addParameterListener (spec.id, this);

    for (size_t i = 0; i < rawValues.size(); ++i)
        rawValues[i] = apvts.getRawParameterValue (parameterSpecs()[i].id);
}

QBPlauvixAudioProcessor::~QBPlauvixAudioProcessor()
{
    for (const auto& spec : parameterSpecs())
        apvts.removeParameterListener (spec.id, this);
}

juce::AudioProcessorValueTreeState::ParameterLayout QBPlauvixAudioProcessor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    for (const auto& spec : parameterSpecs())
        parameters.push_back (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { spec.id, 1 },
            spec.name,
            juce::NormalisableRange<float> (spec.start, spec.end, spec.interval, spec.skew),
            spec.defaultValue));

    return { parameters.begin(), parameters.end() };
}

const juce::String QBPlauvixAudioProcessor::getName() const   { return "Plauvix"; }

void QBPlauvixAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // A host that announces no block size still gets a working (if chunked) path.
    const auto maxBlock = juce::jmax (1, maximumExpectedSamplesPerBlock);
    const auto numChannels = juce::jmax (2, getTotalNumInputChannels(), getTotalNumOutputChannels());

    wetBuffer.setSize (numChannels, maxBlock);
    wetCapacity = maxBlock;
    wetChannelCapacity = numChannels;

    engine.prepare ({ sampleRate, (juce::uint32) maxBlock, (juce::uint32) getTotalNumOutputChannels() });
    updateParameterSnapshot();
}

void QBPlauvixAudioProcessor::releaseResources() {}

double QBPlauvixAudioProcessor::getTailLengthSeconds() const   { return 0.0; }
bool QBPlauvixAudioProcessor::acceptsMidi() const              { return false; }
bool QBPlauvixAudioProcessor::producesMidi() const             { return false; }
bool QBPlauvixAudioProcessor::isMidiEffect() const             { return false; }

juce::AudioProcessorEditor* QBPlauvixAudioProcessor::createEditor()
{
    return new QBPlauvixAudioProcessorEditor (*this, apvts);
}

bool QBPlauvixAudioProcessor::hasEditor() const   { return true; }

int QBPlauvixAudioProcessor::getNumPrograms()                                  { return 1; }
int QBPlauvixAudioProcessor::getCurrentProgram()                               { return 0; }
void QBPlauvixAudioProcessor::setCurrentProgram (int)                          {}
const juce::String QBPlauvixAudioProcessor::getProgramName (int)               { return {}; }
void QBPlauvixAudioProcessor::changeProgramName (int, const juce::String&)     {}

bool QBPlauvixAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

void QBPlauvixAudioProcessor::parameterChanged (const juce::String&, float)
{
    updateParameterSnapshot();
}

void QBPlauvixAudioProcessor::updateParameterSnapshot()
{
    auto& snapshot = engine.getSnapshot();

    for (size_t i = 0; i < rawValues.size(); ++i)
        snapshot.set ((int) i, rawValues[i]->load (std::memory_order_relaxed));
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QBPlauvixAudioProcessor();
}
