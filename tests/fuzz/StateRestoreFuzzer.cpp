// Feeds arbitrary bytes to setStateInformation and checks what any restore
// must do, whatever the reader's rules are:
//  - nothing escapes it, and (with the sanitizers and libFuzzer's limits) it
//    neither crashes, hangs, has undefined behaviour nor takes a lot of memory;
//  - a blob it refuses changes nothing: no value, no snapshot entry, not a
//    byte of the next save, no notification;
//  - a blob it takes leaves every parameter finite, in its range and on its
//    step, moves only the parameters the blob names, lets the snapshot follow,
//    and leaves a state whose save another instance restores to the same
//    values and saves to the same bytes, and whose save the reader's limits
//    allow whatever values the parameters take later (each at the value its
//    range holds whose text is the longest).
// Whether a blob was taken is seen on the processor (its parameter tree was
// replaced), and compared with what the restore's own reader makes of it.
// The fuzzer has no rules of its own about what a blob may hold: a copy of
// the reader's rules would share its blind spots.

#include "support/SavedValueTexts.h"
#include "support/StateBlobs.h"
#include "processor/StateBlobText.h"
#include "processor/ValueTreeReader.h"
#include "processor/XmlDocumentReader.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{
[[noreturn]] void fail (const juce::String& what)
{
    std::cerr << "invariant broken: " << what << std::endl;
    std::abort();
}

// Which parameters a tree may move: any child holding their id, whatever its
// tag. This errs on the generous side (an id the restore would not take as a
// name still counts), so it never blames the restore for a change it may make.
std::vector<bool> namedBy (const juce::ValueTree& tree)
{
    std::vector<bool> named ((size_t) numParameters, false);

    for (int i = 0; i < numParameters; ++i)
        named[(size_t) i] = tree.getChildWithProperty ("id", parameterSpecs()[(size_t) i].id).isValid();

    return named;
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

// What a saved text holds, measured while the restore's reader reads it
// without limits: a save that a restore then refuses for its size, depth or
// names is a state the plug-in cannot get back.
struct Measure : XmlDocumentReader::Builder
{
    int depth = 0, deepest = 0, mostAttributes = 0;
    std::unordered_set<std::string> names;

    bool startElement (const char* name, const char** attributes) override
    {
        deepest = std::max (deepest, ++depth);
        names.insert (name);
        int numAttributes = 0;

        for (auto** a = attributes; *a != nullptr; a += 2, ++numAttributes)
            names.insert (*a);

        mostAttributes = std::max (mostAttributes, numAttributes);
        return true;
    }

    bool endElement() override
    {
        --depth;
        return true;
    }
};

void checkSaveWithinLimits (const juce::MemoryBlock& saved)
{
    const XmlDocumentReader::Limits limits;
    const auto text = StateBlobText::find (saved.getData(), saved.getSize());

    if (! text.has_value())
        fail ("the save has no XML text");

    if (text->size() > limits.maxTextBytes)
        fail ("the save holds " + juce::String ((juce::int64) text->size()) + " bytes of text");

    XmlDocumentReader::Limits none;
    none.maxTextBytes = std::numeric_limits<size_t>::max();
    none.maxDepth = none.maxDistinctNames = none.maxAttributesPerElement = std::numeric_limits<int>::max();
    Measure measure;

    if (! XmlDocumentReader::read (*text, measure, none))
        fail ("the save is not well-formed XML");

    if (measure.deepest > limits.maxDepth)
        fail ("the save nests " + juce::String (measure.deepest) + " elements deep");

    if (measure.names.size() > (size_t) limits.maxDistinctNames)
        fail ("the save uses " + juce::String ((int) measure.names.size()) + " distinct names");

    if (measure.mostAttributes > limits.maxAttributesPerElement)
        fail ("an element of the save holds " + juce::String (measure.mostAttributes) + " attributes");
}

// Restores and turns anything that escapes into a finding: a host's wrapper
// would not expect it either.
void restoreGuarded (QBPlauvixAudioProcessor& processor, const void* data, size_t size)
{
    try
    {
        processor.setStateInformation (data, (int) std::min (size, (size_t) std::numeric_limits<int>::max()));
    }
    catch (const std::exception& e)
    {
        fail (juce::String ("setStateInformation let an exception out: ") + e.what());
    }
    catch (...)
    {
        fail ("setStateInformation let an exception out");
    }
}

// Whether the last restore took its blob: the value-tree state then holds
// another tree (the handle compares by identity).
bool replacedItsTree (QBPlauvixAudioProcessor& processor, const juce::ValueTree& before)
{
    return processor.getValueTreeState().state != before;
}

// Two instances serve every input, for speed: one takes the input, the other
// checks that what the first saves afterwards restores the same. They live
// until the process ends (see LLVMFuzzerInitialize).
struct Instances
{
    QBPlauvixAudioProcessor target, check;
    juce::MemoryBlock startingState;  // names every parameter, away from its default
    juce::MemoryBlock otherState;     // the same, with other values

    Instances()
    {
        QBPlauvixAudioProcessor unusual;
        stateblobs::setAwayFromDefaults (unusual, 5);
        startingState = stateblobs::save (unusual);
        stateblobs::setAwayFromDefaults (unusual, 6);
        otherState = stateblobs::save (unusual);
    }
};

Instances* instances = nullptr;

int testOneInput (const std::uint8_t* data, size_t size);

// The framework's own comparison hands memcmp a null pointer for an empty
// block, which is undefined; saves are compared here without it.
bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a.getSize() == b.getSize() && (a.getSize() == 0 || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The process takes the locale its environment names, as a host does:
    // nothing in the framework sets it for good (it only borrows the
    // environment's for a moment), and the restore must read the same in every
    // locale. scripts/fuzz-and-tsan.sh runs it under C and under C.UTF-8.
    const auto* locale = std::setlocale (LC_ALL, "");
    std::cerr << "fuzzer locale: " << (locale != nullptr ? locale : "(not available, C)") << std::endl;

    // The value-tree state's timer needs the message manager. It and the
    // instances stay up until the process ends: libFuzzer leaves through
    // exit(), after the framework's own statics that a shutdown would touch
    // are already gone.
    juce::initialiseJuce_GUI();
    instances = new Instances();

    // Whatever this program or the plug-in sets up on first use (the longest
    // value text of every parameter's every step among it) is set up here,
    // before libFuzzer times any input: a state that names every parameter
    // goes through the whole of a run once.
    testOneInput (static_cast<const std::uint8_t*> (instances->otherState.getData()), instances->otherState.getSize());
    return 0;
}

extern "C" size_t LLVMFuzzerMutate (std::uint8_t* data, size_t size, size_t maxSize);

// libFuzzer's own mutations, after which half of the blobs that start with
// the magic get a length field that spans the whole rest of the blob, as a
// save's does. Otherwise a length copied from a seed would cut off every
// insertion beyond its text's end, and every text made longer would lose its
// closing tag.
extern "C" size_t LLVMFuzzerCustomMutator (std::uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    size = LLVMFuzzerMutate (data, size, maxSize);

    if ((seed & 1) != 0 && size > StateBlobText::headerSize && size - StateBlobText::headerSize <= 0x7fffffffu
        && ((std::uint32_t) data[0] | (std::uint32_t) data[1] << 8 | (std::uint32_t) data[2] << 16
            | (std::uint32_t) data[3] << 24) == StateBlobText::magic)
    {
        const auto length = (std::uint32_t) (size - StateBlobText::headerSize);

        for (int i = 0; i < 4; ++i)
            data[4 + i] = (std::uint8_t) (length >> (8 * i));
    }

    return size;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    return testOneInput (data, size);
}

namespace
{
int testOneInput (const std::uint8_t* data, size_t size)
{
    // The framework's pool of names sweeps out unused ones only every 30 s;
    // at this rate of restores, names of up to -max_len bytes each would pile
    // up far beyond libFuzzer's memory limit in that time.
    juce::StringPool::getGlobalPool().garbageCollect();

    // The starting state names every parameter and replaces the whole tree, so
    // each input starts from the same state whatever came before.
    auto& processor = instances->target;
    auto& apvts = processor.getValueTreeState();
    stateblobs::restore (processor, instances->startingState);

    const auto valuesBefore = stateblobs::rawValues (apvts);
    const auto snapshotBefore = stateblobs::snapshotValues (processor);
    const auto treeBefore = apvts.state;

    // What the restore's own reader makes of the blob's text: a tree it
    // refuses must leave the processor as it was.
    const auto text = StateBlobText::find (data, size);
    const auto readTree = text.has_value() ? ValueTreeReader::read (*text) : juce::ValueTree();
    const auto isOwnType = readTree.isValid() && readTree.getType().toString().equalsIgnoreCase (treeBefore.getType().toString());

    bool taken = false;

    {
        stateblobs::NotificationCounter notifications (processor);
        restoreGuarded (processor, data, size);
        taken = replacedItsTree (processor, treeBefore);

        if (taken && ! isOwnType)
            fail (readTree.isValid() ? "a tree of another type replaced the state" : "a blob the reader refuses replaced the state");

        // The other way round is no fault: a blob the reader takes is still
        // refused when the state it would leave saves as a blob that the
        // reader refuses (a save outgrows its blob), and the unit tests hold
        // the restore to the blobs it must take.
        if (! taken)
        {
            if (notifications.getTotal() != 0)
                fail ("a refused blob notified changes");

            if (stateblobs::rawValues (apvts) != valuesBefore)
                fail ("a refused blob changed parameters");

            if (stateblobs::snapshotValues (processor) != snapshotBefore)
                fail ("a refused blob changed the snapshot");

            // The starting state, restored, saves as it was saved (or every
            // refused blob fails here).
            if (stateblobs::save (processor) != instances->startingState)
                fail ("a refused blob changed the state tree");

            return 0;
        }
    }

    checkInRangeAndOnStep (processor);

    const auto named = namedBy (readTree);
    const auto valuesAfter = stateblobs::rawValues (apvts);

    for (size_t i = 0; i < valuesAfter.size(); ++i)
        if (! named[i] && valuesAfter[i] != valuesBefore[i])
            fail (parameterSpecs()[i].id + " changed though the blob does not name it");

    if (stateblobs::snapshotValues (processor) != valuesAfter)
        fail ("the snapshot does not follow the parameters");

    const auto saved = stateblobs::save (processor);

    // The checking instance starts from other values, so that its save shows
    // what the saved text sets on its own, not only where it agrees with what
    // the instance already had.
    auto& check = instances->check;
    stateblobs::restore (check, instances->otherState);
    const auto checkTreeBefore = check.getValueTreeState().state;
    restoreGuarded (check, saved.getData(), saved.getSize());

    if (! replacedItsTree (check, checkTreeBefore))
        fail ("the state saved after the restore is refused by another instance");

    const auto valuesRestored = stateblobs::rawValues (check.getValueTreeState());

    for (size_t i = 0; i < valuesAfter.size(); ++i)
        if (valuesRestored[i] != valuesAfter[i])
            fail ("the state saved after the restore gives " + parameterSpecs()[i].id + " "
                  + juce::String (valuesRestored[i]) + " instead of " + juce::String (valuesAfter[i]));

    const auto savedAgain = stateblobs::save (check);

    if (! sameBytes (savedAgain, saved))
        fail ("the state saved after the restore saves differently once restored:\n"
              + stateblobs::textOf (saved).substring (0, 4000) + "\nthen\n" + stateblobs::textOf (savedAgain).substring (0, 4000));

    // The values whose text is the longest make the longest save the state
    // can come to; it must still be one that a restore takes.
    savedvaluetexts::moveToLongestValueTexts (apvts);
    checkSaveWithinLimits (stateblobs::save (processor));
    return 0;
}
} // namespace
