#include "editor/TypedValues.h"
#include "processor/NumberText.h"

#include <limits>

namespace
{
// A double beyond a float's range becomes the infinity of its sign, which the
// parameter's range then clamps; a plain conversion would be undefined.
float toFloat (double value)
{
    constexpr auto largest = (double) std::numeric_limits<float>::max();

    if (value > largest)   return std::numeric_limits<float>::infinity();
    if (value < -largest)  return -std::numeric_limits<float>::infinity();

    return (float) value;
}
} // namespace

std::optional<float> readTypedValue (const juce::String& text, EditorControls::ValueText rule)
{
    const auto index = EditorControls::choiceNames (rule).indexOf (text.trim(), true);

    if (index >= 0)
        return (float) index;

    const std::string utf8 (text.toStdString());
    const auto number = NumberText::readLeading (utf8);
    auto value = toFloat (number.value);

    if (std::isnan (value))
        return std::nullopt;

    // What follows the number, e.g. " kHz" after "1.50".
    const auto after = juce::String::fromUTF8 (utf8.data() + number.length, (int) (utf8.size() - number.length));

    if (rule == EditorControls::ValueText::frequency && after.trimStart().startsWithIgnoreCase ("k"))
        value *= 1000.0f;

    return value;
}
