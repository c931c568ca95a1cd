#pragma once

#include "InteractiveHost.h"
#include "TempFolderTest.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

// For tests that open the plug-in's editor through plauvix-host: a private X
// server and a temporary folder for each test. A missing Xvfb fails the test
// with the reason: CI installs it, so a skipped test would hide a broken set-up.
class EditorTestFixture : public TempFolderTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The size of the plug-in's editor as the plug-in itself makes it, in this
    // process; the host's window and pictures must have exactly this size.
    // (The skinned editor is 800 x 500.)
    static juce::Rectangle<int> getPluginEditorBounds();

    // What the plug-in, built in this process, makes of setting the parameter
    // with this display name to the value text: its index, normalised value and
    // value text. Nullopt for an unknown name.
    static std::optional<InteractiveHost::ParameterValue> expectPluginValue (const juce::String& name, const juce::String& valueText);

    std::unique_ptr<XvfbSession> display;
};
