/*
 * A background thread polls stdin, cuts what arrives into lines at each newline and queues them
 * under a mutex. The message thread takes them in order with next(), and isExhausted() tells it
 * when input has ended and the queue is drained. The thread starts in the constructor and stops in
 * the destructor.
 */
#include "StdinLines.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

StdinLines::StdinLines()
    : juce::Thread ("stdin lines")
{
    startThread();
}

StdinLines::~StdinLines()
{
    // The reader waits in poll with a short timeout, never in read, so it stops promptly.
    stopThread (2000);
}

std::optional<juce::String> StdinLines::next()
{
    const std::scoped_lock lock (mutex);

    if (lines.empty())
        return std::nullopt;

    auto line = lines.front();
    lines.pop_front();
    return line;
}

bool StdinLines::isExhausted()
{
    const std::scoped_lock lock (mutex);
    return ended && lines.empty();
}

void StdinLines::add (const std::string& line)
{
    const std::scoped_lock lock (mutex);
    // Dropping a trailing carriage return gives CRLF input the same lines as LF input: "abc\r"
    // becomes "abc".
    lines.push_back (juce::String::fromUTF8 (line.data(), (int) line.size()).trimCharactersAtEnd ("\r"));
}

void StdinLines::run()
{
    std::string pending;

    while (! threadShouldExit())
    {
        pollfd input { STDIN_FILENO, POLLIN, 0 };
        // The 50 ms timeout bounds how long a stop request waits before threadShouldExit is
        // checked again.
        const auto ready = poll (&input, 1, 50);

        if (ready < 0 && errno == EINTR)
            continue;

        if (ready == 0)
            continue;

        char buffer[1024];
        // A poll error sets count to -1, so it ends the loop just as a failed read or end of file
        // (0) does.
        const auto count = ready > 0 ? read (STDIN_FILENO, buffer, sizeof (buffer)) : -1;

        if (count < 0 && errno == EINTR)
            continue;

        if (count <= 0)
            break;

        pending.append (buffer, (size_t) count);

        // One chunk may hold several lines, and each is queued in order; a tail without a newline
        // stays in pending for the next chunk.
        for (auto end = pending.find ('\n'); end != std::string::npos; end = pending.find ('\n'))
        {
            add (pending.substr (0, end));
            pending.erase (0, end + 1);
        }
    }

    // A last line without a line ending still counts.
    if (! pending.empty() && ! threadShouldExit())
        add (pending);

    // ended is set only after the last add, so isExhausted cannot report true while a final line
    // is still to be queued.
    const std::scoped_lock lock (mutex);
    ended = true;
}
