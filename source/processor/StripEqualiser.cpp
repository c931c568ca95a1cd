#include "MidSideEngine.h"

#include <cstring>

namespace
{
using Coefficients = juce::dsp::IIR::ArrayCoefficients<float>;
using VectorMath::Float4;

bool bandIsOn (float frequency) noexcept     { return frequency > MidSideEngine::bandOnAbove; }
bool isOnSwitch (float switchValue) noexcept  { return switchValue > MidSideEngine::switchOnAbove; }
} // namespace

float MidSideEngine::clampedFrequency (float frequency) const noexcept
{
    const auto f = frequency < minFrequency ? minFrequency
                                            : (frequency > maxFrequency ? maxFrequency : frequency);
    return juce::jmin (f, frequencyLimit);
}

void MidSideEngine::refreshEqualiser (int lane, const ParameterValues& values, int bandMask) noexcept
{
    auto& bus = buses[(size_t) lane];
    const auto& strip = bus.strip;
    const auto get = [&values] (int index) { return values[(size_t) index]; };
    const auto rate = (double) sampleRate;
    const auto l = (size_t) lane;

    // Only the bands in the mask are looked at: one none of whose entries
    // changed keeps its filter as it is.
    for (auto remaining = bandMask & ((1 << numBands) - 1); remaining != 0; remaining &= remaining - 1)
    {
        const auto b = (size_t) (remaining & 1 ? 0 : (remaining & 2 ? 1 : (remaining & 4 ? 2 : 3)));
        const auto f = get (strip.freq[b]), q = get (strip.q[b]), g = get (strip.gain[b]);

        int wanted = noSlot;

        if (bandIsOn (f))
        {
            switch (b)
            {
                case 0:  wanted = isOnSwitch (get (strip.shelf1)) ? lowShelf1 : highPass1; break;
                case 1:  wanted = peak2; break;
                case 2:  wanted = peak3; break;
                default: wanted = isOnSwitch (get (strip.shelf4)) ? highShelf4 : lowPass4; break;
            }
        }

        auto& band = bands[b];
        auto& live = bus.liveSlot[b];

        // A filter that stops running keeps its state for when it runs again;
        // the lane takes over the state of the filter that starts.
        if (wanted != live)
        {
            if (live != noSlot)
                bus.parkedState[(size_t) live] = { band.s1[l], band.s2[l] };

            const auto state = wanted != noSlot ? bus.parkedState[(size_t) wanted] : std::array<float, 2> {};
            band.s1[l] = state[0];
            band.s2[l] = state[1];
            live = wanted;
        }

        if (live == noSlot)
        {
            // A lane without a running filter passes its input unchanged.
            band.b0[l] = 1.0f;
            band.b1[l] = band.b2[l] = band.a1[l] = band.a2[l] = 0.0f;
            continue;
        }

        // Coefficients are made for the filters that run, and only when one of
        // their raw inputs has changed; each set is written into the coefficient
        // object it already has, without allocating.
        auto& eq = bus.coefficients[(size_t) live];
        const auto usesGain = live != highPass1 && live != lowPass4;
        const std::array<float, 3> inputs { f, q, usesGain ? g : 0.0f };

        if (! eq.valid || std::memcmp (inputs.data(), eq.madeFrom.data(), sizeof (inputs)) != 0)
        {
            const auto frequency = clampedFrequency (f);
            const auto factor = [] (float decibels) { return juce::Decibels::decibelsToGain (decibels); };

            switch (live)
            {
                case highPass1:  eq.values = Coefficients::makeHighPass (rate, frequency, q); break;
                case lowShelf1:  eq.values = Coefficients::makeLowShelf (rate, frequency, q, factor (g)); break;
                case peak2:
                case peak3:      eq.values = Coefficients::makePeakFilter (rate, frequency, q, factor (g)); break;
                case lowPass4:   eq.values = Coefficients::makeLowPass (rate, frequency, q); break;
                default:         eq.values = Coefficients::makeHighShelf (rate, frequency, q, factor (g)); break;
            }

            eq.madeFrom = inputs;
            eq.valid = true;
        }

        const auto* raw = eq.values.getRawCoefficients();
        band.b0[l] = raw[0];
        band.b1[l] = raw[1];
        band.b2[l] = raw[2];
        band.a1[l] = raw[3];
        band.a2[l] = raw[4];
    }
}

void MidSideEngine::refreshRunningBands() noexcept
{
    numRunningBands = 0;

    for (int b = 0; b < numBands; ++b)
    {
        bool running = false;

        for (const auto& bus : buses)
            running = running || bus.liveSlot[(size_t) b] != noSlot;

        if (running)
            runningBands[(size_t) numRunningBands++] = b;
    }
}

void MidSideEngine::runawayFilters (int laneMask) noexcept
{
    // A biquad whose coefficients change often can grow without bound even
    // though each coefficient set is stable; once that has happened its state
    // would stay at infinity or NaN for good, so the bus's filters start over.
    for (int lane = 0; lane < numBuses; ++lane)
    {
        if ((laneMask & (1 << lane)) == 0)
            continue;

        for (auto& band : bands)
            band.s1[(size_t) lane] = band.s2[(size_t) lane] = 0.0f;

        for (auto& parked : buses[(size_t) lane].parkedState)
            parked = { 0.0f, 0.0f };
    }
}

template <int numStages>
void MidSideEngine::runBiquads (int numSamples) noexcept
{
    // Transposed direct form II in the framework filter's order of operations,
    // one sample and every running band at a time, with the runaway guard after
    // the last band of every sample.
    std::array<Biquad4, (size_t) juce::jmax (1, numStages)> stage;

    for (int s = 0; s < numStages; ++s)
        stage[(size_t) s] = Biquad4::from (bands[(size_t) runningBands[(size_t) s]]);

    for (int i = 0; i < numSamples; ++i)
    {
        auto x = Float4::load (busSamples[(size_t) i].data());

        for (int s = 0; s < numStages; ++s)
        {
            auto& f = stage[(size_t) s];
            const auto out = f.b0 * x + f.s1;
            f.s1 = (f.b1 * x - f.a1 * out) + f.s2;
            f.s2 = f.b2 * x - f.a2 * out;
            x = out;
        }

        // Among the three bus lanes.
        if (const auto runaway = VectorMath::laneBits (runawayMask (x)) & 7; runaway != 0)
        {
            for (int s = 0; s < numStages; ++s)
                stage[(size_t) s].keepState (bands[(size_t) runningBands[(size_t) s]]);

            runawayFilters (runaway);

            for (int s = 0; s < numStages; ++s)
                stage[(size_t) s] = Biquad4::from (bands[(size_t) runningBands[(size_t) s]]);

            const Float4 keep ((runaway & 1) ? 0.0f : 1.0f, (runaway & 2) ? 0.0f : 1.0f, (runaway & 4) ? 0.0f : 1.0f, 1.0f);
            x = VectorMath::select (keep > Float4 (0.5f), x, Float4 (0.0f));
        }

        x.store (busSamples[(size_t) i].data());
    }

    for (int s = 0; s < numStages; ++s)
        stage[(size_t) s].keepState (bands[(size_t) runningBands[(size_t) s]]);
}

int MidSideEngine::runBandOverSubBlock (LaneBiquad& band, int numSamples, bool last) noexcept
{
    // The same arithmetic band by band over the whole sub-block, which keeps a
    // band's coefficients and state in registers.
    auto f = Biquad4::from (band);
    Float4 unusable (0.0f);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = Float4::load (busSamples[(size_t) i].data());
        const auto out = f.b0 * x + f.s1;
        f.s1 = (f.b1 * x - f.a1 * out) + f.s2;
        f.s2 = f.b2 * x - f.a2 * out;
        out.store (busSamples[(size_t) i].data());

        if (last)
            unusable = unusable | runawayMask (out);
    }

    f.keepState (band);
    return VectorMath::laneBits (unusable) & 7;
}

void MidSideEngine::runEqualiser (int numSamples) noexcept
{
    if (numRunningBands == 0)
    {
        Float4 unusable (0.0f);

        for (int i = 0; i < numSamples; ++i)
            unusable = unusable | runawayMask (Float4::load (busSamples[(size_t) i].data()));

        if ((VectorMath::laneBits (unusable) & 7) != 0)
            runBiquads<0> (numSamples);

        return;
    }

    // A bus whose filters run away is rare: the sub-block runs band by band and,
    // only if one appears, again from its start with the guard at every sample.
    std::array<std::array<LaneValues, 2>, numBands> startStates;

    for (int b = 0; b < numBands; ++b)
        startStates[(size_t) b] = { bands[(size_t) b].s1, bands[(size_t) b].s2 };

    std::copy (busSamples.begin(), busSamples.begin() + numSamples, savedSamples.begin());
    int unusable = 0;

    for (int s = 0; s < numRunningBands; ++s)
        unusable = runBandOverSubBlock (bands[(size_t) runningBands[(size_t) s]], numSamples, s == numRunningBands - 1);

    if (unusable == 0)
        return;

    for (int b = 0; b < numBands; ++b)
    {
        bands[(size_t) b].s1 = startStates[(size_t) b][0];
        bands[(size_t) b].s2 = startStates[(size_t) b][1];
    }

    std::copy (savedSamples.begin(), savedSamples.begin() + numSamples, busSamples.begin());

    switch (numRunningBands)
    {
        case 1:  runBiquads<1> (numSamples); break;
        case 2:  runBiquads<2> (numSamples); break;
        case 3:  runBiquads<3> (numSamples); break;
        default: runBiquads<4> (numSamples); break;
    }
}
