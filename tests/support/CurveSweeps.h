#pragma once

// Included by the tests of both lane builds; internal linkage as in
// VectorMathSweeps.h.
#include "processor/MidSideEngine.h"
#include "processor/SaturationCurves4.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
namespace curve_sweeps
{
using VectorMath::Float4;

struct ColourCurves
{
    const char* name;
    float (*scalar) (float, float) noexcept;
    Float4 (*lanes) (Float4, Float4) noexcept;
};

inline void PrintTo (const ColourCurves& curves, std::ostream* os)   { *os << curves.name; }

inline const std::vector<ColourCurves>& colourCurves()
{
    static const std::vector<ColourCurves> curves {
        { "Warm", MidSideEngine::warmCurve, SaturationCurves4::warm },
        { "Tube", MidSideEngine::tubeCurve, SaturationCurves4::tube },
        { "Tape", MidSideEngine::tapeCurve, SaturationCurves4::tape },
        { "Amp", MidSideEngine::ampCurve, SaturationCurves4::amp },
        { "Destroy", MidSideEngine::destroyCurve, SaturationCurves4::destroy },
    };
    return curves;
}

// The drive of a DistGain step: the parameter's range is 0 to 24 dB in steps of 0.01.
constexpr int numDriveSteps = 2401;
inline float driveOfStep (int step)   { return juce::Decibels::decibelsToGain ((float) step * 0.01f); }

// Bus values: a fine grid over the range the curves bend in (off the binary
// grid, so products with the drive round), and every 5 % in magnitude from
// 1e-30 up past the runaway level.
inline const std::vector<float>& busValues()
{
    static const std::vector<float> values = []
    {
        std::vector<float> v;

        for (int i = -4096; i <= 4096; ++i)
            v.push_back ((float) i / 1024.0f + (float) i * 1.0e-7f);

        for (double m = 1.0e-30; m < 1.2 * (double) MidSideEngine::runawayLevel; m *= 1.05)
        {
            v.push_back ((float) m);
            v.push_back (-(float) m);
        }

        while (v.size() % 4 != 0)
            v.push_back (0.0f);

        return v;
    }();

    return values;
}

// Absolute below magnitude 1, relative above: Tape grows without bound.
inline double curveError (float got, float expected)
{
    return std::abs ((double) got - (double) expected) / std::max (1.0, std::abs ((double) expected));
}

struct CurveWorst
{
    double error = 0.0;
    float input = 0.0f, drive = 0.0f;
};

// The largest error over every bus value at every driveStride-th drive step.
inline CurveWorst sweepCurve (const ColourCurves& curve, int driveStride)
{
    const auto numThreads = (int) std::clamp (std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<CurveWorst> worst ((size_t) numThreads);
    std::vector<std::thread> threads;
    const auto& xs = busValues();

    for (int t = 0; t < numThreads; ++t)
    {
        threads.emplace_back ([&, t]
        {
            auto& w = worst[(size_t) t];

            for (int step = t * driveStride; step < numDriveSteps; step += numThreads * driveStride)
            {
                const auto drive = driveOfStep (step);

                for (size_t i = 0; i < xs.size(); i += 4)
                {
                    float out[4];
                    curve.lanes (Float4::load (&xs[i]), drive).store (out);

                    for (size_t j = 0; j < 4; ++j)
                    {
                        const auto e = curveError (out[j], curve.scalar (xs[i + j], drive));

                        if (! (e <= w.error))
                            w = { std::isnan (e) ? HUGE_VAL : e, xs[i + j], drive };
                    }
                }
            }
        });
    }

    for (auto& thread : threads)
        thread.join();

    return *std::max_element (worst.begin(), worst.end(),
                              [] (const auto& a, const auto& b) { return a.error < b.error; });
}

constexpr double allowedCurveError = 5.0e-7;

inline void checkCurve (const ColourCurves& curve, int driveStride)
{
    const auto worst = sweepCurve (curve, driveStride);
    std::printf ("%s: largest error %.3g (x %.9g, drive %.7g)\n", curve.name, worst.error, (double) worst.input, (double) worst.drive);
    EXPECT_LE (worst.error, allowedCurveError) << curve.name << " at x " << worst.input << ", drive " << worst.drive;
}
} // namespace curve_sweeps
} // namespace
