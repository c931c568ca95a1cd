#pragma once

#include "editor/ControlTables.h"

#include <optional>

// The value a text typed into a label names, in the parameter's own unit:
// its leading number, read as the label itself shows values ("1.50 kHz" is
// 1500 Hz, "Tube" is colour 1). Nothing when the number is not a number.
std::optional<float> readTypedValue (const juce::String& text, EditorControls::ValueText rule);
