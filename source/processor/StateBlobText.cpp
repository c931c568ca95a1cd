/*
 * Checks the eight-byte header, a magic word then a length, both little-endian, and returns a view
 * into the caller's bytes, valid only while that data lives.
 */
#include "StateBlobText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace StateBlobText
{
namespace
{
std::uint32_t readLittleEndian (const unsigned char* bytes) noexcept
{
    return (std::uint32_t) bytes[0] | ((std::uint32_t) bytes[1] << 8)
         | ((std::uint32_t) bytes[2] << 16) | ((std::uint32_t) bytes[3] << 24);
}
} // namespace

std::optional<std::string_view> find (const void* data, size_t sizeInBytes) noexcept
{
    if (data == nullptr || sizeInBytes <= headerSize)
        return std::nullopt;

    const auto* bytes = static_cast<const unsigned char*> (data);

    if (readLittleEndian (bytes) != magic)
        return std::nullopt;

    // Read as signed, so a length with its top bit set counts as negative and is refused.
    const auto length = (std::int32_t) readLittleEndian (bytes + 4);

    if (length <= 0)
        return std::nullopt;

    const auto* text = reinterpret_cast<const char*> (bytes + headerSize);
    // Example: a 20-byte blob claiming length 100 yields at most 12 bytes.
    auto numBytes = std::min (sizeInBytes - headerSize, (size_t) length);

    if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, numBytes)))
        numBytes = (size_t) (zero - text);

    return std::string_view (text, numBytes);
}
} // namespace StateBlobText
