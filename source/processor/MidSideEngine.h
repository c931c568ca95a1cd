#pragma once

#include "ParameterSnapshot.h"
#include "SaturationCurves4.h"
#include "VectorMath.h"

#include <juce_dsp/juce_dsp.h>

// Splits a block into mid and side, runs the mid strip and the two side strips
// through polarity, mute, level, pan, flips, equaliser, saturation and
// compressor, and decodes the three buses back into the block with the width
// term, in single precision.
//
// The work runs in sub-blocks of at most maxSubBlock samples, stage by stage,
// with the three buses side by side in the lanes of one Float4 (centre, left,
// right, and an idle lane). Parameter values are looked at once per sub-block,
// and only when the snapshot's change count has moved: a change that arrives
// with a block acts from its first sample, and one stored by another thread
// while a block runs acts from the next sub-block, at most maxSubBlock samples
// later, rather than at the very next sample. Coefficients, gains, presets and
// pan factors are derived only when their inputs change.
class MidSideEngine
{
public:
    MidSideEngine();
    ~MidSideEngine() = default;

    void prepare (const juce::dsp::ProcessSpec& spec);

    // Splits the block into its mid and side signals, kept for process().
    void encode (const juce::AudioBuffer<float>& block);
    // Runs the signals encode() kept and overwrites every channel of the block.
    void process (juce::AudioBuffer<float>& block);

    // encode() and process() in one pass, for at most maxSubBlock samples: reads
    // the input channels and writes the output channels, which may be the same.
    void processSubBlock (const float* const* input, float* const* output, int numChannels, int numSamples) noexcept;

    ParameterSnapshot& getSnapshot() noexcept               { return snapshot; }
    const ParameterSnapshot& getSnapshot() const noexcept   { return snapshot; }

    // The saturation colours; pure functions of the bus value and the drive.
    static float warmCurve (float x, float drive) noexcept;
    static float tubeCurve (float x, float drive) noexcept;
    static float tapeCurve (float x, float drive) noexcept;
    static float ampCurve (float x, float drive) noexcept;
    static float destroyCurve (float x, float drive) noexcept;
    static float saturate (float x, float distColor, float drive) noexcept;
    // The colour a DistColor entry selects: truncated toward zero, anything
    // outside the five colours (NaN too) selects Warm (0).
    static int colourIndex (float distColor) noexcept;

    struct CompressorPreset
    {
        float threshold, ratio, attack, release;
    };

    // The preset a CompressType entry selects; values outside the list select Soft.
    static int compressorPresetIndex (float compressType) noexcept;
    static const CompressorPreset& compressorPreset (float compressType) noexcept;
    static void applyCompressType (juce::dsp::Compressor<float>& compressor, float compressType);

    // The band frequency the filter factories receive for a raw frequency entry.
    float clampedFrequency (float frequency) const noexcept;

    static constexpr float bandOnAbove = 19.5f;
    static constexpr float switchOnAbove = 0.5f;
    static constexpr int maxSubBlock = 32;

    // Far above anything a stable filter or compressor reaches from a clipped
    // input (about +200 dB); beyond it, or at NaN, a stage has run away.
    static constexpr float runawayLevel = 1.0e10f;

    enum FilterSlot { highPass1, lowShelf1, peak2, peak3, lowPass4, highShelf4, numFilterSlots };
    static constexpr int noSlot = -1;   // a band that runs no filter

    // A dB value as a linear factor, recomputed only when the value changes.
    struct CachedGain
    {
        float get (float decibels) noexcept;

    private:
        float lastDecibels = std::numeric_limits<float>::quiet_NaN();
        float factor = 1.0f;
    };

private:
    using Float4 = VectorMath::Float4;

    static constexpr int numBuses = 3;   // in lane order: centre, left, right
    static constexpr int numBands = 4;

    // One equaliser filter's coefficients with the raw inputs they were made
    // from, so that they are only recomputed when an input changes.
    struct EqCoefficients
    {
        juce::dsp::IIR::Coefficients<float> values;
        std::array<float, 3> madeFrom {};
        bool valid = false;
    };

    using LaneValues = std::array<float, 4>;
    using ParameterValues = std::array<float, numParameters>;

    // One band of all buses: a transposed direct form II biquad per lane. A lane
    // whose band is off runs the identity (its own state parked elsewhere).
    struct LaneBiquad
    {
        alignas (16) LaneValues b0 { 1.0f, 1.0f, 1.0f, 1.0f };
        alignas (16) LaneValues b1 {}, b2 {}, a1 {}, a2 {}, s1 {}, s2 {};
    };

    // A LaneBiquad's values in registers while it runs.
    struct Biquad4
    {
        Float4 b0, b1, b2, a1, a2, s1, s2;

        static Biquad4 from (const LaneBiquad& f) noexcept
        {
            return { Float4::load (f.b0.data()), Float4::load (f.b1.data()), Float4::load (f.b2.data()),
                     Float4::load (f.a1.data()), Float4::load (f.a2.data()), Float4::load (f.s1.data()), Float4::load (f.s2.data()) };
        }

        void keepState (LaneBiquad& f) const noexcept
        {
            s1.store (f.s1.data());
            s2.store (f.s2.data());
        }
    };

    // What one bus takes from its strip beyond the equaliser.
    struct BusSettings
    {
        explicit BusSettings (const StripIndices& stripToUse) : strip (stripToUse) {}

        const StripIndices& strip;
        std::array<EqCoefficients, numFilterSlots> coefficients;
        // The state each filter keeps while another filter, or none, runs in its band.
        std::array<std::array<float, 2>, numFilterSlots> parkedState {};
        std::array<int, numBands> liveSlot { noSlot, noSlot, noSlot, noSlot };
        CachedGain drive, compressGain;
        float distColor = 0.0f;
        int colour = 0;
        int preset = -1;
    };

    // The derived values of the strips and buses ahead of the equaliser.
    struct Mixing
    {
        std::array<CachedGain, 3> volGains;       // the strips': left, mid, right
        std::array<float, 3> stripFactor {};      // polarity, mute and level in one factor
        std::array<float, 3> toLeft {}, toRight {}, toCentre {};
        int flips = 0;                            // bit 0: left flip on, bit 1: right flip on
        float widthFactor = 0.0f;
    };

    // All bits set in each lane that is beyond the runaway level or not a number.
    static Float4 runawayMask (Float4 x) noexcept   { return ~(VectorMath::abs (x) <= Float4 (runawayLevel)); }

    void refreshIfChanged() noexcept;
    void refreshMixing (const ParameterValues& values) noexcept;
    // Makes the bands in bandMask (bit b for band b) of one lane again.
    void refreshEqualiser (int lane, const ParameterValues& values, int bandMask) noexcept;
    void refreshRunningBands() noexcept;
    void refreshSaturation (int lane, const ParameterValues& values) noexcept;
    void refreshColours() noexcept;
    void refreshCompressor (int lane, const ParameterValues& values) noexcept;
    void setCompressorLane (int lane, int presetIndex) noexcept;
    void resetState() noexcept;

    void mixStrips (const float* mid, const float* side, int numSamples) noexcept;
    void runEqualiser (int numSamples) noexcept;
    template <int numStages> void runBiquads (int numSamples) noexcept;
    int runBandOverSubBlock (LaneBiquad& band, int numSamples, bool last) noexcept;
    void runawayFilters (int laneMask) noexcept;
    void runSaturation (int numSamples) noexcept;
    void runCompressors (int numSamples) noexcept;
    template <bool guarded> int compressFrames (int start, int numSamples) noexcept;
    void decode (float* const* output, int numChannels, int numSamples) noexcept;
    void runSubBlock (const float* mid, const float* side, float* const* output, int numChannels, int numSamples) noexcept;

    float sampleRate = 44100.0f;
    double preciseSampleRate = 44100.0;
    std::vector<float> midBuffer, sideBuffer;
    float minFrequency = 20.0f;
    float maxFrequency = 12000.0f;
    float delaySeconds = 0.008f;
    float frequencyLimit = 12000.0f;
    ParameterSnapshot snapshot;
    ParameterSnapshot::ChangeCount seenChanges = 0;
    bool settingsValid = false;
    ParameterValues appliedValues {};   // the values the derived settings were made from

    Mixing mixing;
    std::array<BusSettings, numBuses> buses { { BusSettings { StripIndex::mid }, BusSettings { StripIndex::left },
                                                BusSettings { StripIndex::right } } };

    // The equaliser bands that run in at least one lane, in band order.
    std::array<LaneBiquad, numBands> bands;
    std::array<int, numBands> runningBands {};
    int numRunningBands = 0;

    // Saturation: which lanes carry which colour, and the one colour all bus
    // lanes share (-1 when they differ).
    SaturationCurves4::ColourLanes colourLanes { VectorMath::Float4 (0.0f) };
    int sharedColour = 0;
    alignas (16) LaneValues driveLanes { 1.0f, 1.0f, 1.0f, 1.0f };

    // Compressors: a peak envelope follower and gain computer per lane, with the
    // framework compressor's coefficient formulas.
    alignas (16) LaneValues compressGainLanes { 1.0f, 1.0f, 1.0f, 1.0f }, thresholdLanes { 1.0f, 1.0f, 1.0f, 1.0f },
                            thresholdInverseLanes { 1.0f, 1.0f, 1.0f, 1.0f }, ratioExponentLanes {},
                            attackLanes {}, releaseLanes {};
    Float4 envelope { 0.0f };

    // The width delay: the processed centre, read back linearly interpolated.
    std::vector<float> delayRing;
    int delayMask = 0, delayWrite = 0, delayWhole = 0;
    float delayFraction = 0.0f;

    // One sub-block's signals.
    alignas (16) std::array<std::array<float, 4>, maxSubBlock> busSamples {};
    alignas (16) std::array<std::array<float, 4>, maxSubBlock> savedSamples {};
    alignas (16) std::array<float, maxSubBlock> encodedMid {}, encodedSide {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidSideEngine)
};
