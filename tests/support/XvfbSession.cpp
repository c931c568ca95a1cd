#include "XvfbSession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace
{
constexpr int startTimeoutMs = 20000;

// The number Xvfb writes, once it accepts connections, followed by a line end.
juce::String readDisplayNumber (int descriptor)
{
    juce::String text;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) startTimeoutMs;

    while (! text.containsChar ('\n') && juce::Time::getMillisecondCounter() < deadline)
    {
        pollfd ready { descriptor, POLLIN, 0 };

        if (poll (&ready, 1, 100) <= 0)
            continue;

        char buffer[32];
        const auto count = read (descriptor, buffer, sizeof (buffer));

        if (count <= 0)
            break;

        text += juce::String::fromUTF8 (buffer, (int) count);
    }

    return text.containsChar ('\n') ? text.trim() : juce::String();
}
} // namespace

XvfbSession::XvfbSession (int width, int height)
{
    if (SpawnedProcess::findOnPath ("Xvfb") == juce::File())
    {
        error = "Xvfb is not installed (scripts/install-dependencies.sh installs it)";
        return;
    }

    // Processes started in the same instant still draw different numbers.
    juce::Random random (juce::Time::getHighResolutionTicks() ^ ((juce::int64) getpid() << 32));

    // A number in use makes Xvfb stop at once, so another one is tried.
    for (int attempt = 0; attempt < 20 && ! isRunning(); ++attempt)
        if (! start (random.nextInt ({ 100, 30000 }), width, height))
            server.reset();
}

bool XvfbSession::start (int displayNumber, int width, int height)
{
    int ends[2];

    if (pipe2 (ends, O_CLOEXEC) != 0)
    {
        error = "could not make a pipe";
        return false;
    }

    // A shell stands between: it stops the server when its stdin closes, which
    // happens when this object goes and also when the test process dies, so no
    // server outlives its test. The server writes its number on descriptor 3
    // once it takes connections; the shell closes its own copy so that a server
    // that stops at once closes the pipe.
    const juce::String script ("Xvfb \"$@\" & server=$!; exec 3>&-; read -r line; kill $server; wait $server");
    SpawnedProcess::Options options;
    options.passedDescriptors.emplace_back (ends[1], 3);
    server = std::make_unique<SpawnedProcess> (juce::StringArray { "/bin/sh", "-c", script, "sh", ":" + juce::String (displayNumber),
                                                                   "-displayfd", "3", "-screen", "0",
                                                                   juce::String (width) + "x" + juce::String (height) + "x24",
                                                                   "-nolisten", "tcp" },
                                               options);
    close (ends[1]);

    const auto number = server->isStarted() ? readDisplayNumber (ends[0]) : juce::String();
    close (ends[0]);

    if (number != juce::String (displayNumber))
    {
        server->closeStdin();
        server->waitForExit (10000);
        server->waitForOutputToEnd (1000);
        error = "Xvfb did not start on :" + juce::String (displayNumber) + ": " + server->describeOutput();
        return false;
    }

    displayName = ":" + number;
    return true;
}

XvfbSession::~XvfbSession()
{
    if (server != nullptr)
    {
        server->closeStdin();

        if (! server->waitForExit (10000).has_value())
            server->sendSignal (SIGKILL);
    }
}

SpawnedProcess::Options XvfbSession::childOptions() const
{
    SpawnedProcess::Options options;
    options.environment["DISPLAY"] = displayName;
    // The server allows local clients without a cookie; one from the test's own environment would not match.
    options.environment["XAUTHORITY"] = std::nullopt;
    return options;
}
