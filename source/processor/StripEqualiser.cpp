#include "MidSideEngine.h"

#include <cstring>

namespace
{
using Coefficients = juce::dsp::IIR::ArrayCoefficients<float>;

bool bandIsOn (float frequency) noexcept   { return frequency > MidSideEngine::bandOnAbove; }
} // namespace

float MidSideEngine::clampedFrequency (float frequency) const noexcept
{
    const auto f = frequency < minFrequency ? minFrequency
                                            : (frequency > maxFrequency ? maxFrequency : frequency);
    return juce::jmin (f, frequencyLimit);
}

void MidSideEngine::updateFilters()
{
    for (auto& chain : busChains)
        updateFilterGroup (chain.filters, chain.strip);
}

void MidSideEngine::updateFilterGroup (FilterGroup& group, const StripIndices& strip)
{
    const auto rate = (double) sampleRate;

    // Writes new values into the coefficient object the filter already holds,
    // without allocating, and only when one of the raw inputs has changed;
    // the filter's state is never touched.
    const auto refresh = [] (EqFilter& eq, std::array<float, 3> inputs, auto&& makeCoefficients)
    {
        if (eq.valid && std::memcmp (inputs.data(), eq.madeFrom.data(), sizeof (inputs)) == 0)
            return;

        *eq.filter.coefficients = makeCoefficients();
        eq.madeFrom = inputs;
        eq.valid = true;
    };

    std::array<float, 4> f, q, g;

    for (size_t band = 0; band < 4; ++band)
    {
        f[band] = snapshot.get (strip.freq[band]);
        q[band] = snapshot.get (strip.q[band]);
        g[band] = snapshot.get (strip.gain[band]);
    }

    const auto factor = [] (float decibels) { return juce::Decibels::decibelsToGain (decibels); };

    refresh (group[highPass1], { f[0], q[0], 0.0f }, [&] { return Coefficients::makeHighPass (rate, clampedFrequency (f[0]), q[0]); });
    refresh (group[lowShelf1], { f[0], q[0], g[0] }, [&] { return Coefficients::makeLowShelf (rate, clampedFrequency (f[0]), q[0], factor (g[0])); });
    refresh (group[peak2], { f[1], q[1], g[1] }, [&] { return Coefficients::makePeakFilter (rate, clampedFrequency (f[1]), q[1], factor (g[1])); });
    refresh (group[peak3], { f[2], q[2], g[2] }, [&] { return Coefficients::makePeakFilter (rate, clampedFrequency (f[2]), q[2], factor (g[2])); });
    refresh (group[lowPass4], { f[3], q[3], 0.0f }, [&] { return Coefficients::makeLowPass (rate, clampedFrequency (f[3]), q[3]); });
    refresh (group[highShelf4], { f[3], q[3], g[3] }, [&] { return Coefficients::makeHighShelf (rate, clampedFrequency (f[3]), q[3], factor (g[3])); });
}

float MidSideEngine::runEqualiser (FilterGroup& group, const StripIndices& strip, float x) noexcept
{
    if (bandIsOn (snapshot.get (strip.freq[0])))
        x = group[snapshot.get (strip.shelf1) > switchOnAbove ? lowShelf1 : highPass1].filter.processSample (x);

    if (bandIsOn (snapshot.get (strip.freq[1])))
        x = group[peak2].filter.processSample (x);

    if (bandIsOn (snapshot.get (strip.freq[2])))
        x = group[peak3].filter.processSample (x);

    if (bandIsOn (snapshot.get (strip.freq[3])))
        x = group[snapshot.get (strip.shelf4) > switchOnAbove ? highShelf4 : lowPass4].filter.processSample (x);

    // A biquad whose coefficients change at almost every sample can grow without
    // bound even though each coefficient set is stable; once that has happened
    // its state would stay at infinity or NaN for good, so the group starts over.
    if (! (std::abs (x) <= runawayLevel))
    {
        for (auto& eq : group)
            eq.filter.reset();

        x = 0.0f;
    }

    return x;
}
