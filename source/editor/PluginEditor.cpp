#include "editor/PluginEditor.h"

#include "BinaryData.h"

QBPlauvixAudioProcessorEditor::QBPlauvixAudioProcessorEditor (QBPlauvixAudioProcessor& p,
                                                              juce::AudioProcessorValueTreeState& state)
    : juce::AudioProcessorEditor (p),
      valueTreeState (state),
      shelfWatcher (state, [this] { updateShelfGainEnablement(); })
{
    initializeControls();
    setSize (800, 500);
}

QBPlauvixAudioProcessorEditor::~QBPlauvixAudioProcessorEditor()
{
    // First whatever the user is in the middle of, while every member lives;
    // then no callback may run against members already destroyed.
    finishHeldDrags();
    detachCallbacks();
    dropValueEntries();

    // No component may outlive its look-and-feel: the look-and-feels are
    // members declared before every component, but a component still holding
    // one when it goes would be left pointing at a dead object.
    using Side = EditorControls::Side;

    for (auto side : { Side::mid, Side::left, Side::right })
    {
        for (const auto& knob : knobControls)
            if (knob.side == side)
                knob.slider.setLookAndFeel (nullptr);

        for (const auto& knob : knobControls)
            if (knob.side == side)
                knob.label.setLookAndFeel (nullptr);
    }

    for (const auto& knob : knobControls)
    {
        if (knob.side == Side::bottom)
        {
            knob.slider.setLookAndFeel (nullptr);
            knob.label.setLookAndFeel (nullptr);
        }
    }

    for (const auto& toggle : toggleControls)
        toggle.toggle.setLookAndFeel (nullptr);

    for (const auto& strip : stripControls)
        for (auto* button : strip.bandButtons)
            button->setLookAndFeel (nullptr);
}

void QBPlauvixAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The cache keeps the decoded skin for a while after the last editor
    // closes, so reopening the window does not decode it again. In Debug
    // builds JUCE's VST3 wrapper on Linux may then assert in the cache's timer
    // when a host unloads the module within those seconds: it deletes the
    // cache on the host's thread, not the module's message thread. The
    // assertion only logs; nothing is lost.
    const auto skin = juce::ImageCache::getFromMemory (BinaryData::Plauvix_Skin_png,
                                                       BinaryData::Plauvix_Skin_pngSize);

    g.drawImage (skin, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, false);
}

void QBPlauvixAudioProcessorEditor::resized()
{
    for (const auto& knob : knobControls)
    {
        knob.slider.setBounds (knob.knobBounds());
        knob.label.setBounds (knob.labelBounds());
    }

    for (const auto& strip : stripControls)
        for (size_t i = 0; i < strip.bandButtons.size(); ++i)
            strip.bandButtons[i]->setBounds (strip.bandButtonBounds[i]);

    for (const auto& toggle : toggleControls)
        toggle.toggle.setBounds (toggle.bounds);
}
