/*
 * Opens its own Xlib connection, which DisplayCloser closes when the object goes, and reads a
 * window's pixels from the X server. grab checks that the window is mapped and lies wholly on the
 * default screen. It then fetches a ZPixmap image and turns each pixel into 8-bit RGB using the
 * image's colour masks. writePng stores a picture as PNG through a temporary file, which replaces
 * the target only once encoding has succeeded.
 */
#include "WindowCapture.h"

#include "CommandFailure.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace
{
Display* asDisplay (void* display)   { return static_cast<Display*> (display); }

// Counts the zero bits below the lowest set bit: 0xff00 gives 8, and a zero mask gives 0.
int shiftOf (unsigned long mask)
{
    int shift = 0;

    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }

    return shift;
}

// Scales a pixel's field under the mask to 0..255. For a 5-bit mask 0xf800, a field of 31 gives
// 255 and a field of 16 gives 16 * 255 / 31 = 131.
juce::uint8 channel (unsigned long pixel, unsigned long mask)
{
    const auto maximum = mask >> shiftOf (mask);
    // An empty mask gives a maximum of 0, which is mapped to 0 instead of dividing by it.
    return maximum == 0 ? 0 : (juce::uint8) (((pixel & mask) >> shiftOf (mask)) * 255 / maximum);
}
} // namespace

void WindowCapture::DisplayCloser::operator() (void* d) const
{
    XCloseDisplay (asDisplay (d));
}

WindowCapture::WindowCapture()
    : display (XOpenDisplay (nullptr))
{
    if (display == nullptr)
    {
        // DISPLAY is read only for the message; when it is unset, the quotes stay empty.
        const auto* name = std::getenv ("DISPLAY");
        failCommand ("cannot open the X display '" + juce::String (name != nullptr ? name : "")
                     + "': set DISPLAY or run under xvfb-run");
    }
}

WindowCapture::~WindowCapture() = default;

juce::Rectangle<int> WindowCapture::getScreenBounds() const
{
    auto* d = asDisplay (display.get());
    const auto screen = DefaultScreen (d);
    return { DisplayWidth (d, screen), DisplayHeight (d, screen) };
}

juce::Point<int> WindowCapture::getScreenPosition (unsigned long window) const
{
    auto* d = asDisplay (display.get());
    int x = 0, y = 0;
    ::Window child = 0;

    // Maps the window's origin into root coordinates; XTranslateCoordinates returns false when the
    // window is not on the root's screen.
    if (! XTranslateCoordinates (d, window, DefaultRootWindow (d), 0, 0, &x, &y, &child))
        failCommand ("the editor's window is not on the default screen");

    return { x, y };
}

juce::Image WindowCapture::grab (unsigned long window) const
{
    auto* d = asDisplay (display.get());
    XWindowAttributes attributes {};

    if (! XGetWindowAttributes (d, window, &attributes))
        failCommand ("the editor's window has gone");

    // A window that is not yet viewable gives a null image, so the caller can try again later.
    if (attributes.map_state != IsViewable)
        return {};

    const auto width = attributes.width;
    const auto height = attributes.height;

    // The server keeps no pixels of what lies off screen, so a grab there fails.
    const auto area = juce::Rectangle<int> (width, height) + getScreenPosition (window);

    if (! getScreenBounds().contains (area))
        failCommand ("the editor (" + area.toString() + ") does not fit on the screen ("
                     + getScreenBounds().toString() + ")");

    const auto destroy = [] (XImage* i) { XDestroyImage (i); };
    std::unique_ptr<XImage, decltype (destroy)> pixels (
        XGetImage (d, window, 0, 0, (unsigned int) width, (unsigned int) height, AllPlanes, ZPixmap), destroy);

    if (pixels == nullptr)
        failCommand ("could not read the editor's pixels from the X server");

    // The image is not cleared, because the loop below writes every pixel.
    juce::Image image (juce::Image::RGB, width, height, false);
    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto pixel = XGetPixel (pixels.get(), x, y);
            bitmap.setPixelColour (x, y, juce::Colour (channel (pixel, pixels->red_mask),
                                                       channel (pixel, pixels->green_mask),
                                                       channel (pixel, pixels->blue_mask)));
        }

    return image;
}

void WindowCapture::writePng (const juce::Image& image, const juce::File& file)
{
    // A FileOutputStream appends, and a half-written picture must not pass for a whole one.
    juce::TemporaryFile temporary (file);

    if (auto stream = temporary.getFile().createOutputStream())
    {
        if (! juce::PNGImageFormat().writeImageToStream (image, *stream))
            failCommand ("could not encode the picture as PNG");
    }
    else
    {
        failCommand ("cannot write " + file.getFullPathName());
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        failCommand ("cannot write " + file.getFullPathName());
}
