#pragma once

#include <juce_graphics/juce_graphics.h>

// A typeface made from the DM Sans Regular data compiled into the module.
// Callers keep it in a function-local static, so it lives until the module
// unloads and is shared by every editor.
juce::Typeface::Ptr makeEmbeddedTypeface();
