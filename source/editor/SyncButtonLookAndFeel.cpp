#include "editor/PluginEditor.h"

using Editor = QBPlauvixAudioProcessorEditor;

Editor::SyncButtonLookAndFeel::SyncButtonLookAndFeel() {}
void Editor::SyncButtonLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& b, bool h, bool d)
{ LookAndFeel_V4::drawToggleButton (g, b, h, d); }
void Editor::SyncButtonLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& c, float x, float y, float w, float h, bool t, bool e, bool hi, bool d)
{ LookAndFeel_V4::drawTickBox (g, c, x, y, w, h, t, e, hi, d); }
