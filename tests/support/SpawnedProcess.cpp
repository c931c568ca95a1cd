/*
 * Starts a child through posix_spawn with pipes on its stdin, stdout and stderr; two reader
 * threads append its output to state under one mutex and wake waiters through a condition
 * variable. Tests write lines, wait with time limits for matching stdout lines or for both streams
 * to close, and poll for the exit code, cached once reaped. The destructor closes stdin, kills a
 * child still running and joins the readers.
 */
#include "SpawnedProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace
{
struct Pipe
{
    int readEnd = -1, writeEnd = -1;

    Pipe()
    {
        int ends[2];

        // Close-on-exec keeps the parent's ends out of the child, while the dup2 copies made at
        // spawn lose the flag; without it the child would hold its own stdout's write end and the
        // reader would never see end of file.
        if (pipe2 (ends, O_CLOEXEC) == 0)
        {
            readEnd = ends[0];
            writeEnd = ends[1];
        }
    }

    bool isOpen() const   { return readEnd >= 0; }
};

void closeDescriptor (int& descriptor)
{
    if (descriptor >= 0)
        close (descriptor);

    descriptor = -1;
}

std::vector<std::string> makeEnvironment (const std::map<juce::String, std::optional<juce::String>>& changes)
{
    std::vector<std::string> variables;

    for (auto** entry = environ; *entry != nullptr; ++entry)
    {
        const auto variable = juce::String::fromUTF8 (*entry);

        // A parent variable whose name is among the changes is dropped, whether replaced or
        // removed; the changes with values are appended after.
        if (changes.count (variable.upToFirstOccurrenceOf ("=", false, false)) == 0)
            variables.emplace_back (*entry);
    }

    for (const auto& [name, value] : changes)
        if (value.has_value())
            variables.push_back ((name + "=" + *value).toStdString());

    return variables;
}

// The pointers point into the strings, which must stay alive and unchanged until posix_spawn
// returns; the final null ends argv and envp.
std::vector<char*> pointersTo (std::vector<std::string>& strings)
{
    std::vector<char*> pointers;

    for (auto& s : strings)
        pointers.push_back (s.data());

    pointers.push_back (nullptr);
    return pointers;
}
} // namespace

juce::File SpawnedProcess::findOnPath (const juce::String& name)
{
    // A name with a slash resolves against the working directory unchecked, so a missing program
    // fails later in posix_spawn; otherwise the first executable file along PATH wins.
    if (name.containsChar ('/'))
        return juce::File::getCurrentWorkingDirectory().getChildFile (name);

    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", ""), ":", ""))
    {
        const auto candidate = juce::File::getCurrentWorkingDirectory().getChildFile (folder).getChildFile (name);

        if (candidate.existsAsFile() && access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate;
    }

    return {};
}

SpawnedProcess::SpawnedProcess (const juce::StringArray& commandLine, const Options& options)
{
    // A test writing to a child that has died must see a failed write, not die itself.
    signal (SIGPIPE, SIG_IGN);

    const auto program = findOnPath (commandLine[0]);

    if (program == juce::File())
    {
        startError = commandLine[0] + " is not on PATH";
        return;
    }

    Pipe input, output, errors;

    if (! input.isOpen() || ! output.isOpen() || ! errors.isOpen())
    {
        startError = "could not make pipes";
        return;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, input.readEnd, STDIN_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, output.writeEnd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, errors.writeEnd, STDERR_FILENO);

    // File actions run in the order added, so a passed pair whose second number is 0, 1 or 2
    // replaces that pipe in the child.
    for (const auto& [parentDescriptor, childDescriptor] : options.passedDescriptors)
        posix_spawn_file_actions_adddup2 (&actions, parentDescriptor, childDescriptor);

    std::vector<std::string> arguments;
    arguments.push_back (program.getFullPathName().toStdString());

    for (int i = 1; i < commandLine.size(); ++i)
        arguments.push_back (commandLine[i].toStdString());

    auto environment = makeEnvironment (options.environment);
    auto argumentPointers = pointersTo (arguments);
    auto environmentPointers = pointersTo (environment);

    // posix_spawn searches no PATH, so the full path found earlier is both the program and
    // argv[0].
    const auto result = posix_spawn (&pid, arguments[0].c_str(), &actions, nullptr,
                                     argumentPointers.data(), environmentPointers.data());
    posix_spawn_file_actions_destroy (&actions);

    // The parent closes the child's ends whether or not the spawn worked, so readers see end of
    // file when the child exits and stdin writes fail once it is gone.
    closeDescriptor (input.readEnd);
    closeDescriptor (output.writeEnd);
    closeDescriptor (errors.writeEnd);

    if (result != 0)
    {
        pid = -1;
        startError = "could not start " + program.getFullPathName() + ": " + juce::String (strerror (result));
        closeDescriptor (input.writeEnd);
        closeDescriptor (output.readEnd);
        closeDescriptor (errors.readEnd);
        return;
    }

    stdinDescriptor = input.writeEnd;
    stdoutReader = std::thread ([this, d = output.readEnd] { readLines (d, true); });
    stderrReader = std::thread ([this, d = errors.readEnd] { readLines (d, false); });
}

SpawnedProcess::~SpawnedProcess()
{
    // Closing stdin first lets a child reading to end of input finish; waitForExit(0) polls once,
    // and a running child is killed and reaped.
    closeStdin();

    if (isStarted() && ! waitForExit (0).has_value())
    {
        sendSignal (SIGKILL);
        waitForExit (10000);
    }

    // The readers end when the child's ends of the pipes close, which its death does
    // unless a grandchild kept them.
    if (stdoutReader.joinable())
        stdoutReader.join();

    if (stderrReader.joinable())
        stderrReader.join();
}

void SpawnedProcess::readLines (int descriptor, bool isStdout)
{
    std::string pending;
    char buffer[4096];

    for (;;)
    {
        const auto count = read (descriptor, buffer, sizeof (buffer));

        if (count < 0 && errno == EINTR)
            continue;

        if (count <= 0)
            break;

        const std::scoped_lock lock (mutex);

        if (! isStdout)
        {
            stderrText += juce::String::fromUTF8 (buffer, (int) count);
            continue;
        }

        // A line may span reads: "ab\ncd" adds "ab" and keeps "cd", then "e\n" adds "cde".
        pending.append (buffer, (size_t) count);

        for (auto end = pending.find ('\n'); end != std::string::npos; end = pending.find ('\n'))
        {
            stdoutLines.add (juce::String::fromUTF8 (pending.data(), (int) end));
            pending.erase (0, end + 1);
        }

        linesChanged.notify_all();
    }

    close (descriptor);

    const std::scoped_lock lock (mutex);

    // A last stdout fragment with no newline still becomes a line; stderr never leaves one
    // pending.
    if (! pending.empty())
        stdoutLines.add (juce::String::fromUTF8 (pending.data(), (int) pending.size()));

    (isStdout ? stdoutEnded : stderrEnded) = true;
    linesChanged.notify_all();
}

bool SpawnedProcess::waitForOutputToEnd (int timeoutMs)
{
    std::unique_lock lock (mutex);
    return linesChanged.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this] { return stdoutEnded && stderrEnded; });
}

bool SpawnedProcess::writeLine (const juce::String& line)
{
    if (stdinDescriptor < 0)
        return false;

    const auto text = (line + "\n").toStdString();
    size_t written = 0;

    while (written < text.size())
    {
        const auto count = write (stdinDescriptor, text.data() + written, text.size() - written);

        if (count < 0 && errno == EINTR)
            continue;

        // With SIGPIPE ignored, writing to a child that closed its stdin fails here instead of
        // ending the test.
        if (count <= 0)
            return false;

        written += (size_t) count;
    }

    return true;
}

void SpawnedProcess::closeStdin()
{
    closeDescriptor (stdinDescriptor);
}

std::optional<juce::String> SpawnedProcess::waitForLine (const std::function<bool (const juce::String&)>& test, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    std::unique_lock lock (mutex);

    for (;;)
    {
        // nextLineToTest persists across calls, so each line is tested once in all and a line
        // rejected now is never offered to a later wait; test runs under the lock, so it must not
        // call getStdoutLines or getStderr.
        while (nextLineToTest < stdoutLines.size())
        {
            const auto line = stdoutLines[nextLineToTest++];

            if (test (line))
                return line;
        }

        // wait_until releases the lock while waiting; the loop ends after stdout has ended and
        // been scanned, or at the deadline.
        if (stdoutEnded || linesChanged.wait_until (lock, deadline) == std::cv_status::timeout)
            break;
    }

    // Lines that came in with the timeout still count.
    while (nextLineToTest < stdoutLines.size())
        if (const auto line = stdoutLines[nextLineToTest++]; test (line))
            return line;

    return std::nullopt;
}

std::optional<juce::String> SpawnedProcess::waitForLineStartingWith (const juce::String& prefix, int timeoutMs)
{
    return waitForLine ([&prefix] (const juce::String& line) { return line.startsWith (prefix); }, timeoutMs);
}

juce::StringArray SpawnedProcess::getStdoutLines()
{
    const std::scoped_lock lock (mutex);
    return stdoutLines;
}

juce::String SpawnedProcess::getStderr()
{
    const std::scoped_lock lock (mutex);
    return stderrText;
}

juce::String SpawnedProcess::describeOutput()
{
    if (! isStarted())
        return startError;

    return "stdout:\n" + getStdoutLines().joinIntoString ("\n") + "\nstderr:\n" + getStderr();
}

std::optional<int> SpawnedProcess::waitForExit (int timeoutMs)
{
    // A reaped pid can no longer be waited for, so the first code seen is kept and returned again.
    if (exitCode.has_value() || ! isStarted())
        return exitCode;

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        int status = 0;
        const auto result = waitpid (pid, &status, WNOHANG);

        if (result == pid)
        {
            exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            return exitCode;
        }

        // A zero timeout polls once; otherwise waitpid is retried every 5 ms until the deadline,
        // and an error other than EINTR gives nullopt.
        if ((result < 0 && errno != EINTR) || juce::Time::getMillisecondCounter() >= deadline)
            return std::nullopt;

        juce::Thread::sleep (5);
    }
}

void SpawnedProcess::sendSignal (int signalNumber)
{
    // Once reaped the pid may belong to another process, so nothing is sent after an exit code is
    // known.
    if (isStarted() && ! exitCode.has_value())
        kill (pid, signalNumber);
}

ProcessResult runProcess (const juce::StringArray& commandLine, const SpawnedProcess::Options& options, int timeoutMs)
{
    ProcessResult result;
    SpawnedProcess process (commandLine, options);

    if (! process.isStarted())
    {
        result.stderrText = process.getStartError();
        return result;
    }

    // Closing stdin lets a child reading input see end of file; exitCode stays nullopt when the
    // child had to be killed, since it was taken before.
    process.closeStdin();
    result.exitCode = process.waitForExit (timeoutMs);

    if (! result.exitCode.has_value())
    {
        process.sendSignal (SIGKILL);
        process.waitForExit (10000);
    }

    // Waiting for both streams to close makes the copied text complete unless ten seconds pass.
    process.waitForOutputToEnd (10000);
    result.stdoutText = process.getStdoutLines().joinIntoString ("\n");
    result.stderrText = process.getStderr();
    return result;
}
