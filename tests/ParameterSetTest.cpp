/*
 * Checks the processor's host-facing parameter set against a list rebuilt here from strips and
 * bands, then checks how those parameters format, parse and snap values. expectedParameters yields
 * one row per parameter, in the order the host must see them. The first test pins that list to
 * literal rows, so a mistake in the generator cannot hide. The later tests walk each parameter of
 * a fresh processor against it, setting values through the normalised interface and reading them
 * back both as the stored raw value and as the snapshot entry at the parameter's index.
 */
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace processorharness;

namespace
{
// One row of the table: identifier and display name, then the normalisable range (start, end,
// step, skew) and the default in plain units, not in 0..1.
struct ExpectedParameter
{
    std::string id, name;
    float start, end, step, skew, defaultValue;
};

// The host-facing parameter list, built from its description: width first,
// then the mid strip (which has no flip switch), the left and the right strip
// with identical members, then sync, input, mix and output.
std::vector<ExpectedParameter> expectedParameters()
{
    std::vector<ExpectedParameter> list;
    list.push_back ({ "width", "Width", 0.0f, 100.0f, 0.01f, 1.0f, 0.0f });

    // hasFlip adds a flip switch before phase; panDefault puts the left strip hard left at -100
    // and the right strip hard right at 100.
    struct Strip { std::string prefix, caption; bool hasFlip; float panDefault; };

    for (const auto& strip : { Strip { "mid", "Mid", false, 0.0f },
                               Strip { "left", "Left", true, -100.0f },
                               Strip { "right", "Right", true, 100.0f } })
    {
        // Prefixes both identifier and caption with the strip, so item "Vol" on the left strip
        // becomes id "leftVol" and name "Left Vol".
        const auto add = [&] (const std::string& item, const std::string& caption, float start, float end, float step, float skew, float def)
        {
            list.push_back ({ strip.prefix + item, strip.caption + " " + caption, start, end, step, skew, def });
        };

        if (strip.hasFlip)
            add ("Flip", "Flip", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f);

        add ("Phase", "Phase", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f);
        add ("Mute", "Mute", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f);
        add ("Vol", "Vol", -24.0f, 24.0f, 0.01f, 1.0f, 0.0f);
        add ("Pan", "Pan", -100.0f, 100.0f, 0.01f, 1.0f, strip.panDefault);
        add ("Filter", "Filter", 0.0f, 3.0f, 1.0f, 1.0f, 0.0f);

        // Each band adds frequency, Q and gain rows, and bands 1 and 4 also add a shelf switch, so
        // there are 14 rows per strip; shelf 4 defaults to 1 and shelf 1 to 0.
        for (int band = 1; band <= 4; ++band)
        {
            const auto n = std::to_string (band);
            // A skew of 0.4 gives the low end of 19 Hz..20 kHz more of the 0..1 range; the default
            // sits at the bottom, 19 Hz.
            add ("FilterFreq" + n, "Filter Freq " + n, 19.0f, 20000.0f, 1.0f, 0.4f, 19.0f);
            add ("FilterQ" + n, "Filter Q " + n, 0.1f, 18.0f, 0.01f, 1.0f, 0.7f);
            add ("FilterGain" + n, "Filter Gain " + n, -24.0f, 24.0f, 0.01f, 1.0f, 0.0f);

            if (band == 1 || band == 4)
                add ("FilterShelf" + n, "Filter Shelf " + n, 0.0f, 1.0f, 1.0f, 1.0f, band == 4 ? 1.0f : 0.0f);
        }

        add ("DistColor", "Distort Color", 0.0f, 4.0f, 1.0f, 1.0f, 0.0f);
        add ("DistGain", "Distort Gain", 0.0f, 24.0f, 0.01f, 1.0f, 0.0f);
        add ("CompressType", "Compress Type", 0.0f, 4.0f, 1.0f, 1.0f, 0.0f);
        add ("CompressGain", "Compress Gain", 0.0f, 24.0f, 0.01f, 1.0f, 0.0f);
    }

    // Sync is the only one of the trailing four that defaults to its top value of 1.
    list.push_back ({ "sync", "Sync", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f });
    list.push_back ({ "input", "Input", -24.0f, 24.0f, 0.01f, 1.0f, 0.0f });
    list.push_back ({ "mix", "Mix", 0.0f, 100.0f, 0.01f, 1.0f, 100.0f });
    list.push_back ({ "output", "Output", -24.0f, 24.0f, 0.01f, 1.0f, 0.0f });
    return list;
}
} // namespace

// Guards the generated list itself against the literal rows of the table.
TEST (ParameterSet, ExpectedListMatchesLiteralRows)
{
    const auto list = expectedParameters();
    // 76 = width 1 + mid strip 23 (five controls, 14 band rows, four distort and compress rows) +
    // left and right strips of 24 each (the same plus flip) + sync, input, mix and output.
    ASSERT_EQ (list.size(), 76u);

    struct Row { size_t index; const char* id; const char* name; float defaultValue; };
    // Indices follow from those counts: mid spans 1..23, left 24..47 and right 48..71. For
    // example, rightFlip is 48, its controls run to 53, band 1 takes 54..57, band 2 58..60, so
    // Filter Freq 3 is 61 and Filter Q 3 is 62.
    const Row rows[] {
        { 0, "width", "Width", 0.0f },
        { 6, "midFilterFreq1", "Mid Filter Freq 1", 19.0f },
        { 19, "midFilterShelf4", "Mid Filter Shelf 4", 1.0f },
        { 20, "midDistColor", "Mid Distort Color", 0.0f },
        { 24, "leftFlip", "Left Flip", 0.0f },
        { 28, "leftPan", "Left Pan", -100.0f },
        { 47, "leftCompressGain", "Left Compress Gain", 0.0f },
        { 48, "rightFlip", "Right Flip", 0.0f },
        { 52, "rightPan", "Right Pan", 100.0f },
        { 62, "rightFilterQ3", "Right Filter Q 3", 0.7f },
        { 71, "rightCompressGain", "Right Compress Gain", 0.0f },
        { 72, "sync", "Sync", 1.0f },
        { 73, "input", "Input", 0.0f },
        { 74, "mix", "Mix", 100.0f },
        { 75, "output", "Output", 0.0f },
    };

    for (const auto& row : rows)
    {
        EXPECT_EQ (list[row.index].id, row.id);
        EXPECT_EQ (list[row.index].name, row.name);
        EXPECT_EQ (list[row.index].defaultValue, row.defaultValue) << row.id;
    }
}

TEST (ParameterSet, HostSeesTheTableInOrder)
{
    QBPlauvixAudioProcessor processor;
    const auto expected = expectedParameters();
    const auto& parameters = processor.getParameters();
    // Every parameter, switches and selectors included, must be an AudioParameterFloat, with its
    // index equal to its position in the expected table.
    ASSERT_EQ (parameters.size(), 76);

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& e = expected[(size_t) i];
        SCOPED_TRACE (e.id);
        // A bool or choice parameter would fail this cast; the ASSERT then ends the test, since
        // the range checks below need the float type.
        auto* asFloat = dynamic_cast<juce::AudioParameterFloat*> (parameters[i]);
        ASSERT_NE (asFloat, nullptr) << "not a continuous float parameter";
        auto& p = *asFloat;

        EXPECT_EQ (p.getParameterID(), juce::String (e.id));
        EXPECT_EQ (p.getName (100), juce::String (e.name));
        EXPECT_EQ (p.getParameterIndex(), i);
        EXPECT_EQ (p.getVersionHint(), 1);
        EXPECT_TRUE (p.getLabel().isEmpty());

        const auto& range = p.getNormalisableRange();
        EXPECT_EQ (range.start, e.start);
        EXPECT_EQ (range.end, e.end);
        EXPECT_EQ (range.interval, e.step);
        EXPECT_EQ (range.skew, e.skew);
        EXPECT_FALSE (range.symmetricSkew);

        EXPECT_EQ (p.get(), e.defaultValue);
        // The normalised default, converted back through the range, must give the plain default
        // again; the tolerance absorbs float rounding in the round trip.
        EXPECT_NEAR (p.convertFrom0to1 (static_cast<juce::AudioProcessorParameter&> (p).getDefaultValue()), e.defaultValue, 1.0e-4f);

        // Default attributes: automatable, generic, not meta, not inverted.
        EXPECT_TRUE (p.isAutomatable());
        EXPECT_FALSE (p.isMetaParameter());
        EXPECT_FALSE (p.isOrientationInverted());
        EXPECT_EQ (p.getCategory(), juce::AudioProcessorParameter::genericParameter);

        // The same object is what the identifier reaches through the value-tree state.
        EXPECT_EQ (processor.getValueTreeState().getParameter (e.id), &p);
    }
}

TEST (ParameterSet, HostsGetTheFrameworksDefaultTexts)
{
    QBPlauvixAudioProcessor processor;

    struct Case { const char* id; float normalised; const char* text; };
    // Texts use the framework's default formatting, whose decimals follow the step: 0.01 steps
    // give two places and whole steps give none. midFilterFreq1 at 0.5 is 19 + 19981 × 0.5^(1/0.4)
    // ≈ 3551.2, which snaps to 3551; rightCompressType at 0.5 is 0.5 × 4 = 2.
    const Case cases[] {
        { "midFilterFreq1", 0.5f, "3551" },
        { "width", 0.5f, "50.00" },
        { "leftPhase", 1.0f, "1" },
        { "rightCompressType", 0.5f, "2" },
        { "output", 0.0f, "-24.00" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parameter (processor, c.id).getText (c.normalised, 100), juce::String (c.text)) << c.id;
}

// A host may hand a parameter any text to read (VST3's getParamValueByString).
TEST (ParameterSet, TextFromTheHostIsReadAsItsLeadingNumberWithoutWrappingExponents)
{
    QBPlauvixAudioProcessor processor;

    struct Case { const char* id; const char* text; float plain; };
    // Leading spaces and a trailing unit are dropped, and text with no number reads as 0. Results
    // clamp to the range: exponents too large for 32 bits, -1e400 and 1e39 (beyond float) land on
    // the range ends, while a hugely negative exponent gives 0. "nan" on mix gives 100.
    const Case cases[] {
        { "midVol", "-6", -6.0f },
        { "midVol", " 3.5 dB", 3.5f },
        { "midVol", "1e4294967297", 24.0f },
        { "midVol", "1e9999999999", 24.0f },
        { "midVol", "-1e400", -24.0f },
        { "midVol", "1e-4294967297", 0.0f },
        { "mix", "nan", 100.0f },
        { "mix", "loud", 0.0f },
        { "width", "1e39", 100.0f },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (processor, c.id);
        // getValueForText returns a normalised value; converting it back gives the plain value
        // that is compared.
        const auto normalised = p.getValueForText (c.text);
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (normalised), c.plain) << c.id << " \"" << c.text << "\"";
    }
}

TEST (ParameterSet, BandFrequencyMapsNormalisedValuesThroughTheSkew)
{
    QBPlauvixAudioProcessor processor;
    int bandFrequencies = 0;

    for (const juce::String strip : { "mid", "left", "right" })
    {
        for (int band = 1; band <= 4; ++band)
        {
            const auto id = strip + "FilterFreq" + juce::String (band);
            SCOPED_TRACE (id);
            auto& p = parameter (processor, id);
            ++bandFrequencies;

            struct Point { float normalised, hertz; };

            // The skew maps 0.5 to 19 + 19981 × 0.5^2.5 ≈ 3551.2, which the step of 1 snaps to
            // 3551 Hz; 0 and 1 hit the range ends.
            for (const auto point : { Point { 0.0f, 19.0f }, Point { 0.5f, 3551.0f }, Point { 1.0f, 20000.0f } })
            {
                p.setValueNotifyingHost (point.normalised);
                EXPECT_EQ (raw (processor, id), point.hertz);
                // Right after the host sets the parameter, the snapshot must carry the same plain
                // value at the parameter's index.
                EXPECT_EQ (processor.getSnapshot().get (p.getParameterIndex()), point.hertz);
            }
        }
    }

    // Three strips times four bands, so every band frequency parameter was reached.
    EXPECT_EQ (bandFrequencies, 12);
}

// A host may send any normalised value; switches and selectors only ever hold whole numbers.
TEST (ParameterSet, SwitchesAndSelectorsSnapToWholeValues)
{
    QBPlauvixAudioProcessor processor;

    struct Case { const char* id; float normalised; float expected; };
    // Selectors map 0..1 linearly onto their range and land on the nearest whole value. On
    // midDistColor's 0..4, 0.37 becomes 1.48 and gives 1, while 0.4 becomes 1.6 and gives 2. The
    // filter's 0..3 turns 0.5 into 1.5, which gives 2.
    const Case cases[] {
        { "midMute", 0.0f, 0.0f }, { "midMute", 0.3f, 0.0f }, { "midMute", 0.49f, 0.0f },
        { "midMute", 0.51f, 1.0f }, { "midMute", 0.8f, 1.0f }, { "midMute", 1.0f, 1.0f },
        { "leftFilterShelf1", 0.7f, 1.0f }, { "rightFlip", 0.2f, 0.0f }, { "sync", 0.1f, 0.0f },
        { "midDistColor", 0.1f, 0.0f }, { "midDistColor", 0.2f, 1.0f }, { "midDistColor", 0.37f, 1.0f },
        { "midDistColor", 0.4f, 2.0f }, { "midDistColor", 0.66f, 3.0f }, { "midDistColor", 0.9f, 4.0f },
        { "rightCompressType", 0.99f, 4.0f }, { "leftCompressType", 0.55f, 2.0f },
        { "midFilter", 0.2f, 1.0f }, { "leftFilter", 0.5f, 2.0f }, { "rightFilter", 0.9f, 3.0f },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (processor, c.id);
        // The snapped number, not the raw normalised input, must appear both in the parameter's
        // raw value and in the snapshot.
        p.setValueNotifyingHost (c.normalised);
        EXPECT_EQ (raw (processor, c.id), c.expected) << c.id << " at " << c.normalised;
        EXPECT_EQ (processor.getSnapshot().get (p.getParameterIndex()), c.expected) << c.id;
    }
}

TEST (ParameterSet, EveryInstanceHasItsOwnParametersAtTheirDefaults)
{
    QBPlauvixAudioProcessor first;
    // The second processor is built after the first was changed, yet it must start at the default.
    setRaw (first, "midVol", 12.0f);

    QBPlauvixAudioProcessor second;
    EXPECT_EQ (raw (second, "midVol"), 0.0f);
    EXPECT_EQ (raw (first, "midVol"), 12.0f);
    // Index 3 is midVol (width, then mid phase, mute, vol); distinct objects show that the
    // parameters belong to each instance.
    EXPECT_NE (first.getParameters()[3], second.getParameters()[3]);
}
