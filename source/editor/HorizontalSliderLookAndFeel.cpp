/*
 * Draws the editor's linear sliders with a fixed-width track and a large round thumb.
 * drawLinearSlider works as LookAndFeel_V4's does: bar styles get one filled rectangle, and every
 * other style strokes the whole range in the background colour, then the value span in the track
 * colour, then the thumb, then pointers for two- and three-value styles. getSliderThumbRadius sets
 * the thumb's size here and also the track inset in the LookAndFeel_V2 layout that getSliderLayout
 * returns.
 */
#include "editor/PluginEditor.h"

using Editor = QBPlauvixAudioProcessorEditor;

// These are read back through slider.findColour while drawing, so a colour set on one slider
// overrides them for that slider alone; thumb and value track share one colour, and the unfilled
// range has its own.
Editor::HorizontalSliderLookAndFeel::HorizontalSliderLookAndFeel()
{
    setColour (juce::Slider::thumbColourId, juce::Colour (0xffffffff));
    setColour (juce::Slider::trackColourId, juce::Colour (0xffffffff));
    setColour (juce::Slider::backgroundColourId, juce::Colour::fromString ("FF8a8a8a"));
}

// LookAndFeel_V4's linear slider with a fixed 2-pixel track: JUCE's would grow
// with the slider's thickness, up to 6 pixels, and crowd the large thumb.
void Editor::HorizontalSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                            float sliderPos, float minSliderPos, float maxSliderPos,
                                                            juce::Slider::SliderStyle style, juce::Slider& slider)
{
    using juce::Slider;

    // Bar styles draw no track or thumb: the value is one rectangle in the track colour, inset
    // half a pixel on the cross axis. A horizontal bar at x 0, height 30 and sliderPos 120 fills
    // (0, 0.5, 120, 29).
    if (slider.isBar())
    {
        g.setColour (slider.findColour (Slider::trackColourId));
        g.fillRect (slider.isHorizontal() ? juce::Rectangle<float> ((float) x, (float) y + 0.5f, sliderPos - (float) x, (float) height - 1.0f)
                                          : juce::Rectangle<float> ((float) x + 0.5f, sliderPos, (float) width - 1.0f, (float) y + ((float) height - sliderPos)));
        return;
    }

    const auto isTwoVal   = (style == Slider::SliderStyle::TwoValueVertical   || style == Slider::SliderStyle::TwoValueHorizontal);
    const auto isThreeVal = (style == Slider::SliderStyle::ThreeValueVertical || style == Slider::SliderStyle::ThreeValueHorizontal);

    const auto trackWidth = 2.0f;

    // A horizontal track runs along the vertical centre from the left edge to the right; a
    // vertical one runs up the horizontal centre from the bottom, so larger values sit higher. At
    // x 10, y 0, width 200, height 30 it runs from (10, 15) to (210, 15).
    const juce::Point<float> startPoint (slider.isHorizontal() ? (float) x : (float) x + (float) width * 0.5f,
                                         slider.isHorizontal() ? (float) y + (float) height * 0.5f : (float) (height + y));

    const juce::Point<float> endPoint (slider.isHorizontal() ? (float) (width + x) : startPoint.x,
                                       slider.isHorizontal() ? startPoint.y : (float) y);

    const juce::PathStrokeType trackStroke (trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // The full range is stroked first so that the value track drawn below paints over it.
    juce::Path backgroundTrack;
    backgroundTrack.startNewSubPath (startPoint);
    backgroundTrack.lineTo (endPoint);
    g.setColour (slider.findColour (Slider::backgroundColourId));
    g.strokePath (backgroundTrack, trackStroke);

    juce::Point<float> minPoint, maxPoint, thumbPoint;

    if (isTwoVal || isThreeVal)
    {
        minPoint = { slider.isHorizontal() ? minSliderPos : (float) width * 0.5f,
                     slider.isHorizontal() ? (float) height * 0.5f : minSliderPos };

        if (isThreeVal)
            thumbPoint = { slider.isHorizontal() ? sliderPos : (float) width * 0.5f,
                           slider.isHorizontal() ? (float) height * 0.5f : sliderPos };

        maxPoint = { slider.isHorizontal() ? maxSliderPos : (float) width * 0.5f,
                     slider.isHorizontal() ? (float) height * 0.5f : maxSliderPos };
    }
    else
    {
        // With one value the track runs from the start point to the thumb centre, which is
        // sliderPos on the moving axis and the middle of the cross axis.
        const auto kx = slider.isHorizontal() ? sliderPos : ((float) x + (float) width * 0.5f);
        const auto ky = slider.isHorizontal() ? ((float) y + (float) height * 0.5f) : sliderPos;

        minPoint = startPoint;
        maxPoint = { kx, ky };
    }

    // Used as the thumb's diameter, so the thumb is 15 pixels across.
    const auto thumbWidth = getSliderThumbRadius (slider);

    juce::Path valueTrack;
    valueTrack.startNewSubPath (minPoint);
    valueTrack.lineTo (isThreeVal ? thumbPoint : maxPoint);
    g.setColour (slider.findColour (Slider::trackColourId));
    g.strokePath (valueTrack, trackStroke);

    if (! isTwoVal)
    {
        g.setColour (slider.findColour (Slider::thumbColourId));
        g.fillEllipse (juce::Rectangle<float> ((float) thumbWidth, (float) thumbWidth)
                           .withCentre (isThreeVal ? thumbPoint : maxPoint));
    }

    if (isTwoVal || isThreeVal)
    {
        // sr stays at trackWidth unless the slider is under 5 pixels thick: a 30-pixel-high slider
        // gives min(2, 12) = 2.
        const auto sr = juce::jmin (trackWidth, (slider.isHorizontal() ? (float) height : (float) width) * 0.4f);
        const auto pointerColour = slider.findColour (Slider::thumbColourId);

        if (slider.isHorizontal())
        {
            // On a horizontal slider the min pointer sits just above the centre line and the max
            // pointer from it downward: at y 0, height 30, their tops are at 11 and min(26, 15) =
            // 15.
            drawPointer (g, minSliderPos - sr,
                         juce::jmax (0.0f, (float) y + (float) height * 0.5f - trackWidth * 2.0f),
                         trackWidth * 2.0f, pointerColour, 2);

            drawPointer (g, maxSliderPos - trackWidth,
                         juce::jmin ((float) (y + height) - trackWidth * 2.0f, (float) y + (float) height * 0.5f),
                         trackWidth * 2.0f, pointerColour, 4);
        }
        else
        {
            drawPointer (g, juce::jmax (0.0f, (float) x + (float) width * 0.5f - trackWidth * 2.0f),
                         minSliderPos - trackWidth,
                         trackWidth * 2.0f, pointerColour, 1);

            drawPointer (g, juce::jmin ((float) (x + width) - trackWidth * 2.0f, (float) x + (float) width * 0.5f), maxSliderPos - sr,
                         trackWidth * 2.0f, pointerColour, 3);
        }
    }
}

// Larger than JUCE's thumb, and the layout insets the track by it, so the
// thumb stays whole at both ends of the slider.
int Editor::HorizontalSliderLookAndFeel::getSliderThumbRadius (juce::Slider&)
{
    return 15;
}

juce::Slider::SliderLayout Editor::HorizontalSliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    return LookAndFeel_V2::getSliderLayout (slider);
}
