#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

// A block of bytes written as text the framework's way ("SIZE.DATA": the byte
// count in decimal, a '.', then six bits per character), as a value tree
// stores a binary property in XML and a VST3 host stores a plug-in's state.
// The size is read here, strictly, before any memory is taken for it: the
// framework's own decoder reserves whatever size the text claims.
namespace EncodedBlock
{
enum class Form
{
    notABlock,   // no '.': plain text, which the value tree keeps as text
    block,       // a size that the data fills, decoded into the block
    malformed    // a '.' after something other than a byte count the data fills
};

struct Decoded
{
    Form form = Form::notABlock;
    juce::MemoryBlock bytes;
};

Decoded decode (std::string_view text);
} // namespace EncodedBlock
