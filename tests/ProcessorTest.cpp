/*
 * Checks the processor's contract with the host, and how it keeps its parameter snapshot in step
 * with the parameters. Layout cases go through both the processor's own check and the framework's
 * public one; further tests cover programs, the plug-in entry hook and editors. The snapshot tests
 * compare every entry with the raw value of the parameter at the same index, after construction,
 * after each single change, and across preparation and re-preparation. The last tests push a small
 * impulse and odd block sizes through processors prepared by the harness.
 */
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

using namespace processorharness;

namespace
{
using Set = juce::AudioChannelSet;

// One layout to offer, and whether the processor must accept it.
struct LayoutCase
{
    const char* description;
    juce::AudioProcessor::BusesLayout layout;
    bool accepted;
};

std::vector<LayoutCase> layoutCases()
{
    // A default BusesLayout holds no buses at all; inputOnly adds one stereo input and no output.
    juce::AudioProcessor::BusesLayout noBuses;
    juce::AudioProcessor::BusesLayout inputOnly;
    inputOnly.inputBuses.add (Set::stereo());

    // Only the two matching pairs are accepted. Every mismatch, disabled side, larger set,
    // discrete set and missing bus is refused.
    return {
        { "mono to mono", layoutOf (Set::mono(), Set::mono()), true },
        { "stereo to stereo", layoutOf (Set::stereo(), Set::stereo()), true },
        { "mono to stereo", layoutOf (Set::mono(), Set::stereo()), false },
        { "stereo to mono", layoutOf (Set::stereo(), Set::mono()), false },
        { "disabled input, stereo output", layoutOf (Set::disabled(), Set::stereo()), false },
        { "disabled input, mono output", layoutOf (Set::disabled(), Set::mono()), false },
        { "stereo input, disabled output", layoutOf (Set::stereo(), Set::disabled()), false },
        { "three channels", layoutOf (Set::createLCR(), Set::createLCR()), false },
        { "stereo to three channels", layoutOf (Set::stereo(), Set::createLCR()), false },
        { "quadraphonic", layoutOf (Set::quadraphonic(), Set::quadraphonic()), false },
        { "5.1 surround", layoutOf (Set::create5point1(), Set::create5point1()), false },
        { "two discrete channels", layoutOf (Set::discreteChannels (2), Set::discreteChannels (2)), false },
        { "stereo to two discrete channels", layoutOf (Set::stereo(), Set::discreteChannels (2)), false },
        { "one discrete channel", layoutOf (Set::discreteChannels (1), Set::discreteChannels (1)), false },
        // Same channel counts, other channel types: sets are compared by type, not by size.
        { "two discrete channels to stereo", layoutOf (Set::discreteChannels (2), Set::stereo()), false },
        { "one discrete channel to mono", layoutOf (Set::discreteChannels (1), Set::mono()), false },
        { "no buses at all", noBuses, false },
        { "no output bus", inputOnly, false },
    };
}
} // namespace

TEST (Processor, AcceptsOnlyMonoToMonoAndStereoToStereo)
{
    // A fresh processor for each case, so one case's state cannot affect the next.
    for (const auto& c : layoutCases())
    {
        QBPlauvixAudioProcessor processor;
        EXPECT_EQ (processor.isBusesLayoutSupported (c.layout), c.accepted) << c.description;
        // checkBusesLayoutSupported is the framework's public entry and must agree with the
        // override, including for the layouts with missing buses.
        EXPECT_EQ (processor.checkBusesLayoutSupported (c.layout), c.accepted) << c.description;
    }
}

TEST (Processor, StartsStereoAndFollowsANegotiatedMonoLayout)
{
    QBPlauvixAudioProcessor processor;
    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getChannelLayoutOfBus (true, 0), Set::stereo());
    EXPECT_EQ (processor.getChannelLayoutOfBus (false, 0), Set::stereo());

    // A refused layout leaves the stereo layout in place, so the output stays at two channels.
    EXPECT_FALSE (processor.setBusesLayout (layoutOf (Set::mono(), Set::stereo())));
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);

    EXPECT_TRUE (processor.setBusesLayout (layoutOf (Set::mono(), Set::mono())));
    EXPECT_EQ (processor.getTotalNumInputChannels(), 1);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 1);
}

TEST (Processor, AnswersTheHostsQuestions)
{
    QBPlauvixAudioProcessor processor;
    EXPECT_EQ (processor.getName(), juce::String ("Plauvix"));
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());

    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.getLatencySamples(), 0);
}

TEST (Processor, HasOneProgramNamedDefaultThatCannotBeChanged)
{
    QBPlauvixAudioProcessor processor;
    setRaw (processor, "midVol", 6.0f);

    // Both calls must have no effect: one program remains, index 0 stays current, and every index,
    // even -1 and 7 outside the range, reads "Default".
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    for (int index : { -1, 0, 1, 7 })
        EXPECT_EQ (processor.getProgramName (index), "Default") << index;

    // Selecting a program must not reset parameters: midVol keeps the 6 set before.
    EXPECT_EQ (raw (processor, "midVol"), 6.0f);
}

TEST (Processor, EntryHookMakesAFreshProcessor)
{
    // Each call must return a new processor of this class that already has 76 parameters and
    // stereo output.
    std::unique_ptr<juce::AudioProcessor> first (createPluginFilter());
    std::unique_ptr<juce::AudioProcessor> second (createPluginFilter());

    ASSERT_NE (dynamic_cast<QBPlauvixAudioProcessor*> (first.get()), nullptr);
    EXPECT_NE (first.get(), second.get());
    EXPECT_EQ (first->getParameters().size(), 76);
    EXPECT_EQ (first->getTotalNumOutputChannels(), 2);
}

TEST (Processor, EachEditorRequestGivesASeparateEditor)
{
    QBPlauvixAudioProcessor processor;

    // Editors made with createEditor directly are owned here and are not registered with the
    // processor, so getActiveEditor stays null.
    std::unique_ptr<juce::AudioProcessorEditor> first (processor.createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> second (processor.createEditor());

    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (first.get(), second.get());
    EXPECT_EQ (first->getAudioProcessor(), &processor);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);

    // The host closes one window and keeps the other; the survivor stays usable.
    first.reset();
    // After the other editor is destroyed, the survivor can still be resized and still refers to
    // the processor.
    second->setSize (400, 300);
    EXPECT_EQ (second->getAudioProcessor(), &processor);
}

namespace
{
void expectSnapshotEqualsParameters (QBPlauvixAudioProcessor& processor)
{
    // Relies on the snapshot using each parameter's index as its entry index; the identifier is
    // read from the parameter to fetch the raw value it is compared with.
    const auto& parameters = processor.getParameters();

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i])->getParameterID();
        EXPECT_EQ (processor.getSnapshot().get (i), raw (processor, id)) << "entry " << i << " (" << id << ")";
    }
}

// A raw value inside the parameter's range that differs from its default.
float otherValue (juce::RangedAudioParameter& p)
{
    const auto& range = p.getNormalisableRange();
    const auto current = range.convertFrom0to1 (p.getValue());
    // For midMute (0..1, step 1, current 0), 0.75 snaps to 1, so 1 is returned. For a band
    // frequency, 19 + 0.75 × 19981 = 15004.75 snaps to 15005. For sync (current 1), 0.75 also
    // snaps to 1, equal to the current value, so start 0 is returned.
    const auto candidate = range.snapToLegalValue (range.start + 0.75f * (range.end - range.start));
    return candidate != current ? candidate : range.start;
}
} // namespace

// Before any change the snapshot holds the engine's own start values, several of
// which differ from the parameter defaults (band frequencies among them), so a
// full rewrite shows in entries other than the one that changed.
TEST (Processor, AnySingleChangeRewritesTheWholeSnapshot)
{
    // A fresh, unprepared processor for each index, so each change is the first since
    // construction.
    for (int index = 0; index < 76; ++index)
    {
        QBPlauvixAudioProcessor processor;
        auto& p = *dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
        SCOPED_TRACE (p.getParameterID());

        // Precondition: the snapshot's start value for midFilterFreq1 differs from the parameter's
        // 19 Hz. This lets the full comparison below tell a whole rewrite apart from a copy of the
        // changed entry alone.
        EXPECT_NE (processor.getSnapshot().get (ParameterIndex::midFilterFreq1), raw (processor, "midFilterFreq1"));

        // convertTo0to1 turns the plain value into the normalised one a host would send.
        p.setValueNotifyingHost (p.convertTo0to1 (otherValue (p)));

        EXPECT_EQ (processor.getSnapshot().get (index), raw (processor, p.getParameterID()));
        expectSnapshotEqualsParameters (processor);
    }
}

// Once the snapshot holds every parameter, a change copies only its own entry,
// found from the identifier it is notified with: every parameter must land in
// its own entry, and one notified under an identifier string of its own (not
// the parameter's) still lands, by a copy of them all.
TEST (Processor, EachChangeAfterPreparationLandsInItsOwnEntry)
{
    QBPlauvixAudioProcessor processor;
    // Preparation first fills the snapshot from every parameter, so each change below must reach
    // its own entry.
    processor.prepareToPlay (48000.0, 64);

    for (int index = 0; index < 76; ++index)
    {
        auto& p = *dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
        SCOPED_TRACE (p.getParameterID());

        p.setValueNotifyingHost (p.convertTo0to1 (otherValue (p)));

        EXPECT_EQ (processor.getSnapshot().get (index), raw (processor, p.getParameterID()));
        expectSnapshotEqualsParameters (processor);
    }

    // Built from a std::string, this identifier has the same text as "mix" in a string of its own;
    // the change must still reach the mix entry.
    const juce::String ownText (std::string ("mix").c_str());
    processor.getValueTreeState().getRawParameterValue ("mix")->store (12.0f);
    // Both the raw store and the notification carry 12, so the entry must show 12 whichever of the
    // two the processor reads.
    processor.parameterChanged (ownText, 12.0f);
    EXPECT_EQ (processor.getSnapshot().get (ParameterIndex::mix), 12.0f);
}

TEST (Processor, PreparationLeavesTheParameterValuesInTheSnapshot)
{
    QBPlauvixAudioProcessor processor;
    processor.prepareToPlay (44100.0, 256);
    expectSnapshotEqualsParameters (processor);

    setRaw (processor, "midFilterFreq2", 1500.0f);
    setRaw (processor, "mix", 40.0f);
    // Values set while prepared must survive a release and a second preparation at another rate
    // and block size.
    processor.releaseResources();

    // Preparing again resets the engine; the refresh after it must win.
    processor.prepareToPlay (96000.0, 128);
    expectSnapshotEqualsParameters (processor);
    EXPECT_EQ (processor.getSnapshot().get (ParameterIndex::midFilterFreq2), 1500.0f);
    EXPECT_EQ (processor.getSnapshot().get (ParameterIndex::mix), 40.0f);
    // midFilterFreq1 must show its parameter default of 19, not the engine's own start value.
    EXPECT_EQ (processor.getSnapshot().get (ParameterIndex::midFilterFreq1), 19.0f);
}

TEST (Processor, SnapshotFollowsRawValuesWithoutSmoothingOrClamping)
{
    QBPlauvixAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);

    struct Case { const char* id; float value; };
    // Range ends such as Q 18, gain -24 and 20 kHz, plus a width of 37.25, must appear exactly and
    // at once; any smoothing or clamping would change the entry read back.
    const Case cases[] {
        { "width", 37.25f }, { "midPan", -55.5f }, { "leftFilterQ3", 18.0f }, { "rightFilterGain4", -24.0f },
        { "midFilterFreq4", 20000.0f }, { "input", 24.0f }, { "output", -24.0f }, { "sync", 0.0f },
    };

    for (const auto& c : cases)
    {
        setRaw (processor, c.id, c.value);
        EXPECT_EQ (processor.getSnapshot().get (parameter (processor, c.id).getParameterIndex()), c.value) << c.id;
    }
}

// With one channel the processor decodes to the single output channel
// (left plus mid), which at the defaults is about the input; with two channels
// each output is about half of its input. Both then pass the two clippers,
// whose slope at zero is 1.5 each.
TEST (Processor, PreparesForTheNegotiatedChannelCount)
{
    // 2.25 = 1.5 × 1.5, the two clipper slopes, when the single output carries about the whole
    // input; with two channels each output carries about half, so 0.5 × 2.25 = 1.125.
    struct Case { int channels; float expectedGain; };

    for (const auto c : { Case { 1, 2.25f }, Case { 2, 1.125f } })
    {
        SCOPED_TRACE (c.channels);
        auto processor = makePrepared (c.channels, 48000.0, 512);
        EXPECT_EQ (processor->getTotalNumOutputChannels(), c.channels);

        juce::AudioBuffer<float> buffer (c.channels, 512);
        buffer.clear();

        // An impulse of 0.001 at sample 100 stays near zero, where the clipper slopes apply. It is
        // read back at the same sample, since latency is zero, within 5%.
        for (int ch = 0; ch < c.channels; ++ch)
            buffer.setSample (ch, 100, 1.0e-3f);

        processInBlocks (*processor, buffer, 512);

        for (int ch = 0; ch < c.channels; ++ch)
            EXPECT_NEAR (buffer.getSample (ch, 100), c.expectedGain * 1.0e-3f, 0.05f * c.expectedGain * 1.0e-3f);
    }
}

TEST (Processor, BlockSizeBelowOneIsPreparedAsOne)
{
    for (int announced : { 0, -5 })
    {
        // A block size of 0 or -5 must behave like a block size of 1: the output is finite, not
        // silent, and bit for bit equal to a reference prepared with 1.
        auto processor = makePrepared (2, 44100.0, announced);
        auto reference = makePrepared (2, 44100.0, 1);

        auto buffer = noise (2, 300, 0.5f);
        // The reference starts from a copy of the same noise, taken before processing.
        auto expected = buffer;
        processInBlocks (*processor, buffer, 300);
        processInBlocks (*reference, expected, 300);

        EXPECT_TRUE (allFinite (buffer));
        EXPECT_GT (peak (buffer, 0, 300), 0.0f);
        EXPECT_EQ (countBitDifferences (buffer, expected), 0) << announced;
    }
}
