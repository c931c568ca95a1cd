#include "editor/PluginEditor.h"

using Editor = QBPlauvixAudioProcessorEditor;

// A label shows only its text over the skin; its background and outline are
// there but transparent.
Editor::EditableLabelLookAndFeel::EditableLabelLookAndFeel()
{
    setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    setColour (juce::Label::outlineColourId, juce::Colour (0x00ffffff));
    setColour (juce::Label::backgroundColourId, juce::Colour (0x00ffffff));
    setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0x00ffffff));

    // juce::Label hands each in-place editor its own transparent editor
    // background, which would let the skin show through the typed value; the
    // editing background is copied over it, giving the editor the scheme's
    // dark slate box.
    setColour (juce::Label::backgroundWhenEditingColourId, findColour (juce::TextEditor::backgroundColourId));
}

void Editor::EditableLabelLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                                                 juce::TextEditor& editor)
{
    // juce::Label makes a new editor for every edit, left-justified; centring it
    // here, before its first paint, keeps a typed value where the caption was.
    if (editor.getJustificationType() != juce::Justification::centred)
        editor.setJustification (juce::Justification::centred);

    LookAndFeel_V2::fillTextEditorBackground (g, width, height, editor);
}

// The in-place editor is a plain box over the skin, without JUCE's frame.
void Editor::EditableLabelLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&)
{
}
