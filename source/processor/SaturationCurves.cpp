#include "MidSideEngine.h"

// The curves are evaluated in single precision in exactly the written order of
// operations: the sound is defined by these expressions.

float MidSideEngine::warmCurve (float x, float drive) noexcept
{
    const auto k = drive * x;
    const auto a = std::abs (k) / (std::abs (k) + 1.0f);
    return (a * 0.5f + 0.5f) * std::tanh (k);
}

float MidSideEngine::tubeCurve (float x, float drive) noexcept
{
    const auto a = x * drive;
    const auto sign = a >= 0.0f ? 1.0f : -1.0f;
    return std::tanh ((1.0f - std::exp (-std::abs (a))) * sign + (a * 0.2f) * a);
}

float MidSideEngine::tapeCurve (float x, float drive) noexcept
{
    constexpr auto pi = juce::MathConstants<float>::pi;
    const auto a = x * drive;
    const auto u = std::tanh ((a - std::tanh (a * 0.3f)) * 0.1f + a);
    const auto v = ((u + std::sin ((a + a) * pi) * 0.05f) + a) * 0.5f;
    return v - (v - std::tanh (v * 0.2f)) * 0.05f;
}

float MidSideEngine::ampCurve (float x, float drive) noexcept
{
    const auto c = std::tanh ((x * drive) * 0.7f);
    const auto e = c >= 0.0f ? 1.0f - std::exp (-c) : -(1.0f - std::exp (c));
    const auto f = std::tanh ((e - std::tanh (e * 0.5f) * 0.1f) * 1.5f);
    return (1.0f - (f * 0.3f) * f) * f;
}

float MidSideEngine::destroyCurve (float x, float drive) noexcept
{
    const auto k = drive * x;
    return std::tanh (std::sin (k + k) * 0.8f + std::sin (k) * 0.2f);
}

int MidSideEngine::colourIndex (float distColor) noexcept
{
    // Truncation toward zero; anything outside the five colours (NaN too) is Warm.
    return distColor >= 0.0f && distColor < 5.0f ? (int) distColor : 0;
}

float MidSideEngine::saturate (float x, float distColor, float drive) noexcept
{
    switch (colourIndex (distColor))
    {
        case 1:  return tubeCurve (x, drive);
        case 2:  return tapeCurve (x, drive);
        case 3:  return ampCurve (x, drive);
        case 4:  return destroyCurve (x, drive);
        default: return warmCurve (x, drive);
    }
}

void MidSideEngine::refreshSaturation() noexcept
{
    colourLanes.fill (0);

    for (int lane = 0; lane < numBuses; ++lane)
    {
        auto& bus = buses[(size_t) lane];
        bus.colour = colourIndex (snapshot.get (bus.strip.distColor));
        colourLanes[(size_t) bus.colour] |= 1 << lane;
        driveLanes[(size_t) lane] = bus.drive.get (snapshot.get (bus.strip.distGain));
    }
}

void MidSideEngine::runSaturation (int numSamples) noexcept
{
    using Curve = float (*) (float, float) noexcept;
    static constexpr Curve curves[] { warmCurve, tubeCurve, tapeCurve, ampCurve, destroyCurve };

    for (int lane = 0; lane < numBuses; ++lane)
    {
        const auto curve = curves[buses[(size_t) lane].colour];
        const auto drive = driveLanes[(size_t) lane];

        for (int i = 0; i < numSamples; ++i)
        {
            auto& x = busSamples[(size_t) i][(size_t) lane];
            x = curve (x, drive);
        }
    }
}
