#pragma once

#include "processor/PluginProcessor.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Builds, reads and compares state blobs and watches what a restore does.
namespace stateblobs
{
inline juce::MemoryBlock save (juce::AudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

inline void restore (juce::AudioProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}

// A blob laid out as the processor writes it: magic, length, text, zero byte.
// The text is taken as raw bytes, so it can hold sequences that are not
// UTF-8, and the length field can be given a value of its own.
inline juce::MemoryBlock makeRawBlob (const std::string& bytes, juce::int64 lengthField = -1)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) (lengthField < 0 ? (juce::int64) bytes.size() : lengthField));
    out.write (bytes.data(), bytes.size());
    out.writeByte (0);
    out.flush();
    return blob;
}

inline juce::MemoryBlock makeBlob (const juce::String& text, juce::int64 lengthField = -1)
{
    return makeRawBlob (text.toStdString(), lengthField);
}

inline juce::MemoryBlock makeBlobFromXml (const juce::String& elements)
{
    return makeBlob ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> " + elements);
}

inline std::string repeated (const std::string& piece, int times)
{
    std::string text;
    text.reserve (piece.size() * (size_t) times);

    for (int i = 0; i < times; ++i)
        text += piece;

    return text;
}

// Empty elements, each with a name of its own: the prefix and a number.
inline std::string elementsWithNames (int numNames, const std::string& prefix = "n")
{
    std::string elements;

    for (int i = 0; i < numNames; ++i)
        elements += "<" + prefix + std::to_string (i) + "/>";

    return elements;
}

// Empty elements "a" of up to 256 attributes, each attribute with a name of
// its own: the prefix and a number.
inline std::string attributesWithNames (int numNames, const std::string& prefix)
{
    std::string elements;

    for (int first = 0; first < numNames; first += 256)
    {
        elements += "<a";

        for (int i = first; i < std::min (numNames, first + 256); ++i)
            elements += " " + prefix + std::to_string (i) + "=\"\"";

        elements += "/>";
    }

    return elements;
}

// An element with the given head ("PARAM id=\"mix\"") and as many more
// attributes, each with a name of its own.
inline std::string elementWithAttributes (const std::string& head, int numAttributes)
{
    std::string element ("<" + head);

    for (int i = 0; i < numAttributes; ++i)
        element += " n" + std::to_string (i) + "=\"\"";

    return element + "/>";
}

// A blob that sets width and holds empty elements nested the given number of
// levels inside its root (so the deepest sits that many levels plus one down).
inline juce::MemoryBlock makeNestedBlob (int levelsInsideTheRoot)
{
    return makeRawBlob ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS><PARAM id=\"width\" value=\"20\"/>"
                        + repeated ("<a>", levelsInsideTheRoot) + repeated ("</a>", levelsInsideTheRoot) + "</PARAMETERS>");
}

// A state as a save writes it, one PARAM per parameter valued "0.0", whose
// root holds one attribute of 'x' that fills the text to the given size.
inline juce::MemoryBlock makeStateOfTextSize (size_t textBytes)
{
    std::string params;

    for (const auto& spec : parameterSpecs())
        params += "<PARAM id=\"" + spec.id.toStdString() + "\" value=\"0.0\"/>";

    const std::string head ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS x=\"");
    const std::string tail ("\">" + params + "</PARAMETERS>");
    return makeRawBlob (head + std::string (textBytes - head.size() - tail.size(), 'x') + tail);
}

// Whether the restore took the blob: the value-tree state then holds another tree.
inline bool takes (QBPlauvixAudioProcessor& processor, const juce::MemoryBlock& blob)
{
    const auto before = processor.getValueTreeState().state;
    restore (processor, blob);
    return processor.getValueTreeState().state != before;
}

// The text size of the largest state of makeStateOfTextSize's shape that a
// restore takes, found by halving the span between half a mebibyte, which a
// restore takes, and one byte more than the reader's megabyte, which it refuses.
inline size_t largestStateTextTaken()
{
    constexpr size_t mebibyte = size_t { 1 } << 20;
    QBPlauvixAudioProcessor processor;
    size_t taken = mebibyte / 2, refused = mebibyte + 1;

    while (refused - taken > 1)
    {
        const auto middle = taken + (refused - taken) / 2;
        (takes (processor, makeStateOfTextSize (middle)) ? taken : refused) = middle;
    }

    return taken;
}

// The XML text of a blob, between the length field and the final zero byte.
inline juce::String textOf (const juce::MemoryBlock& blob)
{
    if (blob.getSize() < 9)
        return {};

    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
}

inline std::vector<float> rawValues (juce::AudioProcessorValueTreeState& apvts)
{
    std::vector<float> values;

    for (const auto& spec : parameterSpecs())
        values.push_back (apvts.getRawParameterValue (spec.id)->load());

    return values;
}

inline std::vector<float> snapshotValues (const QBPlauvixAudioProcessor& processor)
{
    std::vector<float> values;

    for (int i = 0; i < numParameters; ++i)
        values.push_back (processor.getSnapshot().get (i));

    return values;
}

// Sets every parameter to a legal value away from its default, seeded.
inline void setAwayFromDefaults (QBPlauvixAudioProcessor& processor, juce::int64 seed)
{
    juce::Random random (seed);

    for (auto* parameter : processor.getParameters())
    {
        auto value = random.nextFloat();

        if (std::abs (value - parameter->getDefaultValue()) < 0.1f)
            value = parameter->getDefaultValue() < 0.5f ? 0.9f : 0.1f;

        parameter->setValueNotifyingHost (value);
    }
}

// Counts the notified value changes of every parameter while it lives.
class NotificationCounter : private juce::AudioProcessorParameter::Listener
{
public:
    explicit NotificationCounter (juce::AudioProcessor& processorToWatch)
        : processor (processorToWatch)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~NotificationCounter() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    int getTotal() const
    {
        int total = 0;

        for (const auto& entry : counts)
            total += entry.second;

        return total;
    }

    int getCount (int parameterIndex) const
    {
        const auto found = counts.find (parameterIndex);
        return found == counts.end() ? 0 : found->second;
    }

private:
    void parameterValueChanged (int parameterIndex, float) override   { ++counts[parameterIndex]; }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessor& processor;
    std::map<int, int> counts;
};
} // namespace stateblobs
