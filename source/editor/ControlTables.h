#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// The editor's controls described as data, so that set-up, layout and every
// callback are written once and driven from these tables.
namespace EditorControls
{
// Which part of the window a control belongs to; the side strips also say
// which way a Sync copy goes.
enum class Side { mid, left, right, bottom };

// The strip column a side's controls stand in: Mid (and the bottom row), Left, Right.
constexpr size_t columnOf (Side side) noexcept
{
    return side == Side::left ? 1 : (side == Side::right ? 2 : 0);
}

enum class KnobLook { largeRotary, smallDotRotary, smallLineRotary, horizontal };
enum class LabelLook { large, small, smaller, horizontalSlider };
enum class ValueText { percent, decibels, plain, frequency, distortionColour, compressType };

// What all knobs (or sliders) of one kind share: caption, drawing, label font,
// value text and their places in the three strip columns (mid, left, right).
struct KnobRole
{
    const char* caption;
    KnobLook knobLook;
    float fontHeight;
    LabelLook labelLook;
    ValueText valueText;
    std::array<juce::Rectangle<int>, 3> knobBounds, labelBounds;
};

struct KnobControl
{
    juce::Slider& slider;
    juce::Label& label;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>& attachment;
    const juce::String& parameterId;
    const KnobRole& role;
    Side side;

    juce::String getCaption() const   { return role.caption; }
    juce::Rectangle<int> knobBounds() const   { return role.knobBounds[columnOf (side)]; }
    juce::Rectangle<int> labelBounds() const  { return role.labelBounds[columnOf (side)]; }
};

enum class ToggleAction { none, shelf, linked, sync };

struct ToggleControl
{
    juce::ToggleButton& toggle;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>& attachment;
    const juce::String& parameterId;
    const char* text;
    ToggleAction action;
    Side side;
    juce::Rectangle<int> bounds;
    const juce::String* mirrorParameterId;   // the same switch of the other side strip, if any
};

// One strip's band selection: its selector, its four band buttons, the knobs
// of each band and the two Shelf switches.
struct StripControls
{
    Side side;
    const juce::String& filterParameterId;
    int radioGroup;
    std::array<juce::TextButton*, 4> bandButtons;
    std::array<juce::Rectangle<int>, 4> bandButtonBounds;
    std::array<std::array<const KnobControl*, 3>, 4> bandKnobs;   // Freq, Q, Gain of bands 1 to 4
    juce::ToggleButton& shelf1Toggle;
    juce::ToggleButton& shelf4Toggle;
    const juce::String& shelf1ParameterId;
    const juce::String& shelf4ParameterId;
};

// The nineteen values a Sync copy writes from one side strip to the other.
struct SyncPair
{
    const juce::String& left;
    const juce::String& right;
    bool negated;
};

const std::array<SyncPair, 19>& syncPairs();

// The names a choice shows, indexed by its raw value; empty for values shown as numbers.
const juce::StringArray& choiceNames (ValueText rule);

// The fixed places of the controls that are not in a knob role.
namespace Bounds
{
const juce::Rectangle<int> syncToggle { 379, 418, 48, 14 };
} // namespace Bounds

} // namespace EditorControls
