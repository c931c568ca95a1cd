/*
 * Drives the real editor over a real processor through the editor harness, to check what the
 * user's gestures do to the parameters and to what the editor shows. The fixture owns both objects
 * and acts as a user would: it clicks buttons, types and commits entries in a label's in-place
 * editor, and sends mouse presses and drags straight to components. HostEditCounter records each
 * notified change as an index and a normalized value, and each gesture begin and end. The tests
 * compare these records and the parameters' raw values with the rules for showing values,
 * mirroring the side strips under Sync, parsing typed text, selecting bands, enabling gains by the
 * shelf switches and closing the editor mid-gesture.
 */
#include "support/EditorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

using namespace editorharness;
using processorharness::raw;
using processorharness::setRaw;

namespace
{
// The 18 knob suffixes of a side strip. A strip copy writes each of them plus the band selector,
// which gives the 19 changes counted below.
const juce::StringArray stripKnobSuffixes { "Vol", "Pan", "FilterFreq1", "FilterQ1", "FilterGain1", "FilterFreq2", "FilterQ2",
                                            "FilterGain2", "FilterFreq3", "FilterQ3", "FilterGain3", "FilterFreq4", "FilterQ4",
                                            "FilterGain4", "DistColor", "DistGain", "CompressType", "CompressGain" };
// The five side switches. They are copied only when the user switches Sync on, and mirrored only
// on a user's click.
const juce::StringArray switchSuffixes { "Flip", "Phase", "Mute", "FilterShelf1", "FilterShelf4" };

class EditorBehaviour : public ::testing::Test
{
protected:
    // A left strip and a right strip that differ in every copied value.
    void makeSidesDiffer()
    {
        // A fixed seed, so every run sets the same values.
        juce::Random random (11);

        for (const auto& suffix : stripKnobSuffixes)
            for (const auto* side : { "left", "right" })
                processorharness::parameter (processor, side + suffix).setValueNotifyingHost (random.nextFloat());

        // Band selectors 2 and 1, so the selected band differs between the two sides as well.
        setRaw (processor, "leftFilter", 2.0f);
        setRaw (processor, "rightFilter", 1.0f);
    }

    void open()  { editor = openEditor (processor); }

    // What the user's click does to a button: the path a mouse click, a key or
    // an accessibility client takes inside the button.
    static void click (juce::Button& button)
    {
        // A radio button always ends up on, because clicking the selected band keeps it selected.
        // Any other button flips. The notification runs the same listeners that a click does.
        button.setToggleState (button.getRadioGroupId() != 0 || ! button.getToggleState(), juce::sendNotification);
    }

    void expectRightMirrorsLeft()
    {
        for (const auto& suffix : stripKnobSuffixes)
        {
            const auto left = raw (processor, "left" + suffix);
            // Pan is mirrored with its sign flipped, so a left pan of 37.5 becomes −37.5 on the
            // right.
            EXPECT_FLOAT_EQ (raw (processor, "right" + suffix), suffix == "Pan" ? -left : left) << suffix;
        }

        EXPECT_EQ (raw (processor, "rightFilter"), raw (processor, "leftFilter"));
    }

    // The in-place editor passes Enter and Escape on to its label as command
    // messages (these are their ids in the editor), which are delivered here
    // directly: without a window the message loop would also deliver the text
    // change that opening posts, and a label without keyboard focus takes that
    // for a loss of focus.
    static void pressKey (juce::Label& label, bool enter)
    {
        constexpr int returnKeyMessage = 0x10003002, escapeKeyMessage = 0x10003003;
        // Dereferenced unchecked, so callers must have opened the label's editor first.
        juce::Component& textEditor = *label.getCurrentTextEditor();
        textEditor.handleCommandMessage (enter ? returnKeyMessage : escapeKeyMessage);
    }

    // Commits a text typed into a label's in-place editor with Enter or Escape.
    void typeIntoLabel (const juce::String& id, const juce::String& text, bool pressEnter = true)
    {
        auto& label = labelFor (*editor, id);
        // Opening fills the editor with the current value, and setText then replaces it in full.
        label.showEditor();
        auto* textEditor = label.getCurrentTextEditor();
        // A fatal assertion here returns from this helper only. The caller's checks that follow
        // still run.
        ASSERT_NE (textEditor, nullptr);
        textEditor->setText (text, false);
        pressKey (label, pressEnter);
        // Either key must close the in-place editor.
        ASSERT_EQ (label.getCurrentTextEditor(), nullptr);
    }

    // A left-button mouse event at this point of the component, as the
    // window's pointer would deliver it.
    static juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<int> position)
    {
        // The press time and position are the event's own, with one click, and the component is
        // both the event's target and its origin.
        const auto now = juce::Time::getCurrentTime();
        const auto at = position.toFloat();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                 &component, &component, now, at, now, 1, false };
    }

    // Presses the left button on the component and, if `to` differs, moves it there with the button held.
    static void pressAndDrag (juce::Component& component, juce::Point<int> from, juce::Point<int> to)
    {
        // Calls go straight to the component and no mouseUp follows, so the press stays held. The
        // closing test depends on that.
        component.mouseDown (mouseEventAt (component, from));

        if (to != from)
            component.mouseDrag (mouseEventAt (component, to));
    }

    // Declared before the editor, so the editor is destroyed first and never outlives the
    // processor it edits.
    QBPlauvixAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace

TEST_F (EditorBehaviour, TakingHoldOfAKnobShowsItsValueAndLettingGoShowsTheCaption)
{
    setRaw (processor, "midFilterFreq2", 1234.0f);
    setRaw (processor, "leftVol", 0.004f);
    setRaw (processor, "rightCompressType", 2.0f);
    // With Sync off, holding a side knob copies nothing, which keeps this test to the display
    // alone.
    setRaw (processor, "sync", 0.0f);
    open();

    struct Case { const char* id; const char* shown; const char* caption; };
    // The ids name both the knob and its label. For example, 1234 Hz shows as 1.23 kHz, 0.004 dB
    // shows as 0 dB, and compress type 2 shows by its name.
    const Case cases[] = { { "midFilterFreq2", "1.23 kHz", "Freq" }, { "leftVol", "0 dB", "Vol" },
                           { "width", "0 %", "Width" }, { "rightCompressType", "Punch", "Type" } };

    for (const auto& c : cases)
    {
        auto& slider = sliderFor (*editor, c.id);
        // Drag start shows the value and drag end restores the caption, with no mouse event
        // involved.
        slider.onDragStart();
        EXPECT_EQ (labelFor (*editor, c.id).getText(), juce::String (c.shown)) << c.id;
        slider.onDragEnd();
        EXPECT_EQ (labelFor (*editor, c.id).getText(), juce::String (c.caption)) << c.id;
    }
}

TEST_F (EditorBehaviour, HoldingASideKnobWithSyncOnCopiesItsStripAcross)
{
    makeSidesDiffer();
    setRaw (processor, "leftFlip", 1.0f);
    open();
    // Created after opening, so the counter sees only what the drag start does.
    HostEditCounter counter (processor);

    // Only the start of a drag on a side knob triggers the copy, with no movement needed.
    sliderFor (*editor, "leftDistGain").onDragStart();

    expectRightMirrorsLeft();
    // These are 18 knobs plus the band selector, each written as a bare change with no begin and
    // end gesture around it.
    EXPECT_EQ (counter.changes.size(), 19u);   // bare notified writes, changed or not
    EXPECT_EQ (counter.gestures, 0);
    EXPECT_EQ (raw (processor, "rightFlip"), 0.0f);   // switches are not part of the copy
    // Left band selector 2 is the third band, and the copy selected it on the right, showing that
    // band's knobs.
    EXPECT_TRUE (bandButton (*editor, "right", 3).getToggleState());
    EXPECT_TRUE (sliderFor (*editor, "rightFilterFreq3").isVisible());

    // The other way round, from a right knob.
    setRaw (processor, "rightPan", 37.5f);
    // With Sync on, the copy runs from whichever side is held.
    sliderFor (*editor, "rightPan").onDragStart();
    EXPECT_FLOAT_EQ (raw (processor, "leftPan"), -37.5f);
}

TEST_F (EditorBehaviour, NoCopyWithSyncOffOrFromTheMidStripAndBottomRow)
{
    makeSidesDiffer();
    open();

    const auto rightVolBefore = raw (processor, "rightVol");

    // Knobs of the mid strip and of the bottom row never copy, even with Sync on.
    for (const auto* id : { "midVol", "width", "mix" })
        sliderFor (*editor, id).onDragStart();

    setRaw (processor, "sync", 0.0f);
    sliderFor (*editor, "leftVol").onDragStart();

    EXPECT_EQ (raw (processor, "rightVol"), rightVolBefore);
}

TEST_F (EditorBehaviour, ChangesWithoutAMouseButtonHeldShowNothingAndCopyNothing)
{
    makeSidesDiffer();
    open();
    const auto rightVolBefore = raw (processor, "rightVol");

    // A host change and a slider moved by code: neither has a mouse button on the knob.
    setRaw (processor, "leftVol", -12.0f);
    // The synchronous notification writes the parameter at once, yet no drag has started, so no
    // display or copy follows.
    sliderFor (*editor, "leftPan").setValue (20.0, juce::sendNotificationSync);

    EXPECT_EQ (raw (processor, "leftPan"), 20.0f);
    EXPECT_EQ (labelFor (*editor, "leftVol").getText(), "Vol");
    EXPECT_EQ (labelFor (*editor, "leftPan").getText(), "Pan");
    EXPECT_EQ (raw (processor, "rightVol"), rightVolBefore);
}

TEST_F (EditorBehaviour, OpeningALabelShowsTheValueAllSelected)
{
    setRaw (processor, "rightFilterQ2", 0.7f);
    open();

    struct Case { const char* id; const char* text; };
    // Each case is read at its current value. For example, the first frequency at its lowest reads
    // OFF, and the distortion color reads by its name.
    const Case cases[] = { { "midVol", "0 dB" }, { "leftPan", "-100.00 %" }, { "midFilterFreq1", "OFF" },
                           { "rightFilterQ2", "0.70" }, { "midDistColor", "Warm" } };

    for (const auto& c : cases)
    {
        auto& label = labelFor (*editor, c.id);
        label.showEditor();
        auto* textEditor = label.getCurrentTextEditor();
        ASSERT_NE (textEditor, nullptr) << c.id;
        EXPECT_EQ (textEditor->getText(), juce::String (c.text)) << c.id;
        // The whole text is selected, so anything typed replaces it.
        EXPECT_EQ (textEditor->getHighlightedRegion(), juce::Range<int> (0, juce::String (c.text).length())) << c.id;
        // true discards the entry, so opening a label leaves its value unchanged.
        label.hideEditor (true);
    }
}

TEST_F (EditorBehaviour, TypedValuesSetTheirParameterAndTheCaptionReturns)
{
    // Sync is off so that typed values touch their own parameter only.
    setRaw (processor, "sync", 0.0f);
    open();

    struct Case { const char* id; const char* text; float expected; };
    // As the cases show: the number is read from the start and stops at a comma (2,5 gives 2),
    // exponents and infinities are accepted, and results are clamped (99 gives 24). Text with no
    // number reads as 0 and is then clamped, so an empty Q gives 0.1. Frequencies round to whole
    // hertz (250.5 gives 251), OFF gives 19, and k or kHz multiplies by 1000. Choices round (2.5
    // gives 3), clamp (7 gives 4) or match a name.
    const Case cases[] = {
        { "midVol", "-6", -6.0f },                 { "midVol", "6dB", 6.0f },             { "midVol", "  +2.5", 2.5f },
        { "midVol", "2,5", 2.0f },                 { "midVol", "1e1", 10.0f },            { "midVol", "99", 24.0f },
        { "midVol", "-500", -24.0f },              { "midVol", "inf", 24.0f },            { "midVol", "-inf", -24.0f },
        { "midVol", "gain", 0.0f },                { "midFilterFreq1", "19.6", 20.0f },   { "midFilterFreq1", "250.5", 251.0f },
        { "midFilterFreq1", "OFF", 19.0f },        { "midFilterFreq1", "1.50 kHz", 1500.0f }, { "midFilterFreq1", "2k", 2000.0f },
        { "midFilterQ1", "", 0.1f },               { "midCompressType", "3", 3.0f },      { "midCompressType", "2.5", 3.0f },
        { "midCompressType", "7", 4.0f },          { "midCompressType", "hard", 3.0f },   { "midDistColor", "Tube", 1.0f },
        { "width", "50", 50.0f },                  { "mix", "", 0.0f },
    };

    for (const auto& c : cases)
    {
        typeIntoLabel (c.id, c.text);
        EXPECT_FLOAT_EQ (raw (processor, c.id), c.expected) << c.id << " <- '" << c.text << "'";
        // Every commit closes the label's in-place editor.
        EXPECT_EQ (labelFor (*editor, c.id).isBeingEdited(), false) << c.id;
    }

    EXPECT_EQ (labelFor (*editor, "midVol").getText(), "Vol");
    EXPECT_EQ (labelFor (*editor, "midFilterFreq1").getText(), "Freq");
}

TEST_F (EditorBehaviour, EnterOnTheUntouchedValueKeepsItAndStillTellsTheHost)
{
    setRaw (processor, "leftFilterFreq3", 1500.0f);
    setRaw (processor, "midFilterQ2", 2.35f);
    setRaw (processor, "sync", 0.0f);
    open();

    for (const auto* id : { "leftFilterFreq3", "midFilterQ2" })
    {
        const auto before = raw (processor, id);
        // A fresh counter for each id, so each count covers one commit only.
        HostEditCounter counter (processor);

        auto& label = labelFor (*editor, id);
        label.showEditor();
        pressKey (label, true);

        EXPECT_EQ (raw (processor, id), before) << id;
        // One notified write, although the value stays the same.
        EXPECT_EQ (counter.changes.size(), 1u) << id;
    }
}

TEST_F (EditorBehaviour, EscapeTheCaptionAndNaNChangeNothing)
{
    makeSidesDiffer();
    open();

    std::vector<float> before;
    for (auto* p : processor.getParameters())
        before.push_back (p->getValue());

    HostEditCounter counter (processor);
    // Escape drops the typed −6.
    typeIntoLabel ("leftVol", "-6", false);
    // Committing the caption text itself leaves the parameter as it is.
    typeIntoLabel ("leftVol", "Vol");
    // A NaN entry writes nothing, and the caption returns.
    typeIntoLabel ("leftFilterGain2", "nan");

    EXPECT_TRUE (counter.changes.empty());
    EXPECT_EQ (labelFor (*editor, "leftVol").getText(), "Vol");
    EXPECT_EQ (labelFor (*editor, "leftFilterGain2").getText(), "Gain");

    // Normalized values are compared exactly, parameter by parameter.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (processor.getParameters()[(int) i]->getValue(), before[i]) << "parameter " << i;
}

TEST_F (EditorBehaviour, ATypedSideValueIsCopiedWithItsStripWhileSyncIsOn)
{
    makeSidesDiffer();
    open();
    HostEditCounter counter (processor);

    typeIntoLabel ("leftVol", "-6");

    EXPECT_EQ (raw (processor, "leftVol"), -6.0f);
    expectRightMirrorsLeft();
    // The typed write plus the 19 copy writes.
    EXPECT_EQ (counter.changes.size(), 20u);

    // With Sync on, a typed right value is copied to the left as well.
    typeIntoLabel ("rightFilterGain2", "3");
    EXPECT_EQ (raw (processor, "leftFilterGain2"), 3.0f);
}

TEST_F (EditorBehaviour, BandButtonsSelectTheBandAndSyncTakesItAcross)
{
    open();
    HostEditCounter counter (processor);
    // Changes are recorded by parameter index, so the band selector's writes are picked out by its
    // index.
    const auto midFilterIndex = processorharness::parameter (processor, "midFilter").getParameterIndex();

    click (bandButton (*editor, "mid", 3));

    // The button switched off reports first and re-applies the old band.
    std::vector<float> midFilterWrites;
    for (const auto& change : counter.changes)
        if (change.first == midFilterIndex)
            midFilterWrites.push_back (change.second);

    // Normalized over the four bands as index/3: 0 is the old first band and 2/3 is band 3, raw 2.
    EXPECT_EQ (midFilterWrites, (std::vector<float> { 0.0f, 2.0f / 3.0f }));
    EXPECT_EQ (raw (processor, "midFilter"), 2.0f);
    EXPECT_TRUE (sliderFor (*editor, "midFilterQ3").isVisible());
    EXPECT_FALSE (sliderFor (*editor, "midFilterQ1").isVisible());
    // Only the selected band's controls are visible, so the first band's shelf switch hides.
    EXPECT_FALSE (toggleFor (*editor, "midFilterShelf1").isVisible());

    click (bandButton (*editor, "left", 4));
    // Sync is on at the defaults, so the left band selection reaches the right: band 4 is raw 3.
    EXPECT_EQ (raw (processor, "rightFilter"), 3.0f);
    EXPECT_TRUE (bandButton (*editor, "right", 4).getToggleState());
    EXPECT_TRUE (toggleFor (*editor, "rightFilterShelf4").isVisible());
}

TEST_F (EditorBehaviour, AUsersToggleClickIsMirroredOnlyWhileSyncIsOn)
{
    open();

    struct Case { const char* clicked; const char* mirrored; bool syncOn; };
    const Case cases[] = { { "leftFlip", "rightFlip", true },   { "rightMute", "leftMute", true },
                           { "leftFilterShelf1", "rightFilterShelf1", true }, { "leftPhase", "rightPhase", false } };

    for (const auto& c : cases)
    {
        // Sync is set per case so the two switch states can be compared one after another.
        setRaw (processor, "sync", c.syncOn ? 1.0f : 0.0f);
        const auto otherBefore = raw (processor, c.mirrored);
        HostEditCounter counter (processor);

        click (toggleFor (*editor, c.clicked));

        // Each clicked switch starts off, so one click sets it to 1.
        EXPECT_EQ (raw (processor, c.clicked), 1.0f) << c.clicked;
        EXPECT_EQ (raw (processor, c.mirrored), c.syncOn ? 1.0f : otherBefore) << c.clicked;
        // The mirror does not echo back to the clicked side.
        EXPECT_EQ (counter.changes.size(), c.syncOn ? 2u : 1u) << c.clicked;   // the click, then the mirror: no echo
    }

    // The shelf click enabled the band-1 gains on both sides.
    EXPECT_TRUE (sliderFor (*editor, "leftFilterGain1").isEnabled());
    EXPECT_TRUE (sliderFor (*editor, "rightFilterGain1").isEnabled());
}

TEST_F (EditorBehaviour, HostChangesOfSwitchesAreNeverMirrored)
{
    open();

    for (const auto& suffix : switchSuffixes)
        setRaw (processor, "left" + suffix, 1.0f - raw (processor, "left" + suffix));

    setRaw (processor, "sync", 0.0f);
    // The sides are made to differ with Sync off, then Sync is turned on again by the host.
    makeSidesDiffer();
    setRaw (processor, "sync", 1.0f);   // switched on by the host: no copy

    for (const auto& suffix : switchSuffixes)
        EXPECT_NE (raw (processor, "left" + suffix), raw (processor, "right" + suffix)) << suffix;

    EXPECT_NE (raw (processor, "leftVol"), raw (processor, "rightVol"));
}

TEST_F (EditorBehaviour, RestoringAStateWithSyncOnKeepsEverySwitchAsStored)
{
    QBPlauvixAudioProcessor source;
    setRaw (source, "sync", 1.0f);
    setRaw (source, "leftFlip", 1.0f);
    setRaw (source, "rightPhase", 1.0f);
    setRaw (source, "leftFilterShelf1", 1.0f);
    setRaw (source, "rightFilterShelf4", 0.0f);
    setRaw (source, "leftVol", -3.0f);
    juce::MemoryBlock state;
    // The saved state carries Sync on together with switches that differ between the sides.
    source.getStateInformation (state);

    open();
    // The restore happens with the editor open, so any mirroring by the editor would show in the
    // values.
    processor.setStateInformation (state.getData(), (int) state.getSize());

    for (auto* p : source.getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (p)->getParameterID();
        // Every restored raw value must equal the stored one, with no side copied over the other.
        EXPECT_EQ (raw (processor, id), raw (source, id)) << id;
    }

    // The enablement follows the restored Shelf switches.
    EXPECT_TRUE (sliderFor (*editor, "leftFilterGain1").isEnabled());
    // The right side's shelf switches are off as stored, so their gains stay disabled.
    EXPECT_FALSE (sliderFor (*editor, "rightFilterGain1").isEnabled());
    EXPECT_FALSE (sliderFor (*editor, "rightFilterGain4").isEnabled());
}

TEST_F (EditorBehaviour, GainEnablementFollowsAShelfSwitchHoweverItChanges)
{
    open();

    setRaw (processor, "midFilterShelf1", 1.0f);
    EXPECT_TRUE (sliderFor (*editor, "midFilterGain1").isEnabled());
    // The caption label follows the knob's enablement too.
    EXPECT_TRUE (labelFor (*editor, "midFilterGain1").isEnabled());

    // A host write is enough to disable the fourth band's gain.
    setRaw (processor, "midFilterShelf4", 0.0f);
    EXPECT_FALSE (sliderFor (*editor, "midFilterGain4").isEnabled());

    // The user's click is mirrored to the left, and the gains on both sides follow.
    click (toggleFor (*editor, "rightFilterShelf4"));   // on -> off by the user, mirrored left with Sync on
    EXPECT_FALSE (sliderFor (*editor, "rightFilterGain4").isEnabled());
    EXPECT_FALSE (sliderFor (*editor, "leftFilterGain4").isEnabled());
}

TEST_F (EditorBehaviour, SwitchingSyncOnCopiesLeftToRightAndOffCopiesNothing)
{
    setRaw (processor, "sync", 0.0f);
    makeSidesDiffer();
    setRaw (processor, "leftMute", 1.0f);
    setRaw (processor, "rightFilterShelf4", 0.0f);
    open();

    std::map<juce::String, float> leftBefore;
    for (const auto& suffix : stripKnobSuffixes)
        leftBefore[suffix] = raw (processor, "left" + suffix);

    HostEditCounter counter (processor);
    // Switching Sync on by a click copies the whole left strip, switches included, to the right.
    click (toggleFor (*editor, "sync"));

    EXPECT_EQ (raw (processor, "sync"), 1.0f);
    expectRightMirrorsLeft();

    for (const auto& suffix : switchSuffixes)
        EXPECT_EQ (raw (processor, "right" + suffix), raw (processor, "left" + suffix)) << suffix;

    for (const auto& suffix : stripKnobSuffixes)
        EXPECT_EQ (raw (processor, "left" + suffix), leftBefore[suffix]) << suffix;

    // Sync itself, 19 knob and band writes, and 5 switch writes.
    EXPECT_EQ (counter.changes.size(), 1u + 19u + 5u);

    // Off: only Sync itself changes.
    HostEditCounter offCounter (processor);
    click (toggleFor (*editor, "sync"));
    EXPECT_EQ (raw (processor, "sync"), 0.0f);
    // Switching off writes only Sync.
    EXPECT_EQ (offCounter.changes.size(), 1u);
}

// The host may close the window at any moment of any interaction. Whatever
// gesture the host was told of has ended by the time the editor is gone, and
// closing writes no value: the drag's last value stays, an unfinished entry is
// dropped and a pressed button is not clicked.
TEST_F (EditorBehaviour, ClosingTheWindowMidInteractionEndsItsGestureAndWritesNothing)
{
    struct Case
    {
        const char* what;
        const char* heldParameter;   // the parameter whose gesture the interaction opens, if any
        bool moves;                  // whether the interaction has changed that parameter
        // Runs on the open editor and leaves the interaction unfinished.
        std::function<void (juce::Component& editor)> interact;
    };

    auto drag = [] (const char* id, juce::Point<int> from, juce::Point<int> to)
    {
        // The slider gets a press and, if the points differ, a drag, with no release.
        return [=] (juce::Component& e) { pressAndDrag (sliderFor (e, id), from, to); };
    };

    const Case cases[] = {
        { "knob dragged", "midVol", true, drag ("midVol", { 19, 19 }, { 19, -30 }) },
        { "horizontal slider dragged", "input", true, drag ("input", { 20, 7 }, { 150, 7 }) },
        { "knob pressed, not moved", "width", false, drag ("width", { 50, 50 }, { 50, 50 }) },
        { "side knob dragged with Sync on", "leftPan", true, drag ("leftPan", { 19, 19 }, { 19, 0 }) },
        { "knob disabled by the host while held", "midFilterGain1", true,
          [this] (juce::Component& e)
          {
              // A small upward drag, then the host disables the held knob by switching its shelf
              // off.
              pressAndDrag (sliderFor (e, "midFilterGain1"), { 19, 19 }, { 19, 5 });
              setRaw (processor, "midFilterShelf1", 0.0f);
              EXPECT_FALSE (sliderFor (e, "midFilterGain1").isEnabled());
          } },
        { "value being typed into a label", nullptr, false,
          [] (juce::Component& e)
          {
              auto& label = labelFor (e, "midVol");
              label.showEditor();
              ASSERT_NE (label.getCurrentTextEditor(), nullptr);
              // The text changes without a commit, so no value is written yet.
              label.getCurrentTextEditor()->setText ("7", false);
          } },
        { "toggle pressed", nullptr, false, [] (juce::Component& e) { pressAndDrag (toggleFor (e, "midPhase"), { 5, 5 }, { 5, 5 }); } },
        { "band button pressed", nullptr, false, [] (juce::Component& e) { pressAndDrag (bandButton (e, "left", 3), { 5, 5 }, { 5, 5 }); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Turned on again for each case because the disabled-knob case switches it off. open()
        // replaces the previous case's editor.
        setRaw (processor, "midFilterShelf1", 1.0f);
        open();
        // Created after opening, so the counter sees only the interaction and the close.
        HostEditCounter counter (processor);

        c.interact (*editor);

        // The interaction is under way: a held knob has opened its gesture.
        std::vector<int> opened;

        if (c.heldParameter != nullptr)
        {
            const auto index = processorharness::parameter (processor, c.heldParameter).getParameterIndex();
            opened.push_back (index);
            const auto moved = std::any_of (counter.changes.begin(), counter.changes.end(),
                                            [index] (const auto& change) { return change.first == index; });
            // A pressed knob opens its gesture even if it has not moved.
            EXPECT_EQ (moved, c.moves);
        }

        // Exactly the held knob's gesture is open. Typing, a pressed toggle and a pressed band
        // button open none.
        ASSERT_EQ (counter.gestureBegins, opened);
        ASSERT_TRUE (counter.gestureEnds.empty());

        std::vector<float> valuesBefore;
        for (auto* p : processor.getParameters())
            valuesBefore.push_back (p->getValue());

        const auto changesBefore = counter.changes.size();
        // Destroys the editor while the processor lives on.
        editor.reset();

        // Each gesture begun before the close is ended by it, and no new gesture begins.
        EXPECT_EQ (counter.gestureEnds, opened);
        EXPECT_EQ (counter.gestureBegins, opened);
        EXPECT_EQ (counter.changes.size(), changesBefore);

        for (auto* p : processor.getParameters())
            EXPECT_EQ (p->getValue(), valuesBefore[(size_t) p->getParameterIndex()]) << p->getName (100);
    }
}
