#include "PluginProcessor.h"
#include "NumberText.h"
#include "SavedValueText.h"
#include "StateBlobText.h"
#include "ValueTreeReader.h"

#include <algorithm>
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

// Puts in place of every value that names a parameter the value that the
// parameter will take from it, so that the framework's own conversion (which
// has undefined behaviour on huge exponents) never sees the text, and so that
// the next save holds the parameter's value whether or not the restore
// changed it (the value-tree state only writes a value back when it changed
// one: "0.7" for a switch already on would stay "0.7" in one instance and be
// saved as "1.0" by another). The text is read by the one well-defined
// conversion; not a number, or no value at all, stands for the default, and
// anything that is not text reads as 0. Returns which parameters the tree names.
std::array<bool, numParameters> readParameterValues (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& apvts)
{
    std::array<bool, numParameters> named {};

    for (auto child : tree)
    {
        const auto index = parameterIndexOf (child.getProperty (idProperty));

        if (index < 0)
            continue;

        named[(size_t) index] = true;
        const auto& spec = parameterSpecs()[(size_t) index];
        const auto* value = child.getPropertyPointer (valueProperty);

        auto number = (double) spec.defaultValue;

        if (value != nullptr && value->isString())
            number = NumberText::readLeading (value->toString().toRawUTF8()).value;
        else if (value != nullptr)
            number = 0.0;

        if (std::isnan (number))
            number = spec.defaultValue;

        auto& parameter = *apvts.getParameter (spec.id);
        const auto inRange = (float) juce::jlimit ((double) spec.start, (double) spec.end, number);
        child.setProperty (valueProperty, parameter.convertFrom0to1 (parameter.convertTo0to1 (inRange)), nullptr);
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

// A save: the tree as XML, wrapped as the framework wraps a processor's state.
void writeBlob (const juce::ValueTree& tree, juce::MemoryBlock& destData)
{
    if (const auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

// How many bytes longer the tree's save can grow as its parameters take
// other values. Nothing but the values' texts changes: the value-tree state
// writes each parameter's value into the last child naming it (the one it
// links to), as a double's text of at most SavedValueText::longest
// characters.
size_t roomForLaterValues (const juce::ValueTree& tree)
{
    std::array<int, numParameters> textLength {};

    for (const auto& child : tree)
        if (const auto index = parameterIndexOf (child.getProperty (idProperty)); index >= 0)
            textLength[(size_t) index] = child.getProperty (valueProperty).toString().length();

    size_t room = 0;

    for (const auto length : textLength)
        room += (size_t) std::max (0, SavedValueText::longest - length);

    return room;
}

// Whether the tree, written as a save writes it, makes a blob that the reader
// takes back, now and whatever values the parameters take later: a restore
// that leaves a state it cannot restore from its own save has lost it. The
// save can outgrow the blob, for the framework writes characters such as '"'
// or 'é' as references, and the restore adds the names PARAM, id and value;
// the one reader, counting only, decides, with room left in its limit on
// text for the values to come.
bool savesAsABlobThatRestores (const juce::ValueTree& tree)
{
    juce::MemoryBlock blob;
    writeBlob (tree, blob);
    const auto text = StateBlobText::find (blob.getData(), blob.getSize());

    XmlDocumentReader::Limits limits;
    const auto room = roomForLaterValues (tree);

    if (! text.has_value() || room >= limits.maxTextBytes)
        return false;

    limits.maxTextBytes -= room;

    struct Counting : XmlDocumentReader::Builder
    {
        bool startElement (const char*, const char**) override   { return true; }
        bool endElement() override                                  { return true; }
    } counting;

    return XmlDocumentReader::read (*text, counting, limits);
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
    writeBlob (apvts.copyState(), destData);
}

void QBPlauvixAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Every name the blob holds has gone into the framework's pool of names,
    // which the whole module shares, which shifts all it holds for each new
    // name, and which sweeps out the unused ones only every 30 s, on the
    // message thread: restores of blobs with names of their own, one after
    // another, would each cost more than the last (for ever, with no message
    // loop running). Once the restore is over, taken or refused, the pool
    // drops every name that nothing holds any more, under its own lock, as
    // its own sweep does.
    const juce::ScopeGuard sweepNames { [] { juce::StringPool::getGlobalPool().garbageCollect(); } };

    // Nothing may leave here towards the host's wrapper: a blob that cannot be
    // read, for whatever reason, changes nothing.
    try
    {
        // Compared with the fixed type rather than the live tree's, which another
        // thread may be replacing; the comparison ignores case either way.
        auto newState = readStateTree (data, sizeInBytes, juce::Identifier (stateType));

        if (! newState.isValid())
            return;

        const auto named = readParameterValues (newState, apvts);
        keepUnnamedParameters (newState, named, apvts);

        if (! savesAsABlobThatRestores (newState))
            return;

        apvts.replaceState (newState);
    }
    catch (...)
    {
    }
}
