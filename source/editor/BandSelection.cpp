/*
 * Keeps each strip's band buttons, band knobs and Shelf switches in step with the parameters
 * behind them. A band button click writes the strip's selector and redraws unless a Sync copy
 * takes over; a Shelf click may mirror to the other strip and then refreshes the Shelf Gain knobs.
 * Both update methods rebuild the display from raw parameter values alone.
 */
#include "editor/PluginEditor.h"

using EditorControls::Side;

void QBPlauvixAudioProcessorEditor::bandButtonClickCallback (const StripControls& strip, int band)
{
    // Buttons pass bands 1 to 4 and the selector holds 0 to 3, so button 3 writes 2.
    writeNotifying (strip.filterParameterId, (float) (band - 1));

    // A Sync copy takes the new band to the other strip and ends by updating
    // the display itself.
    if (! syncCopyIfOn (strip.side))
        updateFilterBandVisibility();
}

void QBPlauvixAudioProcessorEditor::shelfToggleClickCallback (const ToggleControl& control)
{
    const auto* parameter = valueTreeState.getParameter (control.parameterId);
    // A missing parameter counts as no user click, so nothing is mirrored.
    const auto clickedByUser = parameter != nullptr && userClicks.takeUserClick (*parameter);

    if (clickedByUser && control.mirrorParameterId != nullptr && isSyncOn())
        mirrorToggle (control);

    updateShelfGainEnablement();
}

void QBPlauvixAudioProcessorEditor::updateFilterBandVisibility()
{
    // The selectors are read before anything changes, so that no update made
    // here can affect what the others show.
    std::array<size_t, 3> selected {};

    for (size_t s = 0; s < stripControls.size(); ++s)
    {
        const auto value = rawValue (stripControls[s].filterParameterId);
        // Values from 1 to just under 4 truncate to indices 1 to 3, e.g. 2.0 gives index 2, the
        // third button; values below 1, or 4 and up, give index 0, the first band.
        selected[s] = (value >= 1.0f && value < 4.0f) ? (size_t) value : 0;
    }

    for (size_t s = 0; s < stripControls.size(); ++s)
    {
        const auto& strip = stripControls[s];

        for (auto* button : strip.bandButtons)
            button->setToggleState (false, juce::dontSendNotification);

        strip.shelf1Toggle.setVisible (false);
        strip.shelf4Toggle.setVisible (false);

        for (size_t k = 0; k < 3; ++k)
        {
            for (const auto& band : strip.bandKnobs)
                band[k]->slider.setVisible (false);

            for (const auto& band : strip.bandKnobs)
                band[k]->label.setVisible (false);
        }

        const auto band = selected[s];
        strip.bandButtons[band]->setToggleState (true, juce::dontSendNotification);

        // Band 1 alone shows the first Shelf switch and band 4 alone the fourth; bands 2 and 3
        // show neither.
        if (band == 0)
            strip.shelf1Toggle.setVisible (true);

        if (band == 3)
            strip.shelf4Toggle.setVisible (true);

        for (const auto* knob : strip.bandKnobs[band])
        {
            knob->slider.setVisible (true);
            knob->label.setVisible (true);
        }
    }
}

void QBPlauvixAudioProcessorEditor::updateShelfGainEnablement()
{
    auto enable = [] (const KnobControl& gain, bool shouldBeEnabled)
    {
        gain.slider.setEnabled (shouldBeEnabled);
        gain.label.setEnabled (shouldBeEnabled);
    };

    for (const auto& strip : stripControls)
    {
        // [0][2] and [3][2] are the Gain knobs of bands 1 and 4, enabled only while their Shelf
        // switch is on (raw value 0.5 or more).
        enable (*strip.bandKnobs[0][2], rawValue (strip.shelf1ParameterId) >= 0.5f);
        enable (*strip.bandKnobs[3][2], rawValue (strip.shelf4ParameterId) >= 0.5f);
    }
}
