#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// The XML text inside a state blob as the framework wraps it
// (copyXmlToBinary): the magic "VC2!", a little-endian 32-bit text length,
// the text, a zero byte. Read by the plug-in's restore and by the host tool's
// state files alike.
namespace StateBlobText
{
constexpr unsigned int magic = 0x21324356;
constexpr size_t headerSize = 8;

// Nothing unless the blob is longer than its header, starts with the magic
// and has a positive length. A length beyond the data is cut to the data, and
// the text ends at its first zero byte, as the framework reads it.
std::optional<std::string_view> find (const void* data, size_t sizeInBytes) noexcept;
} // namespace StateBlobText
