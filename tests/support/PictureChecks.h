#pragma once

#include <juce_graphics/juce_graphics.h>

// Loose checks of editor pictures: counts, not hashes, so that a test can say
// "changed" or "painted" without pinning every pixel.
namespace PictureChecks
{
int countColours (const juce::Image&);

// Pixels that differ; every pixel of both when their sizes differ.
int countDifferingPixels (const juce::Image&, const juce::Image&);
} // namespace PictureChecks
