#include "editor/EmbeddedTypeface.h"

#include "BinaryData.h"

juce::Typeface::Ptr makeEmbeddedTypeface()
{
    auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::DMSansRegular_ttf,
                                                             (size_t) BinaryData::DMSansRegular_ttfSize);

    // Debug builds count glyphs and paths with function-local statics that are
    // made when the first one is. Loading a glyph here makes those counters
    // before the caller's static typeface exists, so they are destroyed after
    // it at unload and do not report its cached glyphs as leaked.
    if (typeface != nullptr)
        typeface->getStringWidth ("0");

    return typeface;
}
