#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Prints every parameter change and gesture that reaches the host from a
// processor, while it lives, as the interactive editor's lines:
//   change <index> "<Name>" <normalised value> "<value text>"
//   begin <index> "<Name>"
//   end <index> "<Name>"
class ParameterTraffic : private juce::AudioProcessorListener
{
public:
    explicit ParameterTraffic (juce::AudioProcessor&);
    ~ParameterTraffic() override;

private:
    // These arrive on whichever thread the change was made.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void printGesture (const char* what, int index) const;

    juce::AudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE (ParameterTraffic)
};
