#pragma once

#include "VectorMath.h"

#include <utility>

// The five saturation colours on four lanes at once: the same expressions as
// MidSideEngine::warmCurve … destroyCurve, in the same order of operations,
// with tanh4/exp4/sin4 in place of the library functions. Lanes may carry
// different colours and drives; saturate4 evaluates only the colours present.
//
// Each curve stays within 2.1e-7 absolutely (relatively above magnitude 1,
// where the unbounded Tape curve grows) of its scalar counterpart for every
// drive step of the DistGain range and inputs from 1e-30 past the runaway
// level; SaturationCurves4Test measures it and allows 5e-7. NaN gives NaN.
//
// Instructions per four-lane call, measured as for VectorMath.h: Warm 75,
// Tube 117, Tape 249, Amp 204, Destroy 163. The scalar curves take 533, 663,
// 1599, 1502 and 760 for four samples.
//
// Not bit-identical to the scalar curves, and no other evaluation can be: the
// library's tanhf differs from the correctly rounded tanh in about a quarter of
// all floats (tanh4 in 3 %), so any other evaluation differs from it by an ulp
// somewhere. Downstream, the compressors' envelope recursion (release factors
// up to 0.99956 per sample) turns a single one-ulp change of its input into a
// lasting drift of the rounding, up to about 2e-5 of the output in long runs:
// about as far as moving the library curves' own results by one ulp moves it.
//
// Use: make a ColourLanes from the four DistColor values when they change,
// then call saturate4 (x, drive, lanes) per sample.
namespace SaturationCurves4
{
inline namespace PLAUVIX_VECTOR_LANES
{
using VectorMath::Float4;

inline Float4 warm (Float4 x, Float4 drive) noexcept
{
    const auto k = drive * x;
    const auto magnitude = VectorMath::abs (k);
    const auto a = magnitude / (magnitude + 1.0f);
    return (a * 0.5f + 0.5f) * VectorMath::tanh4 (k);
}

// 1 - e^-m for m >= 0 (or NaN), rounded as 1.0f - std::exp (-m) is. Beyond
// m = 20 the library's value rounds to exactly 1, so the argument is limited
// there and the cheaper exponential applies.
inline Float4 oneMinusExpOfNegative (Float4 m) noexcept
{
    return Float4 (1.0f) - VectorMath::expInNormalRange (-VectorMath::minWithLimit (20.0f, m));
}

inline Float4 tube (Float4 x, Float4 drive) noexcept
{
    const auto a = x * drive;
    const auto negative = ~(a >= 0.0f);   // NaN counts as negative, as in the scalar curve
    const auto rise = oneMinusExpOfNegative (VectorMath::abs (a)) ^ (negative & VectorMath::signMask());
    return VectorMath::tanh4 (rise + (a * 0.2f) * a);
}

inline Float4 tape (Float4 x, Float4 drive) noexcept
{
    constexpr float pi = 3.14159274f;
    const auto a = x * drive;
    const auto u = VectorMath::tanh4 ((a - VectorMath::tanh4 (a * 0.3f)) * 0.1f + a);
    const auto v = ((u + VectorMath::sin4 ((a + a) * pi) * 0.05f) + a) * 0.5f;
    return v - (v - VectorMath::tanh4 (v * 0.2f)) * 0.05f;
}

inline Float4 amp (Float4 x, Float4 drive) noexcept
{
    const auto c = VectorMath::tanh4 ((x * drive) * 0.7f);
    const auto negative = c < 0.0f;
    const auto e = oneMinusExpOfNegative (VectorMath::abs (c)) ^ (negative & VectorMath::signMask());

    // |c| <= 1, so |e| <= 1 - 1/e and the inner argument stays below 0.32.
    const auto f = VectorMath::tanh4 ((e - VectorMath::tanhNearZero (e * 0.5f) * 0.1f) * 1.5f);
    return (Float4 (1.0f) - (f * 0.3f) * f) * f;
}

inline Float4 destroy (Float4 x, Float4 drive) noexcept
{
    const auto k = drive * x;
    return VectorMath::tanh4 (VectorMath::sin4 (k + k) * 0.8f + VectorMath::sin4 (k) * 0.2f);
}

enum Colour { warmColour, tubeColour, tapeColour, ampColour, destroyColour, numColours };

using Curve = Float4 (*) (Float4, Float4) noexcept;
constexpr Curve curves[numColours] { warm, tube, tape, amp, destroy };

// Which lanes carry which colour: a DistColor value truncated toward zero
// selects a colour, anything outside the five (NaN too) selects Warm. Worth
// keeping while the colours stay unchanged.
struct ColourLanes
{
    Float4 masks[numColours];
    int present = 0;   // bit c set when some lane has colour c

    explicit ColourLanes (Float4 distColor) noexcept
    {
        Float4 others (0.0f);

        for (int c = 1; c < numColours; ++c)
        {
            masks[c] = (distColor >= (float) c) & (distColor < (float) (c + 1));
            others = others | masks[c];
        }

        masks[warmColour] = ~others;

        for (int c = 0; c < numColours; ++c)
            if (VectorMath::anyLane (masks[c]))
                present |= 1 << c;
    }
};

namespace detail
{
    // One blend per colour present, each curve called directly so it inlines.
    template <int... colour>
    Float4 blendColours (Float4 x, Float4 drive, const ColourLanes& lanes, std::integer_sequence<int, colour...>) noexcept
    {
        Float4 result (0.0f);
        ((result = ((lanes.present >> colour) & 1) != 0
                     ? VectorMath::select (lanes.masks[colour], curves[colour] (x, drive), result)
                     : result), ...);
        return result;
    }
}

inline Float4 saturate4 (Float4 x, Float4 drive, const ColourLanes& lanes) noexcept
{
    return detail::blendColours (x, drive, lanes, std::make_integer_sequence<int, numColours>());
}

inline Float4 saturate4 (Float4 x, Float4 distColor, Float4 drive) noexcept
{
    return saturate4 (x, drive, ColourLanes (distColor));
}
} // namespace PLAUVIX_VECTOR_LANES
} // namespace SaturationCurves4
