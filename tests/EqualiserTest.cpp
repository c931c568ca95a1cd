/*
 * Checks each bus's four-band equaliser against juce::dsp::IIR filters built from the same
 * frequency, Q and gain. A case is a list of segments. Each segment writes one strip's band
 * settings, runs fresh noise through the engine's bus, and sends the same noise through the
 * reference filters named in its runs, in order, then through BusTail and decodedBus. The
 * reference filters live for the whole case, one per FilterSlot, so a slot that is left out or
 * retuned keeps its state, and the comparison requires the engine to do the same. Further tests
 * cover 0 dB peaks, bands belonging to the bus, and stability at low sample rates.
 */
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

using namespace engine_test;

namespace
{
using Coefficients = juce::dsp::IIR::Coefficients<float>;
using Slot = MidSideEngine::FilterSlot;

struct Band
{
    float freq, q, gain;
};

// 19 Hz is below the 19.5 Hz threshold the cases show, so a band set to this value does not run.
constexpr Band off { 19.0f, 0.7f, 0.0f };

struct Equaliser
{
    // The default has all bands off and both shelf switches at 0, so band 1 would be a high-pass
    // and band 4 a low-pass once switched on.
    std::array<Band, 4> bands { off, off, off, off };
    float shelf1 = 0.0f, shelf4 = 0.0f;
};

// One filter expected to run, with the values its coefficients come from.
struct Run
{
    Slot slot;
    // gain stays 0 for high-pass and low-pass runs, because coefficientsFor does not pass a gain
    // for those slots.
    float freq, q, gain = 0.0f;
};

struct Segment
{
    Equaliser eq;
    std::vector<Run> runs;
};

struct EqualiserCase
{
    const char* name;
    std::vector<Segment> segments;
};

// Band 1 is a high-pass unless shelf1 is above 0.5, when it becomes a low shelf; band 4 is a
// low-pass or a high shelf in the same way; bands 2 and 3 are always peaks. Frequencies between
// 19.51 and 20 run at 20 Hz and those above 12000 run at 12 kHz, e.g. 20000 becomes 12000.
const EqualiserCase equaliserCases[] {
    { "all bands off", { { {}, {} } } },
    { "band 1 high-pass ignores its gain", { { { { Band { 250, 0.7f, 12 }, off, off, off }, 0, 0 }, { { Slot::highPass1, 250, 0.7f } } } } },
    { "band 1 low shelf", { { { { Band { 250, 1.3f, 9 }, off, off, off }, 1, 0 }, { { Slot::lowShelf1, 250, 1.3f, 9 } } } } },
    { "band 2 peak", { { { { off, Band { 1000, 2.5f, -8 }, off, off } }, { { Slot::peak2, 1000, 2.5f, -8 } } } } },
    { "band 3 peak", { { { { off, off, Band { 2500, 6, 12 }, off } }, { { Slot::peak3, 2500, 6, 12 } } } } },
    { "band 4 low-pass ignores its gain", { { { { off, off, off, Band { 3000, 0.9f, -12 } }, 0, 0 }, { { Slot::lowPass4, 3000, 0.9f } } } } },
    { "band 4 high shelf", { { { { off, off, off, Band { 3000, 0.9f, -9 } }, 0, 1 }, { { Slot::highShelf4, 3000, 0.9f, -9 } } } } },
    { "four bands in order", { { { { Band { 80, 0.7f, 3 }, Band { 400, 1.5f, 6 }, Band { 2500, 3, -6 }, Band { 8000, 0.7f, 4 } }, 0, 1 },
                                 { { Slot::highPass1, 80, 0.7f }, { Slot::peak2, 400, 1.5f, 6 }, { Slot::peak3, 2500, 3, -6 }, { Slot::highShelf4, 8000, 0.7f, 4 } } } } },
    { "low shelf and low-pass", { { { { Band { 120, 0.7f, 5 }, off, off, Band { 9000, 0.7f, 5 } }, 1, 0 },
                                    { { Slot::lowShelf1, 120, 0.7f, 5 }, { Slot::lowPass4, 9000, 0.7f } } } } },
    { "19 is off and 20 runs at 20 Hz", { { { { off, Band { 20, 1, 6 }, off, off } }, { { Slot::peak2, 20, 1, 6 } } } } },
    { "19.5 is off and 19.51 runs at 20 Hz", { { { { Band { 19.51f, 0.7f, 0 }, off, Band { 19.5f, 2, 12 }, off } }, { { Slot::highPass1, 20, 0.7f } } } } },
    { "above 12000 runs at 12 kHz", { { { { off, off, Band { 12001, 4, 6 }, Band { 20000, 0.7f, 0 } } },
                                        { { Slot::peak3, 12000, 4, 6 }, { Slot::lowPass4, 12000, 0.7f } } } } },
    { "extreme Q and gain", { { { { off, Band { 1000, 0.1f, -24 }, Band { 6000, 18, 24 }, off } },
                                { { Slot::peak2, 1000, 0.1f, -24 }, { Slot::peak3, 6000, 18, 24 } } } } },
    { "a band turned off and on resumes its state",
      { { { { off, Band { 1000, 2, 9 }, off, off } }, { { Slot::peak2, 1000, 2, 9 } } },
        { {}, {} },
        { { { off, Band { 1000, 2, 9 }, off, off } }, { { Slot::peak2, 1000, 2, 9 } } } } },
    { "band 1 switches between its filters, each with its own state",
      { { { { Band { 300, 0.8f, 6 }, off, off, off }, 0, 0 }, { { Slot::highPass1, 300, 0.8f } } },
        { { { Band { 300, 0.8f, 6 }, off, off, off }, 1, 0 }, { { Slot::lowShelf1, 300, 0.8f, 6 } } },
        { { { Band { 300, 0.8f, -3 }, off, off, off }, 0, 0 }, { { Slot::highPass1, 300, 0.8f } } },
        { { { Band { 300, 0.8f, 6 }, off, off, off }, 1, 0 }, { { Slot::lowShelf1, 300, 0.8f, 6 } } },
        { { { Band { 300, 0.8f, 10 }, off, off, off }, 1, 0 }, { { Slot::lowShelf1, 300, 0.8f, 10 } } },
        { { { Band { 300, 3, 10 }, off, off, off }, 0, 0 }, { { Slot::highPass1, 300, 3 } } } } },
    { "a shelf switch at exactly 0.5 is off", { { { { Band { 300, 0.8f, 6 }, off, off, Band { 3000, 0.9f, -6 } }, 0.5f, 0.5f },
                                                  { { Slot::highPass1, 300, 0.8f }, { Slot::lowPass4, 3000, 0.9f } } } } },
    { "band 4 switches between its filters, each with its own state",
      { { { { off, off, off, Band { 2000, 1.2f, -6 } }, 0, 0 }, { { Slot::lowPass4, 2000, 1.2f } } },
        { { { off, off, off, Band { 2000, 1.2f, -6 } }, 0, 1 }, { { Slot::highShelf4, 2000, 1.2f, -6 } } },
        { { { off, off, off, Band { 2000, 1.2f, -6 } }, 0, 0 }, { { Slot::lowPass4, 2000, 1.2f } } } } },
    { "new coefficients keep the state",
      { { { { off, Band { 800, 1, 12 }, off, off } }, { { Slot::peak2, 800, 1, 12 } } },
        { { { off, Band { 3000, 4, -6 }, off, off } }, { { Slot::peak2, 3000, 4, -6 } } },
        { { { off, Band { 3000, 0.5f, -6 }, off, off } }, { { Slot::peak2, 3000, 0.5f, -6 } } } } },
    { "band 1 off while band 2 runs on",
      { { { { Band { 150, 0.7f, 0 }, Band { 600, 2, 6 }, off, off } }, { { Slot::highPass1, 150, 0.7f }, { Slot::peak2, 600, 2, 6 } } },
        { { { off, Band { 600, 2, 6 }, off, off } }, { { Slot::peak2, 600, 2, 6 } } },
        { { { Band { 150, 0.7f, 0 }, Band { 600, 2, 6 }, off, off } }, { { Slot::highPass1, 150, 0.7f }, { Slot::peak2, 600, 2, 6 } } } } },
};

// Writes all 14 values, both shelf switches and frequency, Q and gain for each of the four bands,
// so each segment fully replaces the strip's equaliser.
std::vector<Setting> settingsFor (const StripIndices& strip, const Equaliser& eq)
{
    std::vector<Setting> settings { { strip.shelf1, eq.shelf1 }, { strip.shelf4, eq.shelf4 } };

    for (size_t band = 0; band < 4; ++band)
    {
        settings.push_back ({ strip.freq[band], eq.bands[band].freq });
        settings.push_back ({ strip.q[band], eq.bands[band].q });
        settings.push_back ({ strip.gain[band], eq.bands[band].gain });
    }

    return settings;
}

Coefficients::Ptr coefficientsFor (const Run& run, double sampleRate)
{
    // At 24 kHz and below band frequencies stay under 0.45 of the rate, so that
    // the coefficients stay stable.
    const auto f = sampleRate > 24000.0 ? run.freq : juce::jmin (run.freq, 0.45f * (float) sampleRate);
    const auto gain = dbToGain (run.gain);

    // peak2, peak3 and numFilterSlots leave the switch and get a peak filter below.
    switch (run.slot)
    {
        case Slot::highPass1:  return Coefficients::makeHighPass (sampleRate, f, run.q);
        case Slot::lowShelf1:  return Coefficients::makeLowShelf (sampleRate, f, run.q, gain);
        case Slot::lowPass4:   return Coefficients::makeLowPass (sampleRate, f, run.q);
        case Slot::highShelf4: return Coefficients::makeHighShelf (sampleRate, f, run.q, gain);
        case Slot::peak2:
        case Slot::peak3:
        case Slot::numFilterSlots: break;
    }

    return Coefficients::makePeakFilter (sampleRate, f, run.q, gain);
}

struct BusAndRate
{
    Bus bus;
    double sampleRate;
};

class EqualiserBands : public testing::TestWithParam<BusAndRate>
{
};

// Each segment is run through the engine with its settings and through the
// framework's filters, one per slot, which keep their states across segments.
TEST_P (EqualiserBands, FollowTheFrameworksFilters)
{
    const auto [bus, sampleRate] = GetParam();
    const auto spec = makeSpec (sampleRate);
    constexpr int segmentLength = 1500;

    for (const auto& c : equaliserCases)
    {
        SCOPED_TRACE (c.name);
        MidSideEngine engine;
        prepareWithDefaults (engine, spec);
        // One filter per slot is created once per case, so each keeps its state through segments
        // where its slot is not run.
        std::array<juce::dsp::IIR::Filter<float>, Slot::numFilterSlots> filters;
        BusTail tail (spec);
        std::vector<float> expected, actual;
        // The seed rises by one per segment, so every segment gets different noise.
        std::uint32_t seed = 100;

        for (const auto& segment : c.segments)
        {
            const auto u = noise (segmentLength, 0.1f, seed++);
            write (engine, settingsFor (stripOf (bus), segment.eq));
            // Blocks of 256 and 100 samples make segment and block boundaries fall apart.
            const auto observed = runBus (engine, bus, u, { 256, 100 });
            actual.insert (actual.end(), observed.begin(), observed.end());

            for (const auto& r : segment.runs)
                *filters[(size_t) r.slot].coefficients = *coefficientsFor (r, sampleRate);

            for (auto x : u)
            {
                for (const auto& r : segment.runs)
                    x = filters[(size_t) r.slot].processSample (x);

                // The same BusTail continues across segments, like the engine's later stages.
                expected.push_back (decodedBus (bus, tail.process (x)));
            }
        }

        EXPECT_TRUE (sameSamples (expected, actual));
    }
}

// The rates straddle the 24 kHz clamp (25000 vs 24000) and go down to 8 kHz; each instance is
// named by bus and integer rate, e.g. the bus name followed by "_48000Hz".
INSTANTIATE_TEST_SUITE_P (BusesAndRates, EqualiserBands,
                          testing::Values (BusAndRate { Bus::centre, 48000.0 }, BusAndRate { Bus::left, 48000.0 },
                                           BusAndRate { Bus::right, 48000.0 }, BusAndRate { Bus::centre, 44100.0 },
                                           BusAndRate { Bus::right, 96000.0 }, BusAndRate { Bus::centre, 25000.0 },
                                           BusAndRate { Bus::left, 24000.0 },
                                           BusAndRate { Bus::centre, 22050.0 }, BusAndRate { Bus::right, 8000.0 }),
                          [] (const testing::TestParamInfo<BusAndRate>& p)
                          { return busName (p.param.bus) + "_" + std::to_string ((int) p.param.sampleRate) + "Hz"; });

// A peak filter at 0 dB leaves the signal as it is (to rounding).
TEST (EqualiserPeaks, ZeroDecibelsPassesTheSignal)
{
    const auto spec = makeSpec (48000.0);
    const auto u = noise (3000, 0.1f, 120u);
    MidSideEngine flat, peaks;
    prepareWithDefaults (flat, spec);
    prepareWithDefaults (peaks, spec);
    // Both peaks are set to 0 dB, so the result should match an engine with every band off.
    write (peaks, settingsFor (StripIndex::mid, { { off, Band { 1000, 2, 0 }, Band { 5000, 8, 0 }, off } }));

    const auto expected = runBus (flat, Bus::centre, u), actual = runBus (peaks, Bus::centre, u);

    // A 1e-6 tolerance absorbs rounding from the filters running at unity gain.
    for (size_t i = 0; i < u.size(); ++i)
        ASSERT_NEAR (actual[i], expected[i], 1.0e-6f) << "sample " << i;
}

// The bands belong to the bus: the mid strip panned fully left is shaped by the
// left strip's bands, not by its own.
TEST (EqualiserBands, BelongToTheBusNotTheStrip)
{
    const auto spec = makeSpec (48000.0);
    const auto u = noise (3000, 0.1f, 130u);
    MidSideEngine engine;
    prepareWithDefaults (engine, spec);
    // Mid pan -100 moves the mid strip into leftBus, as the routing cases in the engine test show.
    write (engine, { { ParameterIndex::midPan, -100 } });
    // A 200 Hz low-pass on the mid strip's band 4 would visibly cut the noise if it were applied.
    write (engine, settingsFor (StripIndex::mid, { { off, off, off, Band { 200, 0.7f, 0 } } }));
    write (engine, settingsFor (StripIndex::left, { { Band { 2000, 0.7f, 0 }, off, off, off } }));
    const auto actual = runBus (engine, Bus::centre, u);

    // The model applies only the left strip's 2 kHz high-pass and decodes as leftBus.
    juce::dsp::IIR::Filter<float> highPass (Coefficients::makeHighPass (48000.0, 2000.0f, 0.7f));
    BusTail tail (spec);
    std::vector<float> expected;
    for (auto x : u)
        expected.push_back (decodedBus (Bus::left, tail.process (highPass.processSample (x))));

    EXPECT_TRUE (sameSamples (expected, actual));
}

// At 24 kHz and below every band asked for 20 kHz with the highest Q and gain
// still gives a stable, finite output.
TEST (EqualiserLowRates, HighestBandsStayStable)
{
    for (double sampleRate : { 8000.0, 22050.0, 24000.0 })
    {
        for (float shelf : { 0.0f, 1.0f })
        {
            SCOPED_TRACE (std::to_string (sampleRate) + " Hz, shelves " + std::to_string (shelf));
            MidSideEngine engine;
            prepareWithDefaults (engine, makeSpec (sampleRate));

            for (const auto* strip : { &StripIndex::mid, &StripIndex::left, &StripIndex::right })
            {
                Equaliser eq;
                // Every band asks for 20 kHz with Q 18 and +24 dB, the most demanding values,
                // which are clamped to 0.45 of the rate at these rates.
                eq.bands.fill (Band { 20000, 18, 24 });
                eq.shelf1 = eq.shelf4 = shelf;
                write (engine, settingsFor (*strip, eq));
                write (engine, { { strip->distColor, 2 } });
            }

            // One second of audio at each rate gives an unstable filter time to grow.
            const auto numSamples = (int) sampleRate;
            const auto output = run (engine, makeBuffer ({ noise (numSamples, 0.5f, 140u), noise (numSamples, 0.5f, 141u) }));

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < numSamples; ++i)
                    ASSERT_LT (std::abs (output.getSample (ch, i)), 1000.0f) << "channel " << ch << ", sample " << i;
        }
    }
}
} // namespace
