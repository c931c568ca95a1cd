#include "support/VectorMathSweeps.h"

using namespace vector_math_sweeps;

// Every float through each four-lane function (SSE2 lanes), against the
// single-precision library function or, where the library's value is a known
// constant, against that constant.
class VectorMathExhaustive : public testing::TestWithParam<FunctionSweep> {};

TEST_P (VectorMathExhaustive, StaysWithinItsUlpBoundForEveryFloat)
{
    checkFunction (GetParam(), 1);
}

INSTANTIATE_TEST_SUITE_P (Functions, VectorMathExhaustive, testing::ValuesIn (functionSweeps()),
                          [] (const auto& instance) { return std::string (instance.param.name); });

TEST (VectorMath, NaNStaysNaNInItsLaneOnly)
{
    checkEveryFunctionKeepsNaNInItsLane();
}

// Lanes beyond the fast range take the library's reduction while the other
// lanes of the same call keep the fast one.
TEST (VectorMath, SinMixesFarAndNearLanes)
{
    const float inputs[] { 3.0e4f, 1.0e10f, -2.5f, 4.0e6f };
    const auto out = VectorMath::sin4 (Float4::load (inputs));

    for (int lane = 0; lane < 4; ++lane)
        EXPECT_LE (ulpDistance (out[lane], std::sin (inputs[lane])), 2.0) << inputs[lane];

    EXPECT_EQ (out[1], std::sin (1.0e10f));
    EXPECT_EQ (out[3], std::sin (4.0e6f));
    EXPECT_TRUE (std::isnan (VectorMath::sin4 (Float4 (infinity))[0]));
}

TEST (VectorMath, LogOfZeroAndInfinity)
{
    const auto out = VectorMath::log4 (Float4 (0.0f, -0.0f, infinity, -1.0f));
    EXPECT_EQ (out[0], -infinity);
    EXPECT_EQ (out[1], -infinity);
    EXPECT_EQ (out[2], infinity);
    EXPECT_TRUE (std::isnan (out[3]));
}

TEST (VectorMath, PowerForTheCompressorGainWithinOneUlp)
{
    checkPowerForCompressorExponents (3);
}

TEST (VectorMath, PowerOfAnyPositiveBaseWithinOneUlp)
{
    checkPowerOnRandomPairs (4000000);
}
