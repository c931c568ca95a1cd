#include "editor/ShelfParameterWatcher.h"

ShelfParameterWatcher::ShelfParameterWatcher (juce::AudioProcessorValueTreeState& s, std::function<void()> callback)
    : state (s), onChange (std::move (callback))
{
}

ShelfParameterWatcher::~ShelfParameterWatcher()
{
    for (const auto& id : watched)
        state.removeParameterListener (id, this);
}

void ShelfParameterWatcher::watch (const juce::String& parameterId)
{
    watched.add (parameterId);
    state.addParameterListener (parameterId, this);
}

void ShelfParameterWatcher::parameterChanged (const juce::String&, float)
{
    // A change made on another thread reaches the toggle later through its
    // attachment's asynchronous update, by which time the raw value is current,
    // so only changes on the message thread need handling here.
    if (onChange != nullptr && juce::MessageManager::existsAndIsCurrentThread())
        onChange();
}
