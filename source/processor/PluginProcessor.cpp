#include "PluginProcessor.h"
#include "NumberText.h"
#include "editor/PluginEditor.h"

#include <cmath>
#include <cstdint>
#include <cstring>

QBPlauvixAudioProcessor::QBPlauvixAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, juce::Identifier (stateType), createParameterLayout())
{
    for (const auto& spec : parameterSpecs())
        apvts.addParameterListener (spec.id, this);

    for (size_t i = 0; i < rawValues.size(); ++i)
    {
        const auto& id = parameterSpecs()[i].id;
        rawValues[i] = apvts.getRawParameterValue (id);

        const auto* text = apvts.getParameter (id)->paramID.getCharPointer().getAddress();
        auto slot = idTableSlot (text);

        while (indexByIdText[slot].first != nullptr)
            slot = (slot + 1) % idTableSize;

        indexByIdText[slot] = { text, (int) i };
    }
}

QBPlauvixAudioProcessor::~QBPlauvixAudioProcessor()
{
    for (const auto& spec : parameterSpecs())
        apvts.removeParameterListener (spec.id, this);
}

juce::AudioProcessorValueTreeState::ParameterLayout QBPlauvixAudioProcessor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    // A host may hand any text to be read as a value (VST3's
    // getParamValueByString): it is read by the one well-defined conversion,
    // not the framework's default, which has undefined behaviour on huge
    // exponents. Not a number gives the default.
    const auto readValue = [] (float defaultValue)
    {
        return [defaultValue] (const juce::String& text)
        {
            const auto number = NumberText::readLeading (text.toStdString()).value;
            return std::isnan (number) ? defaultValue : NumberText::toFloat (number);
        };
    };

    for (const auto& spec : parameterSpecs())
        parameters.push_back (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { spec.id, 1 },
            spec.name,
            juce::NormalisableRange<float> (spec.start, spec.end, spec.interval, spec.skew),
            spec.defaultValue,
            juce::AudioParameterFloatAttributes().withValueFromStringFunction (readValue (spec.defaultValue))));

    return { parameters.begin(), parameters.end() };
}

const juce::String QBPlauvixAudioProcessor::getName() const   { return "Plauvix"; }

void QBPlauvixAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // A host that announces no block size still gets a working (if chunked) path.
    const auto maxBlock = juce::jmax (1, maximumExpectedSamplesPerBlock);
    const auto numChannels = juce::jmax (2, getTotalNumInputChannels(), getTotalNumOutputChannels());

    wetBuffer.setSize (numChannels, MidSideEngine::maxSubBlock);
    wetChannelCapacity = numChannels;
    prepared = true;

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
// VST3 hosts are shown a program list whenever there is a program, and the
// format does not allow a program without a name.
const juce::String QBPlauvixAudioProcessor::getProgramName (int)               { return "Default"; }
void QBPlauvixAudioProcessor::changeProgramName (int, const juce::String&)     {}

bool QBPlauvixAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

void QBPlauvixAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    // Only the changed entry is copied: automation moves one parameter at a
    // time, and a change per block should not cost a copy of all of them.
    const auto index = findParameterIndex (parameterID);

    if (index >= 0 && snapshotFilled.load())
        updateSnapshotEntry (index);
    else
        updateParameterSnapshot();
}

int QBPlauvixAudioProcessor::findParameterIndex (const juce::String& parameterID) const noexcept
{
    // The framework names the parameter by its own identifier string, whose text
    // is shared with every copy of it; an identifier with text of its own is
    // not found, and the caller then refreshes every entry.
    const auto* text = parameterID.getCharPointer().getAddress();

    for (auto slot = idTableSlot (text); indexByIdText[slot].first != nullptr; slot = (slot + 1) % idTableSize)
        if (indexByIdText[slot].first == text)
            return indexByIdText[slot].second;

    return -1;
}

size_t QBPlauvixAudioProcessor::idTableSlot (const char* text) noexcept
{
    // The address's bits mixed by a multiplication; the top ones pick the slot.
    const auto mixed = (std::uint64_t) reinterpret_cast<std::uintptr_t> (text) * 0x9E3779B97F4A7C15ull;
    return (size_t) (mixed >> 56) % idTableSize;
}

// Compared by their bits, so that a store of -0 over 0 counts as a change too.
static bool sameBits (float a, float b) noexcept
{
    std::uint32_t x, y;
    std::memcpy (&x, &a, sizeof (x));
    std::memcpy (&y, &b, sizeof (y));
    return x == y;
}

// What the engine is given for a raw value. A host can send NaN, which the
// framework passes through the parameter's range unchanged, and the engine
// would turn it into a full-scale output or a filter reset on every sub-block;
// it stands for the parameter's default instead. One compare per entry.
static float engineValue (float raw, size_t index) noexcept
{
    return raw == raw ? raw : parameterDefaults[index];
}

void QBPlauvixAudioProcessor::updateParameterSnapshot()
{
    auto& snapshot = engine.getSnapshot();
    std::array<float, numParameters> stored;

    for (size_t i = 0; i < rawValues.size(); ++i)
    {
        stored[i] = engineValue (rawValues[i]->load(), i);
        snapshot.setUncounted ((int) i, stored[i]);
    }

    // Two threads may refresh at once (a state restore and automation, say). One
    // could read a value, be overtaken by the other's newer store, and then store
    // its older value last, leaving the entry stale until the next change. So
    // after its stores each refresh checks every entry against its value again
    // and stores the newer one where it moved, until a pass finds none moved;
    // whichever store lands last has then seen the latest value. Lock-free: a
    // further pass only happens because another change was made. What is
    // compared is what a value becomes for the engine, which is what is stored.
    for (auto moved = true; moved;)
    {
        std::atomic_thread_fence (std::memory_order_seq_cst);
        moved = false;

        for (size_t i = 0; i < rawValues.size(); ++i)
        {
            const auto latest = engineValue (rawValues[i]->load(), i);

            if (! sameBits (latest, stored[i]))
            {
                stored[i] = latest;
                snapshot.setUncounted ((int) i, latest);
                moved = true;
            }
        }
    }

    // Once, after the stores: the engine then sees all of them together.
    snapshot.countChange();
    snapshotFilled.store (true);
}

void QBPlauvixAudioProcessor::updateSnapshotEntry (int index)
{
    auto& snapshot = engine.getSnapshot();
    const auto& raw = *rawValues[(size_t) index];
    auto stored = engineValue (raw.load(), (size_t) index);
    snapshot.setUncounted (index, stored);

    // The same mend as in updateParameterSnapshot(), for the one entry: another
    // thread's newer store may have landed before this one, so the entry is
    // checked again until it matches its parameter.
    for (;;)
    {
        std::atomic_thread_fence (std::memory_order_seq_cst);
        const auto latest = engineValue (raw.load(), (size_t) index);

        if (sameBits (latest, stored))
            break;

        stored = latest;
        snapshot.setUncounted (index, latest);
    }

    snapshot.countChange();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QBPlauvixAudioProcessor();
}
