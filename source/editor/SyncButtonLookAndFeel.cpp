#include "editor/PluginEditor.h"
#include "editor/EmbeddedTypeface.h"

using Editor = QBPlauvixAudioProcessorEditor;

Editor::SyncButtonLookAndFeel::SyncButtonLookAndFeel()
{
    setColour (juce::ToggleButton::tickColourId, juce::Colour (0xffffffff));
    setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour::fromString ("FF8a8a8a"));
    setColour (juce::ToggleButton::textColourId, juce::Colour (0xffffffff));
}

void Editor::SyncButtonLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Made from the font data once per loaded module and shared by every toggle
    // of every editor.
    static const juce::Typeface::Ptr typeface = makeEmbeddedTypeface();

    const auto fontSize = juce::jmin ((float) button.getHeight() * 0.75f, 15.0f);

    drawTickBox (g, button, 0.0f, ((float) button.getHeight() - fontSize) * 0.5f, fontSize, fontSize,
                 button.getToggleState(), button.isEnabled(),
                 shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    // The tick box has just set the caption colour for this toggle's state.
    g.setColour (button.findColour (juce::ToggleButton::textColourId));

    // Should the embedded font ever fail to load, the caption keeps its size in
    // JUCE's default typeface rather than disappearing.
    g.setFont (typeface != nullptr ? juce::Font (typeface).withHeight (15.0f) : juce::Font (15.0f));

    if (! button.isEnabled())
        g.setOpacity (0.5f);

    g.drawFittedText (button.getButtonText(), juce::Rectangle<int> (15, 0, button.getWidth(), button.getHeight()),
                      juce::Justification::centredLeft, 1);
}

void Editor::SyncButtonLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component,
                                                 float x, float y, float, float, bool ticked,
                                                 bool, bool, bool)
{
    // A fixed 10-pixel circle, whatever size the toggle asks for, so that every
    // toggle's circle matches the skin's.
    const juce::Rectangle<float> circle (x + 1.0f, y, 10.0f, 10.0f);

    g.setColour (component.findColour (juce::ToggleButton::tickDisabledColourId));
    g.drawEllipse (circle, 1.0f);

    // The caption that drawToggleButton draws next takes its colour from this
    // entry, so it follows the state of the toggle being painted.
    if (ticked)
    {
        g.setColour (component.findColour (juce::ToggleButton::tickColourId));
        g.fillEllipse (circle);
        setColour (juce::ToggleButton::textColourId, juce::Colour (0xffffffff));
    }
    else
    {
        setColour (juce::ToggleButton::textColourId, juce::Colour::fromString ("FF8a8a8a"));
    }
}
