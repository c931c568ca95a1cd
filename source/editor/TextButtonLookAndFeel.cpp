/*
 * Colours and background drawing for the editor's text buttons: the constructor fixes the on and
 * off fills and text colours, and drawButtonBackground shades the fill for focus, enablement,
 * hover and press before drawing it with corners squared wherever the button joins a neighbour.
 */
#include "editor/PluginEditor.h"

using Editor = QBPlauvixAudioProcessorEditor;

Editor::TextButtonLookAndFeel::TextButtonLookAndFeel()
{
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffffffff));
    setColour (juce::TextButton::buttonColourId, juce::Colour::fromString ("FF8a8a8a"));
    // Black text in both states, so the caption reads on the white on-fill and the grey off-fill
    // alike.
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xff000000));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xff000000));
}

// LookAndFeel_V4's button background with tighter corners, which suit the
// small band buttons better than JUCE's 6-pixel rounding.
void Editor::TextButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                          const juce::Colour& backgroundColour,
                                                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto cornerSize = 3.0f;
    // Inset by half a pixel so that the 1-pixel outline, which is centred on the edge, stays
    // inside the component.
    const auto bounds = button.getLocalBounds().toFloat().reduced (0.5f, 0.5f);

    auto baseColour = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                                      .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    // Pressing outranks hovering: a pressed button moves further from its base colour (0.2) than a
    // hovered one (0.05).
    if (shouldDrawButtonAsDown || shouldDrawButtonAsHighlighted)
        baseColour = baseColour.contrasting (shouldDrawButtonAsDown ? 0.2f : 0.05f);

    g.setColour (baseColour);

    const auto flatOnLeft   = button.isConnectedOnLeft();
    const auto flatOnRight  = button.isConnectedOnRight();
    const auto flatOnTop    = button.isConnectedOnTop();
    const auto flatOnBottom = button.isConnectedOnBottom();

    if (flatOnLeft || flatOnRight || flatOnTop || flatOnBottom)
    {
        juce::Path path;
        // A corner stays rounded only when neither edge meeting at it is connected; a button
        // connected on the left, for example, gets square top-left and bottom-left corners.
        path.addRoundedRectangle (bounds.getX(), bounds.getY(),
                                  bounds.getWidth(), bounds.getHeight(),
                                  cornerSize, cornerSize,
                                  ! (flatOnLeft  || flatOnTop),
                                  ! (flatOnRight || flatOnTop),
                                  ! (flatOnLeft  || flatOnBottom),
                                  ! (flatOnRight || flatOnBottom));

        g.fillPath (path);

        g.setColour (button.findColour (juce::ComboBox::outlineColourId));
        g.strokePath (path, juce::PathStrokeType (1.0f));
    }
    else
    {
        g.fillRoundedRectangle (bounds, cornerSize);

        g.setColour (button.findColour (juce::ComboBox::outlineColourId));
        g.drawRoundedRectangle (bounds, cornerSize, 1.0f);
    }
}
