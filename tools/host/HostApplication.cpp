#include "HostCommandTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Even the commands without a window run inside an application: JUCE's X11
// layer is only set up properly for one, and a command that opens an editor
// needs the message loop that it runs.
class HostApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override      { return JUCE_APPLICATION_NAME_STRING; }
    const juce::String getApplicationVersion() override   { return JUCE_APPLICATION_VERSION_STRING; }

    // Tests and benchmarks start several hosts at once.
    bool moreThanOneInstanceAllowed() override            { return true; }

    void initialise (const juce::String&) override
    {
        juce::MessageManager::callAsync ([this]
        {
            setApplicationReturnValue (commands.run (getCommandLineParameterArray()));
            quit();
        });
    }

    void shutdown() override {}

private:
    HostCommandTable commands;
};

START_JUCE_APPLICATION (HostApplication)
