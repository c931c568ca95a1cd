#include "editor/PluginEditor.h"

using Editor = QBPlauvixAudioProcessorEditor;

Editor::HorizontalSliderLookAndFeel::HorizontalSliderLookAndFeel() {}
void Editor::HorizontalSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int w, int h, float p, float p0, float p1, juce::Slider::SliderStyle st, juce::Slider& s)
{ LookAndFeel_V4::drawLinearSlider (g, x, y, w, h, p, p0, p1, st, s); }
int Editor::HorizontalSliderLookAndFeel::getSliderThumbRadius (juce::Slider&) { return 15; }
juce::Slider::SliderLayout Editor::HorizontalSliderLookAndFeel::getSliderLayout (juce::Slider& s) { return LookAndFeel_V2::getSliderLayout (s); }
