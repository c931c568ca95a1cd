// Feeds arbitrary bytes to setStateInformation and checks what a restore may
// and may not do: a blob it refuses changes nothing at all and notifies
// nothing; a blob it takes leaves every parameter finite, in its range and on
// its step, moves only the parameters the blob names, lets the snapshot
// follow, and saves a state that restores to the same values.

#include "support/StateBlobs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

// Whether any element has an attribute twice, counting "base64:x" as "x"
// when its value reads as a block ("SIZE.DATA", so one with a '.'), as the
// value tree made from it would.
bool repeatsAnAttribute (const juce::XmlElement& element)
{
    std::set<juce::String> names;

    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto& name = element.getAttributeName (i);
        const auto isBlock = name.startsWith ("base64:") && element.getAttributeValue (i).containsChar ('.');

        if (! names.insert (isBlock ? name.substring (7) : name).second)
            return true;
    }

    for (auto* child : element.getChildIterator())
        if (repeatsAnAttribute (*child))
            return true;

    return false;
}

// Well-formed UTF-8 as the Unicode standard tabulates it (lead byte, then the
// allowed range of each following byte), written apart from the processor's
// own check. Parsing anything else here would also let JUCE's shared pool of
// names hold a name the plug-in itself never reads.
bool isWellFormedUtf8 (const std::uint8_t* bytes, int numBytes)
{
    struct Row { std::uint8_t leadLow, leadHigh, secondLow, secondHigh; int length; };
    static constexpr Row rows[] = { { 0x00, 0x7f, 0x00, 0x00, 1 }, { 0xc2, 0xdf, 0x80, 0xbf, 2 },
                                    { 0xe0, 0xe0, 0xa0, 0xbf, 3 }, { 0xe1, 0xec, 0x80, 0xbf, 3 },
                                    { 0xed, 0xed, 0x80, 0x9f, 3 }, { 0xee, 0xef, 0x80, 0xbf, 3 },
                                    { 0xf0, 0xf0, 0x90, 0xbf, 4 }, { 0xf1, 0xf3, 0x80, 0xbf, 4 },
                                    { 0xf4, 0xf4, 0x80, 0x8f, 4 } };

    for (int i = 0; i < numBytes;)
    {
        const Row* row = nullptr;

        for (const auto& r : rows)
            if (bytes[i] >= r.leadLow && bytes[i] <= r.leadHigh)
                row = &r;

        if (row == nullptr || i + row->length > numBytes)
            return false;

        if (row->length > 1 && (bytes[i + 1] < row->secondLow || bytes[i + 1] > row->secondHigh))
            return false;

        for (int k = 2; k < row->length; ++k)
            if (bytes[i + k] < 0x80 || bytes[i + k] > 0xbf)
                return false;

        i += row->length;
    }

    return true;
}

constexpr int deepestNesting = 16;
constexpr size_t mostNames = 4096;

bool isSpace (char c)   { return c == ' ' || (c >= 9 && c <= 13); }

bool isNameChar (char c)
{
    return (unsigned char) c >= 0x80 || std::isalnum ((unsigned char) c) != 0
        || (c != 0 && std::strchr ("_-:.", c) != nullptr);
}

// Whether a "base64:" attribute's raw value is one the restore lets through.
// The value tree reads it as a block ("SIZE.DATA") when what the parser makes
// of it holds a '.': then it must be written without references and ask for
// no more bytes than DATA's characters carry (six bits each). References are
// first replaced by what they stand for as far as a '.' goes; a numeric one
// of a form the parser reads its own way refuses the blob.
bool blockFitsItsData (const std::string& value)
{
    std::string shadow;
    bool anyReference = false;

    for (size_t i = 0; i < value.size(); ++i)
    {
        if (value[i] != '&')
        {
            shadow += value[i];
            continue;
        }

        const auto semicolon = value.find (';', i);
        const auto name = value.substr (i + 1, semicolon - i - 1);
        anyReference = true;
        i = semicolon;

        if (name[0] != '#')
        {
            shadow += name.find ('.') == std::string::npos ? 'r' : '.';
            continue;
        }

        const auto hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        const auto digits = name.substr (hex ? 2 : 1);

        if (digits.empty() || digits.size() > (hex ? 8u : 12u)
            || digits.find_first_not_of (hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
            return false;

        shadow += (std::uint32_t) std::stoull (digits, nullptr, hex ? 16 : 10) == '.' ? '.' : 'r';
    }

    const auto dot = shadow.find ('.');

    if (dot == std::string::npos)
        return true;

    if (anyReference)
        return false;

    auto size = value.substr (0, dot);

    if (! std::all_of (size.begin(), size.end(), [] (char c) { return c >= '0' && c <= '9'; }))
        return false;

    size.erase (0, std::min (size.find_first_not_of ('0'), size.size()));
    const auto capacity = (value.size() - dot - 1) * 6 / 8;
    return size.size() <= 15 && (size.empty() ? 0 : std::stoull (size)) <= capacity;
}

// The shapes a restore must refuse before the framework's parser sees them,
// decided apart from the processor's own scan, as a state machine over the
// characters up to the first zero: nesting deeper than the bound, an
// instruction after the opening one, a document type, an '&' that starts no
// reference, a block attribute larger than its data, too many names. What
// comes after the root is never parsed and so never looked at.
bool isSafeForTheParser (const std::string& text)
{
    enum class At { start, instruction, prolog, tagName, inTag, attributeName, beforeEquals, afterEquals, value,
                    content, endTag, comment, cdata };

    std::set<std::string> names { "PARAM", "id", "value" };
    At at = At::start, afterComment = At::prolog;
    int open = 0;
    size_t i = 0, nameStart = 0, valueStart = 0;
    char quote = 0;
    bool isBlock = false;

    const auto sees = [&] (const char* s) { return text.compare (i, std::strlen (s), s) == 0; };
    const auto enterComment = [&] (At returnTo) { afterComment = returnTo; at = At::comment; i += 4; };

    const auto nameEnds = [&]
    {
        names.insert (text.substr (nameStart, i - nameStart));
        return names.size() <= mostNames;
    };

    // At an '&': past "&" name-or-'#' characters ";", or false.
    const auto skipReference = [&]
    {
        auto end = i + 1;

        while (end < text.size() && (isNameChar (text[end]) || text[end] == '#'))
            ++end;

        if (end == i + 1 || end >= text.size() || text[end] != ';')
            return false;

        i = end + 1;
        return true;
    };

    // At a '<' that opens a tag.
    const auto startTag = [&]
    {
        if (open + 1 > deepestNesting || i + 1 >= text.size() || ! isNameChar (text[i + 1]))
            return false;

        nameStart = ++i;
        at = At::tagName;
        return true;
    };

    while (i < text.size())
    {
        const auto c = text[i];

        switch (at)
        {
            case At::start:
                if (isSpace (c))            ++i;
                else if (sees ("<?"))       { at = At::instruction; i += 2; }
                else                        at = At::prolog;
                break;

            case At::instruction:
                if (sees ("?>"))            { at = At::prolog; i += 2; }
                else                        ++i;
                break;

            case At::prolog:
                if (isSpace (c))            ++i;
                else if (sees ("<!--"))     enterComment (At::prolog);
                else if (c != '<' || ! startTag())
                    return false;
                break;

            case At::tagName:
                if (isNameChar (c))         ++i;
                else if (! nameEnds())      return false;
                else                        at = At::inTag;
                break;

            case At::inTag:
                if (isSpace (c))            ++i;
                else if (sees ("<!--"))     enterComment (At::inTag);
                else if (sees ("/>"))
                {
                    i += 2;

                    if (open == 0)
                        return true;

                    at = At::content;
                }
                else if (c == '>')          { ++i; ++open; at = At::content; }
                else if (isNameChar (c))    { nameStart = i; at = At::attributeName; }
                else                        return false;
                break;

            case At::attributeName:
                if (isNameChar (c))         ++i;
                else if (! nameEnds())      return false;
                else
                {
                    isBlock = text.compare (nameStart, 7, "base64:") == 0 && i - nameStart >= 7;
                    at = At::beforeEquals;
                }
                break;

            case At::beforeEquals:
            case At::afterEquals:
                if (isSpace (c))            ++i;
                else if (sees ("<!--"))     enterComment (at);
                else if (at == At::beforeEquals && c == '=')              { ++i; at = At::afterEquals; }
                else if (at == At::afterEquals && (c == '"' || c == '\''))  { quote = c; valueStart = ++i; at = At::value; }
                else                        return false;
                break;

            case At::value:
                if (c == quote)
                {
                    if (isBlock && ! blockFitsItsData (text.substr (valueStart, i - valueStart)))
                        return false;

                    ++i;
                    at = At::inTag;
                }
                else if (c != '&')          ++i;
                else if (! skipReference()) return false;
                break;

            case At::content:
                if (c == '&')               { if (! skipReference()) return false; }
                else if (c != '<')          ++i;
                else if (sees ("</"))       { at = At::endTag; i += 2; }
                else if (sees ("<!--"))     enterComment (At::content);
                else if (sees ("<![CDATA[")) { at = At::cdata; i += 9; }
                else if (! startTag())      return false;
                break;

            case At::endTag:
                if (c == '>' && --open == 0)
                    return true;

                ++i;
                at = c == '>' ? At::content : At::endTag;
                break;

            case At::comment:
                if (sees ("-->"))           { at = afterComment; i += 3; }
                else                        ++i;
                break;

            case At::cdata:
                if (sees ("]]>"))           { at = At::content; i += 3; }
                else                        ++i;
                break;
        }
    }

    return false;
}

// How deep a parsed tree nests, counted without recursion.
int depthOf (const juce::XmlElement& root)
{
    int deepest = 0;
    std::vector<std::pair<const juce::XmlElement*, int>> toVisit { { &root, 1 } };

    while (! toVisit.empty())
    {
        const auto [element, depth] = toVisit.back();
        toVisit.pop_back();
        deepest = std::max (deepest, depth);

        for (auto* child : element->getChildIterator())
            toVisit.emplace_back (child, depth + 1);
    }

    return deepest;
}

// The tree the restore should take, decided apart from the processor's code
// path: header, length, UTF-8 text that ends its last tag, a shape the parser
// can be trusted with, XML, root name.
std::unique_ptr<juce::XmlElement> acceptedTree (const std::uint8_t* data, size_t size)
{
    if (size <= 8 || size > (size_t) std::numeric_limits<int>::max())
        return {};

    const auto magic = (std::uint32_t) data[0] | (std::uint32_t) data[1] << 8 | (std::uint32_t) data[2] << 16 | (std::uint32_t) data[3] << 24;
    const auto length = (std::int32_t) ((std::uint32_t) data[4] | (std::uint32_t) data[5] << 8 | (std::uint32_t) data[6] << 16 | (std::uint32_t) data[7] << 24);

    if (magic != 0x21324356 || length <= 0)
        return {};

    const auto* bytes = reinterpret_cast<const char*> (data) + 8;
    const auto numBytes = (int) std::min (size - 8, (size_t) length);

    if (! isWellFormedUtf8 (data + 8, numBytes))
        return {};

    const auto text = juce::String::fromUTF8 (bytes, numBytes);

    if (! text.trimEnd().endsWithChar ('>') || ! isSafeForTheParser (text.toStdString()))
        return {};

    auto xml = juce::parseXML (text);

    if (xml != nullptr && depthOf (*xml) > deepestNesting)
        fail ("a tree nested " + juce::String (depthOf (*xml)) + " deep passed for one the parser can take");

    return xml != nullptr && xml->getTagName().equalsIgnoreCase ("PARAMETERS") && ! repeatsAnAttribute (*xml) ? std::move (xml) : nullptr;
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

// Two instances serve every input, for speed: one takes the input, the other
// checks that what the first saves afterwards restores the same. They live
// until the process ends (see LLVMFuzzerInitialize).
struct Instances
{
    QBPlauvixAudioProcessor target, check;
    juce::MemoryBlock startingState;  // names every parameter, away from its default

    Instances()
    {
        QBPlauvixAudioProcessor unusual;
        stateblobs::setAwayFromDefaults (unusual, 5);
        startingState = stateblobs::save (unusual);
    }
};

Instances* instances = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The value-tree state's timer needs the message manager. It and the
    // instances stay up until the process ends: libFuzzer leaves through
    // exit(), after the framework's own statics that a shutdown would touch
    // are already gone.
    juce::initialiseJuce_GUI();
    instances = new Instances();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    // The framework's pool of names sweeps out unused ones only every 30 s;
    // at this rate of restores, names of up to -max_len bytes each would pile
    // up far beyond libFuzzer's memory limit in that time.
    juce::StringPool::getGlobalPool().garbageCollect();

    // The starting state names every parameter and replaces the whole tree, so
    // each input starts from the same state whatever came before.
    auto& processor = instances->target;
    stateblobs::restore (processor, instances->startingState);

    const auto valuesBefore = stateblobs::rawValues (processor.getValueTreeState());
    const auto blobBefore = stateblobs::save (processor);

    if (blobBefore != instances->startingState)
        fail ("the starting state did not restore as saved");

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

    stateblobs::restore (instances->check, stateblobs::save (processor));
    const auto valuesRestored = stateblobs::rawValues (instances->check.getValueTreeState());

    for (size_t i = 0; i < valuesAfter.size(); ++i)
        if (valuesRestored[i] != valuesAfter[i])
            fail ("the state saved after the restore gives " + parameterSpecs()[i].id + " "
                  + juce::String (valuesRestored[i]) + " instead of " + juce::String (valuesAfter[i]));

    return 0;
}
