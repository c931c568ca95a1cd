/*
 * Builds an editor and writes out, by hand, the list of children the editor is expected to add, in
 * order and with their bounds. Each lookup finds an entry's position in that list by kind,
 * parameter id and text. It then takes the editor's child at the same position and casts it to the
 * wanted control, so the lookups depend on the editor adding its children in exactly this order.
 * HostEditCounter separately records the value changes and gestures the processor reports to its
 * listeners.
 */
#pragma once

#include "support/ProcessorHarness.h"

#include <memory>
#include <set>
#include <vector>

// An editor built the way a plug-in wrapper builds it, and the set-up order of
// its children written out independently of the editor's own tables.
namespace editorharness
{
// Which control an entry is, and so which type childAt casts to.
enum class Kind { slider, label, bandButton, toggle };

struct ExpectedChild
{
    Kind kind;
    juce::String parameterId;   // the bound parameter; the strip's selector for a band button
    juce::String text;          // caption, button text or toggle text
    juce::Rectangle<int> bounds;
};

inline std::unique_ptr<juce::AudioProcessorEditor> openEditor (QBPlauvixAudioProcessor& processor)
{
    // createEditor returns a raw pointer; wrapping it here makes the caller own the editor and
    // delete it.
    return std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor());
}

// The children in the order the editor adds them: each strip's knob/label
// pairs and band buttons, the toggles, then the bottom row.
inline const std::vector<ExpectedChild>& expectedChildren()
{
    // Built once, on first use, by an immediately invoked lambda; later calls return the same
    // list.
    static const std::vector<ExpectedChild> children = []
    {
        using R = juce::Rectangle<int>;
        std::vector<ExpectedChild> list;

        // knobX and labelX hold one x per column, indexed as prefixes is; the y positions and
        // sizes are shared by all three columns.
        struct Pair { const char* suffix; const char* caption; int knobSize, labelWidth, labelHeight; int knobX[3], knobY, labelX[3], labelY; };
        const Pair pairs[] = {
            { "Vol",          "Vol",   38, 53, 12, { 301, 86, 625 }, 151, { 294, 78, 617 }, 191 },
            { "Pan",          "Pan",   38, 53, 12, { 461, 137, 678 }, 151, { 453, 130, 669 }, 191 },
            { "FilterFreq",   "Freq",  38, 53, 12, { 330, 60, 599 }, 268, { 322, 52, 592 }, 308 },
            { "FilterQ",      "Q",     38, 53, 12, { 381, 112, 651 }, 268, { 374, 104, 643 }, 308 },
            { "FilterGain",   "Gain",  38, 53, 12, { 433, 163, 702 }, 268, { 425, 155, 695 }, 308 },
            { "DistColor",    "Color", 35, 49, 11, { 305, 36, 575 }, 355, { 298, 29, 568 }, 394 },
            { "DistGain",     "Gain",  35, 49, 11, { 353, 83, 623 }, 355, { 346, 76, 615 }, 394 },
            { "CompressType", "Type",  35, 49, 11, { 413, 143, 682 }, 355, { 405, 136, 675 }, 394 },
            { "CompressGain", "Gain",  35, 49, 11, { 460, 190, 730 }, 355, { 453, 183, 723 }, 394 },
        };
        // The column order mid, left, right fixes both the order strips appear in the list and the
        // index into every per-column array.
        const char* prefixes[] = { "mid", "left", "right" };
        // The x positions of each column's four band buttons; all of them sit at y 244 and are 35
        // by 16.
        const int bandButtonX[3][4] = { { 326, 364, 401, 439 }, { 57, 94, 132, 169 }, { 596, 634, 671, 709 } };

        auto addPair = [&list] (const juce::String& id, const juce::String& caption, R knob, R label)
        {
            list.push_back ({ Kind::slider, id, {}, knob });
            list.push_back ({ Kind::label, id, caption, label });
        };

        for (int column = 0; column < 3; ++column)
        {
            const juce::String prefix (prefixes[column]);

            // The Width pair appears only in the mid strip, ahead of every other child.
            if (column == 0)
                addPair ("width", "Width", { 350, 81, 100, 100 }, { 367, 186, 65, 17 });

            for (const auto& pair : pairs)
            {
                // FilterQ and FilterGain add nothing by themselves. FilterFreq adds all three band
                // knobs for every band. For column 0 this gives midFilterFreq1, midFilterQ1,
                // midFilterGain1, then midFilterFreq2 and so on: 12 pairs, or 24 entries.
                const auto isBand = juce::String (pair.suffix).startsWith ("Filter");
                const auto knob = R (pair.knobX[column], pair.knobY, pair.knobSize, pair.knobSize);
                const auto label = R (pair.labelX[column], pair.labelY, pair.labelWidth, pair.labelHeight);

                if (juce::String (pair.suffix) == "FilterFreq")
                {
                    // The three band knobs are listed band by band.
                    for (int band = 1; band <= 4; ++band)
                        for (int k = 0; k < 3; ++k)
                            addPair (prefix + pairs[2 + k].suffix + juce::String (band), pairs[2 + k].caption,
                                     R (pairs[2 + k].knobX[column], 268, 38, 38), R (pairs[2 + k].labelX[column], 308, 53, 12));
                }
                else if (! isBand)
                {
                    // Every other knob is named by prefix plus suffix, for example leftDistColor.
                    addPair (prefix + pair.suffix, pair.caption, knob, label);
                }
            }

            // Each strip's four band buttons follow its knobs. All four share the id prefix +
            // "Filter" and differ only in their text, "1" to "4".
            for (int b = 0; b < 4; ++b)
                list.push_back ({ Kind::bandButton, prefix + "Filter", juce::String (b + 1), R (bandButtonX[column][b], 244, 35, 16) });
        }

        struct Toggle { const char* id; const char* text; int x, y; };
        // Each strip's two Shelf toggles, for bands 1 and 4, have identical bounds, so only the
        // parameter id tells them apart.
        const Toggle toggles[] = {
            { "midPhase", "Phase", 459, 82 },          { "midMute", "Mute", 459, 101 },
            { "midFilterShelf1", "Shelf", 451, 221 },  { "midFilterShelf4", "Shelf", 451, 221 },
            { "leftFlip", "Flip", 112, 129 },          { "leftPhase", "Phase", 189, 82 },   { "leftMute", "Mute", 189, 101 },
            { "leftFilterShelf1", "Shelf", 182, 221 }, { "leftFilterShelf4", "Shelf", 182, 221 },
            { "rightFlip", "Flip", 651, 129 },         { "rightPhase", "Phase", 728, 82 },  { "rightMute", "Mute", 728, 101 },
            { "rightFilterShelf1", "Shelf", 721, 221 }, { "rightFilterShelf4", "Shelf", 721, 221 },
            { "sync", "Sync", 379, 418 },
        };

        for (const auto& t : toggles)
            list.push_back ({ Kind::toggle, t.id, t.text, R (t.x, t.y, 48, 14) });

        // The bottom row of three sliders comes last of all.
        addPair ("input", "Input", { 17, 455, 178, 15 }, { 73, 476, 65, 17 });
        addPair ("mix", "Mix", { 311, 455, 178, 15 }, { 367, 476, 65, 17 });
        addPair ("output", "Output", { 605, 455, 178, 15 }, { 662, 476, 65, 17 });
        return list;
    }();

    return children;
}

// The child that the expected list names at this position, found by set-up order.
template <typename ComponentType>
ComponentType* childAt (juce::Component& editor, size_t index)
{
    // Yields null if the index is past the last child or the child there is of another type.
    return dynamic_cast<ComponentType*> (editor.getChildComponent ((int) index));
}

// Returns the first matching entry. An empty text matches any text. When nothing matches,
// jassertfalse fires and index 0 is returned.
inline size_t indexOf (Kind kind, const juce::String& parameterId, const juce::String& text = {})
{
    const auto& children = expectedChildren();

    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].kind == kind && children[i].parameterId == parameterId && (text.isEmpty() || children[i].text == text))
            return i;

    jassertfalse;
    return 0;
}

// These helpers dereference the lookup directly, so they expect the editor's children to match the
// list.
inline juce::Slider& sliderFor (juce::Component& editor, const juce::String& id)      { return *childAt<juce::Slider> (editor, indexOf (Kind::slider, id)); }
inline juce::Label& labelFor (juce::Component& editor, const juce::String& id)        { return *childAt<juce::Label> (editor, indexOf (Kind::label, id)); }
inline juce::ToggleButton& toggleFor (juce::Component& editor, const juce::String& id) { return *childAt<juce::ToggleButton> (editor, indexOf (Kind::toggle, id)); }

// A strip's band button "1" to "4"; prefix is mid, left or right.
inline juce::TextButton& bandButton (juce::Component& editor, const juce::String& prefix, int band)
{
    // band is turned into the text "1" to "4" that distinguishes the strip's buttons.
    return *childAt<juce::TextButton> (editor, indexOf (Kind::bandButton, prefix + "Filter", juce::String (band)));
}

// Counts what the host hears from the processor: value changes and gestures.
struct HostEditCounter : juce::AudioProcessorListener
{
    // Registers in the constructor and unregisters in the destructor. The counter must therefore
    // not outlive the processor it listens to.
    explicit HostEditCounter (juce::AudioProcessor& p) : processor (p)   { processor.addListener (this); }
    ~HostEditCounter() override                                          { processor.removeListener (this); }

    // Keeps each change in arrival order, with the parameter index and the value the processor
    // passed.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        changes.push_back ({ index, value });
    }

    // Changes to the processor's details are not counted.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    // A whole begin and end adds two to gestures and one entry to each index list.
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        ++gestures;
        gestureBegins.push_back (index);
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        ++gestures;
        gestureEnds.push_back (index);
    }

    juce::AudioProcessor& processor;
    std::vector<std::pair<int, float>> changes;
    int gestures = 0;                              // begins and ends together
    std::vector<int> gestureBegins, gestureEnds;   // the parameters' indices, in order
};
} // namespace editorharness
