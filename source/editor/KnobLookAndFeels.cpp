#include "editor/PluginEditor.h"

using Editor = QBPlauvixAudioProcessorEditor;

Editor::LargeRotarySliderLookAndFeel::LargeRotarySliderLookAndFeel() {}
void Editor::LargeRotarySliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int w, int h, float pos, float a0, float a1, juce::Slider& s)
{ LookAndFeel_V4::drawRotarySlider (g, x, y, w, h, pos, a0, a1, s); }
juce::Slider::SliderLayout Editor::LargeRotarySliderLookAndFeel::getSliderLayout (juce::Slider& s) { return LookAndFeel_V2::getSliderLayout (s); }

Editor::SmallDotRotarySliderLookAndFeel::SmallDotRotarySliderLookAndFeel() {}
void Editor::SmallDotRotarySliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int w, int h, float pos, float a0, float a1, juce::Slider& s)
{ LookAndFeel_V4::drawRotarySlider (g, x, y, w, h, pos, a0, a1, s); }
juce::Slider::SliderLayout Editor::SmallDotRotarySliderLookAndFeel::getSliderLayout (juce::Slider& s) { return LookAndFeel_V2::getSliderLayout (s); }

Editor::SmallLineRotarySliderLookAndFeel::SmallLineRotarySliderLookAndFeel() {}
void Editor::SmallLineRotarySliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int w, int h, float pos, float a0, float a1, juce::Slider& s)
{ LookAndFeel_V4::drawRotarySlider (g, x, y, w, h, pos, a0, a1, s); }
juce::Slider::SliderLayout Editor::SmallLineRotarySliderLookAndFeel::getSliderLayout (juce::Slider& s) { return LookAndFeel_V2::getSliderLayout (s); }
