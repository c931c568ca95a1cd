#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A toggle's click callback runs both when the user clicks it and when its
// attachment moves it to follow a parameter change made elsewhere (the host,
// a restored state, the editor's own mirroring). Only a user's click makes the
// attachment open a change gesture on the parameter, so watching gestures
// tells the two apart, whether the click came from the mouse, the keyboard or
// an accessibility client.
class UserClickTracker : private juce::AudioProcessorParameter::Listener
{
public:
    UserClickTracker() = default;
    ~UserClickTracker() override;

    void watch (juce::AudioProcessorParameter& parameter);

    // True once for the click that follows a user's gesture on this parameter.
    bool takeUserClick (const juce::AudioProcessorParameter& parameter);

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    juce::Array<juce::AudioProcessorParameter*> watched;
    std::atomic<int> lastGestureParameter { -1 };

    JUCE_DECLARE_NON_COPYABLE (UserClickTracker)
};
