#include "BenchmarkSupport.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <iostream>
#include <iomanip>
#include <map>
#include <memory>

namespace
{
using Run = benchmark::BenchmarkReporter::Run;

// Passes everything to the display reporter that the command line chose and,
// once every benchmark has run, prints how far the heavy processBlock is from
// the floor its kernels set.
class RatioReporter : public benchmark::BenchmarkReporter
{
public:
    RatioReporter() : display (benchmark::CreateDefaultDisplayReporter()) {}

    bool ReportContext (const Context& context) override   { return display->ReportContext (context); }

    void ReportRuns (const std::vector<Run>& runs) override
    {
        auto shown = runs;

        for (auto& run : shown)
        {
            const auto counter = run.counters.find (bench::nsPerFrameCounter);

            if (counter == run.counters.end())
                continue;

            // The value is final here; without the rate flag the console prints
            // it as the plain number of nanoseconds instead of appending "s".
            counter->second.flags = benchmark::Counter::kDefaults;

            if (run.error_occurred)
                continue;

            // With --benchmark_report_aggregates_only only the aggregates arrive.
            if (run.run_type == Run::RT_Iteration)
                nsPerFrame[run.run_name.function_name].push_back (counter->second.value);
            else if (run.aggregate_name == "median")
                reportedMedians[run.run_name.function_name] = counter->second.value;
        }

        display->ReportRuns (shown);
    }

    void Finalize() override
    {
        display->Finalize();

        // Console output can take the summary; machine-readable output must stay parseable.
        auto& out = dynamic_cast<benchmark::ConsoleReporter*> (display.get()) != nullptr ? std::cout : std::cerr;
        const auto heavy = median ("ProcessBlock_Heavy");
        const auto kernels = median ("Kernel_Sum");

        out << std::fixed << std::setprecision (2) << '\n';

        if (heavy > 0.0 && kernels > 0.0)
            out << "heavy / kernel sum: " << heavy << " / " << kernels << " ns per frame = "
                << heavy / kernels << " (goal: at most 1.30)\n";
        else
            out << "heavy / kernel sum: needs both ProcessBlock_Heavy and Kernel_Sum in the run\n";

        double parts = 0.0;

        for (const auto* name : { "Kernel_Part_Biquads", "Kernel_Part_TapeCurves", "Kernel_Part_Compressors",
                                  "Kernel_Part_Delay", "Kernel_Part_Clippers" })
            parts = (parts < 0.0 || median (name) <= 0.0) ? -1.0 : parts + median (name);

        if (parts > 0.0)
            out << "kernel parts timed alone add up to " << parts << " ns per frame\n";
    }

private:
    double median (const std::string& name) const
    {
        if (const auto reported = reportedMedians.find (name); reported != reportedMedians.end())
            return reported->second;

        const auto found = nsPerFrame.find (name);

        if (found == nsPerFrame.end() || found->second.empty())
            return 0.0;

        auto values = found->second;
        std::sort (values.begin(), values.end());
        const auto n = values.size();
        return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    }

    std::unique_ptr<benchmark::BenchmarkReporter> display;
    std::map<std::string, std::vector<double>> nsPerFrame;
    std::map<std::string, double> reportedMedians;
};
} // namespace

int main (int argc, char** argv)
{
    // The processor's value-tree state starts a timer, which needs the message manager.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
