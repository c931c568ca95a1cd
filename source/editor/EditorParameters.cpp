#include "editor/PluginEditor.h"

float QBPlauvixAudioProcessorEditor::rawValue (const juce::String& parameterId) const
{
    if (auto* raw = valueTreeState.getRawParameterValue (parameterId))
        return raw->load();

    jassertfalse;
    return 0.0f;
}

bool QBPlauvixAudioProcessorEditor::isSyncOn() const
{
    return rawValue (ParameterIds::sync) > 0.5f;
}

void QBPlauvixAudioProcessorEditor::writeNotifying (const juce::String& parameterId, float rawValueToWrite)
{
    // A bare notified change: the editor's own writes open no gesture, and an
    // unchanged value is still sent so that the host hears of every write.
    if (auto* parameter = valueTreeState.getParameter (parameterId))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (rawValueToWrite));
}
