#include "MidSideEngine.h"

#include <cstring>

namespace
{
bool isOn (float switchValue) noexcept   { return switchValue > MidSideEngine::switchOnAbove; }

// The values the snapshot holds until the processor first refreshes it.
float initialSnapshotValue (int index) noexcept
{
    switch (index)
    {
        case ParameterIndex::leftPan:  return -100.0f;
        case ParameterIndex::rightPan: return 100.0f;
        case ParameterIndex::sync:     return 1.0f;
        case ParameterIndex::mix:      return 100.0f;
        default:       break;
    }

    for (const auto* strip : { &StripIndex::mid, &StripIndex::left, &StripIndex::right })
    {
        if (index == strip->freq[0]) return 100.0f;
        if (index == strip->freq[1]) return 500.0f;
        if (index == strip->freq[2]) return 2000.0f;
        if (index == strip->freq[3]) return 12000.0f;
        if (index == strip->shelf4)  return 1.0f;

        for (auto q : strip->q)
            if (index == q)
                return 0.7f;
    }

    return 0.0f;
}
} // namespace

float MidSideEngine::CachedGain::get (float decibels) noexcept
{
    // Compared bit for bit: the first call always computes (NaN never matches).
    if (std::memcmp (&decibels, &lastDecibels, sizeof (float)) != 0)
    {
        lastDecibels = decibels;
        factor = juce::Decibels::decibelsToGain (decibels);
    }

    return factor;
}

MidSideEngine::MidSideEngine()
{
    // A filter whose coefficient order changes reallocates its state, so every
    // filter gets second-order coefficients before it is ever prepared or run.
    for (auto* group : { &midFilters, &leftFilters, &rightFilters })
    {
        for (auto& eq : *group)
        {
            *eq.filter.coefficients = std::array<float, 6> { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
            eq.filter.reset();
        }
    }

    for (auto* compressor : { &leftCompressor, &midCompressor, &rightCompressor })
        applyCompressType (*compressor, 0.0f);

    setInitialSnapshot();
}

void MidSideEngine::setInitialSnapshot() noexcept
{
    for (int i = 0; i < numParameters; ++i)
        snapshot.set (i, initialSnapshotValue (i));
}

void MidSideEngine::resetCaches() noexcept
{
    for (auto& chain : busChains)
    {
        for (auto& eq : chain.filters)
            eq.valid = false;

        chain.appliedPreset = -1;
    }
}

void MidSideEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;

    for (auto* buffer : { &leftBuffer, &rightBuffer, &midBuffer, &sideBuffer, &leftStripBuffer, &rightStripBuffer })
    {
        buffer->setSize (1, (int) spec.maximumBlockSize);
        buffer->clear();
    }

    for (auto* group : { &midFilters, &leftFilters, &rightFilters })
        for (auto& eq : *group)
            eq.filter.reset();

    for (auto* compressor : { &leftCompressor, &midCompressor, &rightCompressor })
        compressor->prepare (spec);

    for (auto* compressor : { &leftCompressor, &midCompressor, &rightCompressor })
        applyCompressType (*compressor, 0.0f);

    midDelay.prepare (spec);
    midDelay.setMaximumDelayInSamples ((int) sampleRate);
    midDelay.setDelay (delaySeconds * sampleRate);

    // At 24 kHz and below the fixed 12 kHz ceiling reaches Nyquist, where the
    // coefficient formulas break down; there the ceiling follows the rate.
    frequencyLimit = sampleRate > 24000.0f ? maxFrequency
                                           : juce::jmin (maxFrequency, 0.45f * juce::jmax (sampleRate, 1.0f));
    resetCaches();

    if (sampleRate > 0.0f)
        setInitialSnapshot();
}

void MidSideEngine::encode (const juce::AudioBuffer<float>& block)
{
    const auto numSamples = block.getNumSamples();
    const auto numChannels = block.getNumChannels();

    // Work buffers keep the capacity they were prepared with; a shorter block
    // only changes their length.
    for (auto* buffer : { &leftBuffer, &rightBuffer, &midBuffer, &sideBuffer })
        buffer->setSize (1, numSamples, false, false, true);

    auto* l = leftBuffer.getWritePointer (0);
    auto* r = rightBuffer.getWritePointer (0);
    auto* m = midBuffer.getWritePointer (0);
    auto* s = sideBuffer.getWritePointer (0);
    const auto divisor = (float) numChannels;

    for (int i = 0; i < numSamples; ++i)
    {
        float evenSum = 0.0f, oddSum = 0.0f;

        for (int j = 0; j < numChannels; ++j)
        {
            if ((j & 1) == 0)
                evenSum += block.getSample (j, i);
            else
                oddSum += block.getSample (j, i);
        }

        l[i] = evenSum / divisor;
        r[i] = oddSum / divisor;
        m[i] = (l[i] + r[i]) * 0.5f;
        s[i] = (l[i] - r[i]) * 0.5f;
    }
}

float MidSideEngine::processBus (BusChain& chain, float x) noexcept
{
    const auto& strip = chain.strip;
    x = runEqualiser (chain.filters, strip, x);
    x = saturate (x, snapshot.get (strip.distColor), chain.drive.get (snapshot.get (strip.distGain)));
    configureCompressor (chain.compressor, chain.appliedPreset, snapshot.get (strip.compressType));
    return compress (chain.compressor, chain.compressGain.get (snapshot.get (strip.compressGain)) * x);
}

void MidSideEngine::process (juce::AudioBuffer<float>& block)
{
    using namespace ParameterIndex;

    leftStripBuffer.makeCopyOf (sideBuffer, true);
    rightStripBuffer.makeCopyOf (sideBuffer, true);

    const auto numSamples = juce::jmin (block.getNumSamples(), sideBuffer.getNumSamples());
    const auto numChannels = block.getNumChannels();
    const auto* leftStrip = leftStripBuffer.getReadPointer (0);
    const auto* rightStrip = rightStripBuffer.getReadPointer (0);
    const auto* mid = midBuffer.getReadPointer (0);
    const float decodeGain = std::pow (10.0f, 0.3f);

    const std::array<const StripIndices*, 3> strips { &StripIndex::left, &StripIndex::mid, &StripIndex::right };

    for (int i = 0; i < numSamples; ++i)
    {
        std::array<float, 3> s { leftStrip[i], mid[i], rightStrip[i] };

        for (size_t k = 0; k < 3; ++k)
        {
            const auto& strip = *strips[k];

            if (isOn (snapshot.get (strip.phase)))
                s[k] = -s[k];

            if (isOn (snapshot.get (strip.mute)))
                s[k] = 0.0f;

            s[k] *= volGains[k].get (snapshot.get (strip.vol));
        }

        const auto [sL, sM, sR] = s;
        float leftBus = 0.0f, rightBus = 0.0f, centreBus;

        const auto leftPanValue = snapshot.get (leftPan);
        const auto vL = std::abs (leftPanValue) / 100.0f;
        float centreShare;

        if (leftPanValue < 0.0f)
        {
            leftBus = vL * sL;
            centreShare = (1.0f - vL) * sL;
        }
        else
        {
            rightBus = vL * sL;
            centreShare = -((1.0f - vL) * sL);
        }

        const auto midPanValue = snapshot.get (midPan);
        const auto vM = std::abs (midPanValue) / 100.0f;

        if (midPanValue < 0.0f)
            leftBus = leftBus + vM * sM;
        else
            rightBus = rightBus - vM * sM;

        centreBus = sM * (1.0f - vM) + centreShare;

        const auto rightPanValue = snapshot.get (rightPan);
        const auto vR = std::abs (rightPanValue) / 100.0f;

        if (rightPanValue < 0.0f)
        {
            leftBus = leftBus + vR * sR;
            centreBus = (1.0f - vR) * sR + centreBus;
        }
        else
        {
            rightBus = rightBus + vR * sR;
            centreBus = centreBus - (1.0f - vR) * sR;
        }

        const auto leftFlipOn = isOn (snapshot.get (leftFlip));
        const auto rightFlipOn = isOn (snapshot.get (rightFlip));

        if (leftFlipOn && rightFlipOn)
            leftBus = rightBus;
        else if (leftFlipOn)
            rightBus = rightBus + leftBus;
        else if (rightFlipOn)
            leftBus = rightBus + leftBus;

        updateFilters();
        const auto midOut = processBus (busChains[0], centreBus);
        const auto leftOut = processBus (busChains[1], leftBus);
        const auto rightOut = processBus (busChains[2], rightBus);

        midDelay.pushSample (0, midOut);
        const auto delayed = midDelay.popSample (0);

        for (int j = 0; j < numChannels; ++j)
        {
            const auto w = (snapshot.get (width) / 100.0f) * delayed;
            const auto out = (j & 1) == 0 ? decodeGain * ((leftOut + midOut) + w)
                                          : decodeGain * ((midOut - rightOut) - w);
            block.setSample (j, i, out);
        }
    }
}
