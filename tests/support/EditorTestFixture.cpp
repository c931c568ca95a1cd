#include "EditorTestFixture.h"

#include "processor/PluginProcessor.h"

void EditorTestFixture::SetUp()
{
    // A name of this test's own: tests run in parallel processes, and a name
    // that is merely "not there yet" can be picked by two of them at once.
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getChildFile ("plauvix-editor-test-" + juce::Uuid().toString());
    ASSERT_TRUE (folder.createDirectory().wasOk()) << folder.getFullPathName();

    display = std::make_unique<XvfbSession>();
    ASSERT_TRUE (display->isRunning()) << display->getError();
}

void EditorTestFixture::TearDown()
{
    display.reset();
    folder.deleteRecursively();
}

juce::Rectangle<int> EditorTestFixture::getPluginEditorBounds()
{
    QBPlauvixAudioProcessor processor;
    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    return editor != nullptr ? editor->getLocalBounds() : juce::Rectangle<int>();
}

std::optional<InteractiveHost::ParameterValue> EditorTestFixture::expectPluginValue (const juce::String& name, const juce::String& valueText)
{
    QBPlauvixAudioProcessor processor;

    for (const auto* parameter : processor.getParameters())
        if (parameter->getName (1024) == name)
        {
            const auto normalised = parameter->getValueForText (valueText);
            return InteractiveHost::ParameterValue { parameter->getParameterIndex(), name, normalised,
                                                     parameter->getText (normalised, 1024) };
        }

    return std::nullopt;
}
