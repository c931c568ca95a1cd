#pragma once

#include <cstddef>
#include <string_view>

// Reads the decimal number at the start of a text, the one way every number
// that comes from outside (a restored state, a typed value, a host's text) is
// read. Unlike the framework's conversion it has no undefined behaviour for
// any input, does not depend on the C library's locale, and rounds correctly
// however many digits there are:
//  - ASCII white space, then an optional sign;
//  - "nan" or "inf" in any case (with the sign), or digits with at most one
//    '.' and at least one digit, then an optional exponent ('e' or 'E', an
//    optional sign, at least one digit; an 'e' without digits is not read);
//  - a number too large for a double reads as an infinity of its sign, one
//    too small as a zero of its sign, whatever the exponent's spelling;
//  - a text that does not start so reads as 0, with nothing consumed.
namespace NumberText
{
struct LeadingNumber
{
    double value = 0.0;
    bool found = false;      // a number (or nan/inf) was read
    size_t length = 0;       // bytes consumed, white space included; 0 when not found
};

LeadingNumber readLeading (std::string_view text) noexcept;

// A double as a float, a magnitude beyond a float's range as the infinity of
// its sign (which a parameter's range then clamps); a plain conversion of such
// a double is undefined.
float toFloat (double value) noexcept;
} // namespace NumberText
