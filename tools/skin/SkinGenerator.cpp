// skin-generator: draws the editor's background picture.
//
//     skin-generator OUTPUT.png [FONT.ttf] [--preview PREVIEW.png] [--guides] [--mock]
//                                          [--detail DETAIL.png X Y W H]
//
// FONT.ttf defaults to DMSans-Regular.ttf next to OUTPUT.png.
//
// The editor paints one picture under its controls, so everything in the window
// that is not a control (ground, decoration, frames, headings, logo, title) is
// drawn here, in window coordinates, into an image four times the window's size.
// The controls paint their own discs, rings, captions and values on top, so the
// places where they sit are kept dark and quiet.
//
// --preview writes an 800 x 500 box-filtered copy, which is what the window shows;
// --guides outlines every control on that copy, to check that nothing collides;
// --mock paints rough stand-ins for the controls on it, to judge the whole window;
// --detail writes a full-resolution crop of a window-coordinate rectangle.

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

namespace
{
using juce::Colour;
using juce::Point;
using juce::Rectangle;

//==============================================================================
// Geometry. Every coordinate below is in window pixels; the editor's controls are
// placed at these fixed positions, so the picture has to match them exactly.

constexpr int windowWidth  = 800;
constexpr int windowHeight = 500;
constexpr int pictureScale = 4;

constexpr float pi = juce::MathConstants<float>::pi;

// JUCE's default rotary range, which every knob of the editor keeps: 216 degrees
// clockwise from twelve o'clock round to 144 degrees.
constexpr float knobStartAngle = 1.2f * pi;
constexpr float knobEndAngle   = 2.8f * pi;

struct StripLayout
{
    const char* heading;
    float headingX;
    Rectangle<float> filterPanel;
    float sectionDividerX;      // between the distortion and the compressor knobs

    int volX, panX;                             // 38 x 38 knobs at y 151
    int volLabelX, panLabelX;                   // 53 x 12 labels at y 191
    int freqX, qX, gainX;                       // band knobs, 38 x 38 at y 268
    int freqLabelX, qLabelX, gainLabelX;        // 53 x 12 at y 308
    int distColorX, distGainX, compTypeX, compGainX;                    // 35 x 35 at y 355
    int distColorLabelX, distGainLabelX, compTypeLabelX, compGainLabelX; // 49 x 11 at y 394
    int bandButtonX[4];                         // 35 x 16 at y 244
    int switchesX;                              // Phase (y 82) and Mute (y 101), 48 x 14
    int shelfX;                                 // y 221
    int flipX;                                  // y 129; the Mid strip has none
};

namespace layout
{
    constexpr int smallKnobSize = 35;

    // The Distort and Compress headings are centred over their pair of knobs.
    inline float distortCentreX (const StripLayout& s)  { return 0.5f * (float) (s.distColorX + s.distGainX + smallKnobSize); }
    inline float compressCentreX (const StripLayout& s) { return 0.5f * (float) (s.compTypeX + s.compGainX + smallKnobSize); }

    constexpr float columnDividerX[] { 265.0f, 535.0f };
    constexpr float columnDividerTop    = 81.0f;
    constexpr float columnDividerBottom = 399.0f;

    constexpr int knobSize = 38;
    constexpr int volPanY = 151, bandKnobY = 268, sectionKnobY = 355;
    constexpr int volPanLabelY = 191, bandLabelY = 308, sectionLabelY = 394;
    constexpr int knobLabelWidth = 53, knobLabelHeight = 12;
    constexpr int sectionLabelWidth = 49, sectionLabelHeight = 11;
    constexpr int bandButtonY = 244, bandButtonWidth = 35, bandButtonHeight = 16;
    constexpr int phaseY = 82, muteY = 101, flipY = 129, shelfY = 221;
    constexpr int toggleWidth = 48, toggleHeight = 14;

    const Rectangle<int> widthKnob  { 350, 81, 100, 100 };
    const Rectangle<int> widthLabel { 367, 186, 65, 17 };
    const Rectangle<int> syncToggle { 379, 418, 48, 14 };
    const Rectangle<int> bottomSliders[] { { 17, 455, 178, 15 }, { 311, 455, 178, 15 }, { 605, 455, 178, 15 } };
    const Rectangle<int> bottomLabels[]  { { 73, 476, 65, 17 },  { 367, 476, 65, 17 },  { 662, 476, 65, 17 } };

    const StripLayout strips[]
    {
        { "Left", 25.0f, { 24.0f, 213.5f, 212.0f, 109.0f }, 130.0f,
          86, 137, 78, 130, 60, 112, 163, 52, 104, 155,
          36, 83, 143, 190, 29, 76, 136, 183,
          { 57, 94, 132, 169 }, 189, 182, 112 },
        { "Mid", 294.0f, { 294.0f, 213.5f, 212.0f, 109.0f }, 400.0f,
          301, 461, 294, 453, 330, 381, 433, 322, 374, 425,
          305, 353, 413, 460, 298, 346, 405, 453,
          { 326, 364, 401, 439 }, 459, 451, -1 },
        { "Right", 564.0f, { 563.5f, 213.5f, 212.0f, 109.0f }, 670.0f,
          625, 678, 617, 669, 599, 651, 702, 592, 643, 695,
          575, 623, 682, 730, 568, 615, 675, 723,
          { 596, 634, 671, 709 }, 728, 721, 651 },
    };

    // Text boxes, as the ink's cap top and baseline.
    constexpr float stripHeadingCapTop = 83.5f,  stripHeadingBaseline = 94.5f;
    constexpr float filtersCapTop      = 223.0f, filtersBaseline      = 232.0f;
    constexpr float sectionCapTop      = 338.0f, sectionBaseline      = 347.5f;

    const Rectangle<float> logoArea     { 27.0f, 22.0f, 128.0f, 13.0f };
    const Rectangle<float> titleArea    { 300.0f, 15.0f, 201.0f, 49.0f };
    constexpr float titleBaseline       = 46.0f;
    constexpr float subtitleCapHeight   = 7.5f;

    // The Sync bracket ties the Left and Right strips together under the Mid one;
    // the Sync toggle sits in its gap.
    constexpr float bracketY = 425.0f;
    constexpr float bracketLeftEndX = 130.0f,  bracketLeftInnerX  = 367.0f;
    constexpr float bracketRightEndX = 670.0f, bracketRightInnerX = 432.25f;
    constexpr float bracketCornerRadius = 1.5f;
    constexpr float bracketRiseTo = 411.0f;

    constexpr float sectionDividerTop = 345.0f, sectionDividerBottom = 395.0f;

    // The globe is concentric with the Width knob, the one control that acts on the whole image.
    const Point<float> globeCentre { 400.0f, 131.0f };
    constexpr float globeRadius = 115.0f;
    constexpr float horizonY = 196.0f;
}

//==============================================================================
namespace palette
{
    const Colour ground       { 0xff000000 };
    const Colour accentGreen  { 0xff2fae5b };
    const Colour wireGreen    { 0xff0f3b22 };
    const Colour nodeGreen    { 0xff1d6a3c };
    const Colour outlineRed   { 0xffb0202a };
    const Colour panelTop     { 0xff0b110d };
    const Colour panelBottom  { 0xff050806 };
    const Colour heading      { 0xffffffff };
    const Colour wordmark     { 0xffe9ece9 };
    const Colour scaleTick    { 0xff3d5646 };
}

//==============================================================================
// The controls, as rectangles: what must stay dark and what the knob scales ring.

enum class ControlKind { largeKnob, knob, smallKnob, label, bandButton, toggle, horizontalSlider };

// How a knob's scale is marked: evenly spread ticks, or detents for the five-way selectors.
enum class ScaleKind { none, plain, centred, fiveWay };

struct Control
{
    ControlKind kind;
    Rectangle<int> bounds;
    ScaleKind scale = ScaleKind::none;
    const char* caption = "";   // only for the --mock preview: the controls draw their own text
};

std::vector<Control> makeControls()
{
    using namespace layout;
    std::vector<Control> controls;

    auto knob = [&] (int x, int y, ScaleKind scale) { controls.push_back ({ ControlKind::knob, { x, y, knobSize, knobSize }, scale }); };
    auto smallKnob = [&] (int x, ScaleKind scale) { controls.push_back ({ ControlKind::smallKnob, { x, sectionKnobY, smallKnobSize, smallKnobSize }, scale }); };
    auto label = [&] (int x, int y, int w, int h, const char* caption) { controls.push_back ({ ControlKind::label, { x, y, w, h }, ScaleKind::none, caption }); };
    auto toggle = [&] (int x, int y, const char* caption) { controls.push_back ({ ControlKind::toggle, { x, y, toggleWidth, toggleHeight }, ScaleKind::none, caption }); };

    controls.push_back ({ ControlKind::largeKnob, widthKnob, ScaleKind::plain });
    label (widthLabel.getX(), widthLabel.getY(), widthLabel.getWidth(), widthLabel.getHeight(), "Width");

    for (const auto& s : strips)
    {
        knob (s.volX, volPanY, ScaleKind::centred);
        knob (s.panX, volPanY, ScaleKind::centred);
        label (s.volLabelX, volPanLabelY, knobLabelWidth, knobLabelHeight, "Vol");
        label (s.panLabelX, volPanLabelY, knobLabelWidth, knobLabelHeight, "Pan");

        knob (s.freqX, bandKnobY, ScaleKind::plain);
        knob (s.qX,    bandKnobY, ScaleKind::plain);
        knob (s.gainX, bandKnobY, ScaleKind::centred);
        label (s.freqLabelX, bandLabelY, knobLabelWidth, knobLabelHeight, "Freq");
        label (s.qLabelX,    bandLabelY, knobLabelWidth, knobLabelHeight, "Q");
        label (s.gainLabelX, bandLabelY, knobLabelWidth, knobLabelHeight, "Gain");

        smallKnob (s.distColorX, ScaleKind::fiveWay);
        smallKnob (s.distGainX,  ScaleKind::plain);
        smallKnob (s.compTypeX,  ScaleKind::fiveWay);
        smallKnob (s.compGainX,  ScaleKind::plain);
        label (s.distColorLabelX, sectionLabelY, sectionLabelWidth, sectionLabelHeight, "Color");
        label (s.distGainLabelX,  sectionLabelY, sectionLabelWidth, sectionLabelHeight, "Gain");
        label (s.compTypeLabelX,  sectionLabelY, sectionLabelWidth, sectionLabelHeight, "Type");
        label (s.compGainLabelX,  sectionLabelY, sectionLabelWidth, sectionLabelHeight, "Gain");

        const char* digits[] { "1", "2", "3", "4" };

        for (int i = 0; i < 4; ++i)
            controls.push_back ({ ControlKind::bandButton, { s.bandButtonX[i], bandButtonY, bandButtonWidth, bandButtonHeight },
                                  ScaleKind::none, digits[i] });

        toggle (s.switchesX, phaseY, "Phase");
        toggle (s.switchesX, muteY, "Mute");
        toggle (s.shelfX, shelfY, "Shelf");

        if (s.flipX >= 0)
            toggle (s.flipX, flipY, "Flip");
    }

    toggle (syncToggle.getX(), syncToggle.getY(), "Sync");

    for (auto& r : bottomSliders)
        controls.push_back ({ ControlKind::horizontalSlider, r });

    const char* bottomCaptions[] { "Input", "Mix", "Output" };

    for (int i = 0; i < 3; ++i)
        label (bottomLabels[i].getX(), bottomLabels[i].getY(), bottomLabels[i].getWidth(), bottomLabels[i].getHeight(),
               bottomCaptions[i]);

    return controls;
}

//==============================================================================
// Text. Headings are placed by their ink (cap top to baseline), not by the font's
// line box, so that they land on the pixel rows the layout gives.

class Typography
{
public:
    explicit Typography (juce::Typeface::Ptr face) : typeface (std::move (face))
    {
        juce::GlyphArrangement probe;
        probe.addLineOfText (juce::Font (typeface).withHeight (100.0f), "H", 0.0f, 0.0f);
        capHeightPerFontHeight = inkBounds (probe).getHeight() / 100.0f;
    }

    // GlyphArrangement's own bounding box is the line box; placement wants the ink.
    static Rectangle<float> inkBounds (const juce::GlyphArrangement& glyphs)
    {
        juce::Path outlines;
        glyphs.createPath (outlines);
        return outlines.getBounds();
    }

    juce::Font withCapHeight (float capHeight, float trackingInPixels = 0.0f) const
    {
        auto height = capHeight / capHeightPerFontHeight;
        return juce::Font (typeface).withHeight (height).withExtraKerningFactor (trackingInPixels / height);
    }

    // A single line whose ink starts at x (or is centred on it), sitting on the baseline.
    static juce::GlyphArrangement line (const juce::Font& font, const juce::String& text,
                                        float x, float baseline, juce::Justification horizontal)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, baseline);
        auto ink = inkBounds (glyphs);

        auto left = horizontal.testFlags (juce::Justification::horizontallyCentred) ? x - ink.getWidth() * 0.5f
                  : horizontal.testFlags (juce::Justification::right)               ? x - ink.getWidth()
                                                                                    : x;
        glyphs.moveRangeOfGlyphs (0, -1, left - ink.getX(), 0.0f);
        return glyphs;
    }

    // Tracking that stretches the ink of a line to the given width.
    float trackingToFit (const juce::String& text, float capHeight, float inkWidth) const
    {
        auto inkWidthWith = [&] (float tracking)
        {
            return inkBounds (line (withCapHeight (capHeight, tracking), text, 0.0f, 0.0f, juce::Justification::left)).getWidth();
        };

        auto gaps = (float) juce::jmax (1, text.length() - 1);
        auto tracking = (inkWidth - inkWidthWith (0.0f)) / gaps;

        // Kerning pairs make the relation slightly non-linear; one correction is enough.
        tracking += (inkWidth - inkWidthWith (tracking)) / gaps;
        return tracking;
    }

private:
    juce::Typeface::Ptr typeface;
    float capHeightPerFontHeight = 0.7f;
};

void drawHeading (juce::Graphics& g, const Typography& type, const juce::String& text, Colour colour,
                  float x, float capTop, float baseline, juce::Justification horizontal, float tracking = 0.0f)
{
    g.setColour (colour);
    Typography::line (type.withCapHeight (baseline - capTop, tracking), text, x, baseline, horizontal).draw (g);
}

//==============================================================================
// Background decoration, all in the dark wire green: it gives the black ground
// depth without competing with the controls.

void drawGround (juce::Graphics& g)
{
    g.fillAll (palette::ground);

    // A faint green haze around the globe, so the top of the window is not flat black.
    juce::ColourGradient haze (palette::wireGreen.withAlpha (0.22f), layout::globeCentre.x, layout::globeCentre.y - 20.0f,
                               palette::wireGreen.withAlpha (0.0f), layout::globeCentre.x + 300.0f, layout::globeCentre.y - 20.0f,
                               true);
    g.setGradientFill (haze);
    g.fillRect (0, 0, windowWidth, 320);
}

struct SpherePoint { float x, y, z; };

// Strokes the sampled curve, front and back halves of the sphere separately, so the
// far side can be drawn fainter.
struct SphereCurves
{
    juce::Path front, back;

    void add (const std::vector<SpherePoint>& points, Point<float> centre, float radius, float tilt)
    {
        bool started = false, wasFront = false;
        auto cosT = std::cos (tilt), sinT = std::sin (tilt);

        for (auto& p : points)
        {
            auto y = p.y * cosT - p.z * sinT;
            auto z = p.y * sinT + p.z * cosT;
            Point<float> onScreen { centre.x + p.x * radius, centre.y - y * radius };
            bool isFront = z >= 0.0f;

            auto& path = isFront ? front : back;

            if (! started || isFront != wasFront)
                path.startNewSubPath (onScreen);
            else
                path.lineTo (onScreen);

            // Continue the other half from the same point so the two join without a gap.
            if (started && isFront != wasFront)
                (wasFront ? front : back).lineTo (onScreen);

            started = true;
            wasFront = isFront;
        }
    }
};

void drawGlobe (juce::Graphics& g)
{
    const auto centre = layout::globeCentre;
    const auto radius = layout::globeRadius;
    const float tilt = -0.35f;  // seen from a little below, so the pole does not crowd the title
    const float spin = 0.21f;
    constexpr int samples = 240;

    SphereCurves curves;

    for (int i = -5; i <= 5; ++i)   // parallels every 15 degrees
    {
        auto latitude = (float) i * pi / 12.0f;
        std::vector<SpherePoint> points;

        for (int k = 0; k <= samples; ++k)
        {
            auto longitude = (float) k * 2.0f * pi / samples;
            points.push_back ({ std::cos (latitude) * std::cos (longitude), std::sin (latitude),
                                std::cos (latitude) * std::sin (longitude) });
        }

        curves.add (points, centre, radius, tilt);
    }

    for (int i = 0; i < 12; ++i)    // meridians every 15 degrees
    {
        auto longitude = spin + (float) i * pi / 12.0f;
        std::vector<SpherePoint> points;

        for (int k = 0; k <= samples; ++k)
        {
            auto latitude = (float) k * 2.0f * pi / samples;
            points.push_back ({ std::cos (latitude) * std::cos (longitude), std::sin (latitude),
                                std::cos (latitude) * std::sin (longitude) });
        }

        curves.add (points, centre, radius, tilt);
    }

    // Dim under the title, strongest around the Width knob, dissolving into the strips below.
    auto fade = [&] (float alpha)
    {
        const auto top = centre.y - radius, bottom = centre.y + radius * 0.85f;
        auto at = [&] (float y) { return (double) ((y - top) / (bottom - top)); };

        juce::ColourGradient gradient (palette::wireGreen.withAlpha (alpha * 0.45f), centre.x, top,
                                       palette::wireGreen.withAlpha (0.0f), centre.x, bottom, false);
        gradient.addColour (at (layout::titleArea.getBottom()), palette::wireGreen.withAlpha (alpha * 0.5f));
        gradient.addColour (at (centre.y + 10.0f), palette::wireGreen.brighter (0.25f).withAlpha (alpha));
        return gradient;
    };

    g.setGradientFill (fade (0.45f));
    g.strokePath (curves.back, juce::PathStrokeType (0.6f));
    g.setGradientFill (fade (1.0f));
    g.strokePath (curves.front, juce::PathStrokeType (0.8f));

    juce::Path outline;
    outline.addEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);
    g.setGradientFill (fade (1.0f));
    g.strokePath (outline, juce::PathStrokeType (1.1f));
}

// A floor receding to a horizon just under the strips' Vol and Pan row.
void drawPerspectiveGrid (juce::Graphics& g)
{
    const auto horizon = layout::horizonY;
    const float vanishingX = windowWidth * 0.5f;
    const float floorDepth = 340.0f;   // screen distance from the horizon to the nearest row
    juce::Path grid;

    for (int i = -16; i <= 16; ++i)
    {
        auto xAtNearRow = vanishingX + (float) i * 62.0f;
        auto nearY = horizon + floorDepth;
        grid.startNewSubPath (vanishingX + (xAtNearRow - vanishingX) * 0.06f, horizon + floorDepth * 0.06f);
        grid.lineTo (xAtNearRow, nearY);
    }

    for (int row = 0; row < 16; ++row)
    {
        auto y = horizon + floorDepth / (1.0f + (float) row * 0.42f);
        grid.startNewSubPath (0.0f, y);
        grid.lineTo ((float) windowWidth, y);
    }

    juce::ColourGradient fade (palette::wireGreen.withAlpha (0.0f), 0.0f, horizon + 4.0f,
                               palette::wireGreen.withAlpha (0.0f), 0.0f, 470.0f, false);
    fade.addColour (0.35, palette::wireGreen.withAlpha (0.85f));
    fade.addColour (0.7,  palette::wireGreen.withAlpha (0.7f));
    g.setGradientFill (fade);
    g.strokePath (grid, juce::PathStrokeType (0.7f));
}

// A loose constellation of nodes growing out of a corner: the nearest neighbours
// are joined, and the whole web fades away from the corner.
void drawNodeNetwork (juce::Graphics& g, Point<float> corner, float directionX, juce::int64 seed)
{
    juce::Random random (seed);
    std::vector<Point<float>> nodes;

    while (nodes.size() < 40)
    {
        // Denser near the corner: the distance is drawn from a skewed distribution.
        auto distance = 280.0f * std::pow (random.nextFloat(), 0.8f);
        auto angle = random.nextFloat() * pi * 0.5f;
        Point<float> p { corner.x + directionX * distance * std::cos (angle) * 1.15f,
                         corner.y - distance * std::sin (angle) * 0.62f };

        bool tooClose = false;

        for (auto& q : nodes)
            tooClose = tooClose || p.getDistanceFrom (q) < 17.0f;

        if (! tooClose)
            nodes.push_back (p);
    }

    juce::Path links;

    for (size_t i = 0; i < nodes.size(); ++i)
    {
        // Link each node to its three nearest neighbours within reach.
        std::vector<std::pair<float, size_t>> byDistance;

        for (size_t j = 0; j < nodes.size(); ++j)
            if (j != i)
                byDistance.push_back ({ nodes[i].getDistanceFrom (nodes[j]), j });

        std::sort (byDistance.begin(), byDistance.end());

        for (size_t k = 0; k < 3 && k < byDistance.size(); ++k)
            if (byDistance[k].first < 62.0f && byDistance[k].second > i)
                links.addLineSegment ({ nodes[i], nodes[byDistance[k].second] }, 0.6f);
    }

    auto fade = [&] (Colour c)
    {
        juce::ColourGradient gradient (c, corner.x, corner.y,
                                       c.withAlpha (0.0f), corner.x + directionX * 320.0f, corner.y - 140.0f, true);
        gradient.addColour (0.5, c.withMultipliedAlpha (0.7f));
        return gradient;
    };

    g.setGradientFill (fade (palette::wireGreen.brighter (0.4f)));
    g.fillPath (links);

    juce::Path dots, rings;

    for (size_t i = 0; i < nodes.size(); ++i)
    {
        auto r = (i % 5 == 0) ? 1.6f : 1.0f;
        dots.addEllipse (nodes[i].x - r, nodes[i].y - r, 2.0f * r, 2.0f * r);

        if (i % 5 == 0)
            rings.addEllipse (nodes[i].x - 3.5f, nodes[i].y - 3.5f, 7.0f, 7.0f);
    }

    g.setGradientFill (fade (palette::nodeGreen.brighter (0.3f)));
    g.fillPath (dots);
    g.strokePath (rings, juce::PathStrokeType (0.5f));
}

void drawDecoration (juce::Graphics& g)
{
    drawGlobe (g);
    drawPerspectiveGrid (g);
    drawNodeNetwork (g, { -6.0f, 506.0f },  1.0f, 0x51c1);
    drawNodeNetwork (g, { 806.0f, 506.0f }, -1.0f, 0x7e44);
}

//==============================================================================
// Quiet zones: the decoration fades out under every control and heading, with a
// soft edge, so captions and values read on plain black.

juce::Image makeQuietZoneMask (const std::vector<Control>& controls)
{
    juce::Image mask (juce::Image::SingleChannel, windowWidth, windowHeight, true);

    {
        juce::Graphics g (mask);
        g.setColour (juce::Colours::white);

        for (auto& c : controls)
        {
            auto r = c.bounds.toFloat();

            switch (c.kind)
            {
                // Knobs keep their scale marks clear as well.
                case ControlKind::largeKnob:        g.fillEllipse (r.expanded (11.0f)); break;
                case ControlKind::knob:
                case ControlKind::smallKnob:        g.fillEllipse (r.expanded (6.0f)); break;
                case ControlKind::label:            g.fillRoundedRectangle (r.expanded (3.0f, 1.0f), 3.0f); break;
                case ControlKind::bandButton:       g.fillRoundedRectangle (r.expanded (2.0f), 3.0f); break;
                case ControlKind::toggle:           g.fillRoundedRectangle (r.expanded (3.0f, 2.0f), 3.0f); break;
                case ControlKind::horizontalSlider: g.fillRoundedRectangle (r.expanded (4.0f, 3.0f), 6.0f); break;
            }
        }

        // The small headings knock the decoration out too; the title stands on the globe's dim cap instead.
        for (auto& s : layout::strips)
        {
            g.fillRoundedRectangle ({ s.headingX - 3.0f, layout::stripHeadingCapTop - 2.5f, 44.0f, 17.0f }, 3.0f);

            g.fillRoundedRectangle (Rectangle<float> (56.0f, 16.0f).withCentre ({ layout::distortCentreX (s), 344.0f }), 3.0f);
            g.fillRoundedRectangle (Rectangle<float> (72.0f, 16.0f).withCentre ({ layout::compressCentreX (s), 344.0f }), 3.0f);
        }

    }

    juce::ImageConvolutionKernel blur (9);
    blur.createGaussianBlur (3.0f);
    blur.applyToImage (mask, mask, mask.getBounds());

    return mask.rescaled (windowWidth * pictureScale, windowHeight * pictureScale, juce::Graphics::highResamplingQuality);
}

void fadeOutUnder (juce::Image& layer, const juce::Image& quietZones)
{
    juce::Image::BitmapData pixels (layer, juce::Image::BitmapData::readWrite);
    juce::Image::BitmapData mask (quietZones, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < pixels.height; ++y)
    {
        for (int x = 0; x < pixels.width; ++x)
        {
            auto keep = 1.0f - (float) *mask.getPixelPointer (x, y) / 255.0f;
            // Premultiplied ARGB: scaling all four channels scales the alpha.
            auto* p = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            p->multiplyAlpha (keep);
        }
    }
}

//==============================================================================
// The structure of the window: columns, panels, dividers, bracket.

void drawColumnDividers (juce::Graphics& g)
{
    g.setColour (palette::accentGreen);

    for (auto x : layout::columnDividerX)
        g.fillRect (Rectangle<float> (x - 0.5f, layout::columnDividerTop, 1.0f,
                                      layout::columnDividerBottom - layout::columnDividerTop));
}

void drawFilterPanels (juce::Graphics& g, const Typography& type)
{
    for (auto& s : layout::strips)
    {
        auto panel = s.filterPanel;

        // Slightly see-through, so the floor grid still runs faintly behind the panels.
        g.setGradientFill (juce::ColourGradient (palette::panelTop.withAlpha (0.93f), 0.0f, panel.getY(),
                                                 palette::panelBottom.withAlpha (0.93f), 0.0f, panel.getBottom(), false));
        g.fillRect (panel);

        g.setColour (palette::outlineRed);
        g.drawRect (panel.expanded (0.5f), 1.0f);

        drawHeading (g, type, "Filters", palette::heading, panel.getCentreX(),
                     layout::filtersCapTop, layout::filtersBaseline, juce::Justification::horizontallyCentred, 0.3f);
    }
}

void drawStripHeadings (juce::Graphics& g, const Typography& type)
{
    for (auto& s : layout::strips)
        drawHeading (g, type, s.heading, palette::accentGreen, s.headingX,
                     layout::stripHeadingCapTop, layout::stripHeadingBaseline, juce::Justification::left, 0.4f);
}

void drawSectionHeadings (juce::Graphics& g, const Typography& type)
{
    using namespace layout;

    for (auto& s : strips)
    {
        drawHeading (g, type, "Distort",  palette::heading, distortCentreX (s),  sectionCapTop, sectionBaseline,
                     juce::Justification::horizontallyCentred, 0.3f);
        drawHeading (g, type, "Compress", palette::heading, compressCentreX (s), sectionCapTop, sectionBaseline,
                     juce::Justification::horizontallyCentred, 0.3f);

        g.setColour (palette::heading.withAlpha (0.85f));
        g.fillRect (Rectangle<float> (s.sectionDividerX - 0.5f, sectionDividerTop, 1.0f,
                                      sectionDividerBottom - sectionDividerTop));
    }
}

void drawSyncBracket (juce::Graphics& g)
{
    using namespace layout;
    const auto r = bracketCornerRadius;

    juce::Path bracket;
    bracket.startNewSubPath (bracketLeftEndX, bracketRiseTo);
    bracket.lineTo (bracketLeftEndX, bracketY - r);
    bracket.quadraticTo (bracketLeftEndX, bracketY, bracketLeftEndX + r, bracketY);
    bracket.lineTo (bracketLeftInnerX, bracketY);

    bracket.startNewSubPath (bracketRightInnerX, bracketY);
    bracket.lineTo (bracketRightEndX - r, bracketY);
    bracket.quadraticTo (bracketRightEndX, bracketY, bracketRightEndX, bracketY - r);
    bracket.lineTo (bracketRightEndX, bracketRiseTo);

    g.setColour (palette::accentGreen);
    g.strokePath (bracket, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

// Scale marks outside each knob's ring, on the knob's sweep: they sit outside what
// the knob draws, and tell the range and centre at a glance.
void drawKnobScales (juce::Graphics& g, const std::vector<Control>& controls)
{
    for (auto& c : controls)
    {
        if (c.scale == ScaleKind::none)
            continue;

        auto centre = c.bounds.toFloat().getCentre();
        auto ringRadius = (float) c.bounds.getWidth() * 0.5f - 1.0f;
        bool large = c.kind == ControlKind::largeKnob;

        int ticks = c.scale == ScaleKind::fiveWay ? 5 : (large ? 21 : 11);
        auto inner = ringRadius + (large ? 4.0f : 2.5f);

        for (int i = 0; i < ticks; ++i)
        {
            auto proportion = (float) i / (float) (ticks - 1);
            auto angle = knobStartAngle + proportion * (knobEndAngle - knobStartAngle);
            bool isEnd = i == 0 || i == ticks - 1;
            bool isCentre = i * 2 == ticks - 1;
            bool major = isEnd || (isCentre && c.scale != ScaleKind::plain) || c.scale == ScaleKind::fiveWay
                          || (large && i % 5 == 0);

            auto length = large ? (major ? 6.0f : 3.5f) : (major ? 3.0f : 1.8f);
            auto thickness = large ? (major ? 1.3f : 0.9f) : (major ? 1.0f : 0.75f);

            auto direction = Point<float> (std::sin (angle), -std::cos (angle));
            juce::Line<float> tick (centre + direction * inner, centre + direction * (inner + length));

            auto colour = large ? palette::accentGreen.withAlpha (major ? 0.95f : 0.55f)
                                : (major ? palette::scaleTick.brighter (0.5f) : palette::scaleTick);
            g.setColour (colour);

            juce::Path p;
            p.startNewSubPath (tick.getStart());
            p.lineTo (tick.getEnd());
            g.strokePath (p, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }
}

//==============================================================================
// Brand: the Quellbrook mark and wordmark, and the product title.

// The mark: a ring with a stream running through it, whose outflow forms the
// tail of a Q.
void drawLogoMark (juce::Graphics& g, Rectangle<float> area)
{
    auto centre = area.getCentre().translated (-0.4f, -0.4f);
    auto radius = area.getHeight() * 0.5f - 1.2f;

    juce::Path ring;
    ring.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, 0.9f * pi, 2.75f * pi, true);
    g.setColour (palette::accentGreen);
    g.strokePath (ring, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // Two waves inside the ring.
    juce::Path waves;

    for (auto offset : { -1.7f, 1.5f })
    {
        auto halfWidth = std::sqrt (juce::jmax (0.0f, (radius - 2.2f) * (radius - 2.2f) - offset * offset));
        auto y = centre.y + offset;
        waves.startNewSubPath (centre.x - halfWidth, y);
        waves.cubicTo (centre.x - halfWidth * 0.35f, y - 1.6f, centre.x + halfWidth * 0.35f, y + 1.6f,
                       centre.x + halfWidth, y);
    }

    g.strokePath (waves, juce::PathStrokeType (0.95f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The tail leaves the ring's open lower right and runs out like a stream.
    auto tailStart = centre + Point<float> (std::sin (0.75f * pi), -std::cos (0.75f * pi)) * radius;
    juce::Path tail;
    tail.startNewSubPath (tailStart);
    tail.cubicTo (tailStart.translated (1.5f, 1.2f), area.getBottomRight().translated (-2.6f, -0.4f),
                  area.getBottomRight().translated (0.0f, -0.9f));
    g.strokePath (tail, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawLogo (juce::Graphics& g, const Typography& type)
{
    auto area = layout::logoArea;
    auto mark = area.removeFromLeft (area.getHeight());
    drawLogoMark (g, mark);

    area.removeFromLeft (6.0f);
    const float capHeight = 9.0f;
    auto baseline = area.getCentreY() + capHeight * 0.5f;

    // "QUELL" in white and "BROOK" in green, tracked out to fill the logo's width.
    const juce::String name ("QUELLBROOK");
    auto tracking = type.trackingToFit (name, capHeight, area.getWidth());
    auto font = type.withCapHeight (capHeight, tracking);
    auto glyphs = Typography::line (font, name, area.getX(), baseline, juce::Justification::left);

    juce::GlyphArrangement first, second;

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        (i < 5 ? first : second).addGlyph (glyphs.getGlyph (i));

    g.setColour (palette::wordmark);
    first.draw (g);
    g.setColour (palette::accentGreen);
    second.draw (g);
}

void drawTitle (juce::Graphics& g, const Typography& type)
{
    auto area = layout::titleArea;

    // The title's ink: ascender top at the area's top, baseline on titleBaseline.
    auto probe = Typography::line (type.withCapHeight (100.0f), "Plauvix", 0.0f, 0.0f, juce::Justification::left);
    auto inkTopPerCap = -Typography::inkBounds (probe).getY() / 100.0f;
    auto capHeight = (layout::titleBaseline - area.getY()) / inkTopPerCap;

    drawHeading (g, type, "Plauvix", juce::Colours::white, area.getCentreX(),
                 layout::titleBaseline - capHeight, layout::titleBaseline, juce::Justification::horizontallyCentred, 1.2f);

    const juce::String subtitle ("MID/SIDE STEREO IMAGER");
    auto subtitleBaseline = area.getBottom();
    auto tracking = type.trackingToFit (subtitle, layout::subtitleCapHeight, area.getWidth());

    drawHeading (g, type, subtitle, palette::accentGreen, area.getCentreX(),
                 subtitleBaseline - layout::subtitleCapHeight, subtitleBaseline,
                 juce::Justification::horizontallyCentred, tracking);
}

//==============================================================================

juce::Image renderSkin (const Typography& type)
{
    const int width = windowWidth * pictureScale, height = windowHeight * pictureScale;
    const auto toPicture = juce::AffineTransform::scale ((float) pictureScale);
    const auto controls = makeControls();

    juce::Image decoration (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (decoration);
        g.addTransform (toPicture);
        drawDecoration (g);
    }
    fadeOutUnder (decoration, makeQuietZoneMask (controls));

    juce::Image skin (juce::Image::RGB, width, height, true);
    juce::Graphics g (skin);
    g.addTransform (toPicture);

    drawGround (g);
    g.drawImageTransformed (decoration, toPicture.inverted());

    drawColumnDividers (g);
    drawFilterPanels (g, type);
    drawKnobScales (g, controls);
    drawStripHeadings (g, type);
    drawSectionHeadings (g, type);
    drawSyncBracket (g);
    drawLogo (g, type);
    drawTitle (g, type);

    return skin;
}

// What the window shows at 1:1: each window pixel is the mean of a 4 x 4 block.
juce::Image downscaleToWindow (const juce::Image& skin)
{
    juce::Image preview (juce::Image::RGB, windowWidth, windowHeight, false);
    juce::Image::BitmapData src (skin, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (preview, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < windowHeight; ++y)
    {
        for (int x = 0; x < windowWidth; ++x)
        {
            int r = 0, gr = 0, b = 0;

            for (int dy = 0; dy < pictureScale; ++dy)
            {
                for (int dx = 0; dx < pictureScale; ++dx)
                {
                    auto c = src.getPixelColour (x * pictureScale + dx, y * pictureScale + dy);
                    r += c.getRed(); gr += c.getGreen(); b += c.getBlue();
                }
            }

            constexpr int n = pictureScale * pictureScale;
            dst.setPixelColour (x, y, Colour ((juce::uint8) (r / n), (juce::uint8) (gr / n), (juce::uint8) (b / n)));
        }
    }

    return preview;
}

void drawGuides (juce::Image& preview)
{
    juce::Graphics g (preview);
    g.setColour (juce::Colours::magenta.withAlpha (0.8f));

    for (auto& c : makeControls())
    {
        if (c.kind == ControlKind::largeKnob || c.kind == ControlKind::knob || c.kind == ControlKind::smallKnob)
            g.drawEllipse (c.bounds.toFloat().reduced (1.0f), 1.0f);
        else
            g.drawRect (c.bounds, 1);
    }
}

// A rough stand-in for what the controls paint, to judge the picture as the window shows it.
void drawMockControls (juce::Image& skin, const Typography& type)
{
    juce::Graphics g (skin);
    g.addTransform (juce::AffineTransform::scale ((float) pictureScale));

    for (auto& c : makeControls())
    {
        auto r = c.bounds.toFloat();
        auto ring = r.reduced (1.0f);
        auto angle = knobStartAngle + 0.62f * (knobEndAngle - knobStartAngle);
        auto direction = Point<float> (std::sin (angle), -std::cos (angle));

        switch (c.kind)
        {
            case ControlKind::largeKnob:
                g.setColour (Colour (0xff8c0000));
                g.fillEllipse (ring);
                g.setColour (juce::Colours::white);
                g.fillEllipse (Rectangle<float> (16.0f, 16.0f).withCentre (r.getCentre() + direction * 36.0f));
                g.drawEllipse (ring, 1.0f);
                break;
            case ControlKind::knob:
                g.setColour (juce::Colours::black);
                g.fillEllipse (ring);
                g.setColour (juce::Colours::white);
                g.fillEllipse (Rectangle<float> (9.0f, 9.0f).withCentre (r.getCentre() + direction * 7.65f));
                g.drawEllipse (ring, 1.0f);
                break;
            case ControlKind::smallKnob:
                g.setColour (juce::Colours::white);
                g.drawLine ({ r.getCentre() + direction * 4.9f, r.getCentre() + direction * 16.4f }, 2.0f);
                g.drawEllipse (ring, 1.0f);
                break;
            case ControlKind::label:
                g.setColour (juce::Colours::white);
                g.setFont (type.withCapHeight (r.getHeight() * 0.5f));
                g.drawText (c.caption, r, juce::Justification::centred, false);
                break;
            case ControlKind::bandButton:
                g.setColour (Colour (c.caption[0] == '1' ? 0xffffffff : 0xff8a8a8a));
                g.fillRoundedRectangle (r.reduced (0.5f), 3.0f);
                g.setColour (Colour (0xff8e989b));
                g.drawRoundedRectangle (r.reduced (0.5f), 3.0f, 1.0f);
                g.setColour (juce::Colours::black);
                g.setFont (9.6f);
                g.drawText (c.caption, r, juce::Justification::centred, false);
                break;
            case ControlKind::toggle:
                g.saveState();
                g.reduceClipRegion (c.bounds);
                g.setColour (Colour (0xff8a8a8a));
                g.drawEllipse (r.getX() + 1.0f, r.getY() + 1.75f, 10.0f, 10.0f, 1.0f);
                g.setFont (type.withCapHeight (15.0f * 0.7f * 0.75f).withHeight (15.0f));
                g.drawFittedText (c.caption, c.bounds.withTrimmedLeft (15).withWidth (48), juce::Justification::centredLeft, 1);
                g.restoreState();
                break;
            case ControlKind::horizontalSlider:
                g.setColour (Colour (0xff8a8a8a));
                g.drawLine (r.getX() + 15.0f, r.getCentreY(), r.getRight() - 15.0f, r.getCentreY(), 2.0f);
                g.setColour (juce::Colours::white);
                g.drawLine (r.getX() + 15.0f, r.getCentreY(), r.getCentreX(), r.getCentreY(), 2.0f);
                g.fillEllipse (Rectangle<float> (15.0f, 15.0f).withCentre ({ r.getCentreX(), r.getCentreY() }));
                break;
        }
    }
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (! out.openedOk())
        return false;

    juce::PNGImageFormat png;
    return png.writeImageToStream (image, out);
}

int fail (const juce::String& message)
{
    std::cerr << message << std::endl;
    return 1;
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    juce::File preview, detail;
    Rectangle<int> detailArea;
    bool guides = false, mock = false;
    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--preview" && i + 1 < args.size())
            preview = cwd.getChildFile (args[++i]);
        else if (args[i] == "--guides")
            guides = true;
        else if (args[i] == "--mock")
            mock = true;
        else if (args[i] == "--detail" && i + 5 < args.size())
        {
            detail = cwd.getChildFile (args[++i]);
            auto x = args[++i].getIntValue(), y = args[++i].getIntValue();
            auto w = args[++i].getIntValue(), h = args[++i].getIntValue();
            detailArea = { x, y, w, h };
        }
        else if (args[i].startsWith ("--"))
            return fail ("unknown option " + args[i]);
        else
            positional.add (args[i]);
    }

    if (positional.isEmpty() || positional.size() > 2)
        return fail ("usage: skin-generator OUTPUT.png [FONT.ttf] [--preview FILE.png] [--guides] [--mock] [--detail FILE.png X Y W H]");

    const auto output = cwd.getChildFile (positional[0]);
    // The font lives next to the skin in the resources directory.
    const auto fontFile = positional.size() > 1 ? cwd.getChildFile (positional[1])
                                                : output.getSiblingFile ("DMSans-Regular.ttf");

    juce::MemoryBlock fontData;

    if (! fontFile.loadFileAsData (fontData))
        return fail ("cannot read the font " + fontFile.getFullPathName());

    auto typeface = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());

    if (typeface == nullptr)
        return fail ("cannot load the font " + fontFile.getFullPathName());

    const Typography type (typeface);
    const auto skin = renderSkin (type);

    if (! writePng (skin, output))
        return fail ("cannot write " + output.getFullPathName());

    if (preview != juce::File())
    {
        auto withControls = skin.createCopy();

        if (mock)
            drawMockControls (withControls, type);

        auto small = downscaleToWindow (withControls);

        if (guides)
            drawGuides (small);

        if (! writePng (small, preview))
            return fail ("cannot write " + preview.getFullPathName());
    }

    if (detail != juce::File())
    {
        auto crop = skin.getClippedImage (detailArea * pictureScale).createCopy();

        if (! writePng (crop, detail))
            return fail ("cannot write " + detail.getFullPathName());
    }

    return 0;
}
