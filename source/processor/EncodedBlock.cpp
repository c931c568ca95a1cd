#include "EncodedBlock.h"

namespace EncodedBlock
{
Decoded decode (std::string_view text)
{
    const auto dot = text.find ('.');

    if (dot == std::string_view::npos)
        return {};

    const auto sizeText = text.substr (0, dot);
    const auto data = text.substr (dot + 1);

    // Nine digits at most: beyond that no text this reader takes could fill it.
    if (sizeText.empty() || sizeText.size() > 9)
        return { Form::malformed, {} };

    std::int64_t size = 0;

    for (const auto c : sizeText)
    {
        if (c < '0' || c > '9')
            return { Form::malformed, {} };

        size = size * 10 + (c - '0');
    }

    // Every data character carries at most six bits.
    if (size * 8 > (std::int64_t) data.size() * 6)
        return { Form::malformed, {} };

    // The decoder is handed the size as read here, so it cannot read another.
    juce::MemoryBlock bytes;
    const auto canonical = juce::String (size) + "." + juce::String::fromUTF8 (data.data(), (int) data.size());

    if (! bytes.fromBase64Encoding (canonical))
        return { Form::malformed, {} };

    return { Form::block, std::move (bytes) };
}
} // namespace EncodedBlock
