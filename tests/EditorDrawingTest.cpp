/*
 * Pixel tests for the editor's own look-and-feels: rotary knobs in three looks, tick toggles, band
 * text buttons, horizontal sliders and in-place label editors. Each test builds a component,
 * either alone or taken from an editor opened on a processor. It paints the component over a known
 * ground through the drawing harness and checks exact pixels, the area and centroid of white
 * coverage, or whole-image equality with a reference painting. Tests that open the editor change
 * parameters with setRaw and repaint at once, so they depend on the editor having updated the
 * component before that call returns.
 */
#include "support/EditorDrawingHarness.h"
#include "support/EditorHarness.h"

#include "editor/EmbeddedTypeface.h"

#include <gtest/gtest.h>

#include <optional>

using namespace drawingharness;
using editorharness::bandButton;
using editorharness::labelFor;
using editorharness::openEditor;
using editorharness::sliderFor;
using editorharness::toggleFor;
using processorharness::setRaw;

namespace
{
// Colours are ARGB words, compared directly with what argb reads from an image; grey's red
// channel, 0x8a or 138, comes back below as the 138/255 weight of grey strokes.
constexpr juce::uint32 white = 0xffffffff;
constexpr juce::uint32 black = 0xff000000;
constexpr juce::uint32 grey = 0xff8a8a8a;
// The large knob's disc colour, as checked at the knob's centre.
constexpr juce::uint32 darkRed = 0xff8c0000;
// The box colour of every label's in-place text editor.
constexpr juce::uint32 slate = 0xff263238;
// The band buttons' outline colour, matched within a channelDistance of 3.
constexpr juce::uint32 outlineGrey = 0xff8e989b;

// Kept as float so area formulas stay in the same type as the coverage results.
constexpr float pi = juce::MathConstants<float>::pi;

//==============================================================================
enum class KnobLook { large, smallDot, smallLine };

// One object of each knob look, as the editor holds them.
struct KnobLooks
{
    Editor::LargeRotarySliderLookAndFeel large;
    Editor::SmallDotRotarySliderLookAndFeel smallDot;
    Editor::SmallLineRotarySliderLookAndFeel smallLine;

    // Maps each enum value to the matching member. smallLine breaks out of the switch to the
    // single return after it, so every path returns a reference, including a value outside the
    // three listed.
    juce::LookAndFeel& operator[] (KnobLook look)
    {
        switch (look)
        {
            case KnobLook::large:     return large;
            case KnobLook::smallDot:  return smallDot;
            case KnobLook::smallLine: break;
        }

        return smallLine;
    }
};

// Feeds SCOPED_TRACE and failure messages; any value other than large or smallDot reads as "small
// line".
const char* nameOf (KnobLook look)
{
    return look == KnobLook::large ? "large" : look == KnobLook::smallDot ? "small dot" : "small line";
}

// The knob's ring is the 1-pixel outline of the ellipse in (1, 1, size - 2, size - 2).
float ringRadius (int size)       { return (float) (size - 2) / 2.0f; }
// A ring one pixel wide covers about its circumference times one pixel, so the expected area is 2
// pi r: size 100 gives r 49 and about 307.9 pixels.
float ringArea (int size)         { return 2.0f * pi * ringRadius (size); }
// Half the size in edge coordinates, so a 38-pixel knob centres at (19, 19), the corner that four
// pixels share; a 35-pixel knob centres at (17.5, 17.5), inside pixel 17.
juce::Point<float> centreOf (int size)   { return { (float) size / 2.0f, (float) size / 2.0f }; }

//==============================================================================
// The toggle caption as it should look: DM Sans Regular at 15 pixels, from
// x 15 over the toggle's full width, vertically centred.
juce::Image referenceCaption (const juce::String& text, int width, int height, juce::Colour colour, float opacity)
{
    // Static, so the embedded typeface is made once and shared by every reference caption in every
    // test.
    static const auto typeface = makeEmbeddedTypeface();
    return paintWith (width, height, blackGround, [&] (juce::Graphics& g)
    {
        g.setColour (colour);
        g.setFont (juce::Font (typeface).withHeight (15.0f));
        g.setOpacity (opacity);
        // The text area starts at x 15 but keeps the full width, so it reaches past the image's
        // right edge. The comparison allows no differing pixel, so font, height, opacity and
        // layout must match the toggle's own drawing exactly.
        g.drawFittedText (text, { 15, 0, width, height }, juce::Justification::centredLeft, 1);
    });
}

// Columns from 12 on hold only the caption: the tick box's circle ends at x 11.5.
constexpr int captionStart = 12;

// Counts pixels that differ in any channel, only from captionStart rightwards, so the tick circle
// never counts. a's size bounds the loops, so b must be at least as large.
int countCaptionDifferences (const juce::Image& a, const juce::Image& b)
{
    int differences = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = captionStart; x < a.getWidth(); ++x)
            if (argb (a, x, y) != argb (b, x, y))
                ++differences;

    return differences;
}

// Compares the columns [fromX, toX); a negative toX means up to a's width. With 0 and captionStart
// it compares only the tick box.
int countDifferences (const juce::Image& a, const juce::Image& b, int fromX = 0, int toX = -1)
{
    if (toX < 0)
        toX = a.getWidth();

    int differences = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = fromX; x < toX; ++x)
            if (argb (a, x, y) != argb (b, x, y))
                ++differences;

    return differences;
}

// The largest difference between two colours in any channel.
int channelDistance (juce::uint32 a, juce::uint32 b)
{
    // The shifts 0, 8, 16 and 24 take blue, green, red and alpha in turn; 0xff8e989b against
    // 0xff8d989b gives 1. Callers allow 1 to 3 for rounding in antialiased strokes.
    int distance = 0;

    for (int shift = 0; shift < 32; shift += 8)
        distance = juce::jmax (distance, std::abs ((int) ((a >> shift) & 0xff) - (int) ((b >> shift) & 0xff)));

    return distance;
}

// The maximum red value in the area, which must lie inside the image. It serves both as an upper
// bound, where nothing in the tick box may be brighter than grey's 138, and as a lower bound,
// where white text must pass 200.
int brightestRed (const juce::Image& image, juce::Rectangle<int> area)
{
    int brightest = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            brightest = juce::jmax (brightest, (int) image.getPixelAt (x, y).getRed());

    return brightest;
}

// Always 48 wide, the width the reference captions are painted at. The state is set without
// notification, so no listener runs while the test builds it.
std::unique_ptr<juce::ToggleButton> makeToggle (juce::LookAndFeel& lookAndFeel, const juce::String& text, int height, bool on)
{
    auto toggle = std::make_unique<juce::ToggleButton> (text);
    toggle->setLookAndFeel (&lookAndFeel);
    toggle->setSize (48, height);
    toggle->setToggleState (on, juce::dontSendNotification);
    return toggle;
}

//==============================================================================
// Row 7 of a 178 x 15 bottom-row slider lies wholly inside the 2-pixel track
// (y 6.5 to 8.5). Checks every pixel of it that is wholly inside one element:
// the thumb (diameter 15 round thumbX), the white value track (from x 15 to
// the thumb), the grey track (up to x 163) or the ground beyond the tracks'
// round ends. Returns the number of pixels checked.
int expectHorizontalSliderRow (const juce::Image& image, float thumbX)
{
    // Each pixel with a known colour adds one to this count; pixels that strokes cover only in
    // part are left unchecked.
    int checked = 0;

    for (int x = 0; x < image.getWidth(); ++x)
    {
        // Pixel x spans the edges x to x + 1.
        const auto left = (float) x, right = (float) x + 1.0f;
        // The horizontal distance from the thumb's centre to the pixel's farther edge.
        const auto farDx = juce::jmax (std::abs (left - thumbX), std::abs (right - thumbX));
        // Zero when the pixel straddles thumbX, otherwise the distance to its nearer edge.
        const auto nearDx = (left <= thumbX && thumbX <= right) ? 0.0f : juce::jmin (std::abs (left - thumbX), std::abs (right - thumbX));

        std::optional<juce::uint32> expected;

        // Row 7 spans y 7 to 8 around the centre line at 7.5, so the farthest corner is 0.5 off
        // vertically, which adds 0.25. The pixel lies wholly inside the thumb when that corner is
        // within the radius of 7.5. With thumbX 15 and x 10, farDx is 5 and 25.25 <= 56.25, so the
        // pixel must be white.
        if (farDx * farDx + 0.25f <= 7.5f * 7.5f)
            expected = white;
        else if (nearDx >= 7.5f && right <= thumbX)
            expected = left >= 15.0f ? std::optional<juce::uint32> (white) : (right <= 14.0f ? std::optional<juce::uint32> (black) : std::nullopt);
        else if (nearDx >= 7.5f)
            expected = right <= 163.0f ? std::optional<juce::uint32> (grey) : (left >= 164.0f ? std::optional<juce::uint32> (black) : std::nullopt);

        if (expected.has_value())
        {
            EXPECT_EQ (argb (image, x, 7), *expected) << "x " << x << ", thumb at " << thumbX;
            ++checked;
        }

        // Beside the thumb, the track is 2 pixels thick: rows 5 and 9 stay bare.
        if (nearDx >= 7.5f)
        {
            EXPECT_EQ (argb (image, x, 5), black) << "x " << x << ", thumb at " << thumbX;
            EXPECT_EQ (argb (image, x, 9), black) << "x " << x << ", thumb at " << thumbX;
        }
    }

    // Callers require more than 140 of the 178 columns, so a thumb placed far from thumbX cannot
    // pass by leaving most pixels unchecked.
    return checked;
}
} // namespace

//==============================================================================
TEST (EditorDrawing, LookAndFeelsFillTheirColourTablesOverJucesDarkScheme)
{
    // Reads each look-and-feel's colour table back through findColour. The 0x00ffffff entries are
    // fully transparent, so those parts draw nothing unless a component sets its own colour.
    Editor::LargeRotarySliderLookAndFeel large;
    Editor::SmallDotRotarySliderLookAndFeel smallDot;
    Editor::SmallLineRotarySliderLookAndFeel smallLine;
    Editor::SyncButtonLookAndFeel toggles;
    Editor::HorizontalSliderLookAndFeel horizontal;
    Editor::TextButtonLookAndFeel bandButtons;
    Editor::LargeLabelLookAndFeel largeLabel;
    Editor::SmallLabelLookAndFeel smallLabel;
    Editor::SmallerLabelLookAndFeel smallerLabel;
    Editor::HorizontalSliderLabelLookAndFeel horizontalLabel;

    // Holds a reference, which stays valid because the look-and-feel objects above outlive the
    // vector.
    struct Case
    {
        const char* look;
        juce::LookAndFeel& lookAndFeel;
        int colourId;
        juce::uint32 expected;
    };

    std::vector<Case> cases;

    using Named = std::pair<const char*, juce::LookAndFeel*>;

    // Three entries per knob look: a white thumb, and a transparent outline and fill.
    for (const auto& [name, knob] : { Named { "large knob", &large }, Named { "small-dot knob", &smallDot },
                                      Named { "small-line knob", &smallLine } })
    {
        cases.push_back ({ name, *knob, juce::Slider::thumbColourId, white });
        cases.push_back ({ name, *knob, juce::Slider::rotarySliderOutlineColourId, 0x00ffffff });
        cases.push_back ({ name, *knob, juce::Slider::rotarySliderFillColourId, 0x00ffffff });
    }

    cases.push_back ({ "toggle", toggles, juce::ToggleButton::tickColourId, white });
    cases.push_back ({ "toggle", toggles, juce::ToggleButton::tickDisabledColourId, grey });
    cases.push_back ({ "toggle", toggles, juce::ToggleButton::textColourId, white });
    cases.push_back ({ "horizontal slider", horizontal, juce::Slider::thumbColourId, white });
    cases.push_back ({ "horizontal slider", horizontal, juce::Slider::trackColourId, white });
    cases.push_back ({ "horizontal slider", horizontal, juce::Slider::backgroundColourId, grey });
    cases.push_back ({ "band button", bandButtons, juce::TextButton::buttonOnColourId, white });
    cases.push_back ({ "band button", bandButtons, juce::TextButton::buttonColourId, grey });
    cases.push_back ({ "band button", bandButtons, juce::TextButton::textColourOnId, black });
    cases.push_back ({ "band button", bandButtons, juce::TextButton::textColourOffId, black });
    cases.push_back ({ "band button", bandButtons, juce::ComboBox::outlineColourId, outlineGrey });

    // Eight entries per label look, covering both the label and the text editor it opens.
    for (const auto& [name, label] : { Named { "large label", &largeLabel }, Named { "small label", &smallLabel },
                                       Named { "smaller label", &smallerLabel }, Named { "horizontal slider label", &horizontalLabel } })
    {
        cases.push_back ({ name, *label, juce::Label::textColourId, white });
        cases.push_back ({ name, *label, juce::Label::outlineColourId, 0x00ffffff });
        cases.push_back ({ name, *label, juce::Label::backgroundColourId, 0x00ffffff });
        cases.push_back ({ name, *label, juce::Label::outlineWhenEditingColourId, 0x00ffffff });
        cases.push_back ({ name, *label, juce::Label::textWhenEditingColourId, white });
        cases.push_back ({ name, *label, juce::TextEditor::backgroundColourId, slate });
        cases.push_back ({ name, *label, juce::TextEditor::highlightColourId, 0x6642a2c8 });
        cases.push_back ({ name, *label, juce::Label::backgroundWhenEditingColourId, slate });
    }

    // A failure names the look and prints the colour id in hex.
    for (const auto& c : cases)
        EXPECT_EQ (c.lookAndFeel.findColour (c.colourId).getARGB(), c.expected)
            << c.look << ", colour 0x" << juce::String::toHexString (c.colourId);
}

//==============================================================================
TEST (EditorDrawing, KnobsDrawTheirDiscAndAOnePixelWhiteRing)
{
    struct Case
    {
        KnobLook look;
        int size;
        juce::uint32 disc;   // the ground shows where a knob has no disc
    };

    // The small-line look has no disc, so its expected disc colour is the ground itself.
    const Case cases[] {
        { KnobLook::large, 100, darkRed },
        { KnobLook::smallDot, 38, black },
        { KnobLook::smallLine, 35, blueGround.getARGB() },
    };

    KnobLooks looks;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (nameOf (c.look));
        // Proportion 0.5 puts the marker at twelve o'clock, away from both test points below.
        auto knob = makeKnob (looks[c.look], c.size, c.size, 0.5);
        const auto image = paintAlone (*knob, blueGround);
        // Integer half: for 35 it is 17, the pixel spanning 17 to 18 around the centre at 17.5.
        const auto mid = c.size / 2;

        // The centre, and a point near the rim at six o'clock, where no marker ever goes.
        EXPECT_EQ (argb (image, mid, mid), c.disc);
        // The markers sweep from 216 degrees through the top to 144, so 180 degrees at six o'clock
        // is never reached; size 100 tests y 94, inside the ring at radius 49.
        EXPECT_EQ (argb (image, mid, c.size - 6), c.disc);

        // Outside the ring, the ground is untouched.
        EXPECT_EQ (argb (image, 0, 0), blueGround.getARGB());

        // A band from r - 1.4 to r + 2 around the ring, within 4 percent: size 38 gives r 18, an
        // expected 113.1 pixels and a margin of about 4.5.
        const auto ring = whiteCoverage (image, centreOf (c.size), ringRadius (c.size) - 1.4f, ringRadius (c.size) + 2.0f);
        EXPECT_NEAR (ring.area, ringArea (c.size), 0.04f * ringArea (c.size));
    }
}

TEST (EditorDrawing, KnobMarkersSweepClockwiseFromLowerLeftThroughTopToLowerRight)
{
    struct Case
    {
        KnobLook look;
        int size;
        double proportion;
        double degrees;          // clockwise from twelve o'clock
        float distance, area;    // of the marker's centre of coverage from the knob's centre; its area
        float tolerance;         // on the distance
    };

    // The dot rides at arcRadius with diameter 2 x lineW: on the Width knob
    // lineW = min (8, radius / 2) and arcRadius = radius - lineW / 2; on the
    // small-dot knobs lineW = radius / 2 without a limit and arcRadius =
    // radius - 0.3 lineW. The 60-pixel knobs (radius 20) tell the two apart.
    // The line pointer is 2 pixels wide from 4.89 pixels out; only the part
    // inside 15 pixels is measured, clear of the ring.
    const auto dot = [] (float diameter) { return pi * diameter * diameter / 4.0f; };
    // The marker angle is 216 + 288 times the proportion, reduced to below 360: 0.75 gives 432,
    // which is 72, and 0.25 gives 288. Following the formulas above, 38-pixel dots sit at 0.85
    // radius, so radius 9, lineW 4.5, arcRadius 7.65 and diameter 9. The line's centroid is midway
    // between 4.89 and 15, at 9.95, and it covers 2 times 10.11, or about 20.2 pixels.
    const Case cases[] {
        { KnobLook::large, 100, 0.0, 216.0, 36.0f, dot (16.0f), 0.15f },
        { KnobLook::large, 100, 0.5, 0.0, 36.0f, dot (16.0f), 0.15f },
        { KnobLook::large, 100, 1.0, 144.0, 36.0f, dot (16.0f), 0.15f },
        { KnobLook::large, 100, 0.75, 72.0, 36.0f, dot (16.0f), 0.15f },
        { KnobLook::large, 60, 0.5, 0.0, 16.0f, dot (16.0f), 0.15f },
        { KnobLook::smallDot, 38, 0.0, 216.0, 7.65f, dot (9.0f), 0.15f },
        { KnobLook::smallDot, 38, 0.5, 0.0, 7.65f, dot (9.0f), 0.15f },
        { KnobLook::smallDot, 38, 1.0, 144.0, 7.65f, dot (9.0f), 0.15f },
        { KnobLook::smallDot, 60, 0.5, 0.0, 17.0f, dot (20.0f), 0.15f },
        { KnobLook::smallLine, 35, 0.0, 216.0, 9.95f, 2.0f * (15.0f - 4.89f), 0.5f },
        { KnobLook::smallLine, 35, 0.5, 0.0, 9.95f, 2.0f * (15.0f - 4.89f), 0.5f },
        { KnobLook::smallLine, 35, 1.0, 144.0, 9.95f, 2.0f * (15.0f - 4.89f), 0.5f },
        { KnobLook::smallLine, 35, 0.25, 288.0, 9.95f, 2.0f * (15.0f - 4.89f), 0.5f },
    };

    KnobLooks looks;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (nameOf (c.look)) + ", " + std::to_string (c.size) + " px, at " + std::to_string (c.proportion));
        auto knob = makeKnob (looks[c.look], c.size, c.size, c.proportion);
        const auto image = paintAlone (*knob, blueGround);
        const auto centre = centreOf (c.size);
        // Measures inside the ring, radius - 1.5, which is 47.5 for size 100, or only within 15
        // pixels for the line pointer.
        const auto reach = c.look == KnobLook::smallLine ? 15.0f : ringRadius (c.size) - 1.5f;

        const auto marker = whiteCoverage (image, centre, 0.0f, reach);
        EXPECT_NEAR (angleDifference (clockAngle (centre, marker.centroid), c.degrees), 0.0, 1.0);
        EXPECT_NEAR (marker.centroid.getDistanceFrom (centre), c.distance, c.tolerance);
        // The line pointer gets 1.5 pixels of slack on top of 4 percent: about 20.2 plus or minus
        // 2.3.
        EXPECT_NEAR (marker.area, c.area, 0.04f * c.area + (c.look == KnobLook::smallLine ? 1.5f : 0.0f));
    }
}

TEST (EditorDrawing, SmallLinePointerRunsFromAGapAtTheCentreToItsTip)
{
    // On a 35 x 60 knob the ring is far from the pointer, which keeps its length
    // from the whole-pixel half of the narrower side: r = 17, L = 14.45, so it
    // spans y 13.55 to 25.11 above the centre at y 30, pointing straight up.
    Editor::SmallLineRotarySliderLookAndFeel look;
    // 35 wide and 60 tall, so the centre is at (17.5, 30).
    auto knob = makeKnob (look, 35, 60, 0.5);
    const auto image = paintAlone (*knob, blueGround);

    // Column 17 spans x 17 to 18, wholly inside the pointer's 16.5 to 18.5, so green gives its
    // vertical coverage. Pixel 13 spans 13 to 14 and the pointer starts at 13.55, giving 0.45.
    // Pixel 25 is covered only up to 25.11, giving 0.11. Elsewhere green must stay 0.
    for (int y = 3; y < 57; ++y)
    {
        const auto green = (int) image.getPixelAt (17, y).getGreen();

        if (y >= 14 && y <= 24)
            EXPECT_EQ (green, 255) << "y " << y;
        else if (y == 13)
            EXPECT_NEAR (green, 0.45 * 255, 10) << "y " << y;
        else if (y == 25)
            EXPECT_NEAR (green, 0.11 * 255, 10) << "y " << y;
        else
            EXPECT_EQ (green, 0) << "y " << y;
    }

    // 2 pixels wide: x 16.5 to 18.5.
    EXPECT_NEAR (image.getPixelAt (16, 20).getGreen(), 128, 10);
    // Pixels 16 and 18 are each half inside the 16.5 to 18.5 stroke, so about 128; 15 and 19 are
    // bare.
    EXPECT_NEAR (image.getPixelAt (18, 20).getGreen(), 128, 10);
    EXPECT_EQ (image.getPixelAt (15, 20).getGreen(), 0);
    EXPECT_EQ (image.getPixelAt (19, 20).getGreen(), 0);
}

TEST (EditorDrawing, DiscAndRingStayAtTheSliderOriginWhileTheMarkerFollowsTheDrawingArea)
{
    // Draws through drawRotarySlider at (20, 20) on an 80 x 80 image, so the slider's own origin
    // and the drawing area differ.
    Editor::SmallDotRotarySliderLookAndFeel look;
    auto knob = makeKnob (look, 38, 38, 1.0);
    const auto rotary = knob->getRotaryParameters();

    const auto image = paintWith (80, 80, blueGround, [&] (juce::Graphics& g)
    {
        look.drawRotarySlider (g, 20, 20, 38, 38, 1.0f, rotary.startAngleRadians, rotary.endAngleRadians, *knob);
    });

    // The disc is checked around (19, 19), the centre of the slider's own 38 x 38 bounds, rather
    // than the drawing area's centre at (39, 39).
    EXPECT_EQ (argb (image, 19, 19), black);
    EXPECT_EQ (argb (image, 19, 32), black);
    // (60, 20) lies beyond both the disc and the ring.
    EXPECT_EQ (argb (image, 60, 20), blueGround.getARGB());

    const auto ring = whiteCoverage (image, { 19.0f, 19.0f }, 16.6f, 20.0f);
    EXPECT_NEAR (ring.area, ringArea (38), 0.04f * ringArea (38));

    // The dot at the maximum, lower right of the drawing area's centre (39, 39),
    // out on the bare ground.
    const auto dotCentre = juce::Point<float> (39.0f, 39.0f).getPointOnCircumference (7.65f, juce::degreesToRadians (144.0f));
    const auto dot = whiteCoverage (image, dotCentre, 0.0f, 6.0f);
    EXPECT_NEAR (dot.centroid.x, dotCentre.x, 0.1f);
    EXPECT_NEAR (dot.centroid.y, dotCentre.y, 0.1f);
    // A dot of diameter 9 covers pi times 4.5 squared, about 63.6 pixels, within 2.5.
    EXPECT_NEAR (dot.area, pi * 4.5f * 4.5f, 2.5f);
}

TEST (EditorDrawing, DisabledSmallDotKnobFadesItsDotAndRingButKeepsItsDiscBlack)
{
    Editor::SmallDotRotarySliderLookAndFeel look;
    auto knob = makeKnob (look, 38, 38, 0.3);

    const auto enabled = paintAlone (*knob, blueGround);
    knob->setEnabled (false);
    const auto disabled = paintAlone (*knob, blueGround);

    // The disc stays fully black in both states, at the centre and near the rim.
    for (const auto* image : { &enabled, &disabled })
    {
        EXPECT_EQ (argb (*image, 19, 19), black);
        EXPECT_EQ (argb (*image, 19, 32), black);
    }

    const auto centre = centreOf (38);
    // Radius 16.5 separates the dot from the ring, which at r 18 falls within 16.6 to 20.
    const auto enabledDot = whiteCoverage (enabled, centre, 0.0f, 16.5f);
    const auto disabledDot = whiteCoverage (disabled, centre, 0.0f, 16.5f);
    const auto enabledRing = whiteCoverage (enabled, centre, 16.6f, 20.0f);
    const auto disabledRing = whiteCoverage (disabled, centre, 16.6f, 20.0f);

    EXPECT_NEAR (enabledDot.area, pi * 4.5f * 4.5f, 2.5f);
    // Coverage halving while the centroid stays put means the dot is drawn at half opacity in the
    // same place.
    EXPECT_NEAR (disabledDot.area / enabledDot.area, 0.5f, 0.02f);
    EXPECT_NEAR (disabledRing.area / enabledRing.area, 0.5f, 0.03f);
    EXPECT_NEAR (disabledDot.centroid.x, enabledDot.centroid.x, 0.05f);
    EXPECT_NEAR (disabledDot.centroid.y, enabledDot.centroid.y, 0.05f);
}

TEST (EditorDrawing, LargeAndSmallLineKnobsLookTheSameDisabled)
{
    KnobLooks looks;

    // Whole-image equality: for these two looks, disabling changes not one pixel.
    for (auto [look, size] : { std::pair { KnobLook::large, 100 }, std::pair { KnobLook::smallLine, 35 } })
    {
        auto knob = makeKnob (looks[look], size, size, 0.7);
        const auto enabled = paintAlone (*knob, blueGround);
        knob->setEnabled (false);
        const auto disabled = paintAlone (*knob, blueGround);

        EXPECT_EQ (countDifferences (enabled, disabled), 0) << nameOf (look);
    }
}

// Colours set on the slider itself are used ahead of the look-and-feel's transparent table
// entries.
TEST (EditorDrawing, ArcsTakeTheSlidersOwnColoursAndOnlyTheLargeKnobDropsItsValueArcWhenDisabled)
{
    // The arcs are transparent in the look-and-feels' tables; colours set on a
    // slider itself come first and make them visible.
    constexpr juce::uint32 fill = 0xff00ff00, outline = 0xffff00ff;

    struct Case
    {
        KnobLook look;
        int size;
        float arcRadius;
        bool enabled;
        juce::uint32 valueArc;   // at 288 degrees, between the start and the value
    };

    const Case cases[] {
        { KnobLook::large, 100, 36.0f, true, fill },
        { KnobLook::large, 100, 36.0f, false, outline },
        { KnobLook::smallDot, 38, 7.65f, true, fill },
        { KnobLook::smallDot, 38, 7.65f, false, fill },
    };

    KnobLooks looks;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (nameOf (c.look)) + (c.enabled ? ", enabled" : ", disabled"));
        auto knob = makeKnob (looks[c.look], c.size, c.size, 0.5);
        knob->setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (fill));
        knob->setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (outline));
        knob->setEnabled (c.enabled);
        const auto image = paintAlone (*knob, blueGround);

        const auto centre = centreOf (c.size);
        // At 0.5 the value is at 0 degrees, so 288 lies on the arc between the start at 216 and
        // the value, and 72 lies past the value.
        const auto onValueArc = centre.getPointOnCircumference (c.arcRadius, juce::degreesToRadians (288.0f)).toInt();
        const auto pastValue = centre.getPointOnCircumference (c.arcRadius, juce::degreesToRadians (72.0f)).toInt();

        // A disabled large knob shows the outline colour where the value arc was; the small-dot
        // knob keeps the fill either way.
        EXPECT_LE (channelDistance (argb (image, onValueArc.x, onValueArc.y), c.valueArc), 1);
        EXPECT_LE (channelDistance (argb (image, pastValue.x, pastValue.y), outline), 1);
    }
}

//==============================================================================
TEST (EditorDrawing, EditorKnobsShowTheirLook)
{
    // Each case names a parameter, its knob's expected width and its disc colour. The ASSERT on
    // the width returns from the whole test, so a layout mismatch also stops the cases after it.
    QBPlauvixAudioProcessor processor;
    auto editor = openEditor (processor);

    struct Case
    {
        const char* parameterId;
        int size;
        juce::uint32 discCentre;
    };

    const Case cases[] {
        { "width", 100, darkRed },
        { "midVol", 38, black },
        { "rightFilterFreq3", 38, black },
        { "leftDistColor", 35, blueGround.getARGB() },
        { "midCompressGain", 35, blueGround.getARGB() },
    };

    for (const auto& c : cases)
    {
        auto& knob = sliderFor (*editor, c.parameterId);
        ASSERT_EQ (knob.getWidth(), c.size) << c.parameterId;
        const auto image = paintAlone (knob, blueGround);

        EXPECT_EQ (argb (image, c.size / 2, c.size / 2), c.discCentre) << c.parameterId;

        const auto ring = whiteCoverage (image, centreOf (c.size), ringRadius (c.size) - 1.4f, ringRadius (c.size) + 2.0f);
        EXPECT_NEAR (ring.area, ringArea (c.size), 0.04f * ringArea (c.size)) << c.parameterId;
    }
}

TEST (EditorDrawing, ShelfGainKnobIsFadedUntilItsShelfIsSwitchedOn)
{
    QBPlauvixAudioProcessor processor;
    auto editor = openEditor (processor);
    // Band 1's gain knob, which follows the midFilterShelf1 switch.
    auto& gain = sliderFor (*editor, "midFilterGain1");
    const auto centre = centreOf (38);

    // The Shelf switches are off by default, and the band-1 gain with them.
    ASSERT_FALSE (gain.isEnabled());
    const auto faded = paintAlone (gain, blueGround);

    // Switching the shelf on enables the knob synchronously, as the next ASSERT requires.
    setRaw (processor, "midFilterShelf1", 1.0f);
    ASSERT_TRUE (gain.isEnabled());
    const auto restored = paintAlone (gain, blueGround);

    // The disc stays black whether the knob is faded or not.
    EXPECT_EQ (argb (faded, 19, 19), black);
    EXPECT_EQ (argb (restored, 19, 19), black);

    const auto fadedDot = whiteCoverage (faded, centre, 0.0f, 16.5f);
    const auto restoredDot = whiteCoverage (restored, centre, 0.0f, 16.5f);
    EXPECT_NEAR (restoredDot.area, pi * 4.5f * 4.5f, 2.5f);
    // Faded means half coverage: about 31.8 of the dot's 63.6 pixels.
    EXPECT_NEAR (fadedDot.area / restoredDot.area, 0.5f, 0.02f);

    const auto fadedRing = whiteCoverage (faded, centre, 16.6f, 20.0f);
    const auto restoredRing = whiteCoverage (restored, centre, 16.6f, 20.0f);
    EXPECT_NEAR (restoredRing.area, ringArea (38), 0.04f * ringArea (38));
    EXPECT_NEAR (fadedRing.area / restoredRing.area, 0.5f, 0.03f);
}

//==============================================================================
TEST (EditorDrawing, ToggleShowsAWhiteDiscAndCaptionWhenOnAndAGreyRingAndCaptionWhenOff)
{
    QBPlauvixAudioProcessor processor;
    auto editor = openEditor (processor);
    // The mid strip's phase toggle, which must be 14 pixels tall for the circle geometry below.
    auto& toggle = toggleFor (*editor, "midPhase");
    ASSERT_EQ (toggle.getHeight(), 14);

    // For a 14-pixel toggle the circle is (1, 1.75, 10, 10).
    const juce::Point<float> circleCentre (6.0f, 6.75f);
    // Only columns 0 to 11 hold the tick circle; captions start at 12.
    const juce::Rectangle<int> tickArea (0, 0, captionStart, 14);

    const auto off = paintAlone (toggle, blackGround);
    // (5, 6) is inside the off circle, so it stays black.
    EXPECT_EQ (argb (off, 5, 6), black);
    const auto ring = whiteCoverage (off, circleCentre, 0.0f, 7.0f);
    EXPECT_NEAR (ring.centroid.x, circleCentre.x, 0.1f);
    EXPECT_NEAR (ring.centroid.y, circleCentre.y, 0.1f);
    // A 1-pixel grey ring around radius 5 covers pi times 10 pixels, each counting 138/255 of
    // white: about 0.541 x 31.4, or 17.0.
    EXPECT_NEAR (ring.area, (138.0f / 255.0f) * pi * 10.0f, 2.0f);
    // Nothing in the tick area may be brighter than grey when off.
    EXPECT_LE (brightestRed (off, tickArea), 138);
    EXPECT_EQ (countCaptionDifferences (off, referenceCaption ("Phase", 48, 14, juce::Colour (grey), 1.0f)), 0);

    setRaw (processor, "midPhase", 1.0f);
    ASSERT_TRUE (toggle.getToggleState());

    const auto on = paintAlone (toggle, blackGround);
    EXPECT_EQ (argb (on, 5, 6), white);
    const auto disc = whiteCoverage (on, circleCentre, 0.0f, 7.0f);
    EXPECT_NEAR (disc.centroid.x, circleCentre.x, 0.1f);
    EXPECT_NEAR (disc.centroid.y, circleCentre.y, 0.1f);
    // The white disc, and the outer half of the grey ring around it.
    EXPECT_NEAR (disc.area, pi * 25.0f + (138.0f / 255.0f) * pi * (5.5f * 5.5f - 25.0f), 3.0f);
    EXPECT_EQ (countCaptionDifferences (on, referenceCaption ("Phase", 48, 14, juce::Colour (white), 1.0f)), 0);

    setRaw (processor, "midPhase", 0.0f);
    // Switching back must reproduce the first off painting exactly.
    EXPECT_EQ (countDifferences (paintAlone (toggle, blackGround), off), 0);
}

TEST (EditorDrawing, TallerToggleKeepsTheTenPixelCircleAndTheFifteenPixelFont)
{
    struct Case
    {
        int height;
        float circleCentreY;   // 5 + (height - min (0.75 height, 15)) / 2
    };

    // Height 14 gives 5 + (14 - 10.5) / 2 = 6.75; height 40 gives 5 + (40 - 15) / 2 = 17.5.
    const Case cases[] { { 14, 6.75f }, { 20, 7.5f }, { 30, 12.5f }, { 40, 17.5f } };

    Editor::SyncButtonLookAndFeel look;

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("height " + std::to_string (c.height));
        auto toggle = makeToggle (look, "Sync", c.height, true);
        const auto image = paintAlone (*toggle, blackGround);

        const auto disc = whiteCoverage (image, { 6.0f, c.circleCentreY }, 0.0f, 7.0f);
        EXPECT_NEAR (disc.centroid.x, 6.0f, 0.1f);
        EXPECT_NEAR (disc.centroid.y, c.circleCentreY, 0.1f);
        EXPECT_NEAR (disc.area, pi * 25.0f + (138.0f / 255.0f) * pi * (5.5f * 5.5f - 25.0f), 3.0f);
        // The caption keeps its 15-pixel font at every height, so the same reference painting,
        // only taller, must match.
        EXPECT_EQ (countCaptionDifferences (image, referenceCaption ("Sync", 48, c.height, juce::Colour (white), 1.0f)), 0);
    }
}

// For each state, the tick box must not change when disabled and the caption must match a
// reference at opacity 0.5.
TEST (EditorDrawing, DisabledToggleHalvesOnlyItsCaption)
{
    Editor::SyncButtonLookAndFeel look;

    for (const auto on : { true, false })
    {
        SCOPED_TRACE (on ? "on" : "off");
        auto toggle = makeToggle (look, "Mute", 14, on);
        const auto enabled = paintAlone (*toggle, blackGround);
        toggle->setEnabled (false);
        const auto disabled = paintAlone (*toggle, blackGround);

        EXPECT_EQ (countDifferences (enabled, disabled, 0, captionStart), 0);
        const auto caption = referenceCaption ("Mute", 48, 14, juce::Colour (on ? white : grey), 0.5f);
        EXPECT_EQ (countCaptionDifferences (disabled, caption), 0);
    }
}

// Calls drawToggleButton directly so that highlighted and down can be forced without a mouse.
TEST (EditorDrawing, ToggleIgnoresHoverAndPress)
{
    Editor::SyncButtonLookAndFeel look;

    for (const auto on : { true, false })
    {
        auto toggle = makeToggle (look, "Flip", 14, on);
        auto draw = [&] (bool highlighted, bool down)
        {
            return paintWith (48, 14, blackGround, [&] (juce::Graphics& g) { look.drawToggleButton (g, *toggle, highlighted, down); });
        };

        const auto plain = draw (false, false);

        // Hover, press and both together must each match the plain painting exactly.
        for (auto [highlighted, down] : { std::pair { true, false }, std::pair { false, true }, std::pair { true, true } })
            EXPECT_EQ (countDifferences (draw (highlighted, down), plain), 0)
                << (on ? "on" : "off") << ", highlighted " << highlighted << ", down " << down;
    }
}

//==============================================================================
TEST (EditorDrawing, BandButtonBackgroundFollowsItsStateAndTheMouse)
{
    // Hover and press overlay black at 13/255 and 51/255 on both white and the
    // grey, which are bright enough to take a dark overlay.
    struct Case
    {
        bool on, highlighted, down;
        juce::uint32 fill;
    };

    // Pressed wins over hover: the true, true rows share the down-only fill. White 255 under
    // 51/255 black comes to about 204, read back as 0xcb.
    const Case cases[] {
        { true, false, false, white },      { false, false, false, grey },
        { true, true, false, 0xfff1f1f1 },  { false, true, false, 0xff828282 },
        { true, false, true, 0xffcbcbcb },  { false, false, true, 0xff6d6d6d },
        { true, true, true, 0xffcbcbcb },   { false, true, true, 0xff6d6d6d },
    };

    Editor::TextButtonLookAndFeel look;
    juce::TextButton button ("2");
    button.setLookAndFeel (&look);
    button.setClickingTogglesState (true);
    // 35 x 16, so (17, 8) is the centre and (17, 0), (17, 15), (0, 8) and (34, 8) are on the
    // outline.
    button.setSize (35, 16);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.on ? "on" : "off") + ", highlighted " + std::to_string (c.highlighted) + ", down " + std::to_string (c.down));
        button.setToggleState (c.on, juce::dontSendNotification);
        // The base colour is taken from the button's table according to its toggle state and
        // passed in; drawButtonBackground applies the hover and press overlays.
        const auto colour = button.findColour (c.on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);

        const auto image = paintWith (35, 16, blueGround, [&] (juce::Graphics& g)
        {
            look.drawButtonBackground (g, button, colour, c.highlighted, c.down);
        });

        // (2, 2) is inside a 3-pixel corner's fill, where a 6-pixel corner would draw its outline.
        EXPECT_EQ (argb (image, 2, 2), c.fill);
        EXPECT_EQ (argb (image, 17, 8), c.fill);

        // The outline's pixels, which the stroke covers all but fully.
        for (auto [x, y] : { std::pair { 17, 0 }, std::pair { 17, 15 }, std::pair { 0, 8 }, std::pair { 34, 8 } })
            EXPECT_LE (channelDistance (argb (image, x, y), outlineGrey), 3) << x << ", " << y;

        // The very corner lies outside the rounded outline, so the ground shows there with green
        // at most 16.
        EXPECT_LE (image.getPixelAt (0, 0).getGreen(), 16);
    }
}

TEST (EditorDrawing, SelectedBandButtonIsWhiteAndTheOthersGreyAllWithABlackDigit)
{
    QBPlauvixAudioProcessor processor;
    auto editor = openEditor (processor);

    for (const juce::String strip : { "mid", "left", "right" })
    {
        int selected = 0;

        for (int band = 1; band <= 4; ++band)
        {
            auto& button = bandButton (*editor, strip, band);
            const auto on = button.getToggleState();
            // Each strip must have exactly one band selected, counted across its four buttons.
            selected += on ? 1 : 0;

            SCOPED_TRACE ((strip + " band " + juce::String (band) + (on ? " (selected)" : "")).toStdString());
            const auto image = paintAlone (button, blueGround);
            const auto fill = on ? white : grey;
            EXPECT_EQ (argb (image, 2, 2), fill);
            EXPECT_LE (channelDistance (argb (image, 17, 0), outlineGrey), 3);

            // The digit is darker than the fill and without colour.
            const juce::Rectangle<int> inside (3, 3, 29, 10);
            int darkest = 255;

            for (int y = inside.getY(); y < inside.getBottom(); ++y)
            {
                for (int x = inside.getX(); x < inside.getRight(); ++x)
                {
                    const auto p = image.getPixelAt (x, y);
                    // Red equal to green and blue means every pixel is a shade of grey.
                    EXPECT_EQ (p.getRed(), p.getGreen());
                    EXPECT_EQ (p.getRed(), p.getBlue());
                    EXPECT_LE (p.getARGB() & 0xff, fill & 0xff);
                    darkest = juce::jmin (darkest, (int) p.getRed());
                }
            }

            // At least one pixel must be 60 levels darker than the fill, so a digit was really
            // drawn.
            EXPECT_LE (darkest, (int) (fill & 0xff) - 60);
        }

        EXPECT_EQ (selected, 1) << strip;
    }
}

//==============================================================================
TEST (EditorDrawing, HorizontalSliderThumbRunsFrom15To163OverAThinTrack)
{
    Editor::HorizontalSliderLookAndFeel look;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&look);
    // Range 0 to 1, so the value is the proportion along the track.
    slider.setRange (0.0, 1.0);
    slider.setSize (178, 15);

    for (const auto proportion : { 0.0, 0.25, 0.5, 1.0 })
    {
        SCOPED_TRACE ("at " + std::to_string (proportion));
        slider.setValue (proportion, juce::dontSendNotification);
        const auto image = paintAlone (slider, blackGround);
        // Thumb centre at 15 + 148 times the proportion: 0.25 gives 52.
        EXPECT_GT (expectHorizontalSliderRow (image, 15.0f + 148.0f * (float) proportion), 140);
    }
}

TEST (EditorDrawing, EditorBottomRowSlidersReachBothEndsOfTheirTrack)
{
    QBPlauvixAudioProcessor processor;
    auto editor = openEditor (processor);

    for (const juce::String id : { "input", "mix", "output" })
    {
        auto& slider = sliderFor (*editor, id);
        // The parameter's own range, so both ends land on the thumb's two limits whatever the
        // units.
        const auto range = processorharness::parameter (processor, id).getNormalisableRange();

        for (auto [raw, thumbX] : { std::pair { range.start, 15.0f }, std::pair { range.end, 163.0f } })
        {
            SCOPED_TRACE ((id + " at " + juce::String (raw)).toStdString());
            setRaw (processor, id, raw);
            EXPECT_GT (expectHorizontalSliderRow (paintAlone (slider, blackGround), thumbX), 140);
        }
    }
}

//==============================================================================
namespace
{
// An in-place editor painted on its own: its box filled edge to edge in
// `box` with no outline, and its text (with any selection) in the middle.
void expectCentredBoxWithoutOutline (const juce::Image& image, juce::uint32 box)
{
    // Every edge pixel must be the box colour, which rules out any outline or gap.
    const auto width = image.getWidth(), height = image.getHeight();

    for (int y = 0; y < height; ++y)
    {
        EXPECT_EQ (argb (image, 0, y), box) << "y " << y;
        EXPECT_EQ (argb (image, width - 1, y), box) << "y " << y;
    }

    for (int x = 0; x < width; ++x)
    {
        EXPECT_EQ (argb (image, x, 0), box) << "x " << x;
        EXPECT_EQ (argb (image, x, height - 1), box) << "x " << x;
    }

    // Finds the leftmost and rightmost columns holding anything other than the box colour.
    int left = width, right = -1;

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            if (argb (image, x, y) != box)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
            }
        }
    }

    // This ASSERT returns from the helper alone; the caller goes on to the next case.
    ASSERT_GE (right, left) << "no text drawn";
    // The text's midpoint must lie within 1.5 pixels of the middle: text over columns 10 to 54 in
    // a width of 65 gives 32.5 against 32.5.
    EXPECT_NEAR ((float) (left + right + 1) / 2.0f, (float) width / 2.0f, 1.5f);

    // White text.
    EXPECT_GT (brightestRed (image, { 0, 0, width, height }), 200);
}
} // namespace

TEST (EditorDrawing, LabelLooksFillTheTextEditorInItsBackgroundCentreItAndDrawNoOutline)
{
    Editor::LargeLabelLookAndFeel large;
    Editor::SmallLabelLookAndFeel small;
    Editor::SmallerLabelLookAndFeel smaller;
    Editor::HorizontalSliderLabelLookAndFeel horizontal;

    struct Case
    {
        const char* look;
        juce::LookAndFeel& lookAndFeel;
        int width, height;
        std::optional<juce::uint32> editorBackground;   // set on the editor itself
        juce::uint32 box;
    };

    // The last case sets a colour on the editor itself, which takes the place of the
    // look-and-feel's slate.
    const Case cases[] {
        { "large", large, 65, 17, std::nullopt, slate },
        { "small", small, 53, 12, std::nullopt, slate },
        { "smaller", smaller, 49, 11, std::nullopt, slate },
        { "horizontal slider", horizontal, 65, 17, std::nullopt, slate },
        { "small, own background", small, 53, 12, 0xff602020, 0xff602020 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.look);
        juce::TextEditor textEditor;
        textEditor.setLookAndFeel (&c.lookAndFeel);
        textEditor.setSize (c.width, c.height);
        // A font two pixels below the box height keeps the text inside the box.
        textEditor.setFont (juce::Font ((float) c.height - 2.0f));
        textEditor.setText ("-3.5 dB", false);

        if (c.editorBackground.has_value())
            textEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (*c.editorBackground));

        // Not yet centred before painting, so the centred check after painting shows that drawing
        // set the justification.
        ASSERT_NE (textEditor.getJustificationType().getFlags(), juce::Justification::centred);
        const auto image = paintAlone (textEditor, blueGround);

        EXPECT_EQ (textEditor.getJustificationType().getFlags(), juce::Justification::centred);
        expectCentredBoxWithoutOutline (image, c.box);
    }
}

TEST (EditorDrawing, OpenLabelEditorShowsItsValueCentredWithoutOutline)
{
    QBPlauvixAudioProcessor processor;
    auto editor = openEditor (processor);

    // One label of each look-and-feel, of each height: 17, 12 and 11 pixels.
    for (const juce::String id : { "width", "midVol", "leftDistColor", "mix" })
    {
        SCOPED_TRACE (id.toStdString());
        auto& label = labelFor (*editor, id);
        // Opens the in-place editor, which must fill the label and show a value.
        label.showEditor();
        auto* textEditor = label.getCurrentTextEditor();
        ASSERT_NE (textEditor, nullptr);
        ASSERT_EQ (textEditor->getBounds(), label.getLocalBounds());
        ASSERT_TRUE (textEditor->getText().isNotEmpty());

        const auto image = paintAlone (*textEditor, blueGround);

        // A dark slate box: the skin does not show through the typed value.
        EXPECT_EQ (textEditor->findColour (juce::TextEditor::backgroundColourId).getARGB(), 0xff263238u);
        EXPECT_EQ (textEditor->getJustificationType().getFlags(), juce::Justification::centred);
        expectCentredBoxWithoutOutline (image, 0xff263238u);

        // Passing true discards the edit before the next label is opened.
        label.hideEditor (true);
    }
}
