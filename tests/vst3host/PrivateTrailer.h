#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The framework's VST3 wrapper saves a component state as the plug-in's blob
// followed by a private trailer: 8 zero bytes, a binary value tree of type
// "JUCEPrivateData" holding a "Bypass" property (ValueTree::writeToStream), the
// tree's size as a little-endian 64-bit number, and the 15 bytes of
// "JUCEPrivateData". This is that layout as its writer defines it, for the
// fuzzer to tell what any reader must do with a state; it has no say in how
// the wrapper reads one.
namespace privatetrailer
{
constexpr std::string_view identifier { "JUCEPrivateData", 15 };

// The tree alone and the whole trailer, byte for byte as the wrapper writes them.
std::string writeTree (bool bypass);
std::string write (bool bypass);

// Where a state's trailer puts its tree: the data ends with the identifier,
// and the size before it leaves room for the tree and the 8 bytes before it.
// Nothing when the data has no trailer that fits.
struct Placement
{
    size_t zerosStart, treeStart, treeSize;
};

std::optional<Placement> place (const std::uint8_t* data, size_t size);

// What the tree's bytes are, read by the writer's layout alone, with no bound
// of any reader's own: exactly what the wrapper writes for Bypass on or off;
// cut short (a string, count or value runs past the tree's bytes, so no
// writer wrote them); or anything else (well-formed or not, extra bytes,
// nesting of any depth), about which the layout alone says nothing.
enum class Tree
{
    writtenBypassOn,
    writtenBypassOff,
    cutShort,
    other
};

Tree classify (const std::uint8_t* tree, size_t size);
} // namespace privatetrailer
