/*
 * Listens to each watched parameter and remembers which one last ended a gesture, for
 * takeUserClick to consume.
 */
#include "editor/UserClickTracker.h"

UserClickTracker::~UserClickTracker()
{
    for (auto* parameter : watched)
        parameter->removeListener (this);
}

void UserClickTracker::watch (juce::AudioProcessorParameter& parameter)
{
    watched.add (&parameter);
    parameter.addListener (this);
}

bool UserClickTracker::takeUserClick (const juce::AudioProcessorParameter& parameter)
{
    // Clears the mark only if it names this parameter, so a second call returns false.
    auto expected = parameter.getParameterIndex();
    return lastGestureParameter.compare_exchange_strong (expected, -1);
}

void UserClickTracker::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    // The attachment ends its gesture before the click callback runs.
    if (! gestureIsStarting)
        lastGestureParameter = parameterIndex;
}
