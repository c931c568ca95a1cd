// Restoring the costliest shapes of state blob at 1 MB, with the ratios to the
// same shape at 256 kB and to an ordinary 1 MB blob. All three restores run in
// every iteration, interleaved, so the ratios come from one run on the same
// load: restore time grows in proportion to the blob for every shape.

#include "BenchmarkSupport.h"
#include "support/CostlyStateShapes.h"

#include <chrono>

namespace
{
constexpr size_t megabyte = 1000000;
constexpr size_t quarter = 256 * 1000;

// Each timed restore starts from a processor holding a small tree, so that it
// does not also pay for freeing the large tree of the restore before it.
double secondsToRestore (QBPlauvixAudioProcessor& processor, const juce::MemoryBlock& blob)
{
    static const auto small = stateblobs::makeRawBlob ("<PARAMETERS/>");
    processor.setStateInformation (small.getData(), (int) small.getSize());

    const auto start = std::chrono::steady_clock::now();
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

void restoreShape (benchmark::State& state, const costlyshapes::Shape& large, const costlyshapes::Shape& small,
                   const costlyshapes::Shape& ordinary)
{
    QBPlauvixAudioProcessor processor;
    double largeSeconds = 0, smallSeconds = 0, ordinarySeconds = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        const auto seconds = secondsToRestore (processor, large.blob);
        largeSeconds += seconds;
        smallSeconds += secondsToRestore (processor, small.blob);
        ordinarySeconds += secondsToRestore (processor, ordinary.blob);
        state.ResumeTiming();
        state.SetIterationTime (seconds);
    }

    state.counters["x_256kB"] = largeSeconds / smallSeconds;
    state.counters["x_ordinary_1MB"] = largeSeconds / ordinarySeconds;
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) large.blob.getSize());
}

const bool registered = []
{
    static const auto large = costlyshapes::worst (megabyte);
    static const auto small = costlyshapes::worst (quarter);
    static const auto ordinary = costlyshapes::ordinary (megabyte);

    for (size_t i = 0; i < large.size(); ++i)
        benchmark::RegisterBenchmark (("StateRestore_1MB/" + large[i].name).c_str(), restoreShape, large[i], small[i], ordinary)
            ->Unit (benchmark::kMillisecond)->UseManualTime();

    benchmark::RegisterBenchmark ("StateRestore_1MB/ordinary elements", restoreShape, ordinary, costlyshapes::ordinary (quarter), ordinary)
        ->Unit (benchmark::kMillisecond)->UseManualTime();
    return true;
}();
} // namespace
