// Opens the plug-in's own editor in a real window, for pictures of it and for
// tests that drive it with real mouse and keyboard input (xdotool under Xvfb).
//
// With --interactive the host speaks lines, each flushed as it is printed:
//   out  ready window=<X window id> x=<screen x> y=<screen y> width=<w> height=<h>
//          once, when the editor has painted; x and y are the editor's top-left corner
//   out  change <index> "<Name>" <normalised value> "<value text>"
//   out  begin <index> "<Name>"      out  end <index> "<Name>"
//          every parameter change and gesture that reaches the host, from the
//          editor or from `set`, in order, also before `ready`
//   in   screenshot PATH     out  screenshot done PATH
//          a PNG of the editor once its picture has settled
//   in   get NAME            out  value <index> "<Name>" <normalised value> "<value text>"
//   in   set NAME=VALUE      out  begin, change and end lines, then set done <index> "<Name>" <normalised> "<text>"
//          changes a parameter as the host would, within a gesture
//   in   quit
//   out  error <message>     for a command that cannot be carried out; the editor stays open
// It quits, exiting 0, on `quit`, at the end of stdin, on SIGTERM or SIGINT,
// or once the --quit-file exists. Names are display names, as in `info`.

#include "EditorWindow.h"
#include "HostCommand.h"
#include "HostedPlugin.h"
#include "InteractiveSession.h"
#include "ParameterSettings.h"
#include "PluginRenderer.h"
#include "WindowCapture.h"

#include <iostream>

namespace
{
// The editor sees a processor as a host would have it while playing.
constexpr int numChannels = 2;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

void openEditor (const CommandArguments& args)
{
    const auto interactive = args.hasFlag ("--interactive");
    const auto outputFile = args.getFileOption ("--screenshot");
    const auto quitFile = args.getFileOption ("--quit-file");

    if (interactive == (outputFile != juce::File()))
        failArguments ("give either --screenshot OUT.png or --interactive");

    if (! interactive && quitFile != juce::File())
        failArguments ("--quit-file goes with --interactive");

    const auto paintTimeoutMs = juce::roundToInt (1000.0 * args.getDouble ("--timeout", 20.0, 0.1, 3600.0));

    // Before the plug-in is loaded, so that a missing display fails at once.
    const WindowCapture capture;

    HostedPlugin plugin (args.getPositional (0));
    auto& instance = plugin.getInstance();
    const PluginRenderer renderer (instance, numChannels, sampleRate, blockSize, false);
    ParameterSettings::apply (instance, args.getValues ("--set"));

    if (interactive)
    {
        InteractiveSession session (instance, capture, { quitFile, paintTimeoutMs });
        session.run();
        return;
    }

    EditorWindow window (instance);
    const auto picture = window.waitForPaintedPicture (capture, paintTimeoutMs);
    WindowCapture::writePng (picture, outputFile);

    std::cout << "wrote a " << picture.getWidth() << "x" << picture.getHeight() << " picture of the editor to "
              << outputFile.getFullPathName() << std::endl;
}
} // namespace

HostCommand makeEditorCommand()
{
    HostCommand command { "editor",
                          "PLUGIN (--screenshot OUT.png | --interactive [--quit-file PATH]) [--set \"NAME=VALUE\"]... [--timeout SECONDS]",
                          "Opens the plug-in's editor in a window at the screen's top-left corner and waits until it\n"
                          "      has painted. --screenshot writes a PNG of it and exits. --interactive prints\n"
                          "      'ready window=ID x=X y=Y width=W height=H', then every parameter change reaching the\n"
                          "      host ('change INDEX \"NAME\" NORMALISED \"TEXT\"', 'begin ...', 'end ...'), and takes\n"
                          "      lines on stdin: 'screenshot PATH', 'get NAME', 'set NAME=VALUE', 'quit'; it also quits\n"
                          "      at the end of stdin, on SIGTERM/SIGINT and once the --quit-file exists.\n"
                          "      --timeout (default 20) bounds the wait for the editor's picture. Needs an X display.",
                          1, { "--screenshot", "--quit-file", "--set", "--timeout" }, openEditor };
    command.flagOptions = { "--interactive" };
    return command;
}
