/*
 * Each editor test gets a private X display, started after the temporary folder and destroyed
 * before it. The helpers build a fresh processor in this process to say what the host should
 * report.
 */
#include "EditorTestFixture.h"

#include "processor/PluginProcessor.h"

void EditorTestFixture::SetUp()
{
    TempFolderTest::SetUp();

    // A fatal failure in the base set-up leaves the test without a display.
    if (HasFatalFailure())
        return;

    display = std::make_unique<XvfbSession>();
    ASSERT_TRUE (display->isRunning()) << display->getError();
}

void EditorTestFixture::TearDown()
{
    display.reset();
    TempFolderTest::TearDown();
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

    // Matches the display name truncated to 1024 characters, and the first match wins. The value
    // text goes to a normalised value and back, so the expected text is the plug-in's own
    // rendering.
    for (const auto* parameter : processor.getParameters())
        if (parameter->getName (1024) == name)
        {
            const auto normalised = parameter->getValueForText (valueText);
            return InteractiveHost::ParameterValue { parameter->getParameterIndex(), name, normalised,
                                                     parameter->getText (normalised, 1024) };
        }

    return std::nullopt;
}
