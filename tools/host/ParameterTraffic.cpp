/*
 * Listens to the processor for exactly its own lifetime and turns each reported parameter change
 * and gesture into one protocol line.
 */
#include "ParameterTraffic.h"

#include "ProtocolOutput.h"

ParameterTraffic::ParameterTraffic (juce::AudioProcessor& processorToWatch)
    : processor (processorToWatch)
{
    processor.addListener (this);
}

ParameterTraffic::~ParameterTraffic()
{
    processor.removeListener (this);
}

void ParameterTraffic::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue)
{
    // juce::Array's operator[] gives nullptr for an index out of range, so a report for an index
    // with no parameter prints nothing.
    if (auto* parameter = processor.getParameters()[index])
        ProtocolOutput::printLine ("change " + ProtocolOutput::describe (*parameter, newValue));
}

void ParameterTraffic::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    printGesture ("begin", index);
}

void ParameterTraffic::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    printGesture ("end", index);
}

void ParameterTraffic::printGesture (const char* what, int index) const
{
    if (auto* parameter = processor.getParameters()[index])
        ProtocolOutput::printLine (juce::String (what) + " " + ProtocolOutput::describe (*parameter));
}
