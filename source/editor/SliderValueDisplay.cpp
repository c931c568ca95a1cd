#include "editor/PluginEditor.h"

void QBPlauvixAudioProcessorEditor::sliderDragStartCallback (const KnobControl& knob)
{
    knob.label.setText (valueText (knob, rawValue (knob.parameterId)), juce::dontSendNotification);
    syncCopyIfOn (knob.side);
}

void QBPlauvixAudioProcessorEditor::sliderValueChangeCallback (const KnobControl& knob)
{
    // Only the user's own drag of this very knob shows its value or starts a
    // copy; changes from the host, a restore, a typed value or a copy into this
    // strip arrive without a mouse button held on it.
    if (! knob.slider.isMouseButtonDown())
        return;

    sliderDragStartCallback (knob);
}

void QBPlauvixAudioProcessorEditor::sliderDragEndCallback (const KnobControl& knob)
{
    knob.label.setText (knob.getCaption(), juce::dontSendNotification);
}
