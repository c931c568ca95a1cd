/*
 * Typed entry on a knob's label: opening the editor shows the current value, selected; closing it
 * writes any readable value, restores the caption and calls syncCopyIfOn.
 */
#include "editor/PluginEditor.h"
#include "editor/TypedValues.h"

void QBPlauvixAudioProcessorEditor::labelEditorShowCallback (const KnobControl& knob)
{
    const auto text = valueText (knob, rawValue (knob.parameterId));

    if (auto* editor = knob.label.getCurrentTextEditor())
    {
        editor->setText (text, true);
        editor->setHighlightedRegion ({ 0, text.length() });
    }
}

void QBPlauvixAudioProcessorEditor::labelEditorHideCallback (const KnobControl& knob)
{
    const auto text = knob.label.getText();

    // Text still equal to the caption means nothing was typed.
    if (text == knob.getCaption())
        return;

    const auto typed = readTypedValue (text, knob.role.valueText);

    if (typed.has_value())
        writeNotifying (knob.parameterId, *typed);

    // The caption comes back even when the text could not be read.
    knob.label.setText (knob.getCaption(), juce::dontSendNotification);

    if (typed.has_value())
        syncCopyIfOn (knob.side);
}
