/*
 * Checks the editor's value-to-text formatting and readTypedValue's text-to-value parsing against
 * fixed tables. The fixture builds a processor, casts its createEditor result and owns the editor.
 * textOf routes each case's rule to formatValue with a unit suffix, or to the frequency,
 * distortion colour and compress type texts. The parsing test calls the free function
 * readTypedValue and needs no editor.
 */
#include "editor/PluginEditor.h"
#include "editor/TypedValues.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
struct ValueTextCase
{
    enum Rule { dB, percent, plain, frequency, colour, compressType } rule;
    float value;
    const char* expected;
};

class EditorValueText : public ::testing::Test
{
protected:
    // Maps a case's rule to the editor method that produces its text; dB, percent and plain all
    // use formatValue and differ only in suffix.
    juce::String textOf (const ValueTextCase& c)
    {
        switch (c.rule)
        {
            case ValueTextCase::dB:            return editor->formatValue (c.value, " dB");
            case ValueTextCase::percent:       return editor->formatValue (c.value, " %");
            case ValueTextCase::plain:         return editor->formatValue (c.value, {});
            case ValueTextCase::frequency:     return editor->frequencyText (c.value);
            case ValueTextCase::colour:        return editor->distortionColourText (c.value);
            case ValueTextCase::compressType:  return editor->compressTypeText (c.value);
        }

        // Reached only for a rule value outside the enum.
        return {};
    }

    QBPlauvixAudioProcessor processor;
    // Declared after processor, so the editor is destroyed first; the dynamic_cast gives null if
    // createEditor returns another editor type.
    std::unique_ptr<QBPlauvixAudioProcessorEditor> editor {
        dynamic_cast<QBPlauvixAudioProcessorEditor*> (processor.createEditor())
    };
};
} // namespace

TEST_F (EditorValueText, ShowsEachValueAsItsLabelDoes)
{
    using C = ValueTextCase;
    // dB values that round to zero at two decimals (±0.004) print as plain 0, and all others get
    // two decimals. Frequencies below 19.5 read OFF, those under 1000 Hz print without trailing
    // zeros, and 1000 up prints in kHz with two decimals (1999 gives 2.00 kHz). Colour 2.9
    // truncates to Tape. Out-of-range colour or type indices, and NaN, fall back to the first
    // name.
    const C cases[] = {
        { C::dB, 0.0f, "0 dB" },                { C::dB, 0.004f, "0 dB" },            { C::dB, -0.004f, "0 dB" },
        { C::dB, 0.01f, "0.01 dB" },            { C::dB, -24.0f, "-24.00 dB" },       { C::dB, 12.3f, "12.30 dB" },
        { C::dB, -3.5f, "-3.50 dB" },           { C::percent, -100.0f, "-100.00 %" }, { C::percent, 0.0f, "0 %" },
        { C::percent, 100.0f, "100.00 %" },     { C::plain, 0.7f, "0.70" },           { C::plain, 18.0f, "18.00" },
        { C::plain, 0.0f, "0" },
        { C::frequency, 19.0f, "OFF" },         { C::frequency, 19.49f, "OFF" },      { C::frequency, 19.5f, "19.5 Hz" },
        { C::frequency, 20.0f, "20 Hz" },       { C::frequency, 440.0f, "440 Hz" },   { C::frequency, 999.0f, "999 Hz" },
        { C::frequency, 123.4567f, "123.457 Hz" }, { C::frequency, 1000.0f, "1.00 kHz" }, { C::frequency, 1234.0f, "1.23 kHz" },
        { C::frequency, 1999.0f, "2.00 kHz" },  { C::frequency, 20000.0f, "20.00 kHz" },
        { C::colour, 0.0f, "Warm" },            { C::colour, 1.0f, "Tube" },          { C::colour, 2.9f, "Tape" },
        { C::colour, 3.0f, "Amp" },             { C::colour, 4.0f, "Destroy" },       { C::colour, 5.0f, "Warm" },
        { C::colour, -0.5f, "Warm" },
        { C::compressType, 0.0f, "Soft" },      { C::compressType, 1.0f, "Smooth" },  { C::compressType, 2.0f, "Punch" },
        { C::compressType, 3.0f, "Hard" },      { C::compressType, 4.0f, "Limit" },   { C::compressType, 5.0f, "Soft" },
        { C::compressType, std::numeric_limits<float>::quiet_NaN(), "Soft" },
    };

    // The rule prints as its enum's integer in failure messages.
    for (const auto& c : cases)
        EXPECT_EQ (textOf (c), juce::String (c.expected)) << "rule " << c.rule << ", value " << c.value;
}

TEST (EditorTypedValues, ReadsTheLeadingNumberAndTheEditorsOwnTexts)
{
    using V = EditorControls::ValueText;
    const float inf = std::numeric_limits<float>::infinity();

    struct Case { V rule; const char* text; float expected; };
    // Only the leading number is read ("6dB" gives 6, "2,5" gives 2), and text with no number
    // reads as 0. A k or kHz suffix in any case multiplies by 1000, and OFF gives 0. Names match
    // without regard to case or surrounding spaces, a bare number passes through, and an unknown
    // name gives 0.
    const Case cases[] = {
        { V::decibels, "-6", -6.0f },             { V::decibels, "6dB", 6.0f },           { V::decibels, "  +2.5", 2.5f },
        { V::decibels, "2,5", 2.0f },             { V::decibels, "1e1", 10.0f },          { V::decibels, "", 0.0f },
        { V::decibels, "gain", 0.0f },            { V::decibels, "inf", inf },            { V::decibels, "-inf", -inf },
        { V::decibels, "0 dB", 0.0f },            { V::percent, "-37.5 %", -37.5f },
        { V::frequency, "OFF", 0.0f },            { V::frequency, "440 Hz", 440.0f },     { V::frequency, "1.50 kHz", 1500.0f },
        { V::frequency, "2k", 2000.0f },          { V::frequency, "2 kHz", 2000.0f },     { V::frequency, "2 KHZ", 2000.0f },
        { V::frequency, "19.6", 19.6f },          { V::frequency, "250.5", 250.5f },
        { V::distortionColour, "Tube", 1.0f },    { V::distortionColour, "destroy", 4.0f }, { V::distortionColour, "3", 3.0f },
        { V::compressType, "Limit", 4.0f },       { V::compressType, " PUNCH ", 2.0f },   { V::compressType, "2.5", 2.5f },
        { V::compressType, "Tube", 0.0f },
        // However an exponent is spelt, a number beyond a float reads as an
        // infinity, which the parameter's range then clamps; the framework's
        // own conversion wrapped some of them round to small numbers.
        { V::decibels, "1e4294967297", inf },     { V::decibels, "1e9999999999", inf },  { V::decibels, "-1e400", -inf },
        { V::decibels, "1e-4294967297", 0.0f },   { V::decibels, "1e39", inf },           { V::frequency, "1e36 kHz", inf },
        { V::decibels, "0.00000000000000000000000000000000000000000000000000000000000000012e64", 1.2f },
    };

    for (const auto& c : cases)
    {
        // Every case in the table must yield a value, even unparseable text such as "gain".
        const auto value = readTypedValue (c.text, c.rule);
        ASSERT_TRUE (value.has_value()) << c.text;
        EXPECT_FLOAT_EQ (*value, c.expected) << c.text;
    }

    // Any spelling of NaN yields no value at all, unlike other unreadable text, which reads as 0.
    for (const auto* text : { "nan", "NaN dB", " -nan" })
        EXPECT_FALSE (readTypedValue (text, V::decibels).has_value()) << text;
}
