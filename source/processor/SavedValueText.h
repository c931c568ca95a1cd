#pragma once

// The text a save writes for a parameter's value. The value-tree state keeps
// each value as a double in a var, which the framework's writer turns into
// text with var::toString: a whole number below a million with one decimal,
// another number between 1e-5 and 1e6 with 10 to 20 decimals by its
// magnitude, anything else with 16 significant digits and an exponent, and
// trailing zeros cut off.
namespace SavedValueText
{
// The longest such text of any double: a sign, "0." and 20 decimals (between
// 1e-5 and 1e-4), or a sign, 16 digits, a point and a three-digit exponent.
// A restore leaves every parameter's value room to grow to it.
constexpr int longest = 23;
} // namespace SavedValueText
