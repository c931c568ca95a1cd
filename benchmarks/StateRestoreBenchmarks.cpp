// Restoring the costliest shapes of state blob:
//  - each at 1 MB, with the ratios to the same shape at 256 kB and to an
//    ordinary 1 MB blob. The three restores run in turn in every iteration, so
//    the ratios come from one run on the same load: restore time grows in
//    proportion to the blob for every shape. A fixed number of iterations
//    bounds each case, however fast its own restore is next to the ordinary
//    blob's;
//  - 1,000 different blobs of the shapes that bring the most names, one after
//    another with no message loop running, with the ratios of the restores
//    to the first: names of blobs gone by must not make later restores
//    dearer.
// Restores are timed on the thread's own clock, which other work on a busy
// machine advances less than the wall clock.

#include "BenchmarkSupport.h"
#include "support/CostlyStateShapes.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace
{
constexpr size_t megabyte = 1000000;
constexpr size_t quarter = 256 * 1000;
constexpr int iterationsPerShape = 8;

// Each timed restore starts from a processor holding a small tree, so that it
// does not also pay for freeing the large tree of the restore before it.
double secondsToRestore (QBPlauvixAudioProcessor& processor, const juce::MemoryBlock& blob)
{
    static const auto small = stateblobs::makeRawBlob ("<PARAMETERS/>");
    processor.setStateInformation (small.getData(), (int) small.getSize());

    const auto start = bench::threadSeconds();
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    return bench::threadSeconds() - start;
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

constexpr int blobsInARow = 1000, roundsInARow = 3;
constexpr size_t sizeInARow = 48 * 1000;

// Restores the shape's blobs 1 to 1,000 one after another, then 1,001 to
// 2,000 and 2,001 to 3,000 (blob 0 warms the caches first). Each position in
// the row keeps its fastest restore of the three rounds, for a busy machine
// slows single restores at random by several times: what is left is what the
// restores themselves cost at that point of the row.
void restoreInARow (benchmark::State& state, size_t shapeIndex)
{
    QBPlauvixAudioProcessor processor;
    const auto warmUp = costlyshapes::namedAfresh (sizeInARow, 0)[shapeIndex].blob;
    processor.setStateInformation (warmUp.getData(), (int) warmUp.getSize());

    std::vector<double> fastest ((size_t) blobsInARow, std::numeric_limits<double>::max());

    for (auto _ : state)
    {
        double seconds = 0;

        for (int round = 0; round < roundsInARow; ++round)
        {
            std::vector<juce::MemoryBlock> blobs;

            for (int i = 0; i < blobsInARow; ++i)
                blobs.push_back (costlyshapes::namedAfresh (sizeInARow, 1 + round * blobsInARow + i)[shapeIndex].blob);

            for (size_t i = 0; i < blobs.size(); ++i)
            {
                const auto start = bench::threadSeconds();
                processor.setStateInformation (blobs[i].getData(), (int) blobs[i].getSize());
                const auto restore = bench::threadSeconds() - start;
                fastest[i] = std::min (fastest[i], restore);
                seconds += restore;
            }
        }

        state.SetIterationTime (seconds / roundsInARow);
    }

    const auto first = fastest.front();
    const auto last100 = std::accumulate (fastest.end() - 100, fastest.end(), 0.0) / 100.0;
    auto sorted = fastest;
    std::sort (sorted.begin(), sorted.end());

    state.counters["first_ms"] = 1000.0 * first;
    state.counters["x_first_median"] = sorted[sorted.size() / 2] / first;
    state.counters["x_first_last100"] = last100 / first;
    state.counters["x_first_slowest"] = sorted.back() / first;
    state.SetItemsProcessed ((int64_t) state.iterations() * blobsInARow);
}

const bool registered = []
{
    static const auto large = costlyshapes::worst (megabyte);
    static const auto small = costlyshapes::worst (quarter);
    static const auto ordinary = costlyshapes::ordinary (megabyte);

    for (size_t i = 0; i < large.size(); ++i)
        benchmark::RegisterBenchmark (("StateRestore_1MB/" + large[i].name).c_str(), restoreShape, large[i], small[i], ordinary)
            ->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (iterationsPerShape);

    benchmark::RegisterBenchmark ("StateRestore_1MB/ordinary elements", restoreShape, ordinary, costlyshapes::ordinary (quarter), ordinary)
        ->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (iterationsPerShape);

    const auto shapes = costlyshapes::namedAfresh (sizeInARow, 0);

    for (size_t i = 0; i < shapes.size(); ++i)
        benchmark::RegisterBenchmark (("StateRestore_1000InARow/" + shapes[i].name).c_str(), restoreInARow, i)
            ->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (1);

    return true;
}();
} // namespace
