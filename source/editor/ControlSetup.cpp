/*
 * Builds the editor's sliders, labels, band buttons and toggles from the control tables and binds
 * each to its parameter and callbacks. initializeControls walks the tables in a fixed order
 * through setUpKnob, setUpLabel, setUpBandButton and setUpToggle, then watches the Shelf
 * parameters and ends with the two display updates. The two look lookups map a table's look enum
 * to one of the editor's look-and-feel members. Every callback lambda keeps a reference to its
 * table entry, so the tables must stay in place while the controls live.
 */
#include "editor/PluginEditor.h"

#include "editor/EmbeddedTypeface.h"

using namespace EditorControls;

namespace
{
juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height)
{
    juce::Font font (typeface);
    font.setHeight (height);
    return font;
}
} // namespace

juce::LookAndFeel& QBPlauvixAudioProcessorEditor::knobLookAndFeel (KnobLook look)
{
    // Horizontal, like any value not listed, falls through to the horizontal slider look;
    // labelLookAndFeel below works the same way.
    switch (look)
    {
        case KnobLook::largeRotary:      return largeRotarySliderLookAndFeel;
        case KnobLook::smallDotRotary:   return smallDotRotarySliderLookAndFeel;
        case KnobLook::smallLineRotary:  return smallLineRotarySliderLookAndFeel;
        case KnobLook::horizontal:       break;
    }

    return horizontalSliderLookAndFeel;
}

juce::LookAndFeel& QBPlauvixAudioProcessorEditor::labelLookAndFeel (LabelLook look)
{
    switch (look)
    {
        case LabelLook::large:             return largeLabelLookAndFeel;
        case LabelLook::small:             return smallLabelLookAndFeel;
        case LabelLook::smaller:           return smallerLabelLookAndFeel;
        case LabelLook::horizontalSlider:  break;
    }

    return horizontalSliderLabelLookAndFeel;
}

void QBPlauvixAudioProcessorEditor::initializeControls()
{
    // Each typeface is made from the font data once per loaded module and
    // shared by every editor opened later.
    static const juce::Typeface::Ptr typeface17 = makeEmbeddedTypeface();
    const auto font17 = makeFont (typeface17, 17.0f);
    static const juce::Typeface::Ptr typeface16 = makeEmbeddedTypeface();
    const auto font16 = makeFont (typeface16, 16.0f);
    static const juce::Typeface::Ptr typeface12 = makeEmbeddedTypeface();
    const auto font12 = makeFont (typeface12, 12.0f);
    static const juce::Typeface::Ptr typeface11 = makeEmbeddedTypeface();
    const auto font11 = makeFont (typeface11, 11.0f);

    // Picks the largest size not above the height: 17 or more gives 17, 16 gives 16, 12 to under
    // 16 gives 12 (14 gives 12), and anything smaller gives 11.
    auto fontFor = [&] (float height) -> const juce::Font&
    {
        return height >= 17.0f ? font17 : height >= 16.0f ? font16 : height >= 12.0f ? font12 : font11;
    };

    // The strips, each followed by its band buttons; the bottom row comes after the toggles.
    for (const auto& strip : stripControls)
    {
        for (const auto& knob : knobControls)
        {
            // The Width knob is on the mid side, so it is set up together with the Mid strip's
            // knobs.
            if (knob.side == strip.side)
            {
                setUpKnob (knob);
                setUpLabel (knob, fontFor (knob.role.fontHeight));
            }
        }

        for (size_t band = 0; band < strip.bandButtons.size(); ++band)
            setUpBandButton (strip, band);
    }

    for (const auto& toggle : toggleControls)
        setUpToggle (toggle);

    for (const auto& knob : knobControls)
    {
        if (knob.side == Side::bottom)
        {
            setUpKnob (knob);
            setUpLabel (knob, fontFor (knob.role.fontHeight));
        }
    }

    for (const auto& strip : stripControls)
    {
        shelfWatcher.watch (strip.shelf1ParameterId);
        shelfWatcher.watch (strip.shelf4ParameterId);
    }

    // Every band knob was made visible above; these hide all but each strip's selected band and
    // set the Shelf Gain knobs from the current switches.
    updateFilterBandVisibility();
    updateShelfGainEnablement();
}

void QBPlauvixAudioProcessorEditor::setUpKnob (const KnobControl& knob)
{
    auto& slider = knob.slider;

    if (knob.role.knobLook == KnobLook::horizontal)
    {
        // Only the horizontal look gets a linear slider; every other look is a rotary dragged
        // vertically.
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider.setLookAndFeel (&knobLookAndFeel (knob.role.knobLook));
    }
    else
    {
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setLookAndFeel (&knobLookAndFeel (knob.role.knobLook));
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    }

    slider.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (slider);

    // The attachment comes before the callbacks so that taking the parameter's
    // value runs none of them.
    knob.attachment = std::make_unique<SliderAttachment> (valueTreeState, knob.parameterId, slider);

    // The lambdas hold the knob entry by reference, so knobControls must keep its elements in
    // place while the slider lives.
    slider.onDragStart   = [this, &knob] { sliderDragStartCallback (knob); };
    slider.onValueChange = [this, &knob] { sliderValueChangeCallback (knob); };
    slider.onDragEnd     = [this, &knob] { sliderDragEndCallback (knob); };
}

void QBPlauvixAudioProcessorEditor::setUpLabel (const KnobControl& knob, const juce::Font& font)
{
    auto& label = knob.label;
    label.setText (knob.getCaption(), juce::dontSendNotification);
    label.setFont (font);
    label.setJustificationType (juce::Justification::centred);
    label.setHasFocusOutline (false);
    // One click opens the text editor, and losing focus keeps the typed text rather than
    // discarding it.
    label.setEditable (true, false, false);
    label.setLookAndFeel (&labelLookAndFeel (knob.role.labelLook));
    addAndMakeVisible (label);

    label.onEditorShow = [this, &knob] { labelEditorShowCallback (knob); };
    label.onEditorHide = [this, &knob] { labelEditorHideCallback (knob); };
}

void QBPlauvixAudioProcessorEditor::setUpBandButton (const StripControls& strip, size_t band)
{
    auto& button = *strip.bandButtons[band];
    button.setClickingTogglesState (true);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    button.setLookAndFeel (&textButtonLookAndFeel);
    // Each strip has its own group (1, 2 or 3), so ticking a band unticks only that strip's other
    // buttons.
    button.setRadioGroupId (strip.radioGroup);
    addAndMakeVisible (button);

    // The index 0 to 3 goes out as band 1 to 4.
    button.onClick = [this, &strip, band] { bandButtonClickCallback (strip, (int) band + 1); };
}

void QBPlauvixAudioProcessorEditor::setUpToggle (const ToggleControl& control)
{
    auto& toggle = control.toggle;
    toggle.setLookAndFeel (&syncButtonLookAndFeel);
    toggle.setButtonText (control.text);
    toggle.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    toggle.setToggleable (true);
    addAndMakeVisible (toggle);

    control.attachment = std::make_unique<ButtonAttachment> (valueTreeState, control.parameterId, toggle);

    // Toggles with no action keep their attachment but get no click watch and no onClick.
    if (control.action == ToggleAction::none)
        return;

    // A parameter that is not found is not watched, and shelfToggleClickCallback then treats its
    // clicks as not the user's.
    if (auto* parameter = valueTreeState.getParameter (control.parameterId))
        userClicks.watch (*parameter);

    switch (control.action)
    {
        case ToggleAction::shelf:   toggle.onClick = [this, &control] { shelfToggleClickCallback (control); }; break;
        case ToggleAction::linked:  toggle.onClick = [this, &control] { linkedToggleClickCallback (control); }; break;
        case ToggleAction::sync:    toggle.onClick = [this] { syncToggleClickCallback(); }; break;
        case ToggleAction::none:    break;
    }
}
