#pragma once

#include "editor/PluginEditor.h"

#include <cmath>
#include <functional>
#include <memory>

// Paints single controls onto a known ground and measures what they drew, so
// that drawing checks do not depend on the skin picture behind the controls.
namespace drawingharness
{
using Editor = QBPlauvixAudioProcessorEditor;

// Grounds without any green: every look-and-feel draws its markers, rings and
// captions in white or grey, so a pixel's green level tells how much of such
// a mark covers it.
const juce::Colour blueGround { 0xff0000ff };
const juce::Colour blackGround { 0xff000000 };

inline juce::Image paintAlone (juce::Component& component, juce::Colour ground)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (ground);
    component.paintEntireComponent (g, false);
    return image;
}

inline juce::Image paintWith (int width, int height, juce::Colour ground, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (ground);
    draw (g);
    return image;
}

inline juce::uint32 argb (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB();
}

// How much of a green-free ground a white mark covers, in square pixels, and
// where its centre of coverage lies. Only pixels whose centres lie between
// the two distances from `around` count, which keeps a knob's ring apart from
// its marker.
struct Coverage
{
    float area = 0.0f;
    juce::Point<float> centroid;
};

inline Coverage whiteCoverage (const juce::Image& image, juce::Point<float> around, float minDistance, float maxDistance)
{
    Coverage result;
    double sumX = 0.0, sumY = 0.0, sum = 0.0;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const juce::Point<float> centre ((float) x + 0.5f, (float) y + 0.5f);
            const auto distance = centre.getDistanceFrom (around);

            if (distance < minDistance || distance > maxDistance)
                continue;

            const auto weight = image.getPixelAt (x, y).getGreen() / 255.0;
            sum += weight;
            sumX += weight * centre.x;
            sumY += weight * centre.y;
        }
    }

    result.area = (float) sum;

    if (sum > 0.0)
        result.centroid = { (float) (sumX / sum), (float) (sumY / sum) };

    return result;
}

// Angle of `point` seen from `centre`, in degrees clockwise from twelve o'clock, 0 to 360.
inline double clockAngle (juce::Point<float> centre, juce::Point<float> point)
{
    const auto degrees = juce::radiansToDegrees (std::atan2 ((double) (point.x - centre.x), (double) (centre.y - point.y)));
    return degrees < 0.0 ? degrees + 360.0 : degrees;
}

// The difference of two clock angles, folded into -180 to 180.
inline double angleDifference (double a, double b)
{
    auto d = std::fmod (a - b, 360.0);

    if (d > 180.0)  d -= 360.0;
    if (d < -180.0) d += 360.0;

    return d;
}

// A knob as the editor makes one: rotary, vertical drag, no text box, on a
// plain 0 to 1 range so that the value is the proportion of the sweep.
inline std::unique_ptr<juce::Slider> makeKnob (juce::LookAndFeel& lookAndFeel, int width, int height, double proportion)
{
    auto knob = std::make_unique<juce::Slider> (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    knob->setLookAndFeel (&lookAndFeel);
    knob->setRange (0.0, 1.0);
    knob->setValue (proportion, juce::dontSendNotification);
    knob->setSize (width, height);
    return knob;
}
} // namespace drawingharness
