/*
 * Encodes each sample frame: the channels' sums become mid and side, which pass through three
 * strips of phase, mute, volume, panning onto three buses, optional flip, four-band filtering,
 * saturation and compression, and are decoded back with a delayed, width-scaled mid. Every
 * parameter is read from the public array at each sample and all derived settings are rebuilt
 * then; prepare must run first to size the delay line and compressors.
 */
#include "ReferenceEngine.h"

#include "processor/MidSideEngine.h"
#include "processor/SaturationCurves4.h"

#include <cmath>
#include <limits>

namespace
{
using Coefficients = juce::dsp::IIR::Coefficients<float>;

bool on (float switchValue)   { return switchValue > 0.5f; }
float factor (float decibels) { return juce::Decibels::decibelsToGain (decibels); }

// The selector's value truncated toward zero, or -1 when it names nothing.
int selector (float value)
{
    const auto truncated = std::trunc (value);

    for (int i = 0; i < 5; ++i)
        if (truncated == (float) i)
            return i;

    return -1;
}
} // namespace

void ReferenceEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;

    for (auto* group : { &midFilters, &leftFilters, &rightFilters })
        for (auto& filter : *group)
            filter.reset();

    for (auto* compressor : { &leftCompressor, &midCompressor, &rightCompressor })
        compressor->prepare (spec);

    for (auto* compressor : { &leftCompressor, &midCompressor, &rightCompressor })
        applyCompressType (*compressor, 0.0f);

    midDelay.prepare (spec);
    // Up to one second of delay; the mid output returns 8 ms late, 352.8 samples at 44100 Hz, read
    // by linear interpolation.
    midDelay.setMaximumDelayInSamples ((int) sampleRate);
    midDelay.setDelay (0.008f * sampleRate);
}

float ReferenceEngine::clamp (float frequency) const noexcept
{
    if (frequency < 20.0f)
        return 20.0f;

    return frequency > 12000.0f ? 12000.0f : frequency;
}

void ReferenceEngine::updateFilters (FilterGroup& group, const StripIndices& strip)
{
    const auto rate = (double) sampleRate;
    const auto f = [&] (int band) { return clamp (get (strip.freq[(size_t) band])); };
    const auto q = [&] (int band) { return get (strip.q[(size_t) band]); };
    const auto gain = [&] (int band) { return factor (get (strip.gain[(size_t) band])); };

    // The sets follow the Slot order, so slot n takes set n; band 1 feeds both the high-pass and
    // the low shelf, band 4 both the low-pass and the high shelf.
    const Coefficients::Ptr sets[] {
        Coefficients::makeHighPass (rate, f (0), q (0)),
        Coefficients::makeLowShelf (rate, f (0), q (0), gain (0)),
        Coefficients::makePeakFilter (rate, f (1), q (1), gain (1)),
        Coefficients::makePeakFilter (rate, f (2), q (2), gain (2)),
        Coefficients::makeLowPass (rate, f (3), q (3)),
        Coefficients::makeHighShelf (rate, f (3), q (3), gain (3)),
    };

    // Values are copied into each filter's own coefficient object, so filter state carries on
    // while coefficients change every sample.
    for (size_t slot = 0; slot < group.size(); ++slot)
        *group[slot].coefficients = *sets[slot];
}

float ReferenceEngine::equalise (FilterGroup& group, const StripIndices& strip, float x)
{
    // A band is bypassed at a raw frequency of 19.5 or less; of the two filters for band 1 or band
    // 4 only the selected one advances, and the other's state stays put.
    const auto bandOn = [&] (int band) { return get (strip.freq[(size_t) band]) > 19.5f; };

    if (bandOn (0))
        x = group[on (get (strip.shelf1)) ? lowShelf1 : highPass1].processSample (x);

    if (bandOn (1))
        x = group[peak2].processSample (x);

    if (bandOn (2))
        x = group[peak3].processSample (x);

    if (bandOn (3))
        x = group[on (get (strip.shelf4)) ? highShelf4 : lowPass4].processSample (x);

    return x;
}

float ReferenceEngine::saturate (const StripIndices& strip, float x) const
{
    const auto drive = factor (get (strip.distGain));
    const auto colour = selector (get (strip.distColor));

    if (curves == Curves::fourLane)
    {
        using VectorMath::Float4;
        // x fills every lane and lane 0 is kept; a colour naming nothing uses curve 0, as the
        // switch below falls to the warm curve.
        return SaturationCurves4::curves[colour < 0 ? 0 : colour] (Float4 (x), Float4 (drive))[0];
    }

    const auto y = [&]
    {
        switch (colour)
        {
            case 1:  return MidSideEngine::tubeCurve (x, drive);
            case 2:  return MidSideEngine::tapeCurve (x, drive);
            case 3:  return MidSideEngine::ampCurve (x, drive);
            case 4:  return MidSideEngine::destroyCurve (x, drive);
            default: return MidSideEngine::warmCurve (x, drive);
        }
    }();

    constexpr auto infinity = std::numeric_limits<float>::infinity();

    switch (curves)
    {
        case Curves::oneUlpUp:    return std::nextafter (y, infinity);
        case Curves::oneUlpDown:  return std::nextafter (y, -infinity);
        case Curves::library:
        case Curves::fourLane:
        default:                  return y;
    }
}

void ReferenceEngine::applyCompressType (juce::dsp::Compressor<float>& compressor, float compressType) const
{
    // Soft, Smooth, Punch, Hard, Limit.
    static constexpr float presets[5][4] { { 0.0f, 2.0f, 20.0f, 250.0f },
                                           { -6.0f, 2.5f, 30.0f, 300.0f },
                                           { -6.0f, 4.0f, 10.0f, 150.0f },
                                           { -9.0f, 8.0f, 5.0f, 200.0f },
                                           { -9.0f, 100.0f, 0.01f, 50.0f } };
    const auto type = selector (compressType);
    const auto& preset = presets[type < 0 ? 0 : type];
    compressor.setThreshold (preset[0]);
    compressor.setRatio (preset[1]);
    compressor.setAttack (preset[2]);
    compressor.setRelease (preset[3]);
}

float ReferenceEngine::processFrame (float sideIn, float midIn, float& leftOut, float& rightOut)
{
    using namespace ParameterIndex;

    // Side feeds both the left and right strips and mid the mid strip; each copy is inverted, then
    // muted, then scaled by its volume.
    float sL = sideIn, sM = midIn, sR = sideIn;

    if (on (get (leftPhase)))  sL = sL * -1.0f;
    if (on (get (midPhase)))   sM = sM * -1.0f;
    if (on (get (rightPhase))) sR = sR * -1.0f;

    if (on (get (leftMute)))  sL = 0.0f;
    if (on (get (midMute)))   sM = 0.0f;
    if (on (get (rightMute))) sR = 0.0f;

    sL = sL * factor (get (leftVol));
    sM = sM * factor (get (midVol));
    sR = sR * factor (get (rightVol));

    float leftBus = 0.0f, rightBus = 0.0f, centreBus = 0.0f, c = 0.0f;

    // A pan p sends |p|/100 to a side bus and the rest to the centre: leftPan -50 gives leftBus
    // 0.5·sL and c 0.5·sL; a positive pan feeds the right bus and subtracts its rest.
    const auto vL = std::abs (get (leftPan)) / 100.0f;

    if (get (leftPan) < 0.0f)
    {
        leftBus = vL * sL;
        c = (1.0f - vL) * sL;
    }
    else
    {
        rightBus = vL * sL;
        c = -((1.0f - vL) * sL);
    }

    const auto vM = std::abs (get (midPan)) / 100.0f;

    // Mid's panned share is added to the left bus or subtracted from the right; its rest joins c
    // in the centre.
    if (get (midPan) < 0.0f)
        leftBus = leftBus + vM * sM;
    else
        rightBus = rightBus - vM * sM;

    centreBus = sM * (1.0f - vM) + c;

    const auto vR = std::abs (get (rightPan)) / 100.0f;

    if (get (rightPan) < 0.0f)
    {
        leftBus = leftBus + vR * sR;
        centreBus = (1.0f - vR) * sR + centreBus;
    }
    else
    {
        rightBus = rightBus + vR * sR;
        centreBus = centreBus - (1.0f - vR) * sR;
    }

    // Flips read copies from before either bus changes: left alone puts the sum on the right bus,
    // right alone puts it on the left, and both copy the right bus to the left, leaving the right
    // bus unchanged.
    const auto leftBefore = leftBus, rightBefore = rightBus;
    const auto leftFlipOn = on (get (leftFlip)), rightFlipOn = on (get (rightFlip));

    if (leftFlipOn && ! rightFlipOn)
        rightBus = rightBefore + leftBefore;
    else if (! leftFlipOn && rightFlipOn)
        leftBus = rightBefore + leftBefore;
    else if (leftFlipOn && rightFlipOn)
        leftBus = rightBefore;

    updateFilters (midFilters, StripIndex::mid);
    updateFilters (leftFilters, StripIndex::left);
    updateFilters (rightFilters, StripIndex::right);

    centreBus = equalise (midFilters, StripIndex::mid, centreBus);
    leftBus = equalise (leftFilters, StripIndex::left, leftBus);
    rightBus = equalise (rightFilters, StripIndex::right, rightBus);

    centreBus = saturate (StripIndex::mid, centreBus);
    leftBus = saturate (StripIndex::left, leftBus);
    rightBus = saturate (StripIndex::right, rightBus);

    // Types are reapplied every sample; each bus is scaled by its compress gain and run through
    // its compressor's channel 0.
    applyCompressType (midCompressor, get (midCompressType));
    applyCompressType (leftCompressor, get (leftCompressType));
    applyCompressType (rightCompressor, get (rightCompressType));

    const auto midOut = midCompressor.processSample (0, factor (get (midCompressGain)) * centreBus);
    leftOut = leftCompressor.processSample (0, factor (get (leftCompressGain)) * leftBus);
    rightOut = rightCompressor.processSample (0, factor (get (rightCompressGain)) * rightBus);
    return midOut;
}

void ReferenceEngine::process (juce::AudioBuffer<float>& block)
{
    const auto numChannels = block.getNumChannels();
    // k = 10^0.3 ≈ 1.995, an output gain of 6 dB.
    const auto k = powf (10.0f, 0.3f);

    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        float even = 0.0f, odd = 0.0f;

        // Even-index channels sum into L and odd ones into R, each over the channel count: stereo
        // a, b gives L = a/2, R = b/2, M = (a+b)/4; mono a gives L = a, R = 0, M = S = a/2.
        for (int j = 0; j < numChannels; ++j)
            (j % 2 == 0 ? even : odd) += block.getSample (j, i);

        const auto L = even / (float) numChannels;
        const auto R = odd / (float) numChannels;
        const auto M = (L + R) * 0.5f;
        const auto S = (L - R) * 0.5f;

        float leftOut = 0.0f, rightOut = 0.0f;
        const auto midOut = processFrame (S, M, leftOut, rightOut);

        midDelay.pushSample (0, midOut);
        const auto d = midDelay.popSample (0);

        for (int j = 0; j < numChannels; ++j)
        {
            // Even channels add the delayed mid scaled by width/100 to left plus mid; odd ones
            // take mid minus right, minus that share.
            const auto w = (get (ParameterIndex::width) / 100.0f) * d;
            block.setSample (j, i, j % 2 == 0 ? k * ((leftOut + midOut) + w)
                                              : k * ((midOut - rightOut) - w));
        }
    }
}
