#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace NumberText
{
namespace
{
bool isAsciiSpace (char c) noexcept    { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit (char c) noexcept         { return c >= '0' && c <= '9'; }
char lower (char c) noexcept           { return (c >= 'A' && c <= 'Z') ? (char) (c - 'A' + 'a') : c; }

bool startsWithWord (std::string_view text, size_t at, std::string_view word) noexcept
{
    if (text.size() - at < word.size())
        return false;

    for (size_t i = 0; i < word.size(); ++i)
        if (lower (text[at + i]) != word[i])
            return false;

    return true;
}

// Far beyond any double's decimal exponent, yet far from overflowing: every
// exponent and digit count is held within it, so that no spelling of a
// number can overflow an integer.
constexpr std::int64_t exponentBound = std::int64_t { 1 } << 40;

std::int64_t saturatingAdd (std::int64_t a, std::int64_t b) noexcept
{
    return std::clamp (a + b, -exponentBound, exponentBound);
}
} // namespace

LeadingNumber readLeading (std::string_view text) noexcept
{
    size_t i = 0;

    while (i < text.size() && isAsciiSpace (text[i]))
        ++i;

    auto negative = false;

    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';

    const auto signedValue = [negative] (double magnitude) { return negative ? -magnitude : magnitude; };

    if (startsWithWord (text, i, "nan"))
        return { std::numeric_limits<double>::quiet_NaN(), true, i + 3 };

    if (startsWithWord (text, i, "inf"))
        return { signedValue (std::numeric_limits<double>::infinity()), true, i + 3 };

    const auto digitsStart = i;
    size_t numDigits = 0;
    auto allZero = true;

    // Where the first non-zero digit stands against the '.', in powers of ten:
    // the number's size is 10 to the power of that plus the exponent.
    std::int64_t leadingPlace = 0;
    auto seenPoint = false, seenNonZero = false;

    for (; i < text.size(); ++i)
    {
        const auto c = text[i];

        if (c == '.' && ! seenPoint)
        {
            seenPoint = true;
            continue;
        }

        if (! isDigit (c))
            break;

        ++numDigits;

        if (c != '0' && ! seenNonZero)
        {
            seenNonZero = true;
            allZero = false;
        }

        if (seenNonZero && ! seenPoint)
            leadingPlace = saturatingAdd (leadingPlace, 1);
        else if (! seenNonZero && seenPoint)
            leadingPlace = saturatingAdd (leadingPlace, -1);
    }

    if (numDigits == 0)
        return {};

    std::int64_t exponent = 0;

    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        auto j = i + 1;
        auto negativeExponent = false;

        if (j < text.size() && (text[j] == '-' || text[j] == '+'))
            negativeExponent = text[j++] == '-';

        if (j < text.size() && isDigit (text[j]))
        {
            for (; j < text.size() && isDigit (text[j]); ++j)
                exponent = std::min (exponent * 10 + (text[j] - '0'), exponentBound);

            if (negativeExponent)
                exponent = -exponent;

            i = j;
        }
    }

    if (allZero)
        return { signedValue (0.0), true, i };

    // from_chars reads the same characters (it takes no '+' and no white
    // space, so the sign is applied here); it only fails when the result is
    // out of a double's range, and then the size decides which way.
    double magnitude = 0.0;
    const auto* first = text.data() + digitsStart;
    const auto result = std::from_chars (first, text.data() + i, magnitude, std::chars_format::general);

    if (result.ec == std::errc::result_out_of_range || result.ptr != text.data() + i)
        magnitude = saturatingAdd (leadingPlace, exponent) > 0 ? std::numeric_limits<double>::infinity() : 0.0;

    return { signedValue (magnitude), true, i };
}

float toFloat (double value) noexcept
{
    constexpr auto largest = (double) std::numeric_limits<float>::max();

    if (value > largest)   return std::numeric_limits<float>::infinity();
    if (value < -largest)  return -std::numeric_limits<float>::infinity();

    return (float) value;
}
} // namespace NumberText
