#include "PrivateTrailer.h"

#include <cstring>
#include <vector>

namespace privatetrailer
{
namespace
{
// The wrapper's var markers (var::writeToStream).
enum Marker : std::uint8_t
{
    intMarker = 1,
    boolTrueMarker = 2,
    boolFalseMarker = 3,
    doubleMarker = 4,
    stringMarker = 5,
    int64Marker = 6,
    arrayMarker = 7,
    binaryMarker = 8
};

// Reads the layout over the tree's bytes. Every count the tree holds is read
// one item at a time, each item taking at least one byte, and nesting is kept
// on a heap stack, so any tree is read in time and memory linear in its size.
//
// An array is the one value whose data can be read two ways, by its size or
// item by item; a tree is only called cut short when both ways run past its
// bytes, and one where they disagree is "other".
class LayoutReader
{
public:
    LayoutReader (const std::uint8_t* data, size_t size) : start (data), next (data), end (data + size) {}

    Tree read()
    {
        if (! treeHead())
            return result;

        while (! pending.empty())
        {
            auto& top = pending.back();

            if (top.remaining == 0)
            {
                const auto finished = top;
                pending.pop_back();

                if (finished.kind == Kind::arrayItems)
                {
                    arraysWithinTheTree -= finished.itemsEnd <= (size_t) (end - start) ? 1 : 0;

                    if ((size_t) (next - start) != finished.itemsEnd)
                        return Tree::other;
                }
                else if (finished.kind == Kind::properties)
                {
                    std::int64_t numChildren = 0;

                    if (! count (numChildren))
                        return result;

                    pending.push_back ({ Kind::children, numChildren, 0 });
                }

                continue;
            }

            --top.remaining;

            if (! (top.kind == Kind::properties ? property() : top.kind == Kind::children ? treeHead() : value()))
                return result;
        }

        // A complete tree, but not the one the wrapper writes (or followed by
        // more bytes): a reader may take it or leave it.
        return Tree::other;
    }

private:
    enum class Kind
    {
        properties,
        children,
        arrayItems
    };

    struct Pending
    {
        Kind kind;
        std::int64_t remaining;
        size_t itemsEnd;  // where an array's items end by its size, from the tree's start
    };

    bool cutShort()
    {
        result = arraysWithinTheTree > 0 ? Tree::other : Tree::cutShort;
        return false;
    }

    bool malformed()
    {
        result = Tree::other;
        return false;
    }

    bool take (size_t numBytes)
    {
        if ((size_t) (end - next) < numBytes)
            return cutShort();

        next += numBytes;
        return true;
    }

    // A string ends at its zero byte.
    bool string (bool& isEmpty)
    {
        const auto* zero = static_cast<const std::uint8_t*> (std::memchr (next, 0, (size_t) (end - next)));

        if (zero == nullptr)
            return cutShort();

        isEmpty = zero == next;
        next = zero + 1;
        return true;
    }

    // A compressed int: a byte holding the sign and the number of bytes (at
    // most 4) that follow, little-endian.
    bool compressedInt (std::int64_t& number)
    {
        if (next == end)
            return cutShort();

        const auto head = *next++;
        const auto numBytes = (size_t) (head & 0x7f);

        if (numBytes > 4)
            return malformed();

        if ((size_t) (end - next) < numBytes)
            return cutShort();

        std::uint32_t magnitude = 0;

        for (size_t i = 0; i < numBytes; ++i)
            magnitude |= (std::uint32_t) next[i] << (8 * i);

        next += numBytes;
        number = (std::int32_t) magnitude;
        number = (head & 0x80) != 0 ? -number : number;
        return true;
    }

    bool count (std::int64_t& number)
    {
        return compressedInt (number) && (number >= 0 || malformed());
    }

    bool treeHead()
    {
        bool emptyType = false;
        std::int64_t numProperties = 0;

        if (! string (emptyType))
            return false;

        if (emptyType)
            return malformed();

        if (! count (numProperties))
            return false;

        pending.push_back ({ Kind::properties, numProperties, 0 });
        return true;
    }

    bool property()
    {
        bool emptyName = false;

        if (! string (emptyName))
            return false;

        return emptyName ? malformed() : value();
    }

    // A var: its size (marker and data), the marker, the data. The data of
    // each marker must fill the size exactly; an unknown marker's data is
    // skipped by its size.
    bool value()
    {
        std::int64_t size = 0;

        if (! compressedInt (size))
            return false;

        if (size < 0)
            return malformed();

        if (size == 0)
            return true;

        if (next == end)
            return cutShort();

        const auto marker = *next++;
        const auto dataSize = (size_t) size - 1;
        const auto fixedSize = [&] (size_t expected) { return dataSize == expected ? take (dataSize) : malformed(); };

        switch (marker)
        {
            case intMarker:        return fixedSize (4);
            case int64Marker:
            case doubleMarker:     return fixedSize (8);
            case boolTrueMarker:
            case boolFalseMarker:  return fixedSize (0);

            case arrayMarker:
            {
                const auto itemsEnd = (size_t) (next - start) + dataSize;
                std::int64_t numItems = 0;

                if (! count (numItems))
                    return false;

                arraysWithinTheTree += itemsEnd <= (size_t) (end - start) ? 1 : 0;
                pending.push_back ({ Kind::arrayItems, numItems, itemsEnd });
                return true;
            }

            default:               return take (dataSize);
        }
    }

    const std::uint8_t* start;
    const std::uint8_t* next;
    const std::uint8_t* end;
    std::vector<Pending> pending;
    int arraysWithinTheTree = 0;
    Tree result = Tree::other;
};

void writeLittleEndian64 (std::string& out, std::uint64_t number)
{
    for (int i = 0; i < 8; ++i)
        out += (char) (std::uint8_t) (number >> (8 * i));
}
} // namespace

std::string writeTree (bool bypass)
{
    using namespace std::string_literals;
    return std::string (identifier) + "\0"s       // type
         + "\x01\x01"s                             // one property
         + "Bypass\0"s
         + "\x01\x01"s + (char) (bypass ? boolTrueMarker : boolFalseMarker)
         + "\0"s;                                  // no children
}

std::string write (bool bypass)
{
    const auto tree = writeTree (bypass);
    auto trailer = std::string (8, '\0') + tree;
    writeLittleEndian64 (trailer, tree.size());
    return trailer + std::string (identifier);
}

std::optional<Placement> place (const std::uint8_t* data, size_t size)
{
    constexpr auto sizeFieldBytes = 8;
    const auto tail = identifier.size() + sizeFieldBytes;

    if (size < tail || std::memcmp (data + size - identifier.size(), identifier.data(), identifier.size()) != 0)
        return std::nullopt;

    std::uint64_t treeSize = 0;

    for (int i = 0; i < sizeFieldBytes; ++i)
        treeSize |= (std::uint64_t) data[size - tail + (size_t) i] << (8 * i);

    if (size - tail < 8 || treeSize > size - tail - 8)
        return std::nullopt;

    const auto treeStart = size - tail - (size_t) treeSize;
    return Placement { treeStart - 8, treeStart, (size_t) treeSize };
}

Tree classify (const std::uint8_t* tree, size_t size)
{
    for (const auto bypass : { true, false })
    {
        const auto written = writeTree (bypass);

        if (size == written.size() && std::memcmp (tree, written.data(), size) == 0)
            return bypass ? Tree::writtenBypassOn : Tree::writtenBypassOff;
    }

    return LayoutReader (tree, size).read();
}
} // namespace privatetrailer
