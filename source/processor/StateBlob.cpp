#include "PluginProcessor.h"
#include "StateTextScan.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");

// Well-formed UTF-8 only: no overlong forms, no encoded surrogates, nothing
// past U+10FFFF and no sequence cut short. The framework's own check lets
// some of these through, and the tree then writes a name it read from one in
// a form that its next restore cannot read back.
bool isWellFormedUtf8 (const char* text, int numBytes)
{
    const auto* bytes = reinterpret_cast<const juce::uint8*> (text);

    for (int i = 0; i < numBytes;)
    {
        const auto lead = bytes[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        int length = 0;
        juce::uint32 codePoint = 0, smallest = 0;

        if (lead >= 0xc2 && lead <= 0xdf)       { length = 2; codePoint = lead & 0x1fu; smallest = 0x80; }
        else if (lead >= 0xe0 && lead <= 0xef)  { length = 3; codePoint = lead & 0x0fu; smallest = 0x800; }
        else if (lead >= 0xf0 && lead <= 0xf4)  { length = 4; codePoint = lead & 0x07u; smallest = 0x10000; }
        else                                     return false;

        if (length > numBytes - i)
            return false;

        for (int k = 1; k < length; ++k)
        {
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;

            codePoint = (codePoint << 6) | (bytes[i + k] & 0x3fu);
        }

        if (codePoint < smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        i += length;
    }

    return true;
}

// The blob's text, as the framework's getXmlFromBinary reads it: nothing unless
// the blob is longer than its header, has the magic and a positive length; a
// length beyond the data is cut to the data. Bytes that are not UTF-8 give
// nothing either: the framework's XML parser steps over a malformed sequence
// by its lead byte alone and can read past the end of the text.
juce::String readBlobText (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != 0x21324356)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    const auto numBytes = juce::jmin (sizeInBytes - 8, length);

    if (! isWellFormedUtf8 (text, numBytes))
        return {};

    return juce::String::fromUTF8 (text, numBytes);
}

// The framework's parser accepts a document whose last closing tag is cut off
// ("...</PARAMETERS" or "<PARAMETERS/"), so a blob truncated there would pass
// for a whole one. Any other cut leaves an element open and fails to parse.
bool endsLikeAWholeDocument (const juce::String& text)
{
    return text.trimEnd().endsWithChar ('>');
}

// XML forbids an attribute twice in one element, but the framework's parser
// keeps both, the tree then reads the first and a later save writes the last:
// the state would not restore the same from its own blob. The names are
// compared sorted, so that an element with very many attributes costs
// n log n rather than n squared; pooled names are equal when their text is
// the same object.
bool holdsAPropertyTwice (const juce::ValueTree& tree, std::vector<const void*>& names)
{
    names.clear();

    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.push_back (tree.getPropertyName (i).getCharPointer().getAddress());

    std::sort (names.begin(), names.end());

    if (std::adjacent_find (names.begin(), names.end()) != names.end())
        return true;

    for (const auto& child : tree)
        if (holdsAPropertyTwice (child, names))
            return true;

    return false;
}

// The framework reads "nan" as a number and would pass it through the
// parameter's range unclamped. A NaN stands for no value, so the element loses
// its value and the parameter takes its default, as for an element without one.
void replaceNotANumberValues (juce::ValueTree& tree)
{
    for (auto child : tree)
        if (const auto* value = child.getPropertyPointer (valueProperty))
            if (std::isnan ((double) *value))
                child.removeProperty (valueProperty, nullptr);
}

// When the value-tree state takes a new tree, it gives each parameter that the
// tree does not name a fresh child without a value, and so its default. A
// parameter the blob does not mention keeps its value instead: it gets a child
// holding its current value, which the link then finds unchanged.
void keepUnnamedParameters (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& apvts)
{
    static const juce::Identifier paramType ("PARAM");

    for (const auto& spec : parameterSpecs())
    {
        if (tree.getChildWithProperty (idProperty, spec.id).isValid())
            continue;

        juce::ValueTree child (paramType);
        child.setProperty (idProperty, spec.id, nullptr);
        child.setProperty (valueProperty, apvts.getRawParameterValue (spec.id)->load(), nullptr);
        tree.appendChild (child, nullptr);
    }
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
    const auto text = readBlobText (data, sizeInBytes);

    if (text.isEmpty() || ! endsLikeAWholeDocument (text) || ! StateTextScan::isSafeToParse (text.toRawUTF8()))
        return;

    const auto xml = juce::parseXML (text);

    // Compared with the fixed type rather than the live tree's, which another
    // thread may be replacing; the comparison ignores case either way.
    if (xml == nullptr || ! xml->hasTagName (stateType))
        return;

    auto newState = juce::ValueTree::fromXml (*xml);

    std::vector<const void*> names;

    if (holdsAPropertyTwice (newState, names))
        return;

    replaceNotANumberValues (newState);
    keepUnnamedParameters (newState, apvts);
    apvts.replaceState (newState);
}
