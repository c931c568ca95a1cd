#include "EditorWindow.h"

#include "CommandFailure.h"

#include <cstring>
#include <utility>

namespace
{
// Grabs this far apart, and this many in a row that show nothing new, make a
// settled picture: an editor still laying itself out or drawing in steps
// changes within that time.
constexpr int grabIntervalMs = 40;
constexpr int settledGrabsNeeded = 5;

bool isFlat (const juce::Image& image)
{
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
    const auto first = bitmap.getPixelColour (0, 0);

    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
            if (bitmap.getPixelColour (x, y) != first)
                return false;

    return true;
}

bool haveSamePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.isNull() || b.isNull() || a.getBounds() != b.getBounds())
        return false;

    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
    const auto rowBytes = (size_t) (first.width * first.pixelStride);

    for (int y = 0; y < first.height; ++y)
        if (std::memcmp (first.getLinePointer (y), second.getLinePointer (y), rowBytes) != 0)
            return false;

    return true;
}
} // namespace

EditorWindow::EditorWindow (juce::AudioProcessor& processor)
    : editor (processor.createEditorIfNeeded())
{
    if (editor == nullptr)
        failCommand ("the plug-in has no editor");

    setOpaque (true);
    addAndMakeVisible (*editor);
    setBounds (editor->getBounds().withZeroOrigin());

    // Without a title bar or border, so that the window's area is the editor's;
    // a window manager (there is none under Xvfb) may still move it.
    addToDesktop (0);
    setVisible (true);
    toFront (true);

    if (getPeer() == nullptr)
        failCommand ("could not open a window on the display");
}

EditorWindow::~EditorWindow()
{
    // The editor goes first, while its window still exists, as hosts close editors.
    editor.reset();
    removeFromDesktop();
}

unsigned long EditorWindow::getNativeWindow() const
{
    return (unsigned long) (juce::pointer_sized_uint) getPeer()->getNativeHandle();
}

void EditorWindow::childBoundsChanged (juce::Component* child)
{
    // A hosted editor learns its size from the plug-in only once it is on screen.
    if (child == editor.get())
        setSize (editor->getWidth(), editor->getHeight());
}

juce::Image EditorWindow::waitForPaintedPicture (const WindowCapture& capture, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    // A text editor's caret blinks for as long as it is open, so a finished
    // picture may alternate between two: a grab shows nothing new when it
    // equals the last one or the one before the last change. Counting equal
    // grabs alone never settles once grabs come slower than the caret blinks,
    // as on a busy machine.
    juce::Image previous, beforeChange;
    int settledGrabs = 0;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        if (! juce::MessageManager::getInstance()->runDispatchLoopUntil (grabIntervalMs))
            failCommand ("asked to quit before the editor had painted");

        auto current = capture.grab (getNativeWindow());
        const auto settling = current.isNull() || isFlat (current);
        const auto same = haveSamePixels (current, previous);

        settledGrabs = ! settling && (same || haveSamePixels (current, beforeChange)) ? settledGrabs + 1 : 0;

        if (! same)
            beforeChange = std::exchange (previous, std::move (current));

        if (settledGrabs + 1 >= settledGrabsNeeded)
            return previous;
    }

    failCommand ("the editor did not finish painting within " + juce::String (timeoutMs / 1000.0) + " s");
}
