#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The processor's value-tree state starts a timer, so every test runs with
// JUCE's message manager in place.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
