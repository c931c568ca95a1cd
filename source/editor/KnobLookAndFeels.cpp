#include "editor/PluginEditor.h"

using Editor = QBPlauvixAudioProcessorEditor;

namespace
{
// The three knob looks share one colour table: a white marker, and arcs that
// are drawn but invisible, so only the disc, the marker and the ring show
// over the skin.
void setKnobColours (juce::LookAndFeel& lookAndFeel)
{
    lookAndFeel.setColour (juce::Slider::thumbColourId, juce::Colour (0xffffffff));
    lookAndFeel.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0x00ffffff));
    lookAndFeel.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0x00ffffff));
}

// The disc and the ring sit at (1, 1) of the slider whatever drawing area JUCE
// passes, so that they line up with the frames in the skin.
juce::Rectangle<float> ringBounds (int width, int height)
{
    return juce::Rectangle<int> (1, 1, width - 2, height - 2).toFloat();
}

float valueAngle (float sliderPos, float rotaryStartAngle, float rotaryEndAngle)
{
    return rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
}

// Angle 0 is twelve o'clock and angles grow clockwise, as JUCE's rotary angles do.
juce::Point<float> pointOnCircle (juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::cos (angle - juce::MathConstants<float>::halfPi),
             centre.y + radius * std::sin (angle - juce::MathConstants<float>::halfPi) };
}

// The arc geometry of LookAndFeel_V4's rotary slider, which the large and the
// small-dot knobs keep so that their markers ride where JUCE's would.
struct ArcGeometry
{
    ArcGeometry (int x, int y, int width, int height)
    {
        const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (10);
        centre = bounds.getCentre();
        radius = juce::jmin (bounds.getWidth(), bounds.getHeight()) / 2.0f;
    }

    void strokeArc (juce::Graphics& g, float arcRadius, float lineW, float fromAngle, float toAngle) const
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, fromAngle, toAngle, true);
        g.strokePath (arc, juce::PathStrokeType (lineW, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Fills the marker dot, of diameter 2 x lineW, in the current colour.
    void fillDot (juce::Graphics& g, float arcRadius, float lineW, float angle) const
    {
        const auto thumbWidth = lineW * 2.0f;
        g.fillEllipse (juce::Rectangle<float> (thumbWidth, thumbWidth)
                           .withCentre (pointOnCircle (centre, arcRadius, angle)));
    }

    juce::Point<float> centre;
    float radius = 0.0f;
};
} // namespace

//==============================================================================
Editor::LargeRotarySliderLookAndFeel::LargeRotarySliderLookAndFeel()
{
    setKnobColours (*this);
}

void Editor::LargeRotarySliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                             float sliderPos, float rotaryStartAngle,
                                                             float rotaryEndAngle, juce::Slider& slider)
{
    const auto ring = ringBounds (width, height);

    g.setColour (juce::Colour::fromString ("FF8c0000"));
    g.fillEllipse (ring);

    const ArcGeometry arcs (x, y, width, height);
    const auto toAngle = valueAngle (sliderPos, rotaryStartAngle, rotaryEndAngle);
    const auto lineW = juce::jmin (8.0f, arcs.radius * 0.5f);
    const auto arcRadius = arcs.radius - lineW * 0.5f;

    g.setColour (slider.findColour (juce::Slider::rotarySliderOutlineColourId));
    arcs.strokeArc (g, arcRadius, lineW, rotaryStartAngle, rotaryEndAngle);

    if (slider.isEnabled())
    {
        g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
        arcs.strokeArc (g, arcRadius, lineW, rotaryStartAngle, toAngle);
    }

    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    arcs.fillDot (g, arcRadius, lineW, toAngle);

    g.setColour (juce::Colour (0xffffffff));
    g.drawEllipse (ring, 1.0f);
}

juce::Slider::SliderLayout Editor::LargeRotarySliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    return LookAndFeel_V2::getSliderLayout (slider);
}

//==============================================================================
Editor::SmallDotRotarySliderLookAndFeel::SmallDotRotarySliderLookAndFeel()
{
    setKnobColours (*this);
}

void Editor::SmallDotRotarySliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                                float sliderPos, float rotaryStartAngle,
                                                                float rotaryEndAngle, juce::Slider& slider)
{
    const auto ring = ringBounds (width, height);

    g.setColour (juce::Colour (0xff000000));
    g.fillEllipse (ring);

    // A small knob's dot is large for its size and rides further out than the
    // Width knob's, so that it stays clear of the knob's centre.
    const ArcGeometry arcs (x, y, width, height);
    const auto toAngle = valueAngle (sliderPos, rotaryStartAngle, rotaryEndAngle);
    const auto lineW = arcs.radius * 0.5f;
    const auto arcRadius = arcs.radius - lineW * 0.3f;

    g.setColour (slider.findColour (juce::Slider::rotarySliderOutlineColourId));
    arcs.strokeArc (g, arcRadius, lineW, rotaryStartAngle, rotaryEndAngle);

    g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
    arcs.strokeArc (g, arcRadius, lineW, rotaryStartAngle, toAngle);

    // A disabled knob (a shelf gain while its shelf is off) fades its marker
    // and ring but keeps its disc, so it still covers the skin beneath.
    g.setColour (slider.findColour (juce::Slider::thumbColourId));

    if (! slider.isEnabled())
        g.setOpacity (0.5f);

    arcs.fillDot (g, arcRadius, lineW, toAngle);
    g.drawEllipse (ring, 1.0f);
}

juce::Slider::SliderLayout Editor::SmallDotRotarySliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    return LookAndFeel_V2::getSliderLayout (slider);
}

//==============================================================================
Editor::SmallLineRotarySliderLookAndFeel::SmallLineRotarySliderLookAndFeel()
{
    setKnobColours (*this);
}

void Editor::SmallLineRotarySliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                                 float sliderPos, float rotaryStartAngle,
                                                                 float rotaryEndAngle, juce::Slider&)
{
    const auto toAngle = valueAngle (sliderPos, rotaryStartAngle, rotaryEndAngle);

    // The lengths are worked out in double precision from whole-pixel halves,
    // which places the pointer's ends at 4.89 and 16.45 pixels from the centre
    // of a 35-pixel knob.
    const auto r = (double) juce::jmin (width / 2, height / 2);
    const auto pointerLength = (float) (r * (double) 0.85f);
    const auto pointerHeight = (float) ((double) pointerLength * 0.8);

    juce::Path pointer;
    pointer.addRoundedRectangle (-1.0f, -(pointerLength + 2.0f), 2.0f, pointerHeight, 0.2f, 0.2f,
                                 true, true, true, true);
    pointer.applyTransform (juce::AffineTransform::rotation (toAngle)
                                .translated ((float) x + (float) width * 0.5f, (float) y + (float) height * 0.5f));

    g.setColour (juce::Colour (0xffffffff));
    g.fillPath (pointer);
    g.drawEllipse (ringBounds (width, height), 1.0f);
}

juce::Slider::SliderLayout Editor::SmallLineRotarySliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    return LookAndFeel_V2::getSliderLayout (slider);
}
