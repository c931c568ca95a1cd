#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A plug-in instance loaded from a VST3 bundle, an LV2 bundle or an LV2 URI,
// together with the formats that created it, which must outlive it.
class HostedPlugin
{
public:
    // Loads synchronously, so it must be called on the message thread; fails the
    // command with a readable message when nothing loadable is there, or when an
    // LV2 bundle holds several plug-ins (the message lists their URIs).
    explicit HostedPlugin (const juce::String& pathOrUri);

    juce::AudioPluginInstance& getInstance() noexcept              { return *instance; }
    const juce::PluginDescription& getDescription() const noexcept  { return description; }

private:
    juce::OwnedArray<juce::PluginDescription> findTypes (const juce::String& pathOrUri);

    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;

    JUCE_DECLARE_NON_COPYABLE (HostedPlugin)
};
