#pragma once

#include <juce_graphics/juce_graphics.h>

// Reads what the X server shows of a window, children included. The editor of
// a VST3 plug-in is a foreign child window drawn over its own X connection, so
// only the server has its pixels: JUCE's component snapshots would show the
// host's empty wrapper instead.
class WindowCapture
{
public:
    // Opens its own connection to the display that DISPLAY names; fails the
    // command with a readable message when there is none.
    WindowCapture();
    ~WindowCapture();

    // The window's top-left corner in screen coordinates.
    juce::Point<int> getScreenPosition (unsigned long window) const;

    // The window's pixels at its present size, opaque RGB; a null image while
    // it is not mapped yet, and a failure when it is not wholly on screen.
    juce::Image grab (unsigned long window) const;

    juce::Rectangle<int> getScreenBounds() const;

    // Replaces the file with the picture as PNG; fails the command when it cannot.
    static void writePng (const juce::Image&, const juce::File&);

private:
    struct DisplayCloser { void operator() (void*) const; };
    std::unique_ptr<void, DisplayCloser> display;

    JUCE_DECLARE_NON_COPYABLE (WindowCapture)
};
