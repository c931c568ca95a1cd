/*
 * Counts an image's distinct ARGB values, and the pixels at which two equally bounded images
 * differ, by visiting every pixel.
 */
#include "PictureChecks.h"

#include <set>

int PictureChecks::countColours (const juce::Image& image)
{
    std::set<juce::uint32> colours;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            colours.insert (image.getPixelAt (x, y).getARGB());

    return (int) colours.size();
}

int PictureChecks::countDifferingPixels (const juce::Image& a, const juce::Image& b)
{
    // Different bounds count as total difference: a 2×2 image against a 3×3 one gives 4 + 9 = 13.
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight() + b.getWidth() * b.getHeight();

    int count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return count;
}
