// Reading plauvix-host's state files of the costliest shapes at 1 MiB, with
// the ratio to the same shape at 256 KiB: what the host does before a plug-in
// sees anything (the file read into the state handed over), then what JUCE's
// VST3 host does with that (parse it, find and decode both parts). Both sizes
// are read in every iteration, interleaved and timed on the thread's own
// clock, so the ratio comes from one run on the same load; linear reading
// makes it about 4.

#include "BenchmarkSupport.h"
#include "StateFileReader.h"
#include "support/CostlyStateShapes.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>


namespace
{
constexpr size_t mebibyte = 1 << 20;
constexpr size_t quarter = mebibyte / 4;

struct FileShape
{
    std::string name;
    juce::MemoryBlock large, small;
};

size_t readAsTheHostDoes (const juce::MemoryBlock& file)
{
    const auto handedOver = StateFileReader::read (file);
    const auto head = juce::AudioProcessor::getXmlFromBinary (handedOver.state.getData(), (int) handedOver.state.getSize());
    size_t decodedBytes = 0;

    if (head != nullptr)
    {
        for (const auto* name : { "IComponent", "IEditController" })
        {
            juce::MemoryBlock block;

            if (const auto* part = head->getChildByName (name); part != nullptr && block.fromBase64Encoding (part->getAllSubText()))
                decodedBytes += block.getSize();
        }
    }

    return decodedBytes;
}

double secondsToRead (const juce::MemoryBlock& file)
{
    const auto start = bench::threadSeconds();
    benchmark::DoNotOptimize (readAsTheHostDoes (file));
    return bench::threadSeconds() - start;
}

// The shapes, each filling the file's XML text to about `size` bytes.
std::vector<std::pair<std::string, std::string>> texts (size_t size)
{
    const std::string declaration ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> ");
    const std::string parts ("<IComponent>4.AAAAAA</IComponent><IEditController>4.AAAAAA</IEditController>");
    const std::string root (declaration + "<VST3PluginState>");
    const std::string end (parts + "</VST3PluginState>");

    // A component block whose data comes one character per piece.
    const auto blockOf = [&] (const std::string& piece)
    {
        const auto numBytes = (size - 300) / piece.size() * 6 / 8;
        return costlyshapes::filled (root + "<IComponent>" + std::to_string (numBytes) + ".", piece,
                                     "</IComponent></VST3PluginState>", size);
    };

    return {
        { "quotes in an attribute of the root",
          costlyshapes::filled (declaration + "<VST3PluginState a='", "\"", "'>" + end, size) },
        { "a value of entity references in the root",
          costlyshapes::filled (declaration + "<VST3PluginState a=\"", "&amp;", "\">" + end, size) },
        { "text of references in the root", costlyshapes::filled (root, "x&lt;", end, size) },
        { "a component block", blockOf ("A") },
        { "a component block of character references", blockOf ("&#65;") },
        { "a component block between empty elements", blockOf ("A<b/>") },
        { "empty elements", costlyshapes::filled (root, "<a/>", end, size) },
        { "elements of 256 attributes", costlyshapes::filled (root, stateblobs::elementWithAttributes ("a", 256), end, size) },
        { "4,096 names, then elements", costlyshapes::filled (root + stateblobs::elementsWithNames (4092), "<a/>", end, size) },
        { "nesting 16 deep, over and over",
          costlyshapes::filled (root, stateblobs::repeated ("<a>", 15) + stateblobs::repeated ("</a>", 15), end, size) },
    };
}

void readShape (benchmark::State& state, const FileShape& shape)
{
    double largeSeconds = 0, smallSeconds = 0;

    for (auto _ : state)
    {
        const auto seconds = secondsToRead (shape.large);
        largeSeconds += seconds;
        smallSeconds += secondsToRead (shape.small);
        state.SetIterationTime (seconds);
    }

    state.counters["x_256KiB"] = largeSeconds / smallSeconds;
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) shape.large.getSize());
}

const bool registered = []
{
    const auto large = texts (mebibyte);
    const auto small = texts (quarter);

    for (size_t i = 0; i < large.size(); ++i)
    {
        const FileShape shape { large[i].first, stateblobs::makeRawBlob (large[i].second), stateblobs::makeRawBlob (small[i].second) };

        benchmark::RegisterBenchmark (("HostStateFile_1MiB/" + shape.name).c_str(), readShape, shape)
            ->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (20);
    }

    return true;
}();
} // namespace
