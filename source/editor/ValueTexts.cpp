/*
 * Formats parameter values for knob labels: valueText picks a formatter by the knob's value-text
 * rule, giving two-decimal numbers with a unit, frequencies in Hz or kHz, or a choice name.
 */
#include "editor/PluginEditor.h"

namespace
{
juce::String choiceName (const juce::StringArray& names, float value)
{
    // Truncated toward zero; the range test first keeps the conversion defined.
    if (! (value > -1.0f && value < (float) names.size()))
        return names[0];

    // With three names, 2.7 shows names[2], -0.5 shows names[0], and 3 or NaN falls back to
    // names[0].
    return names[juce::jmax (0, (int) value)];
}
} // namespace

juce::String QBPlauvixAudioProcessorEditor::formatValue (float value, juce::String suffix) const
{
    // For example, -0.004 dB shows "0 dB" and 1.234 % shows "1.23 %".
    const auto d = (double) value;

    // Never show "-0.00" or "0.00": anything that rounds to zero reads as a plain 0.
    const auto number = (d < 0.005 && d > -0.005) ? juce::String ("0") : juce::String (d, 2);
    return number + suffix;
}

juce::String QBPlauvixAudioProcessorEditor::frequencyText (float hz) const
{
    if (hz < 19.5f)
        return "OFF";

    // For example, 1500 shows "1.50 kHz", which readTypedValue turns back into 1500, and 440 shows
    // "440 Hz".
    if (hz >= 1000.0f)
        return juce::String ((double) (hz / 1000.0f), 2) + " kHz";

    return juce::String ((double) hz, 0) + " Hz";
}

juce::String QBPlauvixAudioProcessorEditor::distortionColourText (float value) const
{
    return choiceName (EditorControls::choiceNames (EditorControls::ValueText::distortionColour), value);
}

juce::String QBPlauvixAudioProcessorEditor::compressTypeText (float value) const
{
    return choiceName (EditorControls::choiceNames (EditorControls::ValueText::compressType), value);
}

juce::String QBPlauvixAudioProcessorEditor::valueText (const KnobControl& knob, float value) const
{
    using EditorControls::ValueText;

    switch (knob.role.valueText)
    {
        case ValueText::percent:           return formatValue (value, " %");
        case ValueText::decibels:          return formatValue (value, " dB");
        case ValueText::plain:             return formatValue (value, {});
        case ValueText::frequency:         return frequencyText (value);
        case ValueText::distortionColour:  return distortionColourText (value);
        case ValueText::compressType:      return compressTypeText (value);
    }

    // Reached only for a rule outside the enum, which leaves the label empty.
    return {};
}
