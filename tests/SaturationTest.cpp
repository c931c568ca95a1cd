#include "support/EngineHarness.h"

#include <gtest/gtest.h>

using namespace engine_test;

namespace
{
// Each colour's defining scalar curve, and the same curve as the engine
// evaluates it on its lanes.
struct Colour
{
    const char* name;
    Curve curve, engineCurve;
};

const Colour colours[] {
    { "Warm", MidSideEngine::warmCurve, engineWarm },
    { "Tube", MidSideEngine::tubeCurve, engineTube },
    { "Tape", MidSideEngine::tapeCurve, engineTape },
    { "Amp", MidSideEngine::ampCurve, engineAmp },
    { "Destroy", MidSideEngine::destroyCurve, engineDestroy },
};

enum ColourIndex { warm, tube, tape, amp, destroy };

struct Figure
{
    ColourIndex colour;
    float input, expected;
};

// At drive 1, to four significant digits.
const Figure figures[] {
    { warm, 1, 0.5712f },   { warm, 10, 0.9545f },
    { tube, 1, 0.6816f },   { tube, -1, -0.4071f }, { tube, -3, 0.6910f },
    { tape, 1, 0.8590f },   { tape, 10, 5.265f },
    { amp, 1, 0.5142f },    { amp, 10, 0.6066f },
    { destroy, 1, 0.7142f }, { destroy, 3, -0.1929f }, { destroy, 10, 0.5522f },
};

double halfOfFourthDigit (float value)
{
    return 0.5 * std::pow (10.0, std::floor (std::log10 (std::abs ((double) value))) - 3.0);
}

TEST (SaturationCurves, MatchTheFiguresAtDriveOne)
{
    for (const auto& f : figures)
        EXPECT_NEAR (colours[f.colour].curve (f.input, 1.0f), f.expected, halfOfFourthDigit (f.expected))
            << colours[f.colour].name << " at " << f.input;
}

// Single-precision cancellation (1 - expf (-c) in Amp) blurs the slope near 0 in
// the fourth digit, so the slopes are checked to 0.1 %.
TEST (SaturationCurves, SmallSignalSlopes)
{
    const std::pair<ColourIndex, float> slopes[] { { warm, 0.5f }, { tube, 1.0f }, { tape, 1.144f }, { amp, 0.9975f }, { destroy, 1.8f } };

    for (const auto& [colour, slope] : slopes)
    {
        EXPECT_EQ (colours[colour].curve (0.0f, 1.0f), 0.0f) << colours[colour].name;
        EXPECT_NEAR (colours[colour].curve (1.0e-4f, 1.0f) / 1.0e-4f, slope, 1.0e-3f * slope) << colours[colour].name;
    }
}

// The drive multiplies the input inside every curve.
TEST (SaturationCurves, DriveScalesTheInput)
{
    for (const auto& c : colours)
        for (float x : { -0.7f, 0.05f, 0.3f })
            EXPECT_FLOAT_EQ (c.curve (x, 15.85f), c.curve (x * 15.85f, 1.0f)) << c.name << " at " << x;
}

TEST (SaturationCurves, AllButTubeAreOdd)
{
    for (const auto colour : { warm, tape, amp, destroy })
        for (float drive : { 1.0f, 3.7f, 15.85f })
            for (float x = -4.0f; x <= 4.0f; x += 0.173f)
                ASSERT_FLOAT_EQ (colours[colour].curve (-x, drive), -colours[colour].curve (x, drive))
                    << colours[colour].name << " at " << x << ", drive " << drive;
}

TEST (SaturationCurves, LargeInputs)
{
    for (float x = 0.0f; x <= 100.0f; x += 0.37f)
    {
        ASSERT_LT (std::abs (MidSideEngine::warmCurve (x, 1.0f)), 1.0f) << x;
        ASSERT_LT (std::abs (MidSideEngine::ampCurve (x, 1.0f)), 0.7f) << x;
        ASSERT_LT (std::abs (MidSideEngine::ampCurve (-x, 1.0f)), 0.7f) << x;
    }

    EXPECT_NEAR (MidSideEngine::warmCurve (100.0f, 1.0f), 1.0f, 0.01f);
    // Tube tends to +1 from either side: a large negative input comes out positive.
    EXPECT_NEAR (MidSideEngine::tubeCurve (10.0f, 1.0f), 1.0f, 1.0e-4f);
    EXPECT_NEAR (MidSideEngine::tubeCurve (-10.0f, 1.0f), 1.0f, 1.0e-4f);
    // Tape keeps growing with about 0.475 of its driven input.
    EXPECT_NEAR (MidSideEngine::tapeCurve (100.0f, 1.0f) - MidSideEngine::tapeCurve (90.0f, 1.0f), 4.75f, 0.05f);
}

struct Selection
{
    float distColor;
    ColourIndex selected;
};

// Truncation toward zero; whatever names no colour is Warm.
const Selection selections[] {
    { 0, warm }, { 1, tube }, { 2, tape }, { 3, amp }, { 4, destroy },
    { 2.9f, tape }, { 4.99f, destroy }, { 0.99f, warm }, { -0.5f, warm }, { -1, warm }, { 5, warm }, { 7, warm },
};

class SaturationStage : public testing::TestWithParam<Bus>
{
};

// Each bus is shaped by its own strip's colour and drive, after its equaliser and
// before its compressor.
TEST_P (SaturationStage, SelectsTheColourAndDrive)
{
    const auto bus = GetParam();
    const auto& strip = stripOf (bus);
    const auto spec = makeSpec (48000.0);
    const auto u = noise (1200, 0.6f, 200u);

    for (const auto& s : selections)
    {
        for (float driveDecibels : { 0.0f, 7.5f, 24.0f })
        {
            SCOPED_TRACE (std::string ("DistColor ") + std::to_string (s.distColor) + ", DistGain " + std::to_string (driveDecibels));
            BusTail tail (spec, colours[s.selected].engineCurve, driveDecibels);
            // A hard-driven curve can lift the bus above the Soft preset's threshold.
            EXPECT_TRUE (busFollowsTail (bus, spec, { { strip.distColor, s.distColor }, { strip.distGain, driveDecibels } },
                                         tail, u, { 256 }, compressorTolerance));
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Buses, SaturationStage, testing::ValuesIn (allBuses),
                          [] (const testing::TestParamInfo<Bus>& p) { return busName (p.param); });
} // namespace
