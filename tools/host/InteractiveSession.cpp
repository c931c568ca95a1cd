/*
 * Runs the interactive editor session: it opens the plug-in's editor and prints a "ready" line
 * with the window's id, screen position and painted size. It then alternates short slices of the
 * message loop with reading command lines from stdin. This goes on until a quit command, SIGTERM,
 * SIGINT, the quit file or the end of input. Each line becomes a screenshot, a parameter query or
 * a host-style parameter change, answered on stdout through ProtocolOutput, while ParameterTraffic
 * prints the changes the plug-in reports in between.
 */
#include "InteractiveSession.h"

#include "CommandArguments.h"
#include "ParameterSettings.h"
#include "ParameterTraffic.h"
#include "ProtocolOutput.h"
#include "StdinLines.h"

#include <csignal>

namespace
{
// Only the handler sets this flag, and a volatile sig_atomic_t is the kind of object a handler may
// write. shouldQuit reads it between loop slices.
volatile std::sig_atomic_t signalReceived = 0;

extern "C" void noteQuitSignal (int)
{
    signalReceived = 1;
}

// While it lives, SIGTERM and SIGINT ask the session to close the editor and
// return, instead of killing the process with the plug-in's window open.
class QuitSignals
{
public:
    QuitSignals()
    {
        // Cleared so that a signal received before this session does not end it at once.
        signalReceived = 0;
        struct sigaction action {};
        action.sa_handler = noteQuitSignal;
        sigemptyset (&action.sa_mask);
        // The previous actions are kept so that the destructor can put them back when run()
        // returns.
        sigaction (SIGTERM, &action, &previousTerm);
        sigaction (SIGINT, &action, &previousInt);
    }

    ~QuitSignals()
    {
        sigaction (SIGTERM, &previousTerm, nullptr);
        sigaction (SIGINT, &previousInt, nullptr);
    }

private:
    struct sigaction previousTerm {}, previousInt {};

    JUCE_DECLARE_NON_COPYABLE (QuitSignals)
};

constexpr int loopSliceMs = 10;
} // namespace

InteractiveSession::InteractiveSession (juce::AudioProcessor& processorToUse, const WindowCapture& captureToUse, Options optionsToUse)
    : processor (processorToUse), capture (captureToUse), options (std::move (optionsToUse))
{
}

void InteractiveSession::run()
{
    const QuitSignals quitSignals;
    StdinLines commands;

    // Listening before the editor exists shows whatever its construction sends to the host.
    const ParameterTraffic traffic (processor);
    // Locals are destroyed in reverse order, so the window closes before traffic stops listening,
    // and before the signal handlers are restored.
    EditorWindow window (processor);

    // The readiness line waits for a painted picture, so its width and height are those of what
    // was actually drawn.
    const auto picture = window.waitForPaintedPicture (capture, options.paintTimeoutMs);
    const auto position = capture.getScreenPosition (window.getNativeWindow());

    ProtocolOutput::printLine ("ready window=" + juce::String ((juce::uint64) window.getNativeWindow())
                               + " x=" + juce::String (position.x) + " y=" + juce::String (position.y)
                               + " width=" + juce::String (picture.getWidth())
                               + " height=" + juce::String (picture.getHeight()));

    while (! shouldQuit())
    {
        // False once the application has been asked to quit.
        if (! juce::MessageManager::getInstance()->runDispatchLoopUntil (loopSliceMs))
            break;

        // Drains every line available now, so queued commands are all answered within one slice
        // instead of one per slice. A quit command stops the drain at once.
        while (! quitRequested)
        {
            const auto line = commands.next();

            if (! line.has_value())
                break;

            handle (line->trim(), window);
        }

        // With stdin closed no command can arrive, so the session ends as if it had been told to
        // quit.
        if (commands.isExhausted())
            break;
    }
}

bool InteractiveSession::shouldQuit()
{
    // An empty quitFile means there is no file to watch; otherwise its existence is checked once
    // per loop slice.
    return quitRequested || signalReceived != 0
           || (options.quitFile != juce::File() && options.quitFile.exists());
}

void InteractiveSession::handle (const juce::String& line, EditorWindow& window)
{
    // For "set Gain=3 dB" the verb is "set" and rest is "Gain=3 dB"; for "quit", which has no
    // space, rest is empty. A lone "get" or "set" with no rest falls through to the
    // unknown-command error, and an empty line is ignored.
    const auto verb = line.upToFirstOccurrenceOf (" ", false, false);
    const auto rest = line.fromFirstOccurrenceOf (" ", false, false).trim();

    try
    {
        if (verb == "quit")
            quitRequested = true;
        else if (verb == "screenshot" && rest.isNotEmpty())
            takeScreenshot (rest, window);
        else if (verb == "get" && rest.isNotEmpty())
            printValue (rest);
        else if (verb == "set" && rest.isNotEmpty())
            setAsHost (rest);
        else if (verb.isNotEmpty())
            ProtocolOutput::printLine ("error unknown command " + ProtocolOutput::quoted (line));
    }
    catch (const CommandFailure& failure)
    {
        // A test's mistake is reported, and the editor stays open for the next command.
        ProtocolOutput::printLine ("error " + failure.message);
    }
}

void InteractiveSession::takeScreenshot (const juce::String& path, EditorWindow& window)
{
    const auto file = CommandArguments::resolvePath (path);
    // Waits for a painted picture of the editor, as the readiness line did, then writes it as PNG.
    // The reply echoes the path as given.
    WindowCapture::writePng (window.waitForPaintedPicture (capture, options.paintTimeoutMs), file);
    ProtocolOutput::printLine ("screenshot done " + path);
}

juce::AudioProcessorParameter& InteractiveSession::findParameter (const juce::String& name)
{
    if (auto* parameter = ParameterSettings::findByName (processor, name))
        return *parameter;

    failCommand ("unknown parameter " + ProtocolOutput::quoted (name));
}

void InteractiveSession::printValue (const juce::String& name)
{
    const auto& parameter = findParameter (name);
    ProtocolOutput::printLine ("value " + ProtocolOutput::describe (parameter, parameter.getValue()));
}

void InteractiveSession::setAsHost (const juce::String& setting)
{
    // "Gain=3 dB" gives the parameter named Gain and the normalised value that the plug-in's own
    // text conversion makes of "3 dB".
    const auto [parameter, normalisedValue] = ParameterSettings::read (processor, setting);

    // As a host's automation lane or generic control would change it.
    parameter.beginChangeGesture();
    // ParameterTraffic, listening on the processor, reports this gesture as begin, change and end
    // lines.
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();

    ProtocolOutput::printLine ("set done " + ProtocolOutput::describe (parameter, parameter.getValue()));
}
