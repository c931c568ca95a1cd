#pragma once

#include "XmlDocumentReader.h"

#include <juce_core/juce_core.h>

#include <memory>

// An XML element tree read through the plug-in's own XML reader, for text
// that JUCE's parser must not see as it is (a state file, which JUCE's VST3
// host parses). Written out again with JUCE's writer, the tree makes text
// that JUCE's parser reads back as it was: every value and text is escaped
// to ASCII. Names are written as they are, so only ASCII names are taken:
// JUCE's parser reads names by the C library's locale.
namespace XmlElementReader
{
std::unique_ptr<juce::XmlElement> read (std::string_view text);
} // namespace XmlElementReader
