// The plain-float lanes that builds without SSE2 use, checked here on x86 by
// building them in this file: the same sweeps on every 97th float.
#define PLAUVIX_VECTOR_SSE2 0
#include "support/VectorMathSweeps.h"

using namespace vector_math_sweeps;

static_assert (! PLAUVIX_VECTOR_SSE2);

class VectorMathPlainLanes : public testing::TestWithParam<FunctionSweep> {};

TEST_P (VectorMathPlainLanes, StaysWithinItsUlpBound)
{
    checkFunction (GetParam(), 97);
}

INSTANTIATE_TEST_SUITE_P (Functions, VectorMathPlainLanes, testing::ValuesIn (functionSweeps()),
                          [] (const auto& instance) { return std::string (instance.param.name); });

TEST (VectorMathPlainLanes, NaNStaysNaNInItsLaneOnly)
{
    checkEveryFunctionKeepsNaNInItsLane();
}

#include "support/CurveSweeps.h"

class SaturationCurves4PlainLanes : public testing::TestWithParam<curve_sweeps::ColourCurves> {};

// Every 20th drive step.
TEST_P (SaturationCurves4PlainLanes, FollowsTheScalarCurve)
{
    curve_sweeps::checkCurve (GetParam(), 20);
}

INSTANTIATE_TEST_SUITE_P (Colours, SaturationCurves4PlainLanes, testing::ValuesIn (curve_sweeps::colourCurves()),
                          [] (const auto& instance) { return std::string (instance.param.name); });

TEST (VectorMathPlainLanes, Power)
{
    checkPowerForCompressorExponents (997);
    checkPowerOnRandomPairs (40000);
}
