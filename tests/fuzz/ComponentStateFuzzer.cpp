// Feeds arbitrary bytes to the built module's IComponent::setState, as a VST3
// host does when it loads a project (the framework's wrapper reads its
// private trailer off the end and hands the rest to the plug-in), through a
// stream that moves them as a host's may: whole or in pieces of any size,
// telling its size or not, or a size that overstates the data. It checks
// what any load must do, whatever the wrapper's and the plug-in's rules are,
// and whichever way the bytes arrive:
//  - nothing escapes it, and (with the sanitizers and libFuzzer's limits) it
//    neither crashes, hangs, has undefined behaviour nor takes a lot of memory;
//  - the plug-in's part restores exactly as it would alone: every parameter
//    and the plug-in's part of the next save are what another instance, from
//    the same starting state, gets from those bytes with no trailer. The part
//    is the bytes before the trailer, or all of them when the wrapper may
//    take the state as having none; either is accepted;
//  - Bypass stays as it was when the state has no trailer or a private tree
//    cut short, and takes the value of a trailer exactly as the wrapper
//    writes it; it is 0 or 1 in any case;
//  - every parameter is finite, in its range and on its step;
//  - what the instance then saves, written into a stream that takes it in
//    the same pieces, is reported as written, ends with the trailer the
//    wrapper writes for its Bypass, and restores in another instance, which
//    starts from other values and the other Bypass, to the same values and to
//    the bytes that instance saves whole.
// The instances start from settings away from the defaults (one with Bypass
// on, one with it off), so that "unchanged" differs from any default.
// Which bytes form a trailer, and whether a tree is cut short, is read by the
// layout the wrapper writes (PrivateTrailer), never by the wrapper's own
// reading; where the layout leaves room for either reading, both are accepted.

#include "HostedComponent.h"
#include "PrivateTrailer.h"
#include "processor/StateBlobText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
[[noreturn]] void fail (const std::string& what)
{
    std::cerr << "invariant broken: " << what << std::endl;
    std::abort();
}

// The plug-in's parameters in host order, as its table gives them.
struct ParameterRow
{
    const char* id;
    const char* name;
    float start, end, interval, skew, defaultValue;
};

constexpr ParameterRow parameterRows[] {
#define PLAUVIX_PARAMETER(id, name, start, end, interval, skew, defaultValue) { #id, name, start, end, interval, skew, defaultValue },
#include "processor/ParameterList.def"
#undef PLAUVIX_PARAMETER
};

constexpr int numRows = (int) std::size (parameterRows);

// The normalised value of a plain one, as the parameters' range maps it.
double toNormalised (const ParameterRow& row, double plain)
{
    const auto proportion = (plain - row.start) / ((double) row.end - row.start);
    return row.skew == 1.0f ? proportion : std::pow (proportion, (double) row.skew);
}

double toPlain (const ParameterRow& row, double normalised)
{
    const auto proportion = row.skew == 1.0f || normalised <= 0.0 ? normalised : std::exp (std::log (normalised) / row.skew);
    return row.start + ((double) row.end - row.start) * proportion;
}

// Where an instance is: every parameter's normalised value (the bypass
// parameter's among them) and the plug-in's part of its save, which is the
// save without the trailer that the wrapper writes for that Bypass.
struct Outcome
{
    std::vector<double> values;
    std::string save, pluginPart;
    bool bypass = false;
};

std::string describe (const std::vector<double>& values)
{
    std::string text;

    for (size_t i = 0; i < values.size(); ++i)
        text += (i < (size_t) numRows ? parameterRows[i].id : "bypass") + std::string ("=") + std::to_string (values[i]) + " ";

    return text;
}

// A blob holding the given text as the plug-in lays one out: magic, length
// (here counting the closing zero byte too), text, zero byte. It ends with a
// zero byte, so a wrapper never takes any of it for a trailer.
std::string blobHolding (std::string_view text)
{
    std::string blob ("VC2!");
    const auto length = (std::uint32_t) text.size() + 1;

    for (int i = 0; i < 4; ++i)
        blob += (char) (std::uint8_t) (length >> (8 * i));

    return blob + std::string (text) + '\0';
}

// The two starting settings, as blobs of the plug-in's: every parameter on a
// step, away from its default in the first, and different in the second.
std::string settingBlob (bool first)
{
    std::string text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMETERS>");

    for (int i = 0; i < numRows; ++i)
    {
        const auto& row = parameterRows[i];
        const auto numSteps = (long) std::floor (((double) row.end - row.start) / row.interval);
        const auto valueAt = [&] (long step) { return (float) (row.start + (double) step * row.interval); };
        auto step = (long) std::floor (std::fmod (0.37 * (i + 1), 1.0) * (double) numSteps);

        if (valueAt (step) == row.defaultValue)
            step = (step + 1) % (numSteps + 1);

        if (! first)
            step = (step + std::max (1L, (numSteps + 1) / 2)) % (numSteps + 1);

        char value[64];
        std::snprintf (value, sizeof (value), row.interval < 1.0f ? "%.2f" : "%.0f", (double) valueAt (step));
        text += std::string ("<PARAM id=\"") + row.id + "\" value=\"" + value + "\"/>";
    }

    return blobHolding (text + "</PARAMETERS>");
}

Steinberg::tresult setStateGuarded (HostedComponent& instance, const void* data, size_t size,
                                    const StreamBehaviour& stream = {})
{
    try
    {
        return instance.setState (data, size, stream);
    }
    catch (const std::exception& e)
    {
        fail (std::string ("IComponent::setState let an exception out: ") + e.what());
    }
    catch (...)
    {
        fail ("IComponent::setState let an exception out");
    }
}

Outcome observe (HostedComponent& instance, const StreamBehaviour& stream = {})
{
    Outcome outcome;

    for (int i = 0; i < instance.getNumParameters(); ++i)
        outcome.values.push_back (instance.getNormalised (i));

    try
    {
        const auto save = instance.getState (stream);

        if (save.result != Steinberg::kResultOk)
            fail ("IComponent::getState did not write the state into a stream that takes " + stream.describe());

        outcome.save = save.bytes;
    }
    catch (...)
    {
        fail ("IComponent::getState let an exception out");
    }

    const auto bypassValue = outcome.values[(size_t) instance.getBypassIndex()];

    if (bypassValue != 0.0 && bypassValue != 1.0)
        fail ("Bypass is " + std::to_string (bypassValue));

    outcome.bypass = bypassValue == 1.0;
    const auto trailer = privatetrailer::write (outcome.bypass);

    if (outcome.save.size() < trailer.size() || outcome.save.compare (outcome.save.size() - trailer.size(), trailer.size(), trailer) != 0)
        fail (std::string ("the save does not end with the wrapper's trailer for Bypass ") + (outcome.bypass ? "on" : "off"));

    outcome.pluginPart = outcome.save.substr (0, outcome.save.size() - trailer.size());
    return outcome;
}

void checkLegal (const Outcome& outcome)
{
    for (int i = 0; i < numRows; ++i)
    {
        const auto& row = parameterRows[i];
        const auto value = outcome.values[(size_t) i];

        if (! std::isfinite (value) || value < 0.0 || value > 1.0)
            fail (std::string (row.id) + " is " + std::to_string (value) + " normalised");

        // The step nearest to the value, mapped back: a value on its step
        // lies within the normalised values' own precision of it.
        const auto plain = toPlain (row, value);
        const auto nearestStep = std::min ((double) row.end, row.start + std::round ((plain - row.start) / row.interval) * row.interval);

        if (std::abs (toNormalised (row, nearestStep) - value) > 1.0e-6)
            fail (std::string (row.id) + " is off its step: " + std::to_string (plain));
    }
}

bool sameParameters (const Outcome& a, const Outcome& b, int bypassIndex)
{
    for (size_t i = 0; i < a.values.size(); ++i)
        if ((int) i != bypassIndex && a.values[i] != b.values[i])
            return false;

    return true;
}

// Results of the instances' deterministic work, kept for the inputs that
// repeat it (most inputs change a part that the other half of the work does
// not see), and dropped all at once when they grow large.
template <typename Value>
class BoundedCache
{
public:
    const Value* find (const std::string& key) const
    {
        const auto found = entries.find (key);
        return found == entries.end() ? nullptr : &found->second;
    }

    const Value& add (std::string key, Value value)
    {
        if (entries.size() >= 1024 || keyBytes > ((size_t) 64 << 20))
        {
            entries.clear();
            keyBytes = 0;
        }

        keyBytes += key.size();
        return entries.emplace (std::move (key), std::move (value)).first->second;
    }

private:
    std::unordered_map<std::string, Value> entries;
    size_t keyBytes = 0;
};

// Three instances serve every input: the target takes it, the reference
// shows what the plug-in's part does alone, the check restores the target's
// save. They live until the process ends (see LLVMFuzzerInitialize).
struct Instances
{
    Vst3Module module { PLAUVIX_VST3_PATH };
    HostedComponent target { module }, reference { module }, check { module };
    int bypassIndex = target.getBypassIndex();

    // The two starting states, as component states the wrapper wrote, and
    // where they leave an instance. The first has Bypass on.
    std::string startStates[2];
    Outcome startOutcomes[2];

    BoundedCache<Outcome> aloneOutcomes;
    BoundedCache<bool> checkedSaves;

    Instances()
    {
        if (target.getNumParameters() != numRows + 1 || bypassIndex != numRows)
            fail ("the module's parameters are not the table's, with bypass last");

        for (int i = 0; i < numRows; ++i)
        {
            const auto& title = target.getInfo (i).title;
            const std::string name (parameterRows[i].name);

            for (size_t c = 0; c <= name.size(); ++c)
                if (title[c] != (c < name.size() ? (Steinberg::char16) name[c] : 0))
                    fail (std::string ("parameter ") + std::to_string (i) + " is not " + name);
        }

        for (int s = 0; s < 2; ++s)
        {
            // The trailer as the fuzzer writes it must be taken as the
            // wrapper's own: the starting state's save is then what the
            // wrapper writes, and the one after restoring it the same.
            const auto blob = settingBlob (s == 0);
            const auto written = blob + privatetrailer::write (s == 0);
            setStateGuarded (target, written.data(), written.size());
            startOutcomes[s] = observe (target);
            startStates[s] = startOutcomes[s].save;

            if (startOutcomes[s].bypass != (s == 0))
                fail ("a trailer as the wrapper writes it does not set Bypass");

            setStateGuarded (check, startStates[s].data(), startStates[s].size());

            if (observe (check).save != startStates[s])
                fail ("a starting state does not restore to its own save");
        }

        for (int i = 0; i < numRows; ++i)
            if (startOutcomes[0].values[(size_t) i] == startOutcomes[1].values[(size_t) i])
                fail (std::string ("both starting states give ") + parameterRows[i].id + " the same value");
    }

    // What the plug-in's part of a state, as the plug-in reads it (its blob's
    // text), does alone to an instance at the given starting state.
    const Outcome& alone (int start, const std::uint8_t* data, size_t size)
    {
        const auto text = StateBlobText::find (data, size);

        if (! text.has_value())
            return startOutcomes[start];

        auto key = std::to_string (start) + std::string (*text);

        if (const auto* known = aloneOutcomes.find (key))
            return *known;

        setStateGuarded (reference, startStates[start].data(), startStates[start].size());
        const auto blob = blobHolding (*text);
        setStateGuarded (reference, blob.data(), blob.size());
        return aloneOutcomes.add (std::move (key), observe (reference));
    }
};

Instances* instances = nullptr;

std::uint32_t hashOf (const std::uint8_t* data, size_t size)
{
    std::uint32_t hash = 2166136261u;

    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;

    return hash;
}

// How the host's stream moves an input, from its hash, so that a reproducer
// runs the same way again: whole, in pieces of one size or of sizes that vary
// from call to call (from one byte to beyond the wrapper's own blocks), with
// a size or without, the size exact, overstated, or so large that the wrapper
// reads block by block. A stream that does not tell how many bytes a call
// moved gives and takes them whole, as one that told nothing could not be
// read otherwise.
StreamBehaviour streamFor (std::uint32_t hash, size_t size)
{
    const size_t mostPieces[] { 0, 0, 1, 2, 3, 7, 64, 1000, 4095, 4096, 4097, 65536, size > 1 ? size - 1 : 1 };
    const size_t overstatements[] { 0, 0, 0, 1, 7, 4096, (size_t) 1 << 20, (size_t) 100 << 20 };

    StreamBehaviour stream;
    stream.sizeable = (hash & 2) != 0;
    stream.maxPiece = mostPieces[(hash >> 2) % std::size (mostPieces)];
    stream.pieceSeed = (hash & 0x80) != 0 ? (hash >> 8) | 1 : 0;
    stream.sizeOverstatedBy = overstatements[(hash >> 12) % std::size (overstatements)];
    stream.reportsCounts = ! (stream.maxPiece == 0 && stream.sizeable && stream.sizeOverstatedBy == 0 && (hash & 0x8000) != 0);
    return stream;
}

int testOneInput (const std::uint8_t* data, size_t size);
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The process takes the locale its environment names, as a host does;
    // scripts/fuzz-and-tsan.sh runs it under C and under C.UTF-8.
    const auto* locale = std::setlocale (LC_ALL, "");
    std::cerr << "fuzzer locale: " << (locale != nullptr ? locale : "(not available, C)") << std::endl;

    // The module, its instances and its own message thread stay up until the
    // process ends, as in a host that never unloads it.
    instances = new Instances();

    // Whatever the module or this program sets up on first use is set up
    // here, before libFuzzer times any input: each starting state goes
    // through the whole of a run once.
    for (const auto& state : instances->startStates)
        testOneInput (reinterpret_cast<const std::uint8_t*> (state.data()), state.size());

    return 0;
}

extern "C" size_t LLVMFuzzerMutate (std::uint8_t* data, size_t size, size_t maxSize);

// libFuzzer's own mutations, after which some states get sizes that agree
// with their bytes again, as the wrapper's and the plug-in's writers make
// them: otherwise nearly every change inside the private tree or the blob
// would leave a size that no longer fits, and the readers behind it would
// rarely see a tree that is not cut short.
//  - the trailer's size, when the state ends with the identifier: it spans
//    from the first "JUCEPrivateData" type string (the tree's start) to the
//    size field;
//  - the blob's length field, when the state starts with the blob's magic:
//    it spans the text up to its first zero byte.
extern "C" size_t LLVMFuzzerCustomMutator (std::uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    size = LLVMFuzzerMutate (data, size, maxSize);
    const std::string_view bytes (reinterpret_cast<const char*> (data), size);
    const auto tail = privatetrailer::identifier.size() + 8;

    if ((seed & 1) != 0 && size > tail && bytes.substr (size - privatetrailer::identifier.size()) == privatetrailer::identifier)
    {
        const auto treeStart = bytes.find (std::string (privatetrailer::identifier) + '\0');

        if (treeStart != std::string_view::npos && treeStart >= 8 && treeStart <= size - tail)
        {
            const auto treeSize = (std::uint64_t) (size - tail - treeStart);

            for (size_t i = 0; i < 8; ++i)
                data[size - tail + i] = (std::uint8_t) (treeSize >> (8 * i));
        }
    }

    if ((seed & 2) != 0 && size > StateBlobText::headerSize && bytes.substr (0, 4) == "VC2!")
    {
        const auto zero = bytes.find ('\0', StateBlobText::headerSize);
        const auto length = (std::uint32_t) ((zero == std::string_view::npos ? size : zero) - StateBlobText::headerSize);

        for (size_t i = 0; i < 4; ++i)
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
    auto& all = *instances;

    // Where a trailer that fits puts its tree, and what the tree is by the
    // layout the wrapper writes.
    const auto placement = privatetrailer::place (data, size);
    const auto tree = placement.has_value() ? privatetrailer::classify (data + placement->treeStart, placement->treeSize)
                                            : privatetrailer::Tree::other;
    const auto written = tree == privatetrailer::Tree::writtenBypassOn || tree == privatetrailer::Tree::writtenBypassOff;

    // The starting state and the stream's behaviour follow from the input,
    // so that a reproducer runs the same way again. A trailer as the wrapper
    // writes it meets the other Bypass, so that taking it shows.
    const auto hash = hashOf (data, size);
    const auto start = written ? (tree == privatetrailer::Tree::writtenBypassOn ? 1 : 0) : (int) (hash & 1);
    const auto stream = streamFor (hash, size);
    const auto& before = all.startOutcomes[start];

    auto& target = all.target;
    setStateGuarded (target, all.startStates[start].data(), all.startStates[start].size());
    setStateGuarded (target, data, size, stream);
    const auto after = observe (target, stream);
    checkLegal (after);

    // The plug-in's part: all the bytes, or those before a trailer that fits.
    const auto& whole = all.alone (start, data, size);
    const auto matches = [&] (const Outcome& alone)
    {
        return sameParameters (after, alone, all.bypassIndex) && after.pluginPart == alone.pluginPart;
    };

    if (! matches (whole) && ! (placement.has_value() && matches (all.alone (start, data, placement->zerosStart))))
        fail ("the plug-in's part, given " + stream.describe() + ", restores differently than alone:\n"
              + describe (after.values) + "\ninstead of\n" + describe (whole.values));

    if ((! placement.has_value() || tree == privatetrailer::Tree::cutShort) && after.bypass != before.bypass)
        fail (placement.has_value() ? "a private tree cut short changed Bypass" : "a state without a trailer changed Bypass");

    if (written && std::all_of (data + placement->zerosStart, data + placement->treeStart, [] (auto byte) { return byte == 0; })
        && after.bypass != (tree == privatetrailer::Tree::writtenBypassOn))
        fail ("a trailer as the wrapper writes it did not set Bypass");

    // The save, restored by another instance from the other starting state,
    // given whole: how the stream moves bytes is the target's to show, and a
    // save checked once need not be checked again for every way it came.
    auto checkKey = std::to_string (start) + after.save;

    if (all.checkedSaves.find (checkKey) != nullptr)
        return 0;

    auto& check = all.check;
    setStateGuarded (check, all.startStates[1 - start].data(), all.startStates[1 - start].size());
    setStateGuarded (check, after.save.data(), after.save.size());
    const auto restored = observe (check);

    if (restored.values != after.values)
        fail ("the save restores differently in another instance:\n" + describe (restored.values) + "\ninstead of\n"
              + describe (after.values));

    if (restored.save != after.save)
        fail ("the save, restored in another instance, saves differently");

    all.checkedSaves.add (std::move (checkKey), true);
    return 0;
}
} // namespace
