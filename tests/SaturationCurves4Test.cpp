/*
 * Checks the four-lane saturation curves against the scalar ones, colour by colour. A
 * parameterised sweep hands each colour to checkCurve, a NaN test checks that lanes stay apart,
 * and a colour test builds ColourLanes from four DistColor values. That colour test compares its
 * present mask, then runs saturate4 both with the built lanes and with the raw colour values. Both
 * results must match each other exactly and MidSideEngine::saturate within allowedCurveError.
 */
#include "support/CurveSweeps.h"

using namespace curve_sweeps;

class SaturationCurves4Sweep : public testing::TestWithParam<ColourCurves> {};

// Every drive step of DistGain, bus values from 1e-30 past the runaway level.
TEST_P (SaturationCurves4Sweep, FollowsTheScalarCurveAtEveryDrive)
{
    checkCurve (GetParam(), 1);
}

// Naming each instance after its curve puts the colour in test output.
INSTANTIATE_TEST_SUITE_P (Colours, SaturationCurves4Sweep, testing::ValuesIn (colourCurves()),
                          [] (const auto& instance) { return std::string (instance.param.name); });

TEST (SaturationCurves4, NaNGivesNaNLikeTheScalarCurves)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    for (const auto& curve : colourCurves())
    {
        // Lanes 1 and 3 carry ordinary values, so a NaN must not spill into neighbouring lanes.
        const auto out = curve.lanes (Float4 (nan, 0.25f, nan, -1.0f), 4.0f);
        EXPECT_TRUE (std::isnan (curve.scalar (nan, 4.0f))) << curve.name;
        EXPECT_TRUE (std::isnan (out[0])) << curve.name;
        EXPECT_TRUE (std::isnan (out[2])) << curve.name;
        EXPECT_NEAR (out[1], curve.scalar (0.25f, 4.0f), allowedCurveError) << curve.name;
        EXPECT_NEAR (out[3], curve.scalar (-1.0f, 4.0f), allowedCurveError) << curve.name;
    }
}

struct ColourCase
{
    float distColor[4];
    int presentColours;   // bit c for colour c
};

// Truncation toward zero selects the colour; values outside 0 to 4 and NaN select Warm.
const ColourCase colourCases[] {
    { { 0.0f, 1.0f, 2.0f, 3.0f }, 0b01111 },
    { { 4.0f, 4.9f, 1.5f, 5.0f }, 0b10011 },
    { { -0.5f, -3.0f, 7.0f, std::numeric_limits<float>::quiet_NaN() }, 0b00001 },
    { { 2.0f, 2.0f, 2.0f, 2.0f }, 0b00100 },
    { { 3.99f, 0.99f, 1.0f, 4.0f }, 0b11011 },
};

TEST (SaturationCurves4, EachLaneTakesItsOwnColour)
{
    const float xs[] { 0.8f, -1.7f, 3.1f, -0.05f };
    const float drives[] { 1.0f, 3.5f, 15.85f, 7.0f };

    // For example, { 4.0, 4.9, 1.5, 5.0 } truncates to colours 4, 4 and 1, while 5.0 falls to Warm
    // (bit 0), giving 0b10011.
    for (const auto& c : colourCases)
    {
        const SaturationCurves4::ColourLanes lanes (Float4::load (c.distColor));
        EXPECT_EQ (lanes.present, c.presentColours);

        const auto out = SaturationCurves4::saturate4 (Float4::load (xs), Float4::load (drives), lanes);
        const auto viaColours = SaturationCurves4::saturate4 (Float4::load (xs), Float4::load (c.distColor), Float4::load (drives));

        for (int lane = 0; lane < 4; ++lane)
        {
            const auto expected = MidSideEngine::saturate (xs[lane], c.distColor[lane], drives[lane]);
            EXPECT_NEAR (out[lane], expected, allowedCurveError) << "lane " << lane << ", colour " << c.distColor[lane];
            // Exact equality: both saturate4 overloads must compute each lane identically.
            EXPECT_EQ (out[lane], viaColours[lane]);
        }
    }
}
