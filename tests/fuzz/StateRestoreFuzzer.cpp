// Feeds arbitrary bytes to setStateInformation and checks what a restore may
// and may not do: a blob it refuses changes nothing at all and notifies
// nothing; a blob it takes leaves every parameter finite, in its range and on
// its step, moves only the parameters the blob names, lets the snapshot
// follow, and saves a state that restores to the same values.

#include "support/StateBlobs.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>

namespace
{
[[noreturn]] void fail (const juce::String& what)
{
    std::cerr << "invariant broken: " << what << std::endl;
    std::abort();
}

// Which parameters a tree names: any child with their id, whatever its tag.
std::vector<bool> namedBy (const juce::ValueTree& tree)
{
    std::vector<bool> named ((size_t) numParameters, false);

    for (int i = 0; i < numParameters; ++i)
        named[(size_t) i] = tree.getChildWithProperty ("id", parameterSpecs()[(size_t) i].id).isValid();

    return named;
}

// The tree the restore should take, decided apart from the processor's code
// path: header, length, a text that ends its last tag, XML, root name.
std::unique_ptr<juce::XmlElement> acceptedTree (const std::uint8_t* data, size_t size)
{
    if (size <= 8 || size > (size_t) std::numeric_limits<int>::max())
        return {};

    const auto magic = (std::uint32_t) data[0] | (std::uint32_t) data[1] << 8 | (std::uint32_t) data[2] << 16 | (std::uint32_t) data[3] << 24;
    const auto length = (std::int32_t) ((std::uint32_t) data[4] | (std::uint32_t) data[5] << 8 | (std::uint32_t) data[6] << 16 | (std::uint32_t) data[7] << 24);

    if (magic != 0x21324356 || length <= 0)
        return {};

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data) + 8, (int) std::min (size - 8, (size_t) length));

    if (! text.trimEnd().endsWithChar ('>'))
        return {};

    auto xml = juce::parseXML (text);
    return xml != nullptr && xml->getTagName().equalsIgnoreCase ("PARAMETERS") ? std::move (xml) : nullptr;
}

void checkInRangeAndOnStep (QBPlauvixAudioProcessor& processor)
{
    for (const auto& spec : parameterSpecs())
    {
        const auto value = processor.getValueTreeState().getRawParameterValue (spec.id)->load();

        if (! std::isfinite (value) || value < spec.start || value > spec.end)
            fail (spec.id + " left its range: " + juce::String (value));

        const auto& range = processor.getValueTreeState().getParameter (spec.id)->getNormalisableRange();

        if (std::abs (range.snapToLegalValue (value) - value) > 1.0e-3f * spec.interval)
            fail (spec.id + " is off its step: " + juce::String (value));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The value-tree state's timer needs the message manager.
    static juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    QBPlauvixAudioProcessor processor;
    stateblobs::setAwayFromDefaults (processor, 5);

    const auto valuesBefore = stateblobs::rawValues (processor.getValueTreeState());
    const auto blobBefore = stateblobs::save (processor);
    const auto expectedTree = acceptedTree (data, size);

    {
        stateblobs::NotificationCounter notifications (processor);
        processor.setStateInformation (data, (int) size);

        if (expectedTree == nullptr)
        {
            if (notifications.getTotal() != 0)
                fail ("a refused blob notified changes");

            if (stateblobs::rawValues (processor.getValueTreeState()) != valuesBefore)
                fail ("a refused blob changed parameters");

            if (stateblobs::save (processor) != blobBefore)
                fail ("a refused blob changed the state tree");

            return 0;
        }
    }

    checkInRangeAndOnStep (processor);

    const auto named = namedBy (juce::ValueTree::fromXml (*expectedTree));
    const auto valuesAfter = stateblobs::rawValues (processor.getValueTreeState());

    for (size_t i = 0; i < valuesAfter.size(); ++i)
        if (! named[i] && valuesAfter[i] != valuesBefore[i])
            fail (parameterSpecs()[i].id + " changed though the blob does not name it");

    if (stateblobs::snapshotValues (processor) != valuesAfter)
        fail ("the snapshot does not follow the parameters");

    QBPlauvixAudioProcessor fresh;
    stateblobs::restore (fresh, stateblobs::save (processor));

    if (stateblobs::rawValues (fresh.getValueTreeState()) != valuesAfter)
        fail ("the state saved after the restore does not restore the same values");

    return 0;
}
