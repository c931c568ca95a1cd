/*
 * Declares the plug-in's editor: a fixed-size window that paints a skin image and lays sliders,
 * value labels, band buttons and toggles for the Mid, Left and Right strips and the bottom row
 * over it, each slider and toggle tied to a parameter of the shared AudioProcessorValueTreeState
 * through an attachment. The nested look-and-feels draw those controls. The controls are also
 * listed in three tables, built from the members as they are initialised, and one set of callbacks
 * taking a table entry serves every control. Declaration order carries the lifetime rules:
 * look-and-feels, components, attachments, tables, then the two listeners, which C++ destroys in
 * reverse.
 */
#pragma once

#include "processor/PluginProcessor.h"
#include "editor/ControlTables.h"
#include "editor/UserClickTracker.h"
#include "editor/ShelfParameterWatcher.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in's fixed 800 x 500 window: the skin picture with the controls of
// the Mid, Left and Right strips and of the bottom row drawn over it.
class QBPlauvixAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    // initializeControls runs before setSize, so the resized() that setSize triggers places
    // controls that are already set up.
    QBPlauvixAudioProcessorEditor (QBPlauvixAudioProcessor& processor, juce::AudioProcessorValueTreeState& state);
    // Finishes any drag, drops callbacks and closes open value editors before clearing
    // look-and-feels, all while every member still exists.
    ~QBPlauvixAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    // Bounds come from the table entries, not from getWidth or getHeight, so the layout fits only
    // the 800 x 500 size the constructor sets.
    void resized() override;

    //==============================================================================
    // The look-and-feels. The skin holds every frame and caption; these draw only
    // what moves or changes over it.
    class LargeRotarySliderLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        // Fills a disc, strokes LookAndFeel_V4's arcs in the arc colours that setKnobColours makes
        // transparent, puts a thumb-coloured dot on the value angle and rings it in white; the
        // fill arc is drawn only while the slider is enabled.
        LargeRotarySliderLookAndFeel();
        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    };

    // A ToggleButton given this look is drawn by these two overrides, one for the whole button and
    // one for its tick box.
    class SyncButtonLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        SyncButtonLookAndFeel();
        void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                          bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    };

    // Like the large knob but with a black disc and a larger dot; its fill arc is drawn even when
    // disabled, and a disabled knob draws its dot and ring at half opacity.
    class SmallDotRotarySliderLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        SmallDotRotarySliderLookAndFeel();
        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    };

    // Draws no disc: only a white rounded bar rotated to the value angle and a one-pixel ring,
    // ignoring the slider's colours.
    class SmallLineRotarySliderLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        SmallLineRotarySliderLookAndFeel();
        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    };

    class HorizontalSliderLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        HorizontalSliderLookAndFeel();
        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
        int getSliderThumbRadius (juce::Slider&) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    };

    // The label look-and-feels differ only in the labels they are given; what
    // they draw is shared through EditableLabelLookAndFeel.
    class EditableLabelLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        // Label text is white and everything else transparent; the in-place editor is centred,
        // given the editor background colour and drawn without an outline.
        EditableLabelLookAndFeel();
        void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
        void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    };

    // Empty subclasses that exist as separate members below, so each kind of label has its own
    // instance and a colour set on one kind leaves the others alone.
    class HorizontalSliderLabelLookAndFeel : public EditableLabelLookAndFeel {};

    class TextButtonLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        TextButtonLookAndFeel();
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    };

    class LargeLabelLookAndFeel : public EditableLabelLookAndFeel {};
    class SmallLabelLookAndFeel : public EditableLabelLookAndFeel {};
    class SmallerLabelLookAndFeel : public EditableLabelLookAndFeel {};

    //==============================================================================
    // The texts a label shows for a parameter's raw value.
    juce::String formatValue (float value, juce::String suffix) const;
    juce::String frequencyText (float hz) const;
    juce::String distortionColourText (float value) const;
    juce::String compressTypeText (float value) const;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    //==============================================================================
    juce::AudioProcessorValueTreeState& valueTreeState;

    // Keep these above every component: a look-and-feel moved below a control that uses it would
    // be destroyed first, while the control still points at it.
    LargeRotarySliderLookAndFeel largeRotarySliderLookAndFeel;
    SyncButtonLookAndFeel syncButtonLookAndFeel;
    SmallDotRotarySliderLookAndFeel smallDotRotarySliderLookAndFeel;
    SmallLineRotarySliderLookAndFeel smallLineRotarySliderLookAndFeel;
    HorizontalSliderLookAndFeel horizontalSliderLookAndFeel;
    HorizontalSliderLabelLookAndFeel horizontalSliderLabelLookAndFeel;
    TextButtonLookAndFeel textButtonLookAndFeel;
    LargeLabelLookAndFeel largeLabelLookAndFeel;
    SmallLabelLookAndFeel smallLabelLookAndFeel;
    SmallerLabelLookAndFeel smallerLabelLookAndFeel;

    // clang-format off
    // The Mid strip, with Width.
    juce::Slider widthSlider, midVolSlider, midPanSlider,
                 midFilterFreq1Slider, midFilterQ1Slider, midFilterGain1Slider,
                 midFilterFreq2Slider, midFilterQ2Slider, midFilterGain2Slider,
                 midFilterFreq3Slider, midFilterQ3Slider, midFilterGain3Slider,
                 midFilterFreq4Slider, midFilterQ4Slider, midFilterGain4Slider,
                 midDistColorSlider, midDistGainSlider, midCompressTypeSlider, midCompressGainSlider;
    // Each attachment is declared after the slider it binds and so destroyed before it, as a
    // SliderAttachment needs; as unique_ptrs they stay null until made.
    std::unique_ptr<SliderAttachment> widthAttachment, midVolAttachment, midPanAttachment,
                 midFilterFreq1Attachment, midFilterQ1Attachment, midFilterGain1Attachment,
                 midFilterFreq2Attachment, midFilterQ2Attachment, midFilterGain2Attachment,
                 midFilterFreq3Attachment, midFilterQ3Attachment, midFilterGain3Attachment,
                 midFilterFreq4Attachment, midFilterQ4Attachment, midFilterGain4Attachment,
                 midDistColorAttachment, midDistGainAttachment, midCompressTypeAttachment, midCompressGainAttachment;
    // A label shows the value of the slider it belongs to and can be edited in place; each knob
    // table entry pairs one label with its slider.
    juce::Label widthLabel, midVolLabel, midPanLabel,
                midFilterFreq1Label, midFilterQ1Label, midFilterGain1Label,
                midFilterFreq2Label, midFilterQ2Label, midFilterGain2Label,
                midFilterFreq3Label, midFilterQ3Label, midFilterGain3Label,
                midFilterFreq4Label, midFilterQ4Label, midFilterGain4Label,
                midDistColorLabel, midDistGainLabel, midCompressTypeLabel, midCompressGainLabel;
    // The strip's four band selectors; their clicks and bounds come from the strip's entry in
    // stripControls.
    juce::TextButton midBandButton1 { "1" }, midBandButton2 { "2" }, midBandButton3 { "3" }, midBandButton4 { "4" };

    // The Left strip.
    juce::Slider leftVolSlider, leftPanSlider,
                 leftFilterFreq1Slider, leftFilterQ1Slider, leftFilterGain1Slider,
                 leftFilterFreq2Slider, leftFilterQ2Slider, leftFilterGain2Slider,
                 leftFilterFreq3Slider, leftFilterQ3Slider, leftFilterGain3Slider,
                 leftFilterFreq4Slider, leftFilterQ4Slider, leftFilterGain4Slider,
                 leftDistColorSlider, leftDistGainSlider, leftCompressTypeSlider, leftCompressGainSlider;
    std::unique_ptr<SliderAttachment> leftVolAttachment, leftPanAttachment,
                 leftFilterFreq1Attachment, leftFilterQ1Attachment, leftFilterGain1Attachment,
                 leftFilterFreq2Attachment, leftFilterQ2Attachment, leftFilterGain2Attachment,
                 leftFilterFreq3Attachment, leftFilterQ3Attachment, leftFilterGain3Attachment,
                 leftFilterFreq4Attachment, leftFilterQ4Attachment, leftFilterGain4Attachment,
                 leftDistColorAttachment, leftDistGainAttachment, leftCompressTypeAttachment, leftCompressGainAttachment;
    juce::Label leftVolLabel, leftPanLabel,
                leftFilterFreq1Label, leftFilterQ1Label, leftFilterGain1Label,
                leftFilterFreq2Label, leftFilterQ2Label, leftFilterGain2Label,
                leftFilterFreq3Label, leftFilterQ3Label, leftFilterGain3Label,
                leftFilterFreq4Label, leftFilterQ4Label, leftFilterGain4Label,
                leftDistColorLabel, leftDistGainLabel, leftCompressTypeLabel, leftCompressGainLabel;
    juce::TextButton leftBandButton1 { "1" }, leftBandButton2 { "2" }, leftBandButton3 { "3" }, leftBandButton4 { "4" };

    // The Right strip.
    juce::Slider rightVolSlider, rightPanSlider,
                 rightFilterFreq1Slider, rightFilterQ1Slider, rightFilterGain1Slider,
                 rightFilterFreq2Slider, rightFilterQ2Slider, rightFilterGain2Slider,
                 rightFilterFreq3Slider, rightFilterQ3Slider, rightFilterGain3Slider,
                 rightFilterFreq4Slider, rightFilterQ4Slider, rightFilterGain4Slider,
                 rightDistColorSlider, rightDistGainSlider, rightCompressTypeSlider, rightCompressGainSlider;
    std::unique_ptr<SliderAttachment> rightVolAttachment, rightPanAttachment,
                 rightFilterFreq1Attachment, rightFilterQ1Attachment, rightFilterGain1Attachment,
                 rightFilterFreq2Attachment, rightFilterQ2Attachment, rightFilterGain2Attachment,
                 rightFilterFreq3Attachment, rightFilterQ3Attachment, rightFilterGain3Attachment,
                 rightFilterFreq4Attachment, rightFilterQ4Attachment, rightFilterGain4Attachment,
                 rightDistColorAttachment, rightDistGainAttachment, rightCompressTypeAttachment, rightCompressGainAttachment;
    juce::Label rightVolLabel, rightPanLabel,
                rightFilterFreq1Label, rightFilterQ1Label, rightFilterGain1Label,
                rightFilterFreq2Label, rightFilterQ2Label, rightFilterGain2Label,
                rightFilterFreq3Label, rightFilterQ3Label, rightFilterGain3Label,
                rightFilterFreq4Label, rightFilterQ4Label, rightFilterGain4Label,
                rightDistColorLabel, rightDistGainLabel, rightCompressTypeLabel, rightCompressGainLabel;
    juce::TextButton rightBandButton1 { "1" }, rightBandButton2 { "2" }, rightBandButton3 { "3" }, rightBandButton4 { "4" };

    // The bottom row.
    juce::Slider inputSlider, mixSlider, outputSlider;
    std::unique_ptr<SliderAttachment> inputAttachment, mixAttachment, outputAttachment;
    juce::Label inputLabel, mixLabel, outputLabel;

    // Mid has no Flip switch; Left and Right each have one.
    juce::ToggleButton midPhaseToggle, midMuteToggle, midFilterShelf1Toggle, midFilterShelf4Toggle,
                       leftFlipToggle, leftPhaseToggle, leftMuteToggle, leftFilterShelf1Toggle, leftFilterShelf4Toggle,
                       rightFlipToggle, rightPhaseToggle, rightMuteToggle, rightFilterShelf1Toggle, rightFilterShelf4Toggle,
                       syncToggle;
    // Declared after every toggle, so each ButtonAttachment is destroyed before the button it
    // binds.
    std::unique_ptr<ButtonAttachment> midPhaseAttachment, midMuteAttachment, midFilterShelf1Attachment, midFilterShelf4Attachment,
                       leftFlipAttachment, leftPhaseAttachment, leftMuteAttachment, leftFilterShelf1Attachment, leftFilterShelf4Attachment,
                       rightFlipAttachment, rightPhaseAttachment, rightMuteAttachment, rightFilterShelf1Attachment, rightFilterShelf4Attachment,
                       syncAttachment;
    // clang-format on

    //==============================================================================
    // The controls as data: every behaviour is written once and driven from these.
    using KnobControl = EditorControls::KnobControl;
    using ToggleControl = EditorControls::ToggleControl;
    using StripControls = EditorControls::StripControls;

    // These run while the const tables below are initialised, after every component above exists
    // but before userClicks and shelfWatcher are constructed, so they may refer to controls but
    // not to those two.
    std::vector<KnobControl> makeKnobControls();
    std::vector<ToggleControl> makeToggleControls();
    std::array<StripControls, 3> makeStripControls();

    // Fixed once the editor is built; resized(), the teardown steps and syncToggleClickCallback
    // walk them rather than naming each control.
    const std::vector<KnobControl> knobControls = makeKnobControls();
    const std::vector<ToggleControl> toggleControls = makeToggleControls();
    const std::array<StripControls, 3> stripControls = makeStripControls();

    // Tells a toggle's own click from the attachment following a parameter
    // change made elsewhere, and keeps the shelf-gain enablement current when a
    // Shelf switch changes from outside the editor. Declared after the
    // attachments so that they stop listening first.
    UserClickTracker userClicks;
    // Built in the constructor with a lambda on this that calls updateShelfGainEnablement; as the
    // last member it is destroyed first.
    ShelfParameterWatcher shelfWatcher;

    //==============================================================================
    void initializeControls();
    void setUpKnob (const KnobControl&);
    void setUpLabel (const KnobControl&, const juce::Font&);
    void setUpBandButton (const StripControls&, size_t band);
    void setUpToggle (const ToggleControl&);
    juce::LookAndFeel& knobLookAndFeel (EditorControls::KnobLook);
    juce::LookAndFeel& labelLookAndFeel (EditorControls::LabelLook);

    juce::String valueText (const KnobControl&, float value) const;
    // Reads the parameter's current raw value; an unknown id asserts in Debug builds and gives 0.
    float rawValue (const juce::String& parameterId) const;
    bool isSyncOn() const;
    // Converts a raw value to the parameter's 0 to 1 range and notifies the host without opening a
    // gesture; an unknown id writes nothing.
    void writeNotifying (const juce::String& parameterId, float rawValueToWrite);

    // Slider value display.
    void sliderDragStartCallback (const KnobControl&);
    void sliderValueChangeCallback (const KnobControl&);
    // Can run from the destructor, through the mouse-up that finishHeldDrags sends to a slider
    // still being dragged.
    void sliderDragEndCallback (const KnobControl&);

    // In-place value entry.
    void labelEditorShowCallback (const KnobControl&);
    // detachCallbacks runs before dropValueEntries, so an editor closed at teardown does not reach
    // this callback.
    void labelEditorHideCallback (const KnobControl&);

    // Band selection and shelf gains.
    void bandButtonClickCallback (const StripControls&, int band);
    void shelfToggleClickCallback (const ToggleControl&);
    void updateFilterBandVisibility();
    // Called from shelfWatcher on outside changes and at the end of every syncToggleClickCallback,
    // whether or not the click was the user's.
    void updateShelfGainEnablement();

    // Left/right Sync.
    void linkedToggleClickCallback (const ToggleControl&);
    // On a user click that leaves Sync on, copies Left to Right and mirrors each left toggle that
    // has a mirror parameter.
    void syncToggleClickCallback();
    void mirrorToggle (const ToggleControl&);
    // Writes each sync pair from one side to the other, negating pairs marked negated, then
    // updates band visibility.
    void copyStrip (EditorControls::Side from);
    void syncLeftToRight();
    void syncRightToLeft();
    // Returns false, copying nothing, when Sync is off or the side is neither left nor right.
    bool syncCopyIfOn (EditorControls::Side from);

    // Closing the window in the middle of an interaction.
    void finishHeldDrags();
    void detachCallbacks();
    // Must follow detachCallbacks; closing the editors first would run the hide callbacks during
    // teardown.
    void dropValueEntries();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QBPlauvixAudioProcessorEditor)
};
