#pragma once

#include <cstdint>
#include <cstring>

#if defined (__SSE2__) || defined (_M_X64) || (defined (_M_IX86_FP) && _M_IX86_FP >= 2)
 #define PLAUVIX_VECTOR_SSE2 1
 #include <emmintrin.h>
#else
 #define PLAUVIX_VECTOR_SSE2 0
#endif

// Four single-precision lanes processed side by side: a thin wrapper over SSE2
// (the x86-64 baseline, no later extension); elsewhere four plain floats with
// the same semantics, so both builds give the same results.
namespace VectorMath
{
#if PLAUVIX_VECTOR_SSE2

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

inline Float4 operator+ (Float4 a, Float4 b) noexcept   { return _mm_add_ps (a.v, b.v); }
inline Float4 operator- (Float4 a, Float4 b) noexcept   { return _mm_sub_ps (a.v, b.v); }
inline Float4 operator* (Float4 a, Float4 b) noexcept   { return _mm_mul_ps (a.v, b.v); }
inline Float4 operator/ (Float4 a, Float4 b) noexcept   { return _mm_div_ps (a.v, b.v); }
inline Float4 operator- (Float4 a) noexcept             { return _mm_xor_ps (a.v, _mm_set1_ps (-0.0f)); }

inline Float4 operator< (Float4 a, Float4 b) noexcept   { return _mm_cmplt_ps (a.v, b.v); }
inline Float4 operator<= (Float4 a, Float4 b) noexcept  { return _mm_cmple_ps (a.v, b.v); }
inline Float4 operator> (Float4 a, Float4 b) noexcept   { return _mm_cmpgt_ps (a.v, b.v); }
inline Float4 operator>= (Float4 a, Float4 b) noexcept  { return _mm_cmpge_ps (a.v, b.v); }

inline Float4 operator& (Float4 a, Float4 b) noexcept   { return _mm_and_ps (a.v, b.v); }
inline Float4 operator| (Float4 a, Float4 b) noexcept   { return _mm_or_ps (a.v, b.v); }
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

inline Float4 operator& (Float4 a, Float4 b) noexcept   { return detail::lanes ([&] (int i) { return detail::floatOf (detail::bits (a.v[i]) & detail::bits (b.v[i])); }); }
inline Float4 operator| (Float4 a, Float4 b) noexcept   { return detail::lanes ([&] (int i) { return detail::floatOf (detail::bits (a.v[i]) | detail::bits (b.v[i])); }); }
inline Float4 andNot (Float4 mask, Float4 a) noexcept   { return detail::lanes ([&] (int i) { return detail::floatOf (~detail::bits (mask.v[i]) & detail::bits (a.v[i])); }); }
inline Float4 select (Float4 mask, Float4 a, Float4 b) noexcept  { return (mask & a) | andNot (mask, b); }

inline int laneBits (Float4 mask) noexcept
{
    int result = 0;
    for (int i = 0; i < 4; ++i)
        result |= (int) (detail::bits (mask.v[i]) >> 31) << i;
    return result;
}

inline Float4 minWithLimit (Float4 limit, Float4 x) noexcept  { return detail::lanes ([&] (int i) { return limit.v[i] < x.v[i] ? limit.v[i] : x.v[i]; }); }
inline Float4 maxWithLimit (Float4 limit, Float4 x) noexcept  { return detail::lanes ([&] (int i) { return limit.v[i] > x.v[i] ? limit.v[i] : x.v[i]; }); }

#endif

inline Float4 abs (Float4 a) noexcept                   { return andNot (Float4 (-0.0f), a); }
inline bool anyLane (Float4 mask) noexcept              { return laneBits (mask) != 0; }
} // namespace VectorMath
