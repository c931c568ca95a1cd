#include "MidSideEngine.h"

#include <cstring>
#include <cstdint>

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

// The even channels' mean is the left signal and the odd channels' the right;
// mid and side are half their sum and half their difference.
void encodeFrames (const float* const* input, int numChannels, int numSamples, float* mid, float* side) noexcept
{
    const auto split = [mid, side] (int i, float l, float r)
    {
        mid[i] = (l + r) * 0.5f;
        side[i] = (l - r) * 0.5f;
    };

    if (numChannels == 2)
    {
        // The general case's arithmetic for one channel on each side: 0 + x is x.
        for (int i = 0; i < numSamples; ++i)
            split (i, input[0][i] / 2.0f, input[1][i] / 2.0f);

        return;
    }

    const auto divisor = (float) numChannels;

    for (int i = 0; i < numSamples; ++i)
    {
        float evenSum = 0.0f, oddSum = 0.0f;

        for (int j = 0; j < numChannels; ++j)
            ((j & 1) == 0 ? evenSum : oddSum) += input[j][i];

        split (i, evenSum / divisor, oddSum / divisor);
    }
}

// The decode's fixed gain of 6 dB, as 10^0.3 in single precision.
const float decodeGain = std::pow (10.0f, 0.3f);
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
    for (int i = 0; i < numParameters; ++i)
        snapshot.set (i, initialSnapshotValue (i));
}

void MidSideEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;
    preciseSampleRate = spec.sampleRate;

    midBuffer.assign (juce::jmax ((size_t) spec.maximumBlockSize, (size_t) maxSubBlock), 0.0f);
    sideBuffer.assign (midBuffer.size(), 0.0f);

    // Linear interpolation reads two neighbouring samples, the older one a whole
    // sample beyond the delay; the ring holds those for every frame of a sub-block.
    const auto delay = juce::jlimit (0.0f, juce::jmax (sampleRate, 3.0f), delaySeconds * sampleRate);
    delayWhole = (int) std::floor (delay);
    delayFraction = delay - (float) delayWhole;
    const auto ringLength = juce::nextPowerOfTwo (delayWhole + maxSubBlock + 2);
    delayRing.assign ((size_t) (2 * ringLength + 4), 0.0f);
    delayMask = ringLength - 1;
    delayWrite = 0;

    // At 24 kHz and below the fixed 12 kHz ceiling reaches Nyquist, where the
    // coefficient formulas break down; there the ceiling follows the rate.
    frequencyLimit = sampleRate > 24000.0f ? maxFrequency
                                           : juce::jmin (maxFrequency, 0.45f * juce::jmax (sampleRate, 1.0f));

    for (auto& bus : buses)
    {
        for (auto& eq : bus.coefficients)
            eq.valid = false;

        bus.preset = -1;
    }

    resetState();
    settingsValid = false;

    if (sampleRate > 0.0f)
        for (int i = 0; i < numParameters; ++i)
            snapshot.set (i, initialSnapshotValue (i));
}

void MidSideEngine::resetState() noexcept
{
    for (auto& bus : buses)
    {
        for (auto& parked : bus.parkedState)
            parked = { 0.0f, 0.0f };

        bus.liveSlot.fill (noSlot);
    }

    for (auto& band : bands)
        band = LaneBiquad {};

    numRunningBands = 0;
    envelope = 0.0f;
    std::fill (delayRing.begin(), delayRing.end(), 0.0f);
}

void MidSideEngine::encode (const juce::AudioBuffer<float>& block)
{
    const auto numSamples = block.getNumSamples();

    // Only a block longer than the prepared maximum makes these grow.
    if ((size_t) numSamples > midBuffer.size())
    {
        midBuffer.resize ((size_t) numSamples);
        sideBuffer.resize ((size_t) numSamples);
    }

    encodeFrames (block.getArrayOfReadPointers(), block.getNumChannels(), numSamples, midBuffer.data(), sideBuffer.data());
}

void MidSideEngine::process (juce::AudioBuffer<float>& block)
{
    const auto numSamples = juce::jmin (block.getNumSamples(), (int) midBuffer.size());
    const auto numChannels = block.getNumChannels();
    std::array<float*, 64> output {};

    if (numChannels > (int) output.size())
        return;

    for (int start = 0; start < numSamples; start += maxSubBlock)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            output[(size_t) ch] = block.getWritePointer (ch, start);

        runSubBlock (midBuffer.data() + start, sideBuffer.data() + start, output.data(), numChannels,
                     juce::jmin (maxSubBlock, numSamples - start));
    }
}

void MidSideEngine::processSubBlock (const float* const* input, float* const* output, int numChannels, int numSamples) noexcept
{
    jassert (numSamples <= maxSubBlock);
    numSamples = juce::jmin (numSamples, maxSubBlock);

    encodeFrames (input, numChannels, numSamples, encodedMid.data(), encodedSide.data());
    runSubBlock (encodedMid.data(), encodedSide.data(), output, numChannels, numSamples);
}

void MidSideEngine::runSubBlock (const float* mid, const float* side, float* const* output, int numChannels, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    refreshIfChanged();
    mixStrips (mid, side, numSamples);
    runEqualiser (numSamples);
    runSaturation (numSamples);
    runCompressors (numSamples);
    decode (output, numChannels, numSamples);
}

//==============================================================================
namespace
{
// What a change of one entry makes again: nothing (the entries the processor
// reads itself, and the editor's band selectors), the strips' mixing factors,
// or one lane's band, drive, colour or compressor.
struct EntryTarget
{
    enum class Part : std::uint8_t { nothing, mixing, band, drive, colour, compressor };

    Part part = Part::nothing;
    std::uint8_t lane = 0, band = 0;
};

constexpr std::array<EntryTarget, numParameters> makeEntryTargets()
{
    std::array<EntryTarget, numParameters> targets {};
    const std::array<const StripIndices*, 3> lanes { &StripIndex::mid, &StripIndex::left, &StripIndex::right };

    for (std::uint8_t lane = 0; lane < 3; ++lane)
    {
        const auto& strip = *lanes[lane];
        const auto set = [&targets, lane] (int index, EntryTarget::Part part, std::uint8_t band)
        {
            if (index >= 0)
                targets[(size_t) index] = { part, lane, band };
        };

        for (auto index : { strip.flip, strip.phase, strip.mute, strip.vol, strip.pan })
            set (index, EntryTarget::Part::mixing, 0);

        for (std::uint8_t band = 0; band < 4; ++band)
        {
            set (strip.freq[band], EntryTarget::Part::band, band);
            set (strip.q[band], EntryTarget::Part::band, band);
            set (strip.gain[band], EntryTarget::Part::band, band);
        }

        set (strip.shelf1, EntryTarget::Part::band, 0);
        set (strip.shelf4, EntryTarget::Part::band, 3);
        set (strip.distColor, EntryTarget::Part::colour, 0);
        set (strip.distGain, EntryTarget::Part::drive, 0);
        set (strip.compressType, EntryTarget::Part::compressor, 0);
        set (strip.compressGain, EntryTarget::Part::compressor, 0);
    }

    targets[(size_t) ParameterIndex::width] = { EntryTarget::Part::mixing, 0, 0 };
    return targets;
}

constexpr auto entryTargets = makeEntryTargets();

int lowestSetBit (std::uint64_t bits) noexcept
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctzll (bits);
#else
    int n = 0;

    for (; (bits & 1) == 0; bits >>= 1)
        ++n;

    return n;
#endif
}

bool sameBits (float a, float b) noexcept
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace

void MidSideEngine::refreshIfChanged() noexcept
{
    const auto changes = snapshot.getChangeCount();

    if (settingsValid && changes == seenChanges)
        return;

    // What the changed entries feed, gathered first so that each part is made
    // once however many of its entries changed.
    bool mixingChanged = false;
    std::array<int, numBuses> bandMasks {};   // bit b: band b of the lane
    int saturationLanes = 0, colourChangedLanes = 0, compressorLanes = 0;

    const auto noteChange = [&] (int index)
    {
        const auto& target = entryTargets[(size_t) index];

        switch (target.part)
        {
            case EntryTarget::Part::mixing:      mixingChanged = true; break;
            case EntryTarget::Part::band:        bandMasks[target.lane] |= 1 << target.band; break;
            case EntryTarget::Part::drive:       saturationLanes |= 1 << target.lane; break;
            case EntryTarget::Part::colour:      saturationLanes |= 1 << target.lane; colourChangedLanes |= 1 << target.lane; break;
            case EntryTarget::Part::compressor:  compressorLanes |= 1 << target.lane; break;
            case EntryTarget::Part::nothing:     break;
        }
    };

    // Only the entries written since the last look are read again, and of those
    // only the ones whose value differs, bit for bit (NaN included), from the one
    // the settings were made from count as changed; the first time all do.
    const auto written = snapshot.takeWrittenEntries();

    if (! settingsValid)
    {
        for (int i = 0; i < numParameters; ++i)
        {
            appliedValues[(size_t) i] = snapshot.get (i);
            noteChange (i);
        }
    }
    else
    {
        for (size_t word = 0; word < written.size(); ++word)
        {
            for (auto bits = written[word]; bits != 0; bits &= bits - 1)
            {
                const auto index = (int) word * 64 + lowestSetBit (bits);

                if (index >= numParameters)
                    break;

                const auto value = snapshot.get (index);

                if (! sameBits (value, appliedValues[(size_t) index]))
                {
                    appliedValues[(size_t) index] = value;
                    noteChange (index);
                }
            }
        }
    }

    const auto& values = appliedValues;

    if (mixingChanged)
        refreshMixing (values);

    for (int lane = 0; lane < numBuses; ++lane)
    {
        if (bandMasks[(size_t) lane] != 0)
            refreshEqualiser (lane, values, bandMasks[(size_t) lane]);

        if ((saturationLanes & (1 << lane)) != 0)
            refreshSaturation (lane, values);

        if ((compressorLanes & (1 << lane)) != 0)
            refreshCompressor (lane, values);
    }

    if ((bandMasks[0] | bandMasks[1] | bandMasks[2]) != 0)
        refreshRunningBands();

    if (colourChangedLanes != 0)
        refreshColours();

    seenChanges = changes;
    settingsValid = true;
}

void MidSideEngine::refreshMixing (const ParameterValues& values) noexcept
{
    using namespace ParameterIndex;
    const std::array<const StripIndices*, 3> strips { &StripIndex::left, &StripIndex::mid, &StripIndex::right };
    const auto get = [&values] (int index) { return values[(size_t) index]; };

    for (size_t k = 0; k < 3; ++k)
    {
        const auto& strip = *strips[k];
        // Negating before or after the level factor gives the same bits, and a
        // muted strip is a zero whatever its level.
        const auto level = mixing.volGains[k].get (get (strip.vol));
        mixing.stripFactor[k] = isOn (get (strip.mute)) ? 0.0f : (isOn (get (strip.phase)) ? -level : level);

        const auto pan = get (strip.pan);
        const auto v = std::abs (pan) / 100.0f;
        const auto toLeftSide = pan < 0.0f;

        // Each bus is a sum of the three strips' shares in a fixed order. A share
        // that a strip does not send is a zero factor, which leaves the other
        // shares' sum unchanged.
        mixing.toLeft[k] = toLeftSide ? v : 0.0f;

        if (k == 1)
        {
            // The mid strip's right share is subtracted and its centre share always added.
            mixing.toRight[k] = toLeftSide ? 0.0f : -v;
            mixing.toCentre[k] = 1.0f - v;
        }
        else
        {
            mixing.toRight[k] = toLeftSide ? 0.0f : v;
            mixing.toCentre[k] = toLeftSide ? 1.0f - v : -(1.0f - v);
        }
    }

    mixing.flips = (isOn (get (leftFlip)) ? 1 : 0) | (isOn (get (rightFlip)) ? 2 : 0);
    mixing.widthFactor = get (width) / 100.0f;
}

//==============================================================================
namespace
{
using VectorMath::Float4;
using BusFrame = std::array<float, 4>;

// Four consecutive frames of the three buses into their lanes, and back.
void storeFrames (BusFrame* frames, Float4 centre, Float4 left, Float4 right) noexcept
{
#if PLAUVIX_VECTOR_SSE2
    auto a = centre.v, b = left.v, c = right.v, d = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS (a, b, c, d);
    _mm_storeu_ps (frames[0].data(), a);
    _mm_storeu_ps (frames[1].data(), b);
    _mm_storeu_ps (frames[2].data(), c);
    _mm_storeu_ps (frames[3].data(), d);
#else
    for (int k = 0; k < 4; ++k)
        frames[k] = { centre[k], left[k], right[k], 0.0f };
#endif
}

void loadFrames (const BusFrame* frames, Float4& centre, Float4& left, Float4& right) noexcept
{
#if PLAUVIX_VECTOR_SSE2
    auto a = _mm_loadu_ps (frames[0].data()), b = _mm_loadu_ps (frames[1].data()),
         c = _mm_loadu_ps (frames[2].data()), d = _mm_loadu_ps (frames[3].data());
    _MM_TRANSPOSE4_PS (a, b, c, d);
    centre = a;
    left = b;
    right = c;
#else
    centre = { frames[0][0], frames[1][0], frames[2][0], frames[3][0] };
    left = { frames[0][1], frames[1][1], frames[2][1], frames[3][1] };
    right = { frames[0][2], frames[1][2], frames[2][2], frames[3][2] };
#endif
}
} // namespace

void MidSideEngine::mixStrips (const float* mid, const float* side, int numSamples) noexcept
{
    // Plain copies (not structured bindings, which C++17 lambdas cannot capture).
    const auto fL = mixing.stripFactor[0], fM = mixing.stripFactor[1], fR = mixing.stripFactor[2];
    const auto lL = mixing.toLeft[0], lM = mixing.toLeft[1], lR = mixing.toLeft[2];
    const auto rL = mixing.toRight[0], rM = mixing.toRight[1], rR = mixing.toRight[2];
    const auto cL = mixing.toCentre[0], cM = mixing.toCentre[1], cR = mixing.toCentre[2];
    const auto flips = mixing.flips;

    // The same expressions on one frame (float) or four (Float4).
    const auto mixFrames = [&] (auto s, auto m, auto& centreBus, auto& leftBus, auto& rightBus)
    {
        const auto sL = s * fL;
        const auto sM = m * fM;
        const auto sR = s * fR;

        leftBus = (sL * lL + sM * lM) + sR * lR;
        rightBus = (sL * rL + sM * rM) + sR * rR;
        centreBus = (sM * cM + sL * cL) + sR * cR;

        switch (flips)
        {
            case 1:  rightBus = rightBus + leftBus; break;
            case 2:  leftBus = rightBus + leftBus; break;
            case 3:  leftBus = rightBus; break;
            default: break;
        }
    };

    int i = 0;

    for (; i + 4 <= numSamples; i += 4)
    {
        Float4 centreBus, leftBus, rightBus;
        mixFrames (Float4::load (side + i), Float4::load (mid + i), centreBus, leftBus, rightBus);
        storeFrames (busSamples.data() + i, centreBus, leftBus, rightBus);
    }

    for (; i < numSamples; ++i)
    {
        float centreBus, leftBus, rightBus;
        mixFrames (side[i], mid[i], centreBus, leftBus, rightBus);
        busSamples[(size_t) i] = { centreBus, leftBus, rightBus, 0.0f };
    }
}

//==============================================================================
void MidSideEngine::decode (float* const* output, int numChannels, int numSamples) noexcept
{
    // The processed centre goes into the delay ring twice, once a ring's length
    // further on, so that any run of consecutive delayed samples can be read in
    // one piece.
    const auto ringLength = delayMask + 1;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto position = (delayWrite + i) & delayMask;
        delayRing[(size_t) position] = delayRing[(size_t) (position + ringLength)] = busSamples[(size_t) i][0];
    }

    // The oldest sample is one before the delay's whole part, the frame just after it.
    const auto* oldest = delayRing.data() + ((delayWrite - delayWhole - 1) & delayMask);
    const auto* older = oldest + 1;
    delayWrite = (delayWrite + numSamples) & delayMask;

    if (numChannels <= 0)
        return;

    const auto widthFactor = mixing.widthFactor;
    const auto fraction = delayFraction;
    auto* even = output[0];
    auto* odd = numChannels > 1 ? output[1] : nullptr;

    // The same expressions on one frame (float) or four (Float4): linear
    // interpolation as the framework's delay line does it, then the decode.
    const auto decodeFrames = [&] (auto midOut, auto leftOut, auto rightOut, auto a, auto b, auto& evenOut, auto& oddOut)
    {
        const auto delayed = a + (b - a) * fraction;
        const auto w = delayed * widthFactor;
        evenOut = ((leftOut + midOut) + w) * decodeGain;
        oddOut = ((midOut - rightOut) - w) * decodeGain;
    };

    int i = 0;

    for (; i + 4 <= numSamples; i += 4)
    {
        Float4 midOut, leftOut, rightOut, evenOut, oddOut;
        loadFrames (busSamples.data() + i, midOut, leftOut, rightOut);
        decodeFrames (midOut, leftOut, rightOut, Float4::load (older + i), Float4::load (oldest + i), evenOut, oddOut);
        evenOut.store (even + i);

        if (odd != nullptr)
            oddOut.store (odd + i);
    }

    for (; i < numSamples; ++i)
    {
        const auto& s = busSamples[(size_t) i];
        float evenOut, oddOut;
        decodeFrames (s[0], s[1], s[2], older[i], oldest[i], evenOut, oddOut);
        even[i] = evenOut;

        if (odd != nullptr)
            odd[i] = oddOut;
    }

    // Every further channel repeats the first two.
    for (int j = 2; j < numChannels; ++j)
        std::copy (output[j & 1], output[j & 1] + numSamples, output[j]);
}
