/*
 * Describes each editor control as data: knob roles with their window places per column, the x
 * columns of toggles and band buttons, the nineteen Sync pairs and the names of choice values.
 * makeKnobControls, makeToggleControls and makeStripControls bind these descriptions to the
 * editor's own slider, label, button and attachment members by reference. makeStripControls stores
 * pointers into knobControls, so it must run after that vector is filled, and the vector must not
 * grow or move afterwards. Set-up and the callbacks then work only through these bound entries.
 */
#include "editor/PluginEditor.h"

namespace EditorControls
{
namespace
{
using R = juce::Rectangle<int>;

// Places are window pixels; the three entries are the Mid, Left and Right columns.
// clang-format off
const KnobRole width        { "Width",  KnobLook::largeRotary,     17.0f, LabelLook::large,            ValueText::percent,          { R (350, 81, 100, 100) },                                  { R (367, 186, 65, 17) } };
// Width above and Input, Mix and Output below have one place each and empty Left and Right
// entries; their knobs are on the mid or bottom side, both column 0, so Width's knobBounds() gives
// (350, 81, 100, 100).
const KnobRole vol          { "Vol",    KnobLook::smallDotRotary,  12.0f, LabelLook::small,            ValueText::decibels,         { R (301, 151, 38, 38), R (86, 151, 38, 38), R (625, 151, 38, 38) }, { R (294, 191, 53, 12), R (78, 191, 53, 12), R (617, 191, 53, 12) } };
const KnobRole pan          { "Pan",    KnobLook::smallDotRotary,  12.0f, LabelLook::small,            ValueText::percent,          { R (461, 151, 38, 38), R (137, 151, 38, 38), R (678, 151, 38, 38) }, { R (453, 191, 53, 12), R (130, 191, 53, 12), R (669, 191, 53, 12) } };
// Each band role holds the same kind of knob for all four bands; which band a knob belongs to
// comes from its order in makeKnobControls, not from here.
const KnobRole bandFreq     { "Freq",   KnobLook::smallDotRotary,  12.0f, LabelLook::small,            ValueText::frequency,        { R (330, 268, 38, 38), R (60, 268, 38, 38), R (599, 268, 38, 38) }, { R (322, 308, 53, 12), R (52, 308, 53, 12), R (592, 308, 53, 12) } };
const KnobRole bandQ        { "Q",      KnobLook::smallDotRotary,  12.0f, LabelLook::small,            ValueText::plain,            { R (381, 268, 38, 38), R (112, 268, 38, 38), R (651, 268, 38, 38) }, { R (374, 308, 53, 12), R (104, 308, 53, 12), R (643, 308, 53, 12) } };
// bandGain, distGain and compressGain are separate objects though all read "Gain";
// makeStripControls compares role addresses, so only bandGain knobs count as band Gain knobs.
const KnobRole bandGain     { "Gain",   KnobLook::smallDotRotary,  12.0f, LabelLook::small,            ValueText::decibels,         { R (433, 268, 38, 38), R (163, 268, 38, 38), R (702, 268, 38, 38) }, { R (425, 308, 53, 12), R (155, 308, 53, 12), R (695, 308, 53, 12) } };
// Color and Type show names from choiceNames, and their labels use the 11-point font.
const KnobRole distColour   { "Color",  KnobLook::smallLineRotary, 11.0f, LabelLook::smaller,          ValueText::distortionColour, { R (305, 355, 35, 35), R (36, 355, 35, 35), R (575, 355, 35, 35) }, { R (298, 394, 49, 11), R (29, 394, 49, 11), R (568, 394, 49, 11) } };
const KnobRole distGain     { "Gain",   KnobLook::smallLineRotary, 11.0f, LabelLook::smaller,          ValueText::decibels,         { R (353, 355, 35, 35), R (83, 355, 35, 35), R (623, 355, 35, 35) }, { R (346, 394, 49, 11), R (76, 394, 49, 11), R (615, 394, 49, 11) } };
const KnobRole compressType { "Type",   KnobLook::smallLineRotary, 11.0f, LabelLook::smaller,          ValueText::compressType,     { R (413, 355, 35, 35), R (143, 355, 35, 35), R (682, 355, 35, 35) }, { R (405, 394, 49, 11), R (136, 394, 49, 11), R (675, 394, 49, 11) } };
const KnobRole compressGain { "Gain",   KnobLook::smallLineRotary, 11.0f, LabelLook::smaller,          ValueText::decibels,         { R (460, 355, 35, 35), R (190, 355, 35, 35), R (730, 355, 35, 35) }, { R (453, 394, 49, 11), R (183, 394, 49, 11), R (723, 394, 49, 11) } };
// The horizontal sliders' 16-point height selects font16 in initializeControls, while Width takes
// 17 and the strip knobs 12 or 11.
const KnobRole input        { "Input",  KnobLook::horizontal,      16.0f, LabelLook::horizontalSlider, ValueText::decibels,         { R (17, 455, 178, 15) },                                   { R (73, 476, 65, 17) } };
const KnobRole mix          { "Mix",    KnobLook::horizontal,      16.0f, LabelLook::horizontalSlider, ValueText::percent,          { R (311, 455, 178, 15) },                                  { R (367, 476, 65, 17) } };
const KnobRole output       { "Output", KnobLook::horizontal,      16.0f, LabelLook::horizontalSlider, ValueText::decibels,         { R (605, 455, 178, 15) },                                  { R (662, 476, 65, 17) } };
// clang-format on

const std::array<int, 3> phaseToggleX { 459, 189, 728 }, muteToggleX { 459, 189, 728 },
                         shelfToggleX { 451, 182, 721 }, flipToggleX { 0, 112, 651 };

// Every toggle is 48 by 14 pixels at its column's x; the left Mute toggle, column 1, gets (189,
// 101, 48, 14).
R toggleBounds (const std::array<int, 3>& columnX, Side side, int y)
{
    return { columnX[columnOf (side)], y, 48, 14 };
}

// Rows are the Mid, Left and Right columns, each giving the x of band buttons 1 to 4.
const std::array<std::array<int, 4>, 3> bandButtonX { { { 326, 364, 401, 439 }, { 57, 94, 132, 169 }, { 596, 634, 671, 709 } } };
} // namespace

const std::array<SyncPair, 19>& syncPairs()
{
    using namespace ParameterIds;
    // Each pair names the same value on the Left and Right strips; only Pan is marked negated.
    static const std::array<SyncPair, 19> pairs { {
        { leftVol, rightVol, false },                 { leftPan, rightPan, true },                  { leftFilter, rightFilter, false },
        { leftFilterFreq1, rightFilterFreq1, false }, { leftFilterQ1, rightFilterQ1, false },       { leftFilterGain1, rightFilterGain1, false },
        { leftFilterFreq2, rightFilterFreq2, false }, { leftFilterQ2, rightFilterQ2, false },       { leftFilterGain2, rightFilterGain2, false },
        { leftFilterFreq3, rightFilterFreq3, false }, { leftFilterQ3, rightFilterQ3, false },       { leftFilterGain3, rightFilterGain3, false },
        { leftFilterFreq4, rightFilterFreq4, false }, { leftFilterQ4, rightFilterQ4, false },       { leftFilterGain4, rightFilterGain4, false },
        { leftDistColor, rightDistColor, false },     { leftDistGain, rightDistGain, false },
        { leftCompressType, rightCompressType, false }, { leftCompressGain, rightCompressGain, false } } };
    return pairs;
}

const juce::StringArray& choiceNames (ValueText rule)
{
    // Names are indexed by the raw choice value, so a colour value of 2 shows "Tape"; rules shown
    // as numbers get this empty list.
    static const juce::StringArray none;
    static const juce::StringArray colours { "Warm", "Tube", "Tape", "Amp", "Destroy" };
    static const juce::StringArray compressTypes { "Soft", "Smooth", "Punch", "Hard", "Limit" };

    switch (rule)
    {
        case ValueText::distortionColour:  return colours;
        case ValueText::compressType:      return compressTypes;
        case ValueText::percent:
        case ValueText::decibels:
        case ValueText::plain:
        case ValueText::frequency:         break;
    }

    return none;
}

} // namespace EditorControls

using namespace EditorControls;

// The knob and slider pairs in member order; a strip's eighteen follow one
// pattern, so they are listed by that pattern.
#define PLAUVIX_STRIP_KNOB(prefix, name, role, side) \
    KnobControl { prefix##name##Slider, prefix##name##Label, prefix##name##Attachment, ParameterIds::prefix##name, role, side }

// With prefix left, PLAUVIX_STRIP_KNOB (left, Vol, vol, side) binds leftVolSlider, leftVolLabel,
// leftVolAttachment and ParameterIds::leftVol to the vol role; the eighteen are Vol, Pan, Freq, Q
// and Gain of bands 1 to 4, then the distortion and compressor pairs.
#define PLAUVIX_STRIP_KNOBS(prefix, side)                                                              \
    PLAUVIX_STRIP_KNOB (prefix, Vol, vol, side), PLAUVIX_STRIP_KNOB (prefix, Pan, pan, side),          \
    PLAUVIX_STRIP_KNOB (prefix, FilterFreq1, bandFreq, side), PLAUVIX_STRIP_KNOB (prefix, FilterQ1, bandQ, side), \
    PLAUVIX_STRIP_KNOB (prefix, FilterGain1, bandGain, side),                                          \
    PLAUVIX_STRIP_KNOB (prefix, FilterFreq2, bandFreq, side), PLAUVIX_STRIP_KNOB (prefix, FilterQ2, bandQ, side), \
    PLAUVIX_STRIP_KNOB (prefix, FilterGain2, bandGain, side),                                          \
    PLAUVIX_STRIP_KNOB (prefix, FilterFreq3, bandFreq, side), PLAUVIX_STRIP_KNOB (prefix, FilterQ3, bandQ, side), \
    PLAUVIX_STRIP_KNOB (prefix, FilterGain3, bandGain, side),                                          \
    PLAUVIX_STRIP_KNOB (prefix, FilterFreq4, bandFreq, side), PLAUVIX_STRIP_KNOB (prefix, FilterQ4, bandQ, side), \
    PLAUVIX_STRIP_KNOB (prefix, FilterGain4, bandGain, side),                                          \
    PLAUVIX_STRIP_KNOB (prefix, DistColor, distColour, side), PLAUVIX_STRIP_KNOB (prefix, DistGain, distGain, side), \
    PLAUVIX_STRIP_KNOB (prefix, CompressType, compressType, side),                                     \
    PLAUVIX_STRIP_KNOB (prefix, CompressGain, compressGain, side)

// Fifty-eight entries: Width, eighteen each for Mid, Left and Right, then Input, Mix and Output. A
// strip's band knobs come band by band, the order makeStripControls counts them in.
std::vector<KnobControl> QBPlauvixAudioProcessorEditor::makeKnobControls()
{
    return {
        KnobControl { widthSlider, widthLabel, widthAttachment, ParameterIds::width, width, Side::mid },
        PLAUVIX_STRIP_KNOBS (mid, Side::mid),
        PLAUVIX_STRIP_KNOBS (left, Side::left),
        PLAUVIX_STRIP_KNOBS (right, Side::right),
        KnobControl { inputSlider, inputLabel, inputAttachment, ParameterIds::input, input, Side::bottom },
        KnobControl { mixSlider, mixLabel, mixAttachment, ParameterIds::mix, mix, Side::bottom },
        KnobControl { outputSlider, outputLabel, outputAttachment, ParameterIds::output, output, Side::bottom },
    };
}

#undef PLAUVIX_STRIP_KNOBS
#undef PLAUVIX_STRIP_KNOB

// Fifteen toggles. Side-strip Flip, Phase, Mute and Shelf switches name the matching switch of the
// other side as mirror; the Mid strip's have none, so they are never copied. The two Shelf
// switches of a column share one place, which works because updateFilterBandVisibility shows at
// most one of them.
std::vector<ToggleControl> QBPlauvixAudioProcessorEditor::makeToggleControls()
{
    using namespace ParameterIds;
    using A = ToggleAction;

    // clang-format off
    return {
        { midPhaseToggle,         midPhaseAttachment,         midPhase,         "Phase", A::none,   Side::mid,   toggleBounds (phaseToggleX, Side::mid, 82),    nullptr },
        { midMuteToggle,          midMuteAttachment,          midMute,          "Mute",  A::none,   Side::mid,   toggleBounds (muteToggleX, Side::mid, 101),    nullptr },
        { midFilterShelf1Toggle,  midFilterShelf1Attachment,  midFilterShelf1,  "Shelf", A::shelf,  Side::mid,   toggleBounds (shelfToggleX, Side::mid, 221),   nullptr },
        { midFilterShelf4Toggle,  midFilterShelf4Attachment,  midFilterShelf4,  "Shelf", A::shelf,  Side::mid,   toggleBounds (shelfToggleX, Side::mid, 221),   nullptr },
        { leftFlipToggle,         leftFlipAttachment,         leftFlip,         "Flip",  A::linked, Side::left,  toggleBounds (flipToggleX, Side::left, 129),   &rightFlip },
        { leftPhaseToggle,        leftPhaseAttachment,        leftPhase,        "Phase", A::linked, Side::left,  toggleBounds (phaseToggleX, Side::left, 82),   &rightPhase },
        { leftMuteToggle,         leftMuteAttachment,         leftMute,         "Mute",  A::linked, Side::left,  toggleBounds (muteToggleX, Side::left, 101),   &rightMute },
        { leftFilterShelf1Toggle, leftFilterShelf1Attachment, leftFilterShelf1, "Shelf", A::shelf,  Side::left,  toggleBounds (shelfToggleX, Side::left, 221),  &rightFilterShelf1 },
        { leftFilterShelf4Toggle, leftFilterShelf4Attachment, leftFilterShelf4, "Shelf", A::shelf,  Side::left,  toggleBounds (shelfToggleX, Side::left, 221),  &rightFilterShelf4 },
        { rightFlipToggle,        rightFlipAttachment,        rightFlip,        "Flip",  A::linked, Side::right, toggleBounds (flipToggleX, Side::right, 129),  &leftFlip },
        { rightPhaseToggle,       rightPhaseAttachment,       rightPhase,       "Phase", A::linked, Side::right, toggleBounds (phaseToggleX, Side::right, 82),  &leftPhase },
        { rightMuteToggle,        rightMuteAttachment,        rightMute,        "Mute",  A::linked, Side::right, toggleBounds (muteToggleX, Side::right, 101),  &leftMute },
        { rightFilterShelf1Toggle, rightFilterShelf1Attachment, rightFilterShelf1, "Shelf", A::shelf, Side::right, toggleBounds (shelfToggleX, Side::right, 221), &leftFilterShelf1 },
        { rightFilterShelf4Toggle, rightFilterShelf4Attachment, rightFilterShelf4, "Shelf", A::shelf, Side::right, toggleBounds (shelfToggleX, Side::right, 221), &leftFilterShelf4 },
        { syncToggle,             syncAttachment,             ParameterIds::sync, "Sync", A::sync,  Side::bottom, Bounds::syncToggle,                        nullptr },
    };
    // clang-format on
}

std::array<StripControls, 3> QBPlauvixAudioProcessorEditor::makeStripControls()
{
    // The Freq, Q and Gain knobs of bands 1 to 4, found by their roles in the
    // strip's rows, which list them band by band.
    auto bandKnobs = [this] (Side side)
    {
        // For role k, bandsFound[k] counts the knobs already met and so is the band index of the
        // next: a side's first Freq knob lands in band 1's row, its fourth in band 4's. Each side
        // has exactly four knobs of each band role, so every counter ends at 4.
        const std::array<const KnobRole*, 3> bandRoles { &bandFreq, &bandQ, &bandGain };
        // Rows are bands 1 to 4 and columns Freq, Q and Gain, matching StripControls::bandKnobs.
        std::array<std::array<const KnobControl*, 3>, 4> knobs {};
        std::array<size_t, 3> bandsFound {};

        for (const auto& knob : knobControls)
            for (size_t k = 0; k < bandRoles.size(); ++k)
                if (knob.side == side && &knob.role == bandRoles[k])
                    knobs[bandsFound[k]++][k] = &knob;

        return knobs;
    };

    // Every band button is 35 by 16 at y 244; the Left strip's third, column 1, gets x 132, so
    // (132, 244, 35, 16).
    auto buttonBounds = [] (Side side)
    {
        std::array<juce::Rectangle<int>, 4> bounds;

        for (size_t i = 0; i < 4; ++i)
            bounds[i] = { bandButtonX[columnOf (side)][i], 244, 35, 16 };

        return bounds;
    };

    using namespace ParameterIds;
    // The fields follow StripControls' order: side, selector, radio group 1, 2 or 3, buttons,
    // their places, band knobs, Shelf switches and their parameters.
    return { {
        { Side::mid, midFilter, 1, { &midBandButton1, &midBandButton2, &midBandButton3, &midBandButton4 }, buttonBounds (Side::mid), bandKnobs (Side::mid),
          midFilterShelf1Toggle, midFilterShelf4Toggle, midFilterShelf1, midFilterShelf4 },
        { Side::left, leftFilter, 2, { &leftBandButton1, &leftBandButton2, &leftBandButton3, &leftBandButton4 }, buttonBounds (Side::left), bandKnobs (Side::left),
          leftFilterShelf1Toggle, leftFilterShelf4Toggle, leftFilterShelf1, leftFilterShelf4 },
        { Side::right, rightFilter, 3, { &rightBandButton1, &rightBandButton2, &rightBandButton3, &rightBandButton4 }, buttonBounds (Side::right), bandKnobs (Side::right),
          rightFilterShelf1Toggle, rightFilterShelf4Toggle, rightFilterShelf1, rightFilterShelf4 },
    } };
}
