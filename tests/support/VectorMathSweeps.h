#pragma once

// Included by the tests of both lane builds (SSE2 and plain floats); everything
// here has internal linkage so that each test file checks its own build.
#include "processor/VectorMath.h"
#include "FloatSweep.h"

#include <gtest/gtest.h>

#include <chrono>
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
// both sides of zero unless said otherwise) with the value the library rounds
// to there and the largest distance from it allowed, in ulps. A stride above 1
// takes every stride-th float: only where every input runs the same operations
// on values that differ in nothing that matters (past a limit that every lane
// is clamped to, or far enough below one that subnormal intermediates would
// make every float very slow).
struct Stretch
{
    const char* what;
    float first, last;
    Reference reference;
    double allowedUlps;
    uint32_t stride = 1;
    Sides sides = Sides::mirrored;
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
};

inline void PrintTo (const FunctionSweep& sweep, std::ostream* os)   { *os << sweep.name; }

inline float notANumber (float)              { return std::numeric_limits<float>::quiet_NaN(); }

// log4 takes exponent and mantissa from the bits exactly, so beyond 1/16 to 16
// the exponent only changes the k ln 2 terms: every 7th float of every binade
// is enough there.
// Where a stretch's reference is not the library, the library's correctly
// rounded value is that constant: |tanh x - x| < |x|^3/3 is below half an ulp of
// x for |x| < 2^-13, and 1 - tanh x < 2e^-2x below half an ulp of 1 above 9.1;
// e^x rounds to 1 for |x| < 2^-25, overflows above 88.73 and underflows
// below -103.98; |sin x - x| < |x|^3/6 is below half an ulp of x for |x| < 2^-12.
inline std::vector<FunctionSweep> functionSweeps()
{
    const auto fast = VectorMath::sinFastRange;

    return {
        { "tanh4", tanhLanes, { { "rounds to x, far below", 0.0f, below (0x1p-40f), itself, 0, 61 },
                                { "rounds to x", 0x1p-40f, below (0x1p-13f), itself, 0 },
                                { "library", 0x1p-13f, 9.1f, libraryTanh, 2 },
                                { "rounds to 1, limited to 9.1", above (9.1f), infinity, signOne, 0, 61 } } },
        { "exp4", expLanes, { { "rounds to 1, far below", 0.0f, below (0x1p-60f), one, 0, 61 },
                              { "rounds to 1", 0x1p-60f, below (0x1p-25f), one, 0 },
                              { "library", 0x1p-25f, 104.0f, libraryExp, 1 },
                              { "overflows or underflows, limited", above (104.0f), infinity, zeroOrInfinity, 0, 61 } } },
        { "sin4", sinLanes, { { "rounds to x, far below", 0.0f, below (0x1p-40f), itself, 0, 61 },
                              { "rounds to x", 0x1p-40f, below (0x1p-12f), itself, 0 },
                              { "library", 0x1p-12f, fast, librarySin, 2 },
                              { "library's own reduction", above (fast), infinity, librarySin, 0, 4099 } } },
        { "log4", logLanes, { { "library", 0.0f, below (0.0625f), libraryLog, 1, 7, Sides::asGiven },
                              { "library", 0.0625f, 16.0f, libraryLog, 1, 1, Sides::asGiven },
                              { "library", above (16.0f), infinity, libraryLog, 1, 7, Sides::asGiven },
                              { "not a number", -std::numeric_limits<float>::denorm_min(), -infinity, notANumber, 0, 61, Sides::asGiven } } },
    };
}

inline auto lanesOf (Function function)
{
    return [function] (const float* in, float* out) { function (Float4::load (in)).store (out); };
}

// Sweeps every stretch, each stride-th float (a stretch's own stride multiplies it).
inline void checkFunction (const FunctionSweep& function, uint32_t stride)
{
    for (const auto& stretch : function.stretches)
    {
        const auto started = std::chrono::steady_clock::now();
        const auto worst = sweep (bitsOf (stretch.first), bitsOf (stretch.last), stride * stretch.stride,
                                  lanesOf (function.function), stretch.reference, ulpDistance, stretch.sides);
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();

        std::printf ("%s, %s [%g, %g]: at most %.3f ulp (at %.9g: %.9g, expected %.9g), %.1f s\n",
                     function.name, stretch.what, (double) stretch.first, (double) stretch.last,
                     worst.error, (double) worst.input, (double) worst.got, (double) worst.expected, seconds);

        EXPECT_LE (worst.error, stretch.allowedUlps)
            << function.name << ", " << stretch.what << ": at " << worst.input << " gives " << worst.got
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
                                  ulpDistance, Sides::asGiven);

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
    Worst worst, worstExact;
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

            const auto exact = (float) std::pow ((long double) bases[j], (long double) exponents[j]);
            worstExact.take (ulpDistance (out[j], exact), bases[j], out[j], exact);
        }
    }

    std::printf ("pow4, %d random pairs: at most %.3f ulp (at %.9g ^ %.9g)\n", numPairs, worst.error,
                 (double) worst.input, (double) worstExponent);
    EXPECT_LE (worst.error, 1.0) << worst.input << " ^ " << worstExponent;
    std::printf ("pow4, %d random pairs: at most %.3f ulp from the correctly rounded power\n", numPairs, worstExact.error);
    EXPECT_LE (worstExact.error, 1.0) << worstExact.input;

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

inline void checkEveryFunctionKeepsNaNInItsLane()
{
    checkNaNPropagates (tanhLanes, libraryTanh);
    checkNaNPropagates (expLanes, libraryExp);
    checkNaNPropagates (sinLanes, librarySin);
    checkNaNPropagates (logLanes, libraryLog);
}
} // namespace vector_math_sweeps
} // namespace
