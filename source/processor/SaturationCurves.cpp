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

void MidSideEngine::refreshSaturation (int lane, const ParameterValues& values) noexcept
{
    auto& bus = buses[(size_t) lane];
    bus.distColor = values[(size_t) bus.strip.distColor];
    bus.colour = colourIndex (bus.distColor);
    driveLanes[(size_t) lane] = bus.drive.get (values[(size_t) bus.strip.distGain]);
}

void MidSideEngine::refreshColours() noexcept
{
    // The idle lane follows the first, so that it adds no colour of its own.
    colourLanes = SaturationCurves4::ColourLanes (VectorMath::Float4 (buses[0].distColor, buses[1].distColor,
                                                                      buses[2].distColor, buses[0].distColor));
    sharedColour = buses[0].colour == buses[1].colour && buses[0].colour == buses[2].colour ? buses[0].colour : -1;
}

void MidSideEngine::runSaturation (int numSamples) noexcept
{
    // The curves on all three buses at once, with the vectorised tanh, exp and
    // sin; when the buses share a colour its curve is called directly.
    const auto drive = VectorMath::Float4::load (driveLanes.data());

    const auto shape = [&] (auto&& curve)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            auto* frame = busSamples[(size_t) i].data();
            curve (VectorMath::Float4::load (frame), drive).store (frame);
        }
    };

    namespace Curves = SaturationCurves4;

    switch (sharedColour)
    {
        case 0:  shape ([] (auto x, auto d) { return Curves::warm (x, d); }); break;
        case 1:  shape ([] (auto x, auto d) { return Curves::tube (x, d); }); break;
        case 2:  shape ([] (auto x, auto d) { return Curves::tape (x, d); }); break;
        case 3:  shape ([] (auto x, auto d) { return Curves::amp (x, d); }); break;
        case 4:  shape ([] (auto x, auto d) { return Curves::destroy (x, d); }); break;
        default: shape ([this] (auto x, auto d) { return Curves::saturate4 (x, d, colourLanes); }); break;
    }
}
