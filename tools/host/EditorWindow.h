#pragma once

#include "WindowCapture.h"

#include <juce_audio_processors/juce_audio_processors.h>

// A plug-in's editor alone in a borderless top-level window at the screen's
// top-left corner, kept exactly as big as the editor, so that the window's
// pixels are the editor's.
class EditorWindow : private juce::Component
{
public:
    // Fails the command when the plug-in has no editor.
    explicit EditorWindow (juce::AudioProcessor&);
    ~EditorWindow() override;

    // The X window that holds the editor; valid once constructed.
    unsigned long getNativeWindow() const;

    // Runs the message loop until the editor shows a finished picture, and
    // returns it: a picture counts as finished when it is not a single flat
    // colour and several grabs in a row show nothing new (each the same as
    // the last, or as the one before a blinking caret changed it). Fails the
    // command after timeoutMs.
    juce::Image waitForPaintedPicture (const WindowCapture&, int timeoutMs);

private:
    void childBoundsChanged (juce::Component*) override;

    std::unique_ptr<juce::AudioProcessorEditor> editor;

    JUCE_DECLARE_NON_COPYABLE (EditorWindow)
};
