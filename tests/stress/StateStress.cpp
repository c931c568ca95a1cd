// Runs everything that may happen to one instance at the same time, each on
// the kind of thread a host uses for it:
//   audio       processes blocks without pause and checks what comes out;
//   automation  sets random parameters to random values, notifying the host;
//   state       saves and restores whole and partial states;
//   message     (this thread) creates and deletes editors, and while one is
//               open moves its knobs and clicks its toggles and band
//               buttons as a user would, while the value-tree state's timer
//               flushes values into the tree.
// Meant to run under ThreadSanitizer; a watchdog aborts if any thread stops
// making progress, and at the end the snapshot must equal the parameters.

#include "support/ProcessorHarness.h"
#include "support/StateBlobs.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

struct Counters
{
    std::atomic<long> blocks { 0 }, automations { 0 }, saves { 0 }, restores { 0 }, editors { 0 }, controls { 0 }, ticks { 0 };
    std::atomic<int> failures { 0 };
};

void report (Counters& counters, const char* what)
{
    if (counters.failures.fetch_add (1) < 10)
        std::cerr << "plauvix-stress: " << what << std::endl;
}

void processAudio (QBPlauvixAudioProcessor& processor, Counters& counters, const std::atomic<bool>& running)
{
    auto signal = processorharness::noise (2, 256, 0.9f, 3);
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;

    while (running.load())
    {
        block.makeCopyOf (signal, true);
        processor.processBlock (block, midi);

        if (! processorharness::allFinite (block))
            report (counters, "a block came out with a value that is not finite");

        for (int i = 0; i < numParameters; ++i)
        {
            const auto& spec = parameterSpecs()[(size_t) i];
            const auto value = processor.getSnapshot().get (i);

            if (! (value >= spec.start && value <= spec.end))
                report (counters, "a snapshot entry left its parameter's range");
        }

        counters.blocks.fetch_add (1);
    }
}

void automate (QBPlauvixAudioProcessor& processor, Counters& counters, const std::atomic<bool>& running)
{
    juce::Random random (11);
    const auto& parameters = processor.getParameters();

    while (running.load())
    {
        parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());
        counters.automations.fetch_add (1);

        if (random.nextInt (64) == 0)
            std::this_thread::yield();
    }
}

void saveAndRestore (QBPlauvixAudioProcessor& processor, Counters& counters, const std::atomic<bool>& running)
{
    juce::Random random (13);

    const juce::MemoryBlock partials[] {
        stateblobs::makeBlobFromXml ("<PARAMETERS><PARAM id=\"mix\" value=\"25\"/><PARAM id=\"midVol\"/></PARAMETERS>"),
        stateblobs::makeBlobFromXml ("<parameters><PARAM id=\"width\" value=\"nan\"/><PARAM id=\"leftFilterFreq2\" value=\"1e9\"/></parameters>"),
        stateblobs::makeBlobFromXml ("<PARAMETERS><PARAM id=\"output\" value=\"-6\""),
    };

    while (running.load())
    {
        const auto saved = stateblobs::save (processor);
        counters.saves.fetch_add (1);

        if (saved.getSize() < 9)
            report (counters, "a save wrote no blob");

        stateblobs::restore (processor, random.nextBool() ? saved : partials[random.nextInt (3)]);
        counters.restores.fetch_add (1);
    }
}

// Opens and closes the plug-in's editor, as a host opening and closing its
// window, and works its controls while it is open, until the time is up.
class EditorCycler : private juce::Timer
{
public:
    EditorCycler (QBPlauvixAudioProcessor& p, Counters& c, Clock::time_point end)
        : processor (p), counters (c), endTime (end)
    {
        startTimer (5);
    }

    ~EditorCycler() override
    {
        stopTimer();
        closeEditor();
    }

private:
    void timerCallback() override
    {
        counters.ticks.fetch_add (1);

        if (Clock::now() >= endTime)
        {
            stopTimer();
            closeEditor();
            juce::MessageManager::getInstance()->stopDispatchLoop();
            return;
        }

        if (editor == nullptr)
        {
            editor.reset (processor.createEditorIfNeeded());

            if (editor == nullptr)
                report (counters, "no editor was created");
            else
                counters.editors.fetch_add (1);

            return;
        }

        if (random.nextInt (4) == 0)
            closeEditor();
        else
            workAControl();
    }

    // What a user's drag or click does inside the control: the attachment
    // writes the parameter within a gesture, then the editor's callbacks run
    // (a toggle's click mirrors it, a band button selects and copies).
    void workAControl()
    {
        auto* child = editor->getChildComponent (random.nextInt (editor->getNumChildComponents()));
        counters.controls.fetch_add (1);

        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            slider->setValue (slider->proportionOfLengthToValue (random.nextDouble()), juce::sendNotificationSync);
        else if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setToggleState (button->getRadioGroupId() != 0 || ! button->getToggleState(), juce::sendNotification);
    }

    void closeEditor()
    {
        // The wrapper's order: the processor forgets its editor, then it goes.
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());

        editor.reset();
    }

    QBPlauvixAudioProcessor& processor;
    Counters& counters;
    Clock::time_point endTime;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Random random { 17 };
};

// Aborts when some thread has made no progress for a while: a deadlock or a
// thread blocked on another.
void watch (Counters& counters, const std::atomic<bool>& running)
{
    const std::atomic<long>* progress[] { &counters.blocks, &counters.automations, &counters.saves, &counters.ticks };
    const char* names[] { "audio", "automation", "state", "message" };
    long last[4] {};
    Clock::time_point lastChange[4];
    std::fill (std::begin (lastChange), std::end (lastChange), Clock::now());

    while (running.load())
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (100));

        for (int i = 0; i < 4; ++i)
        {
            const auto now = progress[i]->load();

            if (now != last[i])
            {
                last[i] = now;
                lastChange[i] = Clock::now();
            }
            else if (Clock::now() - lastChange[i] > std::chrono::seconds (20))
            {
                std::cerr << "plauvix-stress: the " << names[i] << " thread made no progress for 20 s" << std::endl;
                std::abort();
            }
        }
    }
}

double secondsFrom (const juce::StringArray& args)
{
    const auto index = args.indexOf ("--seconds");
    return index >= 0 ? juce::jlimit (0.1, 600.0, args[index + 1].getDoubleValue()) : 3.0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    const auto seconds = secondsFrom (args);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    Counters counters;
    auto processor = processorharness::makePrepared (2, 48000.0, 256);
    std::atomic<bool> running { true };
    const auto start = Clock::now();

    {
        EditorCycler editors (*processor, counters, start + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (seconds)));

        std::thread audio (processAudio, std::ref (*processor), std::ref (counters), std::cref (running));
        std::thread automation (automate, std::ref (*processor), std::ref (counters), std::cref (running));
        std::thread state (saveAndRestore, std::ref (*processor), std::ref (counters), std::cref (running));
        std::thread watchdog (watch, std::ref (counters), std::cref (running));

        juce::MessageManager::getInstance()->runDispatchLoop();

        running = false;

        for (auto* thread : { &audio, &automation, &state, &watchdog })
            thread->join();
    }

    const auto elapsed = std::chrono::duration<double> (Clock::now() - start).count();

    // Everything has stopped: every entry must hold its parameter's value.
    if (stateblobs::snapshotValues (*processor) != stateblobs::rawValues (processor->getValueTreeState()))
        report (counters, "the snapshot does not hold the parameters' final values");

    std::cout << "plauvix-stress: " << juce::String (elapsed, 2) << " s, " << counters.blocks.load() << " blocks, "
              << counters.automations.load() << " automation changes, " << counters.saves.load() << " saves, "
              << counters.restores.load() << " restores, "
              << counters.editors.load() << " editors, " << counters.controls.load() << " controls worked" << std::endl;

    for (const auto* count : { &counters.blocks, &counters.automations, &counters.saves, &counters.restores, &counters.ticks })
        if (count->load() == 0)
            report (counters, "a thread never got going");

    if (counters.editors.load() == 0)
        report (counters, "no editor was opened");

    if (counters.failures.load() > 0)
    {
        std::cerr << "plauvix-stress: " << counters.failures.load() << " failure(s)" << std::endl;
        return 1;
    }

    return 0;
}
