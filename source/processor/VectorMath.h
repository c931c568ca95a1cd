#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// PLAUVIX_VECTOR_SSE2 may be set to 0 before inclusion to build the plain
// lanes on x86 too (the tests check them there). The two builds live in
// different inline namespaces, so both may be linked into one program.
#ifndef PLAUVIX_VECTOR_SSE2
 #if defined (__SSE2__) || defined (_M_X64) || (defined (_M_IX86_FP) && _M_IX86_FP >= 2)
  #define PLAUVIX_VECTOR_SSE2 1
 #else
  #define PLAUVIX_VECTOR_SSE2 0
 #endif
#endif

#if PLAUVIX_VECTOR_SSE2
 #include <emmintrin.h>
 #define PLAUVIX_VECTOR_LANES sse2Lanes
#else
 #define PLAUVIX_VECTOR_LANES plainLanes
#endif

// Four single-precision lanes and the elementary functions the saturation
// curves and the compressors need, evaluated on all four lanes at once.
//
// The lane type is a thin wrapper over SSE2 (the x86-64 baseline, no later
// extension); elsewhere it is four plain floats and every operation loops over
// them, so both builds run the same algorithms and give the same results.
//
// Accuracy, measured by VectorMathTest over every float (each function's
// distance from the single-precision library function, in ulps of the
// library's value; the spacing of subnormals below FLT_MIN):
//   tanh4  at most 2 ulp; NaN gives NaN.
//   exp4   at most 1 ulp, subnormal results included; 0 below about -103.97,
//          +inf above about 88.72, as expf.
//   sin4   at most 2 ulp for |x| <= sinFastRange; larger lanes are handed to
//          std::sin, so beyond it the result is the library's own. NaN and
//          inf give NaN.
//   log4   at most 1 ulp for every positive float (subnormals included);
//          0 gives -inf, negatives and NaN give NaN, +inf gives +inf.
//   pow4   for positive finite bases: at most 1 ulp from powf and from the
//          correctly rounded power (exponent times log in double, the rest
//          in float); NaN gives NaN.
//
// Instructions per four-lane call, measured with callgrind in a loop over an
// array (x86-64, GCC -O3, SSE2; the loop, load and store included): tanh4 65,
// exp4 42, sin4 48, log4 77, pow4 125.
namespace VectorMath
{
inline namespace PLAUVIX_VECTOR_LANES
{
#if PLAUVIX_VECTOR_SSE2

struct Int4;

// Four floats. Comparisons give masks: lanes with every bit set or clear.
struct Float4
{
    __m128 v;

    Float4() noexcept = default;
    Float4 (__m128 value) noexcept : v (value) {}
    Float4 (float value) noexcept : v (_mm_set1_ps (value)) {}
    Float4 (float a, float b, float c, float d) noexcept : v (_mm_setr_ps (a, b, c, d)) {}

    static Float4 load (const float* p) noexcept     { return _mm_loadu_ps (p); }
    void store (float* p) const noexcept              { _mm_storeu_ps (p, v); }

    float operator[] (int lane) const noexcept
    {
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, v);
        return lanes[lane];
    }
};

struct Int4
{
    __m128i v;

    Int4() noexcept = default;
    Int4 (__m128i value) noexcept : v (value) {}
    Int4 (int32_t value) noexcept : v (_mm_set1_epi32 (value)) {}
};

inline Float4 operator+ (Float4 a, Float4 b) noexcept   { return _mm_add_ps (a.v, b.v); }
inline Float4 operator- (Float4 a, Float4 b) noexcept   { return _mm_sub_ps (a.v, b.v); }
inline Float4 operator* (Float4 a, Float4 b) noexcept   { return _mm_mul_ps (a.v, b.v); }
inline Float4 operator/ (Float4 a, Float4 b) noexcept   { return _mm_div_ps (a.v, b.v); }
inline Float4 operator- (Float4 a) noexcept             { return _mm_xor_ps (a.v, _mm_set1_ps (-0.0f)); }

inline Float4 operator< (Float4 a, Float4 b) noexcept   { return _mm_cmplt_ps (a.v, b.v); }
inline Float4 operator<= (Float4 a, Float4 b) noexcept  { return _mm_cmple_ps (a.v, b.v); }
inline Float4 operator> (Float4 a, Float4 b) noexcept   { return _mm_cmpgt_ps (a.v, b.v); }
inline Float4 operator>= (Float4 a, Float4 b) noexcept  { return _mm_cmpge_ps (a.v, b.v); }
inline Float4 operator== (Float4 a, Float4 b) noexcept  { return _mm_cmpeq_ps (a.v, b.v); }

inline Float4 operator& (Float4 a, Float4 b) noexcept   { return _mm_and_ps (a.v, b.v); }
inline Float4 operator| (Float4 a, Float4 b) noexcept   { return _mm_or_ps (a.v, b.v); }
inline Float4 operator^ (Float4 a, Float4 b) noexcept   { return _mm_xor_ps (a.v, b.v); }
inline Float4 andNot (Float4 mask, Float4 a) noexcept   { return _mm_andnot_ps (mask.v, a.v); }

// mask ? a : b, lane by lane.
inline Float4 select (Float4 mask, Float4 a, Float4 b) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask.v, a.v), _mm_andnot_ps (mask.v, b.v));
}

// Bit i set when lane i of the mask is set.
inline int laneBits (Float4 mask) noexcept              { return _mm_movemask_ps (mask.v); }

// The smaller/larger of a limit and x; a NaN x stays NaN.
inline Float4 minWithLimit (Float4 limit, Float4 x) noexcept  { return _mm_min_ps (limit.v, x.v); }
inline Float4 maxWithLimit (Float4 limit, Float4 x) noexcept  { return _mm_max_ps (limit.v, x.v); }

inline Int4 operator+ (Int4 a, Int4 b) noexcept         { return _mm_add_epi32 (a.v, b.v); }
inline Int4 operator- (Int4 a, Int4 b) noexcept         { return _mm_sub_epi32 (a.v, b.v); }
inline Int4 operator& (Int4 a, Int4 b) noexcept         { return _mm_and_si128 (a.v, b.v); }
template <int n> Int4 shiftLeft (Int4 a) noexcept       { return _mm_slli_epi32 (a.v, n); }
template <int n> Int4 shiftRightLogical (Int4 a) noexcept     { return _mm_srli_epi32 (a.v, n); }
template <int n> Int4 shiftRightArithmetic (Int4 a) noexcept  { return _mm_srai_epi32 (a.v, n); }

// Nearest integer, ties to even (the default rounding mode); lanes outside
// the int range give INT_MIN.
inline Int4 roundToInt (Float4 a) noexcept              { return _mm_cvtps_epi32 (a.v); }
inline Float4 toFloat (Int4 a) noexcept                 { return _mm_cvtepi32_ps (a.v); }
inline Int4 bitsOf (Float4 a) noexcept                  { return _mm_castps_si128 (a.v); }
inline Float4 fromBits (Int4 a) noexcept                { return _mm_castsi128_ps (a.v); }

#else

struct Float4
{
    float v[4];

    Float4() noexcept = default;
    Float4 (float value) noexcept : v { value, value, value, value } {}
    Float4 (float a, float b, float c, float d) noexcept : v { a, b, c, d } {}

    static Float4 load (const float* p) noexcept     { return { p[0], p[1], p[2], p[3] }; }
    void store (float* p) const noexcept              { std::memcpy (p, v, sizeof (v)); }
    float operator[] (int lane) const noexcept       { return v[lane]; }
};

struct Int4
{
    int32_t v[4];

    Int4() noexcept = default;
    Int4 (int32_t value) noexcept : v { value, value, value, value } {}
};

namespace detail
{
    inline uint32_t bits (float f) noexcept          { uint32_t u; std::memcpy (&u, &f, 4); return u; }
    inline float floatOf (uint32_t u) noexcept       { float f; std::memcpy (&f, &u, 4); return f; }
    inline float maskOf (bool b) noexcept            { return floatOf (b ? 0xffffffffu : 0u); }

    template <typename Op>
    Float4 lanes (Op op) noexcept
    {
        Float4 r;
        for (int i = 0; i < 4; ++i)
            r.v[i] = op (i);
        return r;
    }

    template <typename Op>
    Int4 intLanes (Op op) noexcept
    {
        Int4 r;
        for (int i = 0; i < 4; ++i)
            r.v[i] = (int32_t) op (i);
        return r;
    }
}

inline Float4 operator+ (Float4 a, Float4 b) noexcept   { return detail::lanes ([&] (int i) { return a.v[i] + b.v[i]; }); }
inline Float4 operator- (Float4 a, Float4 b) noexcept   { return detail::lanes ([&] (int i) { return a.v[i] - b.v[i]; }); }
inline Float4 operator* (Float4 a, Float4 b) noexcept   { return detail::lanes ([&] (int i) { return a.v[i] * b.v[i]; }); }
inline Float4 operator/ (Float4 a, Float4 b) noexcept   { return detail::lanes ([&] (int i) { return a.v[i] / b.v[i]; }); }
inline Float4 operator- (Float4 a) noexcept             { return detail::lanes ([&] (int i) { return -a.v[i]; }); }

inline Float4 operator< (Float4 a, Float4 b) noexcept   { return detail::lanes ([&] (int i) { return detail::maskOf (a.v[i] < b.v[i]); }); }
inline Float4 operator<= (Float4 a, Float4 b) noexcept  { return detail::lanes ([&] (int i) { return detail::maskOf (a.v[i] <= b.v[i]); }); }
inline Float4 operator> (Float4 a, Float4 b) noexcept   { return detail::lanes ([&] (int i) { return detail::maskOf (a.v[i] > b.v[i]); }); }
inline Float4 operator>= (Float4 a, Float4 b) noexcept  { return detail::lanes ([&] (int i) { return detail::maskOf (a.v[i] >= b.v[i]); }); }
inline Float4 operator== (Float4 a, Float4 b) noexcept  { return detail::lanes ([&] (int i) { return detail::maskOf (a.v[i] == b.v[i]); }); }

inline Float4 operator& (Float4 a, Float4 b) noexcept   { return detail::lanes ([&] (int i) { return detail::floatOf (detail::bits (a.v[i]) & detail::bits (b.v[i])); }); }
inline Float4 operator| (Float4 a, Float4 b) noexcept   { return detail::lanes ([&] (int i) { return detail::floatOf (detail::bits (a.v[i]) | detail::bits (b.v[i])); }); }
inline Float4 operator^ (Float4 a, Float4 b) noexcept   { return detail::lanes ([&] (int i) { return detail::floatOf (detail::bits (a.v[i]) ^ detail::bits (b.v[i])); }); }
inline Float4 andNot (Float4 mask, Float4 a) noexcept   { return detail::lanes ([&] (int i) { return detail::floatOf (~detail::bits (mask.v[i]) & detail::bits (a.v[i])); }); }
inline Float4 select (Float4 mask, Float4 a, Float4 b) noexcept  { return (mask & a) | andNot (mask, b); }

inline int laneBits (Float4 mask) noexcept
{
    int r = 0;
    for (int i = 0; i < 4; ++i)
        r |= (int) (detail::bits (mask.v[i]) >> 31) << i;
    return r;
}

inline Float4 minWithLimit (Float4 limit, Float4 x) noexcept  { return detail::lanes ([&] (int i) { return limit.v[i] < x.v[i] ? limit.v[i] : x.v[i]; }); }
inline Float4 maxWithLimit (Float4 limit, Float4 x) noexcept  { return detail::lanes ([&] (int i) { return limit.v[i] > x.v[i] ? limit.v[i] : x.v[i]; }); }

inline Int4 operator+ (Int4 a, Int4 b) noexcept         { return detail::intLanes ([&] (int i) { return (uint32_t) a.v[i] + (uint32_t) b.v[i]; }); }
inline Int4 operator- (Int4 a, Int4 b) noexcept         { return detail::intLanes ([&] (int i) { return (uint32_t) a.v[i] - (uint32_t) b.v[i]; }); }
inline Int4 operator& (Int4 a, Int4 b) noexcept         { return detail::intLanes ([&] (int i) { return a.v[i] & b.v[i]; }); }
template <int n> Int4 shiftLeft (Int4 a) noexcept       { return detail::intLanes ([&] (int i) { return (uint32_t) a.v[i] << n; }); }
template <int n> Int4 shiftRightLogical (Int4 a) noexcept     { return detail::intLanes ([&] (int i) { return (uint32_t) a.v[i] >> n; }); }
template <int n> Int4 shiftRightArithmetic (Int4 a) noexcept  { return detail::intLanes ([&] (int i) { return a.v[i] < 0 ? ~(~a.v[i] >> n) : a.v[i] >> n; }); }

inline Int4 roundToInt (Float4 a) noexcept
{
    return detail::intLanes ([&] (int i) -> int32_t
    {
        const auto x = a.v[i];
        return x > -2147483648.0f && x < 2147483648.0f ? (int32_t) std::nearbyint (x) : std::numeric_limits<int32_t>::min();
    });
}

inline Float4 toFloat (Int4 a) noexcept                 { return detail::lanes ([&] (int i) { return (float) a.v[i]; }); }
inline Int4 bitsOf (Float4 a) noexcept                  { return detail::intLanes ([&] (int i) { return detail::bits (a.v[i]); }); }
inline Float4 fromBits (Int4 a) noexcept                { return detail::lanes ([&] (int i) { return detail::floatOf ((uint32_t) a.v[i]); }); }

#endif

//==============================================================================
inline Float4 signMask() noexcept                       { return Float4 (-0.0f); }
inline Float4 operator~ (Float4 a) noexcept             { return a ^ fromBits (Int4 (-1)); }
inline Float4 abs (Float4 a) noexcept                   { return andNot (signMask(), a); }

// |magnitude| with the sign of sign.
inline Float4 copySign (Float4 magnitude, Float4 sign) noexcept
{
    return abs (magnitude) | (sign & signMask());
}

inline bool anyLane (Float4 mask) noexcept              { return laneBits (mask) != 0; }

// Polynomial c0 + c1 x + c2 x^2 + ... by Horner's scheme, highest first.
inline Float4 horner (Float4, float c) noexcept         { return c; }

template <typename... Rest>
Float4 horner (Float4 x, float c, Rest... rest) noexcept
{
    return horner (x, rest...) * x + c;
}

namespace detail
{
    // 2^n for integer lanes n in [-126, 127].
    inline Float4 powerOfTwo (Int4 n) noexcept
    {
        return fromBits (shiftLeft<23> (n + Int4 (127)));
    }

    // e^r for |r| <= ln 2 / 2 (minimax coefficients; exp4 is within 1 ulp).
    inline Float4 expReduced (Float4 r) noexcept
    {
        const auto p = horner (r, 5.0000001201e-1f, 1.6666665459e-1f, 4.1665795894e-2f,
                               8.3334519073e-3f, 1.3981999507e-3f, 1.9875691500e-4f);
        return p * (r * r) + r + 1.0f;
    }

    // x = n ln 2 + r: ln 2 in two parts, the first short enough that n times it
    // is exact for |n| < 2^15, so r keeps its full precision.
    inline Float4 reduceByLn2 (Float4 x, Int4& n) noexcept
    {
        n = roundToInt (x * 1.44269504088896341f);
        const auto nf = toFloat (n);
        return (x - nf * 0.693359375f) - nf * -2.12194440e-4f;
    }
}

// e^x for arguments whose result is a normal float: -87.3 <= x <= 88.7.
// Cheaper than exp4 (one scaling); outside that range the result is undefined.
inline Float4 expInNormalRange (Float4 x) noexcept
{
    Int4 n;
    const auto r = detail::reduceByLn2 (x, n);
    return detail::expReduced (r) * detail::powerOfTwo (n);
}

// e^x for every float: 0 below about -103.97, +inf above about 88.72, NaN for NaN.
inline Float4 exp4 (Float4 x) noexcept
{
    x = maxWithLimit (-104.0f, minWithLimit (89.0f, x));
    Int4 n;
    const auto r = detail::reduceByLn2 (x, n);

    // 2^n in two factors so that subnormal and overflowing results round once
    // at the last product, as the library's result does.
    const auto half = shiftRightArithmetic<1> (n);
    return detail::expReduced (r) * detail::powerOfTwo (half) * detail::powerOfTwo (n - half);
}

// tanh x for |x| < 0.625 (odd minimax polynomial, within 2 ulp there: tanh4
// uses it below 0.625, so its sweep covers this), NaN gives NaN; meaningless
// beyond. Cheaper than tanh4 where the argument is known to stay small.
inline Float4 tanhNearZero (Float4 x) noexcept
{
    const auto z = x * x;
    return horner (z, -3.33332819422e-1f, 1.33314422036e-1f, -5.37397155531e-2f,
                   2.06390887954e-2f, -5.70498872745e-3f) * z * x + x;
}

// tanh x for every float, odd, NaN gives NaN.
inline Float4 tanh4 (Float4 x) noexcept
{
    const auto ax = abs (x);

    // Near zero the odd polynomial; the formula below would lose the low bits
    // of small results to cancellation.
    const auto small = tanhNearZero (x);

    // tanh|x| = 1 - 2 / (e^2|x| + 1). Above 9.1 tanh rounds to 1 in float, so
    // the argument is limited there and e^2|x| stays in range.
    const auto e = expInNormalRange (minWithLimit (9.1f, ax) * 2.0f);
    const auto large = (Float4 (1.0f) - Float4 (2.0f) / (e + 1.0f)) | (x & signMask());   // magnitude >= 0

    return select (ax < 0.625f, small, large);
}

// Above this magnitude sin4 hands the lane to the library's exact reduction.
constexpr float sinFastRange = 39000.0f;

// sin x for every float (NaN and inf give NaN).
inline Float4 sin4 (Float4 x) noexcept
{
    // x = q pi + d, pi in four parts: the first three have at most 9 bits, so q
    // times each is exact for |q| < 2^15 (here |q| <= 12415), and d is exact
    // but for the rounding of the last part.
    const auto q = roundToInt (x * 0.318309886183790671538f);
    const auto qf = toFloat (q);
    auto d = x - qf * 3.140625f;
    d = d - qf * 0.0009670257568359375f;
    d = d - qf * 6.2771141529083251953e-07f;
    d = d - qf * 1.2154201256553420762e-10f;

    // sin (q pi + d) = (-1)^q sin d
    d = d ^ fromBits (shiftLeft<31> (q));
    const auto s = d * d;
    const auto u = horner (s, -0.166666597127914428710938f, 0.00833307858556509017944336f,
                           -0.0001981069071916863322258f, 2.6083159809786593541503e-06f);
    auto result = s * (u * d) + d;

    const auto far = abs (x) > sinFastRange;

    if (anyLane (far))
    {
        alignas (16) float in[4], out[4];
        x.store (in);
        result.store (out);
        const auto lanes = laneBits (far);

        for (int i = 0; i < 4; ++i)
            if ((lanes >> i) & 1)
                out[i] = std::sin (in[i]);

        result = Float4::load (out);
    }

    return result;
}

// Natural logarithm for every float: positive floats (denormals too) within a
// few ulp, 0 gives -inf, negatives and NaN give NaN, +inf gives +inf.
inline Float4 log4 (Float4 x) noexcept
{
    // Denormals are scaled up by 2^25 first so the exponent field holds them.
    const auto tiny = x < 1.17549435e-38f;
    const auto scaled = select (tiny, x * 33554432.0f, x);
    const auto bits = bitsOf (scaled);

    // scaled = 2^k m with m in [sqrt 1/2, sqrt 2).
    const auto shifted = bits - Int4 (0x3f3504f3);
    auto k = shiftRightArithmetic<23> (shifted);
    const auto m = fromBits ((shifted & Int4 (0x007fffff)) + Int4 (0x3f3504f3));
    const auto kf = toFloat (k) - (tiny & Float4 (25.0f));

    const auto f = m - 1.0f;
    const auto z = f * f;
    const auto p = horner (f, 3.3333331174e-1f, -2.4999993993e-1f, 2.0000714765e-1f, -1.6668057665e-1f,
                           1.4249322787e-1f, -1.2420140846e-1f, 1.1676998740e-1f, -1.1514610310e-1f,
                           7.0376836292e-2f) * f * z;
    const auto y = (p + kf * -2.12194440e-4f) - z * 0.5f;
    auto result = (f + y) + kf * 0.693359375f;

    // Special values: 0 -> -inf, negative -> NaN, +inf -> +inf, NaN -> NaN.
    const auto inf = Float4 (std::numeric_limits<float>::infinity());
    result = select (x == 0.0f, -inf, result);
    result = select (x < 0.0f, Float4 (std::numeric_limits<float>::quiet_NaN()), result);
    result = select (x == inf, inf, result);
    return select (x == x, result, x);
}

#if PLAUVIX_VECTOR_SSE2
namespace detail
{
    // Two double lanes: the low or the high pair of a Float4.
    inline __m128d lowPair (Float4 x) noexcept     { return _mm_cvtps_pd (x.v); }
    inline __m128d highPair (Float4 x) noexcept    { return _mm_cvtps_pd (_mm_movehl_ps (x.v, x.v)); }

    inline __m128d hornerPair (__m128d, double c) noexcept   { return _mm_set1_pd (c); }

    template <typename... Rest>
    __m128d hornerPair (__m128d x, double c, Rest... rest) noexcept
    {
        return _mm_add_pd (_mm_mul_pd (hornerPair (x, rest...), x), _mm_set1_pd (c));
    }

    // y ln b in double for positive finite b (NaN b or y gives NaN).
    inline __m128d exponentTimesLog (__m128d b, __m128d y) noexcept
    {
        // b = 2^k m with m in [sqrt 1/2, sqrt 2), straight from the bits.
        const auto offset = _mm_set1_epi64x (0x3fe6a09e667f3bcdLL);
        const auto shifted = _mm_sub_epi64 (_mm_castpd_si128 (b), offset);
        const auto kHigh = _mm_srai_epi32 (shifted, 20);   // k in the upper half of each 64-bit lane
        const auto k = _mm_cvtepi32_pd (_mm_shuffle_epi32 (kHigh, _MM_SHUFFLE (3, 1, 3, 1)));
        const auto mantissa = _mm_and_si128 (shifted, _mm_set1_epi64x (0x000fffffffffffffLL));
        const auto m = _mm_castsi128_pd (_mm_add_epi64 (mantissa, offset));

        // ln m = 2 atanh f with f = (m - 1) / (m + 1), |f| < 0.172: the series
        // to f^11 leaves less than 2e-11.
        const auto one = _mm_set1_pd (1.0);
        const auto f = _mm_div_pd (_mm_sub_pd (m, one), _mm_add_pd (m, one));
        const auto s = _mm_mul_pd (f, f);
        const auto series = hornerPair (s, 2.0, 2.0 / 3, 2.0 / 5, 2.0 / 7, 2.0 / 9, 2.0 / 11);
        const auto logM = _mm_add_pd (_mm_mul_pd (series, f), _mm_sub_pd (b, b));
        const auto logB = _mm_add_pd (_mm_mul_pd (k, _mm_set1_pd (0.69314718055994530942)), logM);
        return _mm_mul_pd (y, logB);
    }

    // t = n ln 2 + r for |t| up to 2^20, ln 2 in two parts: the first has 32
    // low zero bits, so n times it is exact and r keeps double precision until
    // it is rounded to float (|r| <= 0.347, so that costs at most 2e-8).
    inline __m128 reducePairByLn2 (__m128d t, __m128i& n32) noexcept
    {
        n32 = _mm_cvtpd_epi32 (_mm_mul_pd (t, _mm_set1_pd (1.4426950408889634074)));
        const auto n = _mm_cvtepi32_pd (n32);
        const auto r = _mm_sub_pd (t, _mm_mul_pd (n, _mm_set1_pd (0x1.62e42feep-1)));
        return _mm_cvtpd_ps (_mm_sub_pd (r, _mm_mul_pd (n, _mm_set1_pd (0x1.a39ef35793c76p-33))));
    }
}

// base^exponent for positive finite bases (subnormal ones too) and finite
// exponents. exponent ln base is formed in double, so the result keeps its
// accuracy however large that product is; e^ of it is then finished in float
// from the reduced argument. NaN in either gives NaN; results beyond the float
// range give 0 or +inf.
inline Float4 pow4 (Float4 base, Float4 exponent) noexcept
{
    const auto limit = [] (__m128d t) { return _mm_max_pd (_mm_set1_pd (-110.0), _mm_min_pd (_mm_set1_pd (95.0), t)); };
    const auto tLow = limit (detail::exponentTimesLog (detail::lowPair (base), detail::lowPair (exponent)));
    const auto tHigh = limit (detail::exponentTimesLog (detail::highPair (base), detail::highPair (exponent)));

    __m128i nLow, nHigh;
    const auto rLow = detail::reducePairByLn2 (tLow, nLow);
    const auto rHigh = detail::reducePairByLn2 (tHigh, nHigh);
    const Float4 r = _mm_movelh_ps (rLow, rHigh);
    const Int4 n = _mm_unpacklo_epi64 (nLow, nHigh);

    // 2^n in two factors so that subnormal results round once, at the last product.
    const auto half = shiftRightArithmetic<1> (n);
    return detail::expReduced (r) * detail::powerOfTwo (half) * detail::powerOfTwo (n - half);
}
#else
// base^exponent for positive finite bases: the plain lanes use the library.
inline Float4 pow4 (Float4 base, Float4 exponent) noexcept
{
    return detail::lanes ([&] (int i) { return std::pow (base.v[i], exponent.v[i]); });
}
#endif
} // namespace PLAUVIX_VECTOR_LANES
} // namespace VectorMath
