#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <string>

// VST3 component states as the framework's wrapper lays them out: the
// plug-in's own state, 8 zero bytes, a binary value tree (the wrapper's
// private data, holding Bypass), the tree's size as a little-endian uint64 and
// the 15 bytes "JUCEPrivateData". The trees and sizes can be given any bytes,
// so that the hostile ones can be built too.
namespace componentstates
{
// The private tree exactly as the wrapper writes it.
inline juce::MemoryBlock privateTree (const juce::var& bypass)
{
    juce::ValueTree tree ("JUCEPrivateData");
    tree.setProperty ("Bypass", bypass, nullptr);

    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

// A tree's bytes written by hand, in the order of ValueTree::writeToStream.
struct TreeBytes
{
    juce::MemoryBlock data;

    TreeBytes& name (const std::string& text)       { return write ([&] (auto& out) { out.write (text.c_str(), text.size() + 1); }); }
    TreeBytes& count (int n)                        { return write ([&] (auto& out) { out.writeCompressedInt (n); }); }
    TreeBytes& byte (int b)                         { return write ([&] (auto& out) { out.writeByte ((char) b); }); }
    TreeBytes& bytes (const std::string& raw)       { return write ([&] (auto& out) { out.write (raw.data(), raw.size()); }); }
    TreeBytes& bytes (const juce::MemoryBlock& raw) { data.append (raw.getData(), raw.getSize()); return *this; }
    TreeBytes& value (const juce::var& v)           { return write ([&] (auto& out) { v.writeToStream (out); }); }

    juce::MemoryBlock get() const                   { return data; }

private:
    template <typename Writing>
    TreeBytes& write (Writing&& writing)
    {
        juce::MemoryOutputStream out (data, true);
        writing (out);
        return *this;
    }
};

// A tree nested the given number of levels deep, each level one child.
inline juce::MemoryBlock nestedTree (int levels)
{
    TreeBytes tree;

    for (int i = 0; i < levels; ++i)
        tree.name ("T").count (0).count (1);

    tree.name ("T").count (0).count (0);
    return tree.get();
}

// The plug-in's state followed by the wrapper's trailer around the tree; the
// size field holds the tree's size unless another is given.
inline juce::MemoryBlock withTrailer (const juce::MemoryBlock& pluginState, const juce::MemoryBlock& tree,
                                      std::uint64_t sizeField)
{
    juce::MemoryOutputStream out;
    out << pluginState;
    out.writeInt64 (0);
    out << tree;
    out.writeInt64 ((juce::int64) sizeField);
    out << "JUCEPrivateData";
    return out.getMemoryBlock();
}

inline juce::MemoryBlock withTrailer (const juce::MemoryBlock& pluginState, const juce::MemoryBlock& tree)
{
    return withTrailer (pluginState, tree, tree.getSize());
}
} // namespace componentstates
