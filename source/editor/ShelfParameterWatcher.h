#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Calls back on the message thread after a watched parameter's raw value has
// changed. A toggle's attachment hears of a change made on the message thread
// before the value-tree state's raw value has it, so anything computed from
// raw values in the toggle's own callback can still see the old value.
class ShelfParameterWatcher : private juce::AudioProcessorValueTreeState::Listener
{
public:
    explicit ShelfParameterWatcher (juce::AudioProcessorValueTreeState& state);
    ~ShelfParameterWatcher() override;

    void watch (const juce::String& parameterId);

    std::function<void()> onChange;

private:
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    juce::AudioProcessorValueTreeState& state;
    juce::StringArray watched;

    JUCE_DECLARE_NON_COPYABLE (ShelfParameterWatcher)
};
