#include "editor/PluginEditor.h"

// The host may close the window at any moment, also while the user holds a
// knob, types into a label or holds a button down. JUCE itself would end a
// held slider's drag only as the slider is destroyed: after its attachment,
// which alone can tell the host that the gesture is over, and after the label
// and the control tables that the drag-end callback uses. So whatever is
// under way is finished while every member still lives, and then no callback
// is left that could run against a member already gone.

void QBPlauvixAudioProcessorEditor::finishHeldDrags()
{
    for (const auto& knob : knobControls)
    {
        auto& slider = knob.slider;

        if (slider.getThumbBeingDragged() < 0)
            continue;

        // As if the button were let go: the attachment ends the host's gesture
        // and the drag-end callback puts the caption back. The slider takes
        // nothing from the event, and letting go writes no value: the last
        // value of the drag stays.
        const auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto position = slider.getLocalPoint (nullptr, source.getScreenPosition());
        const auto now = juce::Time::getCurrentTime();

        slider.mouseUp (juce::MouseEvent (source, position, juce::ModifierKeys(),
                                          juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                          juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                          juce::MouseInputSource::defaultTiltY, &slider, &slider, now, position, now, 1, true));
    }
}

void QBPlauvixAudioProcessorEditor::detachCallbacks()
{
    for (const auto& knob : knobControls)
    {
        knob.slider.onDragStart = nullptr;
        knob.slider.onValueChange = nullptr;
        knob.slider.onDragEnd = nullptr;
        knob.label.onEditorShow = nullptr;
        knob.label.onEditorHide = nullptr;
    }

    for (const auto& toggle : toggleControls)
        toggle.toggle.onClick = nullptr;

    for (const auto& strip : stripControls)
        for (auto* button : strip.bandButtons)
            button->onClick = nullptr;
}

void QBPlauvixAudioProcessorEditor::dropValueEntries()
{
    // An entry that was never committed sets nothing, as when JUCE deletes a
    // label with its editor open; closing it here also ends the label's modal
    // state while the label still exists.
    for (const auto& knob : knobControls)
        knob.label.hideEditor (true);
}
