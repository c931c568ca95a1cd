/*
 * Starts the plauvix-host executable at its build path with the given arguments. runHost uses
 * juce::ChildProcess and reads its output on another thread while this thread times the run,
 * killing a host that overruns. runHostWithin goes through prlimit and runProcess.
 */
#include "HostProcess.h"

#include <chrono>
#include <future>

juce::StringArray HostRun::getLines() const
{
    return juce::StringArray::fromLines (output.trimEnd());
}

HostRun runHost (const juce::StringArray& arguments, int streams, int timeoutMs)
{
    juce::StringArray commandLine (PLAUVIX_HOST_PATH);
    commandLine.addArray (arguments);

    HostRun run;
    juce::ChildProcess process;

    // A failed start leaves finished false and exitCode -1, with the reason as output.
    if (! process.start (commandLine, streams))
    {
        run.output = "could not start " + commandLine[0];
        return run;
    }

    // Reading blocks until the host closes its end, so it happens aside while
    // this thread keeps the clock.
    auto reading = std::async (std::launch::async, [&process] { return process.readAllProcessOutput(); });
    run.finished = reading.wait_for (std::chrono::milliseconds (timeoutMs)) == std::future_status::ready;

    if (! run.finished)
        process.kill();

    // get waits for the reading thread to return, which after a kill follows the host's end
    // closing.
    run.output = reading.get();
    process.waitForProcessToFinish (timeoutMs);
    // A killed run reports -1 whatever the process returned.
    run.exitCode = run.finished ? (int) process.getExitCode() : -1;
    return run;
}

ProcessResult runHostWithin (size_t addressSpaceBytes, const juce::StringArray& arguments, int timeoutMs)
{
    // prlimit's --as caps the host's virtual address space at this many bytes.
    juce::StringArray commandLine { "prlimit", "--as=" + juce::String ((juce::uint64) addressSpaceBytes), "--", PLAUVIX_HOST_PATH };
    commandLine.addArray (arguments);
    return runProcess (commandLine, {}, timeoutMs);
}
