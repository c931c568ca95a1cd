#pragma once

#include "XmlDocumentReader.h"

#include <juce_data_structures/juce_data_structures.h>

// Makes a value tree from XML text as the framework's fromXml would from the
// parsed element (the element's name becomes the type, its attributes
// properties, its child elements children, text is dropped, a "base64:"
// attribute holding "SIZE.DATA" becomes a block of bytes) but through the one
// XML reader and without handing the framework's decoder a size it has not
// checked. Refused, it gives an invalid tree: text that is not well-formed or
// breaks a limit, an attribute twice in one element (also "value" beside
// "base64:value"), or a block whose size its data cannot fill.
namespace ValueTreeReader
{
juce::ValueTree read (std::string_view text, const XmlDocumentReader::Limits& limits = {});
} // namespace ValueTreeReader
