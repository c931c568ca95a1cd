/*
 * Tests the editor that openEditor builds for a processor against the table from expectedChildren.
 * The tests cover the fixed window size, and each child's type, text and bounds in child order.
 * They also cover slider styles, which band set each strip shows for its selector value, and which
 * gains the shelf switches enable. Other tests check that building an editor leaves parameters and
 * host untouched, that typefaces are reused, and that children drop their look-and-feel before
 * deletion. Each test makes a fresh processor, sets raw values with setRaw before the editor
 * opens, then reads widgets back through the harness lookups. Several tests index children by
 * position, so the table order and the editor's child order must agree.
 */
#include "support/EditorHarness.h"

#include <gtest/gtest.h>

using namespace editorharness;
using processorharness::raw;
using processorharness::setRaw;

TEST (EditorLayout, IsAFixedWindowOf800By500)
{
    QBPlauvixAudioProcessor processor;
    auto editor = openEditor (processor);

    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (editor->getWidth(), 800);
    EXPECT_EQ (editor->getHeight(), 500);
    EXPECT_FALSE (editor->isResizable());
    // A null resizableCorner means the editor created no resize corner, which goes with
    // isResizable being false.
    EXPECT_EQ (editor->resizableCorner, nullptr);
}

TEST (EditorLayout, EveryChildHasItsKindTextAndPlace)
{
    QBPlauvixAudioProcessor processor;
    auto editor = openEditor (processor);
    const auto& expected = expectedChildren();

    // Both counts are asserted first so that the loop's index into getChildComponent can never run
    // past the editor's children.
    ASSERT_EQ (expected.size(), 143u);
    ASSERT_EQ (editor->getNumChildComponents(), 143);

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& e = expected[i];
        auto* child = editor->getChildComponent ((int) i);
        // Every failure inside the loop is tagged with the child's index and parameter id.
        SCOPED_TRACE ("child " + std::to_string (i) + " (" + e.parameterId.toStdString() + ")");

        EXPECT_EQ (child->getBounds(), e.bounds);

        switch (e.kind)
        {
            case Kind::slider:
                // Sliders are checked for type only; their text and value are tested elsewhere.
                ASSERT_NE (dynamic_cast<juce::Slider*> (child), nullptr);
                break;
            case Kind::label:
                ASSERT_NE (dynamic_cast<juce::Label*> (child), nullptr);
                // The preceding ASSERT_NE ends the test on a wrong type, so this dereference of
                // the cast never sees null.
                EXPECT_EQ (dynamic_cast<juce::Label*> (child)->getText(), e.text);
                break;
            case Kind::bandButton:
                ASSERT_NE (dynamic_cast<juce::TextButton*> (child), nullptr);
                EXPECT_EQ (dynamic_cast<juce::TextButton*> (child)->getButtonText(), e.text);
                break;
            case Kind::toggle:
                ASSERT_NE (dynamic_cast<juce::ToggleButton*> (child), nullptr);
                EXPECT_EQ (dynamic_cast<juce::ToggleButton*> (child)->getButtonText(), e.text);
                break;
        }
    }
}

TEST (EditorLayout, KnobsAreRotaryWithoutTextBoxAndTheBottomRowIsHorizontal)
{
    QBPlauvixAudioProcessor processor;
    auto editor = openEditor (processor);

    for (size_t i = 0; i < expectedChildren().size(); ++i)
    {
        const auto& e = expectedChildren()[i];

        if (e.kind != Kind::slider)
            continue;

        auto* slider = childAt<juce::Slider> (*editor, i);
        // Only these three parameters get a horizontal linear slider; every other slider must be
        // rotary with vertical drag.
        const auto isBottomRow = e.parameterId == "input" || e.parameterId == "mix" || e.parameterId == "output";
        EXPECT_EQ (slider->getSliderStyle(), isBottomRow ? juce::Slider::LinearHorizontal : juce::Slider::RotaryVerticalDrag) << e.parameterId;
        EXPECT_EQ (slider->getTextBoxPosition(), juce::Slider::NoTextBox) << e.parameterId;
    }
}

namespace
{
// The selector is a strip's band parameter id, value is the raw value set on it, and shownBand is
// the band (1 to 4) that strip must then show.
struct BandCase
{
    const char* selector;
    float value;
    int shownBand;
};

// Which band knobs and Shelf toggle of a strip are visible.
void expectOnlyBandShown (juce::Component& editor, const juce::String& prefix, int band)
{
    // For each band 1 to 4, the freq, Q and gain slider and label are visible, and the band button
    // toggled on, only when b equals the shown band.
    for (int b = 1; b <= 4; ++b)
    {
        for (const auto* kind : { "FilterFreq", "FilterQ", "FilterGain" })
        {
            const auto id = prefix + kind + juce::String (b);
            EXPECT_EQ (sliderFor (editor, id).isVisible(), b == band) << id;
            EXPECT_EQ (labelFor (editor, id).isVisible(), b == band) << id;
        }

        EXPECT_EQ (bandButton (editor, prefix, b).getToggleState(), b == band) << prefix << " button " << b;
    }

    // Shelf1 shows only with band 1 and Shelf4 only with band 4, so bands 2 and 3 show neither
    // toggle.
    EXPECT_EQ (toggleFor (editor, prefix + "FilterShelf1").isVisible(), band == 1) << prefix;
    EXPECT_EQ (toggleFor (editor, prefix + "FilterShelf4").isVisible(), band == 4) << prefix;
}
} // namespace

TEST (EditorLayout, EachStripShowsOneBandSetAndAtMostOneShelfToggle)
{
    // A raw selector value v shows band v + 1: midFilter 2.0 gives band 3, leftFilter 3.0 gives
    // band 4.
    const BandCase cases[] = { { "midFilter", 0.0f, 1 }, { "midFilter", 2.0f, 3 }, { "leftFilter", 3.0f, 4 },
                               { "rightFilter", 1.0f, 2 }, { "leftFilter", 2.0f, 3 } };

    for (const auto& c : cases)
    {
        QBPlauvixAudioProcessor processor;
        setRaw (processor, c.selector, c.value);
        auto editor = openEditor (processor);

        for (const auto* prefix : { "mid", "left", "right" })
        {
            SCOPED_TRACE (juce::String (c.selector) + " = " + juce::String (c.value) + ", strip " + prefix);
            // Only the strip whose prefix starts the selector name (mid for midFilter) expects
            // shownBand; the other two strips are left at their default and must show band 1.
            expectOnlyBandShown (*editor, prefix, juce::String (c.selector).startsWith (prefix) ? c.shownBand : 1);
        }
    }
}

TEST (EditorLayout, BandKnobsOfOneStripShareTheirPlaces)
{
    QBPlauvixAudioProcessor processor;
    setRaw (processor, "midFilter", 2.0f);
    auto editor = openEditor (processor);

    // Band 3's three knobs sit on row y 268 at x 330, 381 and 433, each 38 square, and hidden band
    // 1 occupies the same rectangle.
    EXPECT_EQ (sliderFor (*editor, "midFilterFreq3").getBounds(), juce::Rectangle<int> (330, 268, 38, 38));
    EXPECT_EQ (sliderFor (*editor, "midFilterQ3").getBounds(), juce::Rectangle<int> (381, 268, 38, 38));
    EXPECT_EQ (sliderFor (*editor, "midFilterGain3").getBounds(), juce::Rectangle<int> (433, 268, 38, 38));
    EXPECT_EQ (sliderFor (*editor, "midFilterFreq1").getBounds(), sliderFor (*editor, "midFilterFreq3").getBounds());
    EXPECT_EQ (toggleFor (*editor, "midFilterShelf1").getBounds(), toggleFor (*editor, "midFilterShelf4").getBounds());
}

TEST (EditorLayout, OnlyTheSideStripsHaveAFlipToggle)
{
    QBPlauvixAudioProcessor processor;
    auto editor = openEditor (processor);
    juce::Array<int> flipColumns;

    // Collects the x of every toggle captioned Flip, in child order; the test expects exactly two,
    // at 112 and 651.
    for (auto* child : editor->getChildren())
        if (auto* toggle = dynamic_cast<juce::ToggleButton*> (child))
            if (toggle->getButtonText() == "Flip")
                flipColumns.add (toggle->getX());

    EXPECT_EQ (flipColumns, juce::Array<int> ({ 112, 651 }));
}

TEST (EditorLayout, EveryLabelShowsItsCaptionAndEverySliderAndToggleItsParameter)
{
    QBPlauvixAudioProcessor processor;

    // Values away from the defaults, including switches that are on.
    juce::Random random (7);

    // setValueNotifyingHost takes a normalised 0 to 1 value, so any float from nextFloat is in
    // range.
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (random.nextFloat());

    auto editor = openEditor (processor);

    for (size_t i = 0; i < expectedChildren().size(); ++i)
    {
        const auto& e = expectedChildren()[i];
        SCOPED_TRACE (e.parameterId);

        if (e.kind == Kind::slider)
        {
            // The slider must show the denormalised raw value, compared exactly as a double.
            EXPECT_DOUBLE_EQ (childAt<juce::Slider> (*editor, i)->getValue(), (double) raw (processor, e.parameterId));
        }
        else if (e.kind == Kind::toggle)
        {
            // A toggle is on exactly when its raw value is at least 0.5.
            EXPECT_EQ (childAt<juce::ToggleButton> (*editor, i)->getToggleState(), raw (processor, e.parameterId) >= 0.5f);
        }
        else if (e.kind == Kind::label)
        {
            EXPECT_EQ (childAt<juce::Label> (*editor, i)->getText(), e.text);
        }
    }
}

TEST (EditorLayout, ShelfSwitchesDecideWhichBandGainsAreEnabled)
{
    QBPlauvixAudioProcessor processor;
    // A band 1 gain is enabled only while its Shelf1 switch is on, and a band 4 gain only while
    // Shelf4 is on. Bands 2 and 3 stay enabled.
    setRaw (processor, "leftFilterShelf1", 1.0f);
    setRaw (processor, "rightFilterShelf4", 0.0f);
    auto editor = openEditor (processor);

    struct Case { const char* gain; bool enabled; };
    const Case cases[] = { { "midFilterGain1", false }, { "midFilterGain4", true },   // the defaults: Shelf 1 off, Shelf 4 on
                           { "leftFilterGain1", true }, { "leftFilterGain4", true },
                           { "rightFilterGain1", false }, { "rightFilterGain4", false },
                           { "midFilterGain2", true }, { "rightFilterGain3", true } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (sliderFor (*editor, c.gain).isEnabled(), c.enabled) << c.gain;
        EXPECT_EQ (labelFor (*editor, c.gain).isEnabled(), c.enabled) << c.gain;
    }
}

TEST (EditorLayout, BuildingAnEditorChangesNothingAndTellsTheHostNothing)
{
    QBPlauvixAudioProcessor processor;

    // Sync on with differing sides and switches on: the case in which running a
    // callback during set-up would copy or mirror something.
    setRaw (processor, "sync", 1.0f);
    setRaw (processor, "leftVol", -6.0f);
    setRaw (processor, "rightVol", 3.0f);
    setRaw (processor, "leftFlip", 1.0f);
    setRaw (processor, "leftFilterShelf1", 1.0f);
    setRaw (processor, "rightMute", 1.0f);
    setRaw (processor, "leftFilter", 2.0f);

    std::vector<float> before;
    for (auto* p : processor.getParameters())
        before.push_back (p->getValue());

    // The counter is made before the editor, so everything the editor does while being built and
    // destroyed is recorded.
    HostEditCounter counter (processor);
    auto editor = openEditor (processor);
    // The editor is destroyed before the checks so that anything done during teardown is counted
    // too.
    editor.reset();

    EXPECT_TRUE (counter.changes.empty());
    EXPECT_EQ (counter.gestures, 0);

    // Each normalised value must match the snapshot taken before the editor existed, bit for bit.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (processor.getParameters()[(int) i]->getValue(), before[i]) << "parameter " << i;
}

TEST (EditorLayout, ASecondEditorReusesTheTypefaces)
{
    QBPlauvixAudioProcessor processor;
    auto first = openEditor (processor);

    const juce::String ids[] = { "width", "input", "midVol", "midDistGain" };   // heights 17, 16, 12, 11
    std::vector<juce::Typeface*> typefaces;

    for (const auto& id : ids)
    {
        auto font = labelFor (*first, id).getFont();
        // The raw pointers are kept after first.reset() and compared by address with those of the
        // second editor's labels.
        typefaces.push_back (font.getTypefacePtr().get());
        EXPECT_EQ (font.getTypefaceName(), "DM Sans") << id;
    }

    EXPECT_FLOAT_EQ (labelFor (*first, "width").getFont().getHeight(), 17.0f);
    EXPECT_FLOAT_EQ (labelFor (*first, "input").getFont().getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (labelFor (*first, "midVol").getFont().getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (labelFor (*first, "midDistGain").getFont().getHeight(), 11.0f);

    first.reset();
    auto second = openEditor (processor);

    for (size_t i = 0; i < std::size (ids); ++i)
        EXPECT_EQ (labelFor (*second, ids[i]).getFont().getTypefacePtr().get(), typefaces[i]) << ids[i];

    // The second editor is built complete, with all 143 children.
    EXPECT_EQ (second->getNumChildComponents(), 143);
}

namespace
{
// Sees each child as it is destroyed and asks which look-and-feel it still uses.
struct LookAndFeelAtDeletion : juce::ComponentListener
{
    // Called once for each watched child as it is destroyed. It counts the child as still attached
    // when its current look-and-feel is one of the editor's child looks.
    void componentBeingDeleted (juce::Component& component) override
    {
        ++deleted;

        if (editorLooks.count (&component.getLookAndFeel()) != 0)
            ++stillAttached;
    }

    std::set<juce::LookAndFeel*> editorLooks;
    int deleted = 0, stillAttached = 0;
};
} // namespace

TEST (EditorLayout, EveryChildLetsGoOfItsLookAndFeelBeforeTheLookAndFeelsGo)
{
    QBPlauvixAudioProcessor processor;
    auto editor = openEditor (processor);
    LookAndFeelAtDeletion watcher;

    for (auto* child : editor->getChildren())
    {
        // Records each child's look-and-feel before destruction and registers the watcher on every
        // child.
        watcher.editorLooks.insert (&child->getLookAndFeel());
        child->addComponentListener (&watcher);
    }

    // The editor's own look-and-feel is removed from the set, so a child that has let go and falls
    // back to it is not counted as still attached.
    watcher.editorLooks.erase (&editor->getLookAndFeel());
    EXPECT_EQ (watcher.editorLooks.size(), 10u);   // every child has one of the ten

    editor.reset();

    // All 143 children must have reported their deletion for the zero below to mean anything.
    EXPECT_EQ (watcher.deleted, 143);
    EXPECT_EQ (watcher.stillAttached, 0);
}
