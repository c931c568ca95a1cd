#include "BenchmarkSupport.h"

#include "processor/SaturationCurves4.h"

// The floor under the heavy setting: per stereo frame only the work no
// implementation of the plug-in can avoid (twelve running biquads, three Tape
// curves, three compressors, the width delay and four clipper calls), with
// coefficients, drive and presets fixed up front.
namespace
{
using namespace bench;
using Filter = juce::dsp::IIR::Filter<float>;
using Coefficients = juce::dsp::IIR::Coefficients<float>;

// Per-frame inputs of every kernel, recorded from one pass of the chain over
// the test signal, so that a kernel timed alone sees the values it sees in the chain.
struct Trace
{
    std::vector<std::array<float, 4>> clipper;
    std::vector<std::array<float, 3>> equaliser, saturation, compressor;
    std::vector<float> delay;
};

class KernelChain
{
public:
    KernelChain()
    {
        const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels };
        const auto factor = [] (float decibels) { return juce::Decibels::decibelsToGain (decibels); };

        for (size_t k = 0; k < filters.size(); ++k)
        {
            const auto& bands = heavyBands()[k];
            filters[k][0].coefficients = Coefficients::makeLowShelf (sampleRate, bands[0].frequency, bands[0].q, factor (bands[0].gain));
            filters[k][1].coefficients = Coefficients::makePeakFilter (sampleRate, bands[1].frequency, bands[1].q, factor (bands[1].gain));
            filters[k][2].coefficients = Coefficients::makePeakFilter (sampleRate, bands[2].frequency, bands[2].q, factor (bands[2].gain));
            filters[k][3].coefficients = Coefficients::makeHighShelf (sampleRate, bands[3].frequency, bands[3].q, factor (bands[3].gain));

            for (auto& filter : filters[k])
                filter.reset();

            compressors[k].prepare (spec);
            MidSideEngine::applyCompressType (compressors[k], heavyValue (strips[k]->compressType));
            drive[k] = juce::Decibels::decibelsToGain (heavyValue (strips[k]->distGain));
            compressGain[k] = juce::Decibels::decibelsToGain (heavyValue (strips[k]->compressGain));
        }

        delayLine.prepare (spec);
        delayLine.setMaximumDelayInSamples ((int) sampleRate);
        delayLine.setDelay (0.008f * (float) sampleRate);
    }

    static float clip (float v) noexcept   { return QBPlauvixAudioProcessor::softClip (v); }

    float equalise (size_t bus, float x) noexcept
    {
        for (auto& filter : filters[bus])
            x = filter.processSample (x);

        return x;
    }

    float saturate (size_t bus, float x) const noexcept   { return MidSideEngine::tapeCurve (x, drive[bus]); }
    float compress (size_t bus, float x) noexcept         { return compressors[bus].processSample (0, compressGain[bus] * x); }

    float delay (float x) noexcept
    {
        delayLine.pushSample (0, x);
        return delayLine.popSample (0);
    }

    struct StereoFrame
    {
        float left, right;
    };

    // One frame through the whole chain. Besides the kernels only the encode and
    // decode sums run, which carry the values from one kernel to the next.
    template <bool record>
    StereoFrame processFrame (float inLeft, float inRight, Trace* trace = nullptr, size_t frame = 0) noexcept
    {
        const auto l = clip (inLeft);
        const auto r = clip (inRight);
        const auto mid = (l * 0.5f + r * 0.5f) * 0.5f;
        const auto side = (l * 0.5f - r * 0.5f) * 0.5f;
        // Default pans: the left bus carries the left strip, the right bus the
        // right strip, and both side strips carry S.
        std::array<float, 3> eqIn { side, mid, side }, tapeIn, compIn, out;

        for (size_t k = 0; k < 3; ++k)
            tapeIn[k] = equalise (k, eqIn[k]);

        for (size_t k = 0; k < 3; ++k)
            compIn[k] = saturate (k, tapeIn[k]);

        for (size_t k = 0; k < 3; ++k)
            out[k] = compress (k, compIn[k]);

        const auto w = width * delay (out[1]);
        const auto outLeft = decodeGain * ((out[0] + out[1]) + w);
        const auto outRight = decodeGain * ((out[1] - out[2]) - w);

        if constexpr (record)
        {
            trace->clipper[frame] = { inLeft, inRight, outLeft, outRight };
            trace->equaliser[frame] = eqIn;
            trace->saturation[frame] = tapeIn;
            trace->compressor[frame] = compIn;
            trace->delay[frame] = out[1];
        }

        return { clip (outLeft), clip (outRight) };
    }

    static const Trace& trace()
    {
        static const Trace recorded = []
        {
            Trace t;
            const auto frames = (size_t) TestSignal::numFrames;
            t.clipper.resize (frames);
            t.equaliser.resize (frames);
            t.saturation.resize (frames);
            t.compressor.resize (frames);
            t.delay.resize (frames);

            KernelChain chain;
            const auto& signal = TestSignal::get();

            for (size_t i = 0; i < frames; ++i)
                chain.processFrame<true> (signal.channel (0)[i], signal.channel (1)[i], &t, i);

            return t;
        }();

        return recorded;
    }

private:
    std::array<std::array<Filter, 4>, 3> filters;
    std::array<juce::dsp::Compressor<float>, 3> compressors;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> delayLine;
    std::array<float, 3> drive {}, compressGain {};  // per bus, from the strips' heavy settings
    const float decodeGain = std::pow (10.0f, 0.3f);
    const float width = 0.0f;
};

void Kernel_Sum (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    KernelChain chain;
    const auto& signal = TestSignal::get();
    int block = 0;

    for (auto _ : state)
    {
        const auto* left = signal.block (0, block);
        const auto* right = signal.block (1, block);

        for (int i = 0; i < blockSize; ++i)
        {
            const auto out = chain.processFrame<false> (left[i], right[i]);
            benchmark::DoNotOptimize (out.left);
            benchmark::DoNotOptimize (out.right);
        }

        block = (block + 1) % TestSignal::numBlocks;
    }

    countFrames (state, blockSize);
}

// Times one kernel alone on its recorded inputs, block by block.
template <typename Frame>
void runOnTrace (benchmark::State& state, Frame&& frame)
{
    juce::ScopedNoDenormals noDenormals;
    size_t start = 0;

    for (auto _ : state)
    {
        for (size_t i = start; i < start + (size_t) blockSize; ++i)
            frame (i);

        start = (start + (size_t) blockSize) % (size_t) TestSignal::numFrames;
    }

    countFrames (state, blockSize);
}

// Times a kernel that runs once per bus, on each bus's recorded inputs.
template <typename Kernel>
void runPerBus (benchmark::State& state, const std::vector<std::array<float, 3>>& inputs, Kernel&& kernel)
{
    runOnTrace (state, [&] (size_t i)
    {
        for (size_t k = 0; k < 3; ++k)
            benchmark::DoNotOptimize (kernel (k, inputs[i][k]));
    });
}

void Kernel_Part_Biquads (benchmark::State& state)
{
    KernelChain chain;
    runPerBus (state, KernelChain::trace().equaliser, [&] (size_t k, float x) { return chain.equalise (k, x); });
}

void Kernel_Part_TapeCurves (benchmark::State& state)
{
    KernelChain chain;
    runPerBus (state, KernelChain::trace().saturation, [&] (size_t k, float x) { return chain.saturate (k, x); });
}

void Kernel_Part_Compressors (benchmark::State& state)
{
    KernelChain chain;
    runPerBus (state, KernelChain::trace().compressor, [&] (size_t k, float x) { return chain.compress (k, x); });
}

void Kernel_Part_Delay (benchmark::State& state)
{
    KernelChain chain;
    const auto& inputs = KernelChain::trace().delay;
    runOnTrace (state, [&] (size_t i) { benchmark::DoNotOptimize (chain.delay (inputs[i])); });
}

void Kernel_Part_Clippers (benchmark::State& state)
{
    const auto& inputs = KernelChain::trace().clipper;
    runOnTrace (state, [&] (size_t i)
    {
        for (auto v : inputs[i])
            benchmark::DoNotOptimize (KernelChain::clip (v));
    });
}
// The five colours on the three buses' recorded inputs at the mid strip's heavy
// drive: three scalar calls per frame against one four-lane call.
using ScalarCurve = float (*) (float, float) noexcept;
const ScalarCurve scalarCurves[] { MidSideEngine::warmCurve, MidSideEngine::tubeCurve, MidSideEngine::tapeCurve,
                                   MidSideEngine::ampCurve, MidSideEngine::destroyCurve };
const char* const colourNames[] { "Warm", "Tube", "Tape", "Amp", "Destroy" };
// Read on first use rather than at start-up: the parameter names it looks up
// are static objects of another translation unit.
float heavyDrive()
{
    static const float drive = juce::Decibels::decibelsToGain (heavyValue (StripIndex::mid.distGain));
    return drive;
}

void Kernel_Curves_Scalar (benchmark::State& state)
{
    const auto curve = scalarCurves[state.range (0)];
    state.SetLabel (colourNames[state.range (0)]);
    runPerBus (state, KernelChain::trace().saturation, [&] (size_t, float x) { return curve (x, heavyDrive()); });
}

void Kernel_Curves_FourLanes (benchmark::State& state)
{
    const auto curve = SaturationCurves4::curves[state.range (0)];
    state.SetLabel (colourNames[state.range (0)]);
    const auto& inputs = KernelChain::trace().saturation;
    runOnTrace (state, [&] (size_t i)
    {
        const auto out = curve (VectorMath::Float4 (inputs[i][0], inputs[i][1], inputs[i][2], 0.0f), heavyDrive());
        benchmark::DoNotOptimize (out.v);
    });
}

// Lanes of different colours (Tape, Warm, Destroy) through the dispatch.
void Kernel_Curves_FourLanesMixed (benchmark::State& state)
{
    const SaturationCurves4::ColourLanes lanes (VectorMath::Float4 (2.0f, 0.0f, 4.0f, 0.0f));
    const auto& inputs = KernelChain::trace().saturation;
    runOnTrace (state, [&] (size_t i)
    {
        const auto out = SaturationCurves4::saturate4 (VectorMath::Float4 (inputs[i][0], inputs[i][1], inputs[i][2], 0.0f),
                                                       heavyDrive(), lanes);
        benchmark::DoNotOptimize (out.v);
    });
}
} // namespace

BENCHMARK (Kernel_Curves_Scalar)->DenseRange (0, 4);
BENCHMARK (Kernel_Curves_FourLanes)->DenseRange (0, 4);
BENCHMARK (Kernel_Curves_FourLanesMixed);
BENCHMARK (Kernel_Sum);
BENCHMARK (Kernel_Part_Biquads);
BENCHMARK (Kernel_Part_TapeCurves);
BENCHMARK (Kernel_Part_Compressors);
BENCHMARK (Kernel_Part_Delay);
BENCHMARK (Kernel_Part_Clippers);
