#include "editor/PluginEditor.h"

using Editor = QBPlauvixAudioProcessorEditor;

Editor::EditableLabelLookAndFeel::EditableLabelLookAndFeel() {}
void Editor::EditableLabelLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int w, int h, juce::TextEditor& e)
{ LookAndFeel_V2::fillTextEditorBackground (g, w, h, e); }
void Editor::EditableLabelLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) {}
