/*
 * Turns a typed label text back into a value: a choice name, matched with case ignored, gives its
 * index; otherwise the leading number is read.
 */
#include "editor/TypedValues.h"
#include "processor/NumberText.h"

std::optional<float> readTypedValue (const juce::String& text, EditorControls::ValueText rule)
{
    const auto index = EditorControls::choiceNames (rule).indexOf (text.trim(), true);

    if (index >= 0)
        return (float) index;

    const std::string utf8 (text.toStdString());
    const auto number = NumberText::readLeading (utf8);
    auto value = NumberText::toFloat (number.value);

    if (std::isnan (value))
        return std::nullopt;

    // What follows the number, e.g. " kHz" after "1.50".
    const auto after = juce::String::fromUTF8 (utf8.data() + number.length, (int) (utf8.size() - number.length));

    // Only frequencies scale this way: "2k" or "2 kHz" gives 2000.
    if (rule == EditorControls::ValueText::frequency && after.trimStart().startsWithIgnoreCase ("k"))
        value *= 1000.0f;

    return value;
}
