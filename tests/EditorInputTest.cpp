// The built Plauvix.vst3 editor in plauvix-host's interactive window, driven
// by real X mouse and keyboard input (xdotool) on a private Xvfb server: what
// a user's press, drag, click and typing do to the parameters the host sees,
// and to what the editor shows.
//
// Every wait is for an outcome (a host line, a value read back with `get`, a
// picture with the expected pixels), each with a time limit; nothing waits a
// fixed time.

#include "support/EditorTestFixture.h"
#include "support/Xdotool.h"

#include <array>
#include <functional>

namespace
{
using Value = InteractiveHost::ParameterValue;
using R = juce::Rectangle<int>;
using P = juce::Point<int>;

const juce::String pluginPath (PLAUVIX_VST3_PATH);

constexpr int waitLimitMs = InteractiveHost::defaultTimeoutMs;

// Window pixels of the controls these tests touch.
const R leftVolKnob { 86, 151, 38, 38 }, leftVolLabel { 78, 191, 53, 12 };
const R rightPanKnob { 678, 151, 38, 38 }, rightPanLabel { 669, 191, 53, 12 };
const R leftShelf1Toggle { 182, 221, 48, 14 };
const R leftGain1Knob { 163, 268, 38, 38 }, rightGain1Knob { 702, 268, 38, 38 };
const std::array<R, 4> leftBandButtons { R (57, 244, 35, 16), R (94, 244, 35, 16), R (132, 244, 35, 16), R (169, 244, 35, 16) };
const std::array<R, 4> rightBandButtons { R (596, 244, 35, 16), R (634, 244, 35, 16), R (671, 244, 35, 16), R (709, 244, 35, 16) };

// Off the 800 x 500 window on the 1280 x 1024 screen: no control is hovered there.
const P awayFromTheEditor { 1100, 900 };

const juce::Colour selectedBandColour (0xffffffff), unselectedBandColour (0xff8a8a8a);

// The in-place editor opens with its whole text selected, in translucent blue:
// the only blue that a label's area shows. (Its box lets the skin through, so
// the box itself is not looked at.)
bool isSelectionBlue (juce::Colour c)
{
    return c.getBlue() >= c.getRed() + 0x20;
}

// The nineteen values a Sync copy carries, in the order it writes them.
juce::StringArray syncedNames (const juce::String& side)
{
    juce::StringArray names { side + " Vol", side + " Pan", side + " Filter" };

    for (int band = 1; band <= 4; ++band)
        names.addArray ({ side + " Filter Freq " + juce::String (band), side + " Filter Q " + juce::String (band),
                          side + " Filter Gain " + juce::String (band) });

    names.addArray ({ side + " Distort Color", side + " Distort Gain", side + " Compress Type", side + " Compress Gain" });
    return names;
}

// A protocol line's verb and parameter: `change 27 "Left Vol" 0.5 "0.00"` -> ("change", "Left Vol").
struct TrafficLine
{
    juce::String verb, name;

    static TrafficLine parse (const juce::String& line)
    {
        return { line.upToFirstOccurrenceOf (" ", false, false),
                 line.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false) };
    }
};

bool isTraffic (const juce::String& line)
{
    return line.startsWith ("change ") || line.startsWith ("begin ") || line.startsWith ("end ");
}

bool sameColour (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

int countPixels (const juce::Image& image, R area, const std::function<bool (juce::Colour)>& test)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test (image.getPixelAt (x, y)))
                ++count;

    return count;
}

int countDifferingPixels (const juce::Image& a, const juce::Image& b, R area)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                ++count;

    return count;
}

// White enough to be a fully opaque white stroke over the knob's black disc.
bool isWhite (juce::Colour c)
{
    return c.getRed() >= 0xf0 && c.getGreen() >= 0xf0 && c.getBlue() >= 0xf0;
}

int brightestChannel (const juce::Image& image, R area)
{
    int brightest = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            brightest = juce::jmax (brightest, (int) c.getRed(), (int) c.getGreen(), (int) c.getBlue());
        }

    return brightest;
}

// A band button's face, clear of its rounded corners, outline and centred digit.
P bandButtonFace (R button)
{
    return button.getTopLeft() + P (5, button.getHeight() / 2);
}

juce::String describe (const std::optional<Value>& value)
{
    return value.has_value() ? value->name + " = " + juce::String (value->normalised, 6) + " \"" + value->text + "\""
                             : juce::String ("(no value)");
}

class EditorInput : public EditorTestFixture
{
protected:
    void TearDown() override
    {
        closeEditor();
        EditorTestFixture::TearDown();
    }

    // Opens the editor with these host settings ("NAME=VALUE") applied before it opens.
    void openEditor (const juce::StringArray& settings = {})
    {
        ASSERT_EQ (host, nullptr) << "one editor at a time";
        juce::StringArray arguments;

        for (const auto& setting : settings)
            arguments.addArray ({ "--set", setting });

        host = std::make_unique<InteractiveHost> (*display, pluginPath, arguments);
        ASSERT_TRUE (host->waitUntilReady()) << host->describeOutput();
        ASSERT_EQ (host->getWindow().bounds.getPosition(), P()) << "the window is expected at the screen's origin";
        input = std::make_unique<Xdotool> (*display, host->getWindow());
    }

    // Ends a table row's session, so that the next row starts from a fresh instance.
    void closeEditor()
    {
        if (host != nullptr)
        {
            EXPECT_EQ (host->quit(), 0) << host->describeOutput();
        }

        input.reset();
        host.reset();
    }

    static Value expected (const juce::String& name, const juce::String& text)
    {
        const auto value = expectPluginValue (name, text);
        EXPECT_TRUE (value.has_value()) << name;
        return value.value_or (Value {});
    }

    static bool matches (const std::optional<Value>& actual, const Value& wanted)
    {
        return actual.has_value() && actual->name == wanted.name && std::abs (actual->normalised - wanted.normalised) < 1.0e-5
               && actual->text == wanted.text;
    }

    // Asks until the parameter has the wanted value; the input that sets it may still be on its way.
    void expectValueBecomes (const Value& wanted)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) waitLimitMs;
        std::optional<Value> actual;

        do
        {
            actual = host->get (wanted.name);

            if (matches (actual, wanted))
                return;
        } while (juce::Time::getMillisecondCounter() < deadline);

        ADD_FAILURE() << "expected " << describe (wanted) << ", still " << describe (actual) << "\n" << host->describeOutput();
    }

    // For a value that must already be, or stay, as it is.
    void expectValueIs (const Value& wanted)
    {
        const auto actual = host->get (wanted.name);
        EXPECT_TRUE (matches (actual, wanted)) << "expected " << describe (wanted) << ", got " << describe (actual);
    }

    juce::Image screenshot()
    {
        auto picture = host->screenshot (folder.getChildFile ("picture-" + juce::String (++pictures) + ".png"));
        EXPECT_TRUE (picture.isValid()) << host->describeOutput();
        return picture;
    }

    // Takes pictures until one passes the test: a repaint may come after the
    // input that caused it has been handled. The last picture on failure.
    juce::Image waitForPicture (const std::function<bool (const juce::Image&)>& isWanted, const juce::String& what)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) waitLimitMs;
        juce::Image picture;

        do
        {
            picture = screenshot();

            if (picture.isNull() || isWanted (picture))
                return picture;
        } while (juce::Time::getMillisecondCounter() < deadline);

        ADD_FAILURE() << "the editor never showed " << what;
        return picture;
    }

    // The traffic lines (change, begin, end) printed from line `from` on.
    juce::StringArray trafficSince (int from)
    {
        juce::StringArray traffic;
        const auto lines = host->getProcess().getStdoutLines();

        for (int i = from; i < lines.size(); ++i)
            if (isTraffic (lines[i]))
                traffic.add (lines[i]);

        return traffic;
    }

    int linesSoFar()   { return host->getProcess().getStdoutLines().size(); }

    // A round trip through the host's command loop, so that what the last
    // handled input printed is in the lines read so far.
    void drainLines()
    {
        ASSERT_TRUE (host->get ("Width").has_value()) << host->describeOutput();
    }

    // True once the label's in-place editor is showing, so that keys typed next reach it.
    bool openLabelEditor (R label)
    {
        if (! input->click (label.getCentre()))
        {
            ADD_FAILURE() << input->getError();
            return false;
        }

        auto isOpen = [label] (const juce::Image& p) { return countPixels (p, label, isSelectionBlue) >= 30; };
        const auto picture = waitForPicture (isOpen, "the label's in-place editor at " + label.toString());
        return picture.isValid() && isOpen (picture);
    }

    std::unique_ptr<InteractiveHost> host;
    std::unique_ptr<Xdotool> input;
    int pictures = 0;
};

juce::String syncSetting (bool on)
{
    return on ? "Sync=1" : "Sync=0";
}

//==============================================================================
TEST_F (EditorInput, PressingALeftKnobShowsItsValueCopiesTheStripWithSyncAndReleasingRestoresTheCaption)
{
    for (const auto sync : { true, false })
    {
        SCOPED_TRACE (sync ? "Sync on" : "Sync off");

        // Sides that differ, so that a copy shows in every value it carries.
        ASSERT_NO_FATAL_FAILURE (openEditor ({ syncSetting (sync), "Left Vol=5", "Left Pan=-30", "Left Compress Type=3",
                                               "Right Vol=-10", "Right Pan=80" }));
        ASSERT_TRUE (input->moveTo (awayFromTheEditor)) << input->getError();
        const auto caption = screenshot();
        ASSERT_TRUE (caption.isValid());

        const auto firstLine = linesSoFar();
        ASSERT_TRUE (input->press (leftVolKnob.getCentre())) << input->getError();
        EXPECT_EQ (host->waitForLine ("begin "), "begin 27 \"Left Vol\"") << host->describeOutput();

        if (sync)
        {
            expectValueBecomes (expected ("Right Vol", "5"));
            expectValueBecomes (expected ("Right Pan", "30"));
            expectValueBecomes (expected ("Right Compress Type", "3"));
        }

        waitForPicture ([&] (const juce::Image& p) { return countDifferingPixels (p, caption, leftVolLabel) > 20; },
                        "the value in place of the Vol caption while the knob is held");

        // Still held: the knob's gesture is open, and the copy (with Sync) has
        // gone out as bare changes, one per pair, in pair order.
        ASSERT_NO_FATAL_FAILURE (drainLines());
        juce::StringArray expectedTraffic { "begin Left Vol" };

        if (sync)
            for (const auto& name : syncedNames ("Right"))
                expectedTraffic.add ("change " + name);

        auto trafficSummary = [&]
        {
            juce::StringArray summary;

            for (const auto& line : trafficSince (firstLine))
            {
                const auto parsed = TrafficLine::parse (line);
                summary.add (parsed.verb + " " + parsed.name);
            }

            return summary.joinIntoString ("\n");
        };

        EXPECT_EQ (trafficSummary(), expectedTraffic.joinIntoString ("\n"));

        ASSERT_TRUE (input->release()) << input->getError();
        EXPECT_EQ (host->waitForLine ("end "), "end 27 \"Left Vol\"") << host->describeOutput();

        waitForPicture ([&] (const juce::Image& p) { return countDifferingPixels (p, caption, leftVolLabel) == 0; },
                        "the Vol caption again after the release");

        // A press that does not move changes nothing of its own.
        ASSERT_NO_FATAL_FAILURE (drainLines());
        expectedTraffic.add ("end Left Vol");
        EXPECT_EQ (trafficSummary(), expectedTraffic.joinIntoString ("\n"));

        expectValueIs (expected ("Left Vol", "5"));
        expectValueIs (expected ("Left Pan", "-30"));
        expectValueIs (expected ("Right Vol", sync ? "5" : "-10"));
        expectValueIs (expected ("Right Pan", sync ? "30" : "80"));
        expectValueIs (expected ("Right Compress Type", sync ? "3" : "0"));

        closeEditor();
    }
}

//==============================================================================
TEST_F (EditorInput, DraggingASideKnobIsOneGestureAndSyncTakesTheOtherSideAlong)
{
    struct Case
    {
        const char* label;
        bool sync;
        R knob;
        int dragBy;  // vertical pixels; up turns a knob up
        juce::String name, otherName;
        bool negated;
    };

    // Right Pan starts at its top (100), so it is turned down.
    const Case cases[] {
        { "Left Vol up, Sync on", true, leftVolKnob, -60, "Left Vol", "Right Vol", false },
        { "Right Pan down, Sync on", true, rightPanKnob, 60, "Right Pan", "Left Pan", true },
        { "Left Vol up, Sync off", false, leftVolKnob, -60, "Left Vol", "Right Vol", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ASSERT_NO_FATAL_FAILURE (openEditor ({ syncSetting (c.sync) }));

        const auto before = host->get (c.name);
        const auto otherBefore = host->get (c.otherName);
        ASSERT_TRUE (before.has_value() && otherBefore.has_value()) << host->describeOutput();

        const auto firstLine = linesSoFar();
        const auto from = c.knob.getCentre();
        ASSERT_TRUE (input->drag (from, from + P (0, c.dragBy), 12)) << input->getError();

        const auto described = juce::String (before->index) + " \"" + c.name + "\"";
        EXPECT_EQ (host->waitForLine ("begin "), "begin " + described) << host->describeOutput();
        EXPECT_EQ (host->waitForLine ("end "), "end " + described) << host->describeOutput();
        ASSERT_NO_FATAL_FAILURE (drainLines());

        // One gesture: every change of the knob's parameter lies inside it, and
        // the copies to the other side are changes inside it, with no gestures.
        const auto traffic = trafficSince (firstLine);
        ASSERT_GE (traffic.size(), 2);
        EXPECT_EQ (traffic[0], "begin " + described);
        EXPECT_EQ (traffic[traffic.size() - 1], "end " + described);

        int ownChanges = 0, otherChanges = 0;

        for (int i = 1; i < traffic.size() - 1; ++i)
        {
            const auto parsed = TrafficLine::parse (traffic[i]);
            EXPECT_EQ (parsed.verb, "change") << traffic[i];
            ownChanges += parsed.name == c.name ? 1 : 0;
            otherChanges += parsed.name == c.otherName ? 1 : 0;
        }

        EXPECT_GE (ownChanges, 2) << "the parameter should move step by step with the drag";

        if (c.sync)
            EXPECT_GE (otherChanges, ownChanges) << "each step should be copied";
        else
            EXPECT_EQ (otherChanges, 0);

        const auto after = host->get (c.name);
        ASSERT_TRUE (after.has_value()) << host->describeOutput();
        EXPECT_GT (std::abs (after->normalised - before->normalised), 0.1) << describe (before) << " -> " << describe (after);
        EXPECT_EQ (after->normalised > before->normalised, c.dragBy < 0) << "turned the wrong way";

        // The knob's last change is the value it kept.
        for (int i = traffic.size() - 1; i >= 0; --i)
        {
            if (traffic[i].startsWith ("change " + described + " "))
            {
                const auto last = Value::parse (traffic[i].fromFirstOccurrenceOf ("change ", false, false));
                ASSERT_TRUE (last.has_value()) << traffic[i];
                EXPECT_NEAR (last->normalised, after->normalised, 1.0e-5);
                break;
            }
        }

        // The other side reads the raw value, negated for pan.
        const auto raw = after->text.getDoubleValue();
        const auto otherText = c.sync ? juce::String (c.negated ? -raw : raw, 2) : otherBefore->text;
        expectValueIs (expected (c.otherName, otherText));

        closeEditor();
    }
}

//==============================================================================
TEST_F (EditorInput, ClickingABandButtonSelectsThatBandAndWithSyncInTheOtherSideStripToo)
{
    // Whether the strip's buttons show `band` selected: white, the others grey.
    auto showsBand = [] (const juce::Image& picture, const std::array<R, 4>& buttons, int band)
    {
        for (int b = 1; b <= 4; ++b)
        {
            const auto face = bandButtonFace (buttons[(size_t) b - 1]);

            if (! sameColour (picture.getPixelAt (face.x, face.y), b == band ? selectedBandColour : unselectedBandColour))
                return false;
        }

        return true;
    };

    for (const auto sync : { true, false })
    {
        SCOPED_TRACE (sync ? "Sync on" : "Sync off");
        ASSERT_NO_FATAL_FAILURE (openEditor ({ syncSetting (sync) }));
        ASSERT_TRUE (input->moveTo (awayFromTheEditor)) << input->getError();

        waitForPicture ([&] (const juce::Image& p) { return showsBand (p, leftBandButtons, 1) && showsBand (p, rightBandButtons, 1); },
                        "band 1 selected in both side strips at first");

        ASSERT_TRUE (input->click (leftBandButtons[2].getCentre())) << input->getError();

        expectValueBecomes (expected ("Left Filter", "2"));
        expectValueIs (expected ("Right Filter", sync ? "2" : "0"));
        expectValueIs (expected ("Mid Filter", "0"));

        // Moved off, so that the clicked button is not drawn hovered.
        ASSERT_TRUE (input->moveTo (awayFromTheEditor)) << input->getError();
        const auto rightBand = sync ? 3 : 1;
        const auto picture = waitForPicture ([&] (const juce::Image& p) { return showsBand (p, leftBandButtons, 3); },
                                             "band 3 selected in the left strip");

        EXPECT_TRUE (showsBand (picture, rightBandButtons, rightBand)) << "the right strip should show band " << rightBand;

        for (const auto& [buttons, band] : { std::pair (&leftBandButtons, 3), std::pair (&rightBandButtons, rightBand) })
        {
            const auto selected = bandButtonFace ((*buttons)[(size_t) band - 1]);
            const auto other = bandButtonFace ((*buttons)[band == 1 ? 2u : 0u]);
            EXPECT_EQ (picture.getPixelAt (selected.x, selected.y).getARGB(), selectedBandColour.getARGB()) << selected.toString();
            EXPECT_EQ (picture.getPixelAt (other.x, other.y).getARGB(), unselectedBandColour.getARGB()) << other.toString();
        }

        closeEditor();
    }
}

//==============================================================================
TEST_F (EditorInput, ClickingTheShelfToggleEnablesTheBandGainKnobAndWithSyncTheOtherSidesToo)
{
    const std::array<R, 2> gainKnobs { leftGain1Knob, rightGain1Knob };

    // Disabled, the marker dot and the ring are at half opacity: nothing in the
    // knob is drawn in full white. Enabled, the dot is.
    auto isEnabledIn = [] (const juce::Image& p, R knob) { return countPixels (p, knob, isWhite) >= 10; };
    auto isDisabledIn = [] (const juce::Image& p, R knob) { return countPixels (p, knob, isWhite) == 0; };

    for (const auto sync : { true, false })
    {
        SCOPED_TRACE (sync ? "Sync on" : "Sync off");
        ASSERT_NO_FATAL_FAILURE (openEditor ({ syncSetting (sync) }));
        ASSERT_TRUE (input->moveTo (awayFromTheEditor)) << input->getError();

        const auto disabled = waitForPicture ([&] (const juce::Image& p)
                                              { return isDisabledIn (p, leftGain1Knob) && isDisabledIn (p, rightGain1Knob); },
                                              "the band 1 Gain knobs faded while their shelves are off");

        for (const auto& knob : gainKnobs)
        {
            SCOPED_TRACE (knob.toString());
            EXPECT_GT (brightestChannel (disabled, knob), 0x50) << "the faded knob should still be drawn";
            EXPECT_LT (brightestChannel (disabled, knob), 0xc0);
        }

        expectValueIs (expected ("Left Filter Shelf 1", "0"));
        expectValueIs (expected ("Right Filter Shelf 1", "0"));

        // On the toggle's tick circle.
        ASSERT_TRUE (input->click (leftShelf1Toggle.getTopLeft() + P (6, 7))) << input->getError();

        expectValueBecomes (expected ("Left Filter Shelf 1", "1"));
        expectValueIs (expected ("Right Filter Shelf 1", sync ? "1" : "0"));

        ASSERT_TRUE (input->moveTo (awayFromTheEditor)) << input->getError();
        const auto enabled = waitForPicture ([&] (const juce::Image& p) { return isEnabledIn (p, leftGain1Knob); },
                                             "the left band 1 Gain knob in full white once its shelf is on");

        if (sync)
            EXPECT_TRUE (isEnabledIn (enabled, rightGain1Knob)) << "the right band 1 Gain knob should be enabled too";
        else
            EXPECT_TRUE (isDisabledIn (enabled, rightGain1Knob)) << "the right band 1 Gain knob should stay faded";

        // Only the fading went: the knobs' black discs are where they were.
        for (const auto& knob : gainKnobs)
            EXPECT_EQ (enabled.getPixelAt (knob.getCentreX(), knob.getCentreY()).getARGB(),
                       disabled.getPixelAt (knob.getCentreX(), knob.getCentreY()).getARGB()) << knob.toString();

        // Band 4's shelf was on all along.
        expectValueIs (expected ("Left Filter Shelf 4", "1"));
        expectValueIs (expected ("Right Filter Shelf 4", "1"));

        closeEditor();
    }
}

//==============================================================================
// A label opens its in-place editor on a click, with the value selected, so
// that typing replaces it.
TEST_F (EditorInput, TypingAValueAndEnterSetsItAndWithSyncTheOtherSideFollows)
{
    struct Case
    {
        const char* label;
        bool sync;
        R labelBounds;
        juce::String typed, name, otherName, otherText;
    };

    const Case cases[] {
        { "Left Vol, Sync on", true, leftVolLabel, "-6", "Left Vol", "Right Vol", "-6" },
        { "Right Pan, Sync on", true, rightPanLabel, "-40", "Right Pan", "Left Pan", "40" },
        { "Left Vol, Sync off", false, leftVolLabel, "-6", "Left Vol", "Right Vol", "0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ASSERT_NO_FATAL_FAILURE (openEditor ({ syncSetting (c.sync) }));
        ASSERT_TRUE (input->moveTo (awayFromTheEditor)) << input->getError();
        const auto caption = screenshot();

        ASSERT_TRUE (openLabelEditor (c.labelBounds));
        const auto firstLine = linesSoFar();
        ASSERT_TRUE (input->type (c.typed)) << input->getError();
        ASSERT_TRUE (input->key ("Return")) << input->getError();

        expectValueBecomes (expected (c.name, c.typed));
        expectValueIs (expected (c.otherName, c.otherText));

        // The typed value is one bare write, followed by the copy with Sync.
        ASSERT_NO_FATAL_FAILURE (drainLines());
        const auto traffic = trafficSince (firstLine);
        ASSERT_FALSE (traffic.isEmpty());
        EXPECT_TRUE (traffic[0].startsWith ("change ") && TrafficLine::parse (traffic[0]).name == c.name) << traffic[0];
        EXPECT_EQ (traffic.size(), c.sync ? 20 : 1) << traffic.joinIntoString ("\n");

        for (const auto& line : traffic)
            EXPECT_TRUE (line.startsWith ("change ")) << line;

        ASSERT_TRUE (input->moveTo (awayFromTheEditor)) << input->getError();
        waitForPicture ([&] (const juce::Image& p) { return countDifferingPixels (p, caption, c.labelBounds) == 0; },
                        "the caption again once the value is entered");

        closeEditor();
    }
}

TEST_F (EditorInput, EscapeAndEnterOnTheCaptionChangeNothing)
{
    struct Case
    {
        const char* label;
        juce::String typed, key;
    };

    const Case cases[] {
        { "Escape after typing", "-6", "Escape" },
        { "Enter on the caption", "Vol", "Return" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Sides that differ, so that a Sync copy would show.
        ASSERT_NO_FATAL_FAILURE (openEditor ({ "Sync=1", "Left Vol=3", "Right Vol=-2" }));
        ASSERT_TRUE (input->moveTo (awayFromTheEditor)) << input->getError();
        const auto caption = screenshot();

        ASSERT_TRUE (openLabelEditor (leftVolLabel));
        const auto firstLine = linesSoFar();
        ASSERT_TRUE (input->type (c.typed)) << input->getError();
        ASSERT_TRUE (input->key (c.key)) << input->getError();

        // Once the caption is back the editor has closed, and anything it wrote has been printed.
        ASSERT_TRUE (input->moveTo (awayFromTheEditor)) << input->getError();
        waitForPicture ([&] (const juce::Image& p) { return countDifferingPixels (p, caption, leftVolLabel) == 0; },
                        "the caption again once the editor has closed");

        ASSERT_NO_FATAL_FAILURE (drainLines());
        EXPECT_EQ (trafficSince (firstLine).joinIntoString ("\n"), "");

        expectValueIs (expected ("Left Vol", "3"));
        expectValueIs (expected ("Right Vol", "-2"));

        closeEditor();
    }
}
} // namespace
