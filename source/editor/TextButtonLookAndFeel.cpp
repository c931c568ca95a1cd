#include "editor/PluginEditor.h"

using Editor = QBPlauvixAudioProcessorEditor;

Editor::TextButtonLookAndFeel::TextButtonLookAndFeel() {}
void Editor::TextButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour& c, bool h, bool d)
{ LookAndFeel_V4::drawButtonBackground (g, b, c, h, d); }
