#include "editor/PluginEditor.h"

using EditorControls::Side;
using EditorControls::ToggleAction;

void QBPlauvixAudioProcessorEditor::copyStrip (Side from)
{
    // Each value is read just before it is written, so a write that moves
    // another value is seen by the pairs that follow.
    for (const auto& pair : EditorControls::syncPairs())
    {
        const auto& source = from == Side::left ? pair.left : pair.right;
        const auto& target = from == Side::left ? pair.right : pair.left;
        const auto value = rawValue (source);
        writeNotifying (target, pair.negated ? -value : value);
    }

    updateFilterBandVisibility();
}

void QBPlauvixAudioProcessorEditor::syncLeftToRight()   { copyStrip (Side::left); }
void QBPlauvixAudioProcessorEditor::syncRightToLeft()   { copyStrip (Side::right); }

bool QBPlauvixAudioProcessorEditor::syncCopyIfOn (Side from)
{
    if ((from != Side::left && from != Side::right) || ! isSyncOn())
        return false;

    if (from == Side::left)
        syncLeftToRight();
    else
        syncRightToLeft();

    return true;
}

void QBPlauvixAudioProcessorEditor::mirrorToggle (const ToggleControl& control)
{
    if (auto* other = valueTreeState.getParameter (*control.mirrorParameterId))
        other->setValueNotifyingHost (control.toggle.getToggleState() ? 1.0f : 0.0f);
}

void QBPlauvixAudioProcessorEditor::linkedToggleClickCallback (const ToggleControl& control)
{
    // Only the user's own click is mirrored: a switch moved by the host or by a
    // restored state keeps exactly the value it was given on each side.
    const auto* parameter = valueTreeState.getParameter (control.parameterId);

    if (parameter != nullptr && userClicks.takeUserClick (*parameter) && isSyncOn())
        mirrorToggle (control);
}

void QBPlauvixAudioProcessorEditor::syncToggleClickCallback()
{
    const auto* parameter = valueTreeState.getParameter (ParameterIds::sync);

    if (parameter != nullptr && userClicks.takeUserClick (*parameter) && isSyncOn())
    {
        syncLeftToRight();

        for (const auto& control : toggleControls)
            if (control.side == Side::left && control.mirrorParameterId != nullptr)
                mirrorToggle (control);
    }

    updateShelfGainEnablement();
}
