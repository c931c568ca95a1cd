#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Calls back on the message thread after a watched parameter's raw value has
// changed. A toggle's attachment hears of a change made on the message thread
// before the value-tree state's raw value has it, so anything computed from
// raw values in the toggle's own callback can still see the old value.
class ShelfParameterWatcher : private juce::AudioProcessorValueTreeState::Listener
{
public:
    // The callback is fixed here, before any parameter is watched: it is read on
    // whatever thread changes a parameter.
    ShelfParameterWatcher (juce::AudioProcessorValueTreeState& state, std::function<void()> onChange);
    ~ShelfParameterWatcher() override;

    void watch (const juce::String& parameterId);

private:
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    juce::AudioProcessorValueTreeState& state;
    const std::function<void()> onChange;
    juce::StringArray watched;

    JUCE_DECLARE_NON_COPYABLE (ShelfParameterWatcher)
};
