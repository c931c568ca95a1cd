#include "PluginProcessor.h"
#include "NumberText.h"
#include "StateBlobText.h"
#include "ValueTreeReader.h"

#include <cmath>
#include <unordered_map>

namespace
{
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");

// The host-order index of the parameter an identifier's text names, or -1.
int parameterIndexOf (const juce::var& id)
{
    static const auto indexById = []
    {
        std::unordered_map<juce::String, int> table;

        for (size_t i = 0; i < parameterSpecs().size(); ++i)
            table.emplace (parameterSpecs()[i].id, (int) i);

        return table;
    }();

    if (! id.isString())
        return -1;

    const auto found = indexById.find (id.toString());
    return found == indexById.end() ? -1 : found->second;
}

// Turns the text of every value that names a parameter into a number here,
// by the one well-defined conversion, so that the framework's own (which has
// undefined behaviour on huge exponents) never sees it. Not a number reads as
// the parameter's default; anything else is held to its range, which the
// value-tree state would do anyway. Returns which parameters the tree names.
std::array<bool, numParameters> readParameterValues (juce::ValueTree& tree)
{
    std::array<bool, numParameters> named {};

    for (auto child : tree)
    {
        const auto index = parameterIndexOf (child.getProperty (idProperty));

        if (index < 0)
            continue;

        named[(size_t) index] = true;
        const auto& value = child.getProperty (valueProperty);

        if (! value.isString())
            continue;

        const auto& spec = parameterSpecs()[(size_t) index];
        const auto number = NumberText::readLeading (value.toString().toRawUTF8()).value;
        const auto legal = std::isnan (number) ? (double) spec.defaultValue
                                               : juce::jlimit ((double) spec.start, (double) spec.end, number);
        child.setProperty (valueProperty, legal, nullptr);
    }

    return named;
}

// When the value-tree state takes a new tree, it gives each parameter that the
// tree does not name a fresh child without a value, and so its default. A
// parameter the blob does not mention keeps its value instead: it gets a child
// holding its current value, which the link then finds unchanged.
void keepUnnamedParameters (juce::ValueTree& tree, const std::array<bool, numParameters>& named,
                            juce::AudioProcessorValueTreeState& apvts)
{
    static const juce::Identifier paramType ("PARAM");

    for (size_t i = 0; i < named.size(); ++i)
    {
        if (named[i])
            continue;

        const auto& id = parameterSpecs()[i].id;
        juce::ValueTree child (paramType);
        child.setProperty (idProperty, id, nullptr);
        child.setProperty (valueProperty, apvts.getRawParameterValue (id)->load(), nullptr);
        tree.appendChild (child, nullptr);
    }
}

// The tree a blob holds, or an invalid one when the blob is refused.
juce::ValueTree readStateTree (const void* data, int sizeInBytes, const juce::Identifier& stateType)
{
    const auto text = StateBlobText::find (data, sizeInBytes < 0 ? 0 : (size_t) sizeInBytes);

    if (! text.has_value())
        return {};

    auto tree = ValueTreeReader::read (*text);

    if (! tree.isValid() || ! tree.getType().toString().equalsIgnoreCase (stateType.toString()))
        return {};

    return tree;
}
} // namespace

void QBPlauvixAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void QBPlauvixAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Nothing may leave here towards the host's wrapper: a blob that cannot be
    // read, for whatever reason, changes nothing.
    try
    {
        // Compared with the fixed type rather than the live tree's, which another
        // thread may be replacing; the comparison ignores case either way.
        auto newState = readStateTree (data, sizeInBytes, juce::Identifier (stateType));

        if (! newState.isValid())
            return;

        const auto named = readParameterValues (newState);
        keepUnnamedParameters (newState, named, apvts);
        apvts.replaceState (newState);
    }
    catch (...)
    {
    }
}
