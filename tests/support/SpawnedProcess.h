#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// A child process with an environment of its own and pipes to its stdin,
// stdout and stderr. Its output is read on threads of its own, so the child
// never stalls on a full pipe while a test waits, and the test waits for
// lines with a time limit instead of sleeping. The child is killed when this
// goes, if it is still running.
class SpawnedProcess
{
public:
    struct Options
    {
        // Variables to set (a value) or to remove (nullopt) in the child's copy of this environment.
        std::map<juce::String, std::optional<juce::String>> environment;

        // The parent's descriptors to pass on as the child's descriptor numbers (first -> second).
        std::vector<std::pair<int, int>> passedDescriptors;
    };

    // The first word is the program: a path, or a name looked up on PATH.
    SpawnedProcess (const juce::StringArray& commandLine, const Options&);
    ~SpawnedProcess();

    bool isStarted() const noexcept               { return pid > 0; }
    const juce::String& getStartError() const     { return startError; }

    // The program's full path on PATH, or a null File.
    static juce::File findOnPath (const juce::String& name);

    // Writes one line to the child's stdin; false once it has gone.
    bool writeLine (const juce::String& line);
    void closeStdin();

    // The next stdout line after the one this last returned that satisfies the
    // test, waiting at most timeoutMs for it; nullopt when none came in time
    // or stdout ended first. Lines passed over stay in getStdoutLines().
    std::optional<juce::String> waitForLine (const std::function<bool (const juce::String&)>& test, int timeoutMs);
    std::optional<juce::String> waitForLineStartingWith (const juce::String& prefix, int timeoutMs);

    juce::StringArray getStdoutLines();
    juce::String getStderr();

    // Everything the child printed, for failure messages.
    juce::String describeOutput();

    // The exit code (128 + the signal's number when a signal ended it), or
    // nullopt when it is still running after timeoutMs.
    std::optional<int> waitForExit (int timeoutMs);

    void sendSignal (int signalNumber);

    // Waits until the child's stdout and stderr have closed, so that all it printed is here.
    bool waitForOutputToEnd (int timeoutMs);

private:
    void readLines (int descriptor, bool isStdout);

    pid_t pid = -1;
    juce::String startError;
    int stdinDescriptor = -1;
    std::optional<int> exitCode;

    std::mutex mutex;
    std::condition_variable linesChanged;
    juce::StringArray stdoutLines;
    juce::String stderrText;
    int nextLineToTest = 0;
    bool stdoutEnded = false, stderrEnded = false;

    std::thread stdoutReader, stderrReader;

    JUCE_DECLARE_NON_COPYABLE (SpawnedProcess)
};

// The outcome of a child that is run to its end.
struct ProcessResult
{
    std::optional<int> exitCode;  // nullopt: it could not start, or was killed at the time limit
    juce::String stdoutText, stderrText;
};

ProcessResult runProcess (const juce::StringArray& commandLine, const SpawnedProcess::Options&, int timeoutMs);
