#include "editor/TypedValues.h"

namespace
{
// What follows the leading number, e.g. " kHz" after "1.50".
juce::String textAfterLeadingNumber (const juce::String& text)
{
    auto p = text.getCharPointer();
    juce::CharacterFunctions::readDoubleValue (p);
    return juce::String (p);
}
} // namespace

std::optional<float> readTypedValue (const juce::String& text, EditorControls::ValueText rule)
{
    const auto index = EditorControls::choiceNames (rule).indexOf (text.trim(), true);

    if (index >= 0)
        return (float) index;

    auto value = text.getFloatValue();

    if (std::isnan (value))
        return std::nullopt;

    if (rule == EditorControls::ValueText::frequency
        && textAfterLeadingNumber (text).trimStart().startsWithIgnoreCase ("k"))
        value *= 1000.0f;

    return value;
}
