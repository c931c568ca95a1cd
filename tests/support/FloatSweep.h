#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

// Runs a four-lane function over every float of a range, on all cores, and
// keeps the input where it strays furthest from a reference.
namespace float_sweep
{
inline float floatOf (uint32_t bits)   { float f; std::memcpy (&f, &bits, sizeof f); return f; }
inline uint32_t bitsOf (float f)       { uint32_t u; std::memcpy (&u, &f, sizeof u); return u; }

constexpr uint32_t positiveInfinityBits = 0x7f800000u;

// |got - expected| in units in the last place of expected (the subnormal spacing
// below FLT_MIN). NaN matches only NaN, infinity only the same infinity.
inline double ulpDistance (float got, float expected)
{
    if (std::isnan (expected) || std::isnan (got))
        return std::isnan (expected) && std::isnan (got) ? 0.0 : HUGE_VAL;

    if (got == expected)
        return 0.0;

    if (std::isinf (expected) || std::isinf (got))
        return HUGE_VAL;

    const auto spacing = std::ldexp (1.0, std::max (std::ilogb (expected), -126) - 23);
    return std::abs ((double) got - (double) expected) / spacing;
}

struct Worst
{
    double error = 0.0;
    float input = 0.0f, got = 0.0f, expected = 0.0f;

    void take (double e, float in, float g, float ex)
    {
        if (e > error || std::isnan (e))
        {
            error = std::isnan (e) ? HUGE_VAL : e;
            input = in;
            got = g;
            expected = ex;
        }
    }

    void take (const Worst& other)      { take (other.error, other.input, other.got, other.expected); }
};

// Mirrored: each float of the range and its negative; as given: the bit range alone.
enum class Sides { asGiven, mirrored };

// Evaluates lanes (const float* in, float* out) on every stride-th float whose
// bit pattern lies in [first, last] (and on their negatives), four at a time, and measures each result with error (got, expected) against
// reference (input).
template <typename Lanes, typename Reference, typename Error>
Worst sweep (uint32_t first, uint32_t last, uint32_t stride, Lanes lanes, Reference reference, Error error,
             Sides sides = Sides::mirrored)
{
    const auto mirror = sides == Sides::mirrored;
    const auto numThreads = (uint64_t) std::clamp (std::thread::hardware_concurrency(), 1u, 8u);
    const auto count = ((uint64_t) last - first) / stride + 1;
    std::vector<Worst> worst (numThreads);
    std::vector<std::thread> threads;

    for (uint64_t t = 0; t < numThreads; ++t)
    {
        threads.emplace_back ([&, t]
        {
            const uint64_t perCall = mirror ? 2 : 4;

            for (auto i = count * t / numThreads; i < count * (t + 1) / numThreads; i += perCall)
            {
                float in[4], out[4];

                for (uint64_t j = 0; j < 4; ++j)
                {
                    const auto bits = (uint32_t) (first + std::min (i + j / (4 / perCall), count - 1) * stride);
                    in[j] = mirror && (j & 1) != 0 ? -floatOf (bits) : floatOf (bits);
                }

                lanes (in, out);

                for (int j = 0; j < 4; ++j)
                {
                    const auto expected = reference (in[j]);
                    worst[t].take (error (out[j], expected), in[j], out[j], expected);
                }
            }
        });
    }

    for (auto& thread : threads)
        thread.join();

    Worst result;

    for (const auto& w : worst)
        result.take (w);

    return result;
}

template <typename Lanes, typename Reference>
Worst sweepUlps (uint32_t first, uint32_t last, uint32_t stride, Lanes lanes, Reference reference)
{
    return sweep (first, last, stride, lanes, reference, ulpDistance);
}
} // namespace float_sweep
