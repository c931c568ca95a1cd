#pragma once

// Included by the tests of both lane builds (SSE2 and plain floats); everything
// here has internal linkage so that each test file checks its own build.
#include "processor/VectorMath.h"
#include "FloatSweep.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
namespace vector_math_sweeps
{
using namespace float_sweep;
using VectorMath::Float4;

using Function = Float4 (*) (Float4) noexcept;
using Reference = float (*) (float);

// One stretch of the float line (given by its positive end points, swept on
// both sides of zero) with the value the library rounds to there and the
// largest distance from it allowed, in ulps.
struct Stretch
{
    const char* what;
    float first, last;
    Reference reference;
    double allowedUlps;
};

inline float itself (float x)                { return x; }
inline float signOne (float x)               { return std::copysign (1.0f, x); }
inline float libraryTanh (float x)           { return std::tanh (x); }
inline float libraryExp (float x)            { return std::exp (x); }
inline float librarySin (float x)            { return std::sin (x); }
inline float libraryLog (float x)            { return std::log (x); }
inline float one (float)                     { return 1.0f; }
inline float zeroOrInfinity (float x)        { return x > 0.0f ? std::numeric_limits<float>::infinity() : 0.0f; }

constexpr auto infinity = std::numeric_limits<float>::infinity();
inline float below (float x)                 { return std::nextafter (x, 0.0f); }
inline float above (float x)                 { return std::nextafter (x, infinity); }

inline Float4 tanhLanes (Float4 x) noexcept  { return VectorMath::tanh4 (x); }
inline Float4 expLanes (Float4 x) noexcept   { return VectorMath::exp4 (x); }
inline Float4 sinLanes (Float4 x) noexcept   { return VectorMath::sin4 (x); }
inline Float4 logLanes (Float4 x) noexcept   { return VectorMath::log4 (x); }

struct FunctionSweep
{
    const char* name;
    Function function;
    std::vector<Stretch> stretches;
    uint32_t strideOutsideCore = 1;   // the far stretch of sin4 is the library's own value
};

// Where a stretch's reference is not the library, the library's correctly
// rounded value is that constant: |tanh x - x| < |x|^3/3 is below half an ulp of
// x for |x| < 2^-13, and 1 - tanh x < 2e^-2x below half an ulp of 1 above 9.1;
// e^x rounds to 1 for |x| < 2^-25, overflows above 88.73 and underflows
// below -103.98; |sin x - x| < |x|^3/6 is below half an ulp of x for |x| < 2^-12.
inline std::vector<FunctionSweep> functionSweeps()
{
    const auto fast = VectorMath::sinFastRange;

    return {
        { "tanh4", tanhLanes, { { "rounds to x", 0.0f, below (0x1p-13f), itself, 0 },
                                { "library", 0x1p-13f, 9.1f, libraryTanh, 2 },
                                { "rounds to 1", above (9.1f), infinity, signOne, 0 } } },
        { "exp4", expLanes, { { "rounds to 1", 0.0f, below (0x1p-25f), one, 0 },
                              { "library", 0x1p-25f, 104.0f, libraryExp, 1 },
                              { "overflows or underflows", above (104.0f), infinity, zeroOrInfinity, 0 } } },
        { "sin4", sinLanes, { { "rounds to x", 0.0f, below (0x1p-12f), itself, 0 },
                              { "library", 0x1p-12f, fast, librarySin, 2 },
                              { "library's own reduction", above (fast), infinity, librarySin, 0 } }, 4099 },
        { "log4", logLanes, { { "library", 0.0f, infinity, libraryLog, 1 } } },
    };
}

inline auto lanesOf (Function function)
{
    return [function] (const float* in, float* out) { function (Float4::load (in)).store (out); };
}

// Sweeps every stretch, each stride-th float (a stretch's own stride multiplies it).
inline void checkFunction (const FunctionSweep& sweep, uint32_t stride)
{
    for (size_t i = 0; i < sweep.stretches.size(); ++i)
    {
        const auto& stretch = sweep.stretches[i];
        const auto stretchStride = stride * (i + 1 == sweep.stretches.size() ? sweep.strideOutsideCore : 1u);
        const auto worst = sweepUlps (bitsOf (stretch.first), bitsOf (stretch.last), stretchStride,
                                      lanesOf (sweep.function), stretch.reference);

        std::printf ("%s, %s [%g, %g]: at most %.3f ulp (at %.9g: %.9g, expected %.9g)\n",
                     sweep.name, stretch.what, (double) stretch.first, (double) stretch.last,
                     worst.error, (double) worst.input, (double) worst.got, (double) worst.expected);

        EXPECT_LE (worst.error, stretch.allowedUlps)
            << sweep.name << ", " << stretch.what << ": at " << worst.input << " gives " << worst.got
            << " instead of " << worst.expected;
    }
}

// The exponents of the compressor's gain, 1/ratio - 1 for the presets' ratios
// 2, 2.5, 4, 8 and 100, over every stride-th base from 1 (the threshold) to
// 2^40, beyond any level the runaway guard lets through.
inline void checkPowerForCompressorExponents (uint32_t stride)
{
    for (const auto ratio : { 2.0f, 2.5f, 4.0f, 8.0f, 100.0f })
    {
        const auto exponent = 1.0f / ratio - 1.0f;
        const auto worst = sweep (bitsOf (1.0f), bitsOf (0x1p40f), stride,
                                  [exponent] (const float* in, float* out)
                                  { VectorMath::pow4 (Float4::load (in), exponent).store (out); },
                                  [exponent] (float base) { return std::pow (base, exponent); },
                                  ulpDistance, Sides::positiveOnly);

        std::printf ("pow4, exponent %.9g, bases 1 to 2^40: at most %.3f ulp (at %.9g)\n",
                     (double) exponent, worst.error, (double) worst.input);
        EXPECT_LE (worst.error, 1.0) << "base " << worst.input << ", exponent " << exponent;
    }
}

// Any positive base with exponents from -8 to 8, results from 0 to +inf.
inline void checkPowerOnRandomPairs (int numPairs)
{
    uint32_t state = 12345;
    const auto next = [&state] { state = state * 1664525u + 1013904223u; return state; };
    Worst worst;
    float worstExponent = 0.0f;

    for (int i = 0; i < numPairs; i += 4)
    {
        float bases[4], exponents[4], out[4];

        for (int j = 0; j < 4; ++j)
        {
            bases[j] = floatOf (next() % 0x7f7fffffu + 1);
            exponents[j] = (float) next() * 0x1p-28f - 8.0f;
        }

        VectorMath::pow4 (Float4::load (bases), Float4::load (exponents)).store (out);

        for (int j = 0; j < 4; ++j)
        {
            const auto expected = std::pow (bases[j], exponents[j]);
            const auto before = worst.error;
            worst.take (ulpDistance (out[j], expected), bases[j], out[j], expected);

            if (worst.error != before)
                worstExponent = exponents[j];
        }
    }

    std::printf ("pow4, %d random pairs: at most %.3f ulp (at %.9g ^ %.9g)\n", numPairs, worst.error,
                 (double) worst.input, (double) worstExponent);
    EXPECT_LE (worst.error, 1.0) << worst.input << " ^ " << worstExponent;

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto special = VectorMath::pow4 (Float4 (nan, 2.0f, 1.0f, 3.0f), Float4 (0.5f, nan, -0.7f, 0.0f));
    EXPECT_TRUE (std::isnan (special[0]));
    EXPECT_TRUE (std::isnan (special[1]));
    EXPECT_EQ (special[2], 1.0f);
    EXPECT_EQ (special[3], 1.0f);
}

inline bool isNaN (Float4 v, int lane)   { return std::isnan (v[lane]); }

// NaN in any lane comes out as NaN in that lane and leaves the others alone.
inline void checkNaNPropagates (Function function, Reference reference)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto out = function (Float4 (0.5f, nan, 2.0f, nan));

    EXPECT_FALSE (isNaN (out, 0));
    EXPECT_TRUE (isNaN (out, 1));
    EXPECT_FALSE (isNaN (out, 2));
    EXPECT_TRUE (isNaN (out, 3));
    EXPECT_LE (ulpDistance (out[0], reference (0.5f)), 2.0);
    EXPECT_LE (ulpDistance (out[2], reference (2.0f)), 2.0);
}
} // namespace vector_math_sweeps
} // namespace
