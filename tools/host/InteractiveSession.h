#pragma once

#include "EditorWindow.h"
#include "WindowCapture.h"

// Keeps a plug-in's editor open for a test driving it with real input, and
// speaks a line protocol with it (see EditorCommand.cpp for the lines).
class InteractiveSession
{
public:
    struct Options
    {
        juce::File quitFile;   // quits once this file exists; none when empty
        int paintTimeoutMs = 20000;
    };

    InteractiveSession (juce::AudioProcessor&, const WindowCapture&, Options);

    // Opens the editor, prints the readiness line and runs the message loop
    // until told to quit; returns normally on every way of quitting.
    void run();

private:
    bool shouldQuit();
    void handle (const juce::String& line, EditorWindow&);
    void takeScreenshot (const juce::String& path, EditorWindow&);
    void printValue (const juce::String& name);
    void setAsHost (const juce::String& setting);
    juce::AudioProcessorParameter& findParameter (const juce::String& name);

    juce::AudioProcessor& processor;
    const WindowCapture& capture;
    const Options options;
    bool quitRequested = false;

    JUCE_DECLARE_NON_COPYABLE (InteractiveSession)
};
