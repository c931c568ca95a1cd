#pragma once

#include <cstddef>
#include <string_view>

// The one reader of untrusted XML text (a restored state, a state file):
// expat, a streaming parser that reads names by the XML rules in every locale,
// never recurses on nesting and takes time linear in the text. It hands each
// element, attribute and piece of text to a builder, and refuses a document
// that breaks any of the limits below, is not well-formed XML, declares a
// document type (whose entities could expand beyond any bound) or that the
// builder refuses. Nothing that is refused leaves anything behind but what
// the builder made, which its owner then drops.
namespace XmlDocumentReader
{
struct Limits
{
    // Longest text read at all. A saved state is a few kilobytes.
    size_t maxTextBytes = size_t { 1 } << 20;

    // The root counts as one level; a saved state nests two deep.
    int maxDepth = 16;

    // Distinct element and attribute names in one document; a saved state
    // uses four. The framework keeps every name in one pool shared by the
    // whole module, whose cost grows with the square of its size.
    int maxDistinctNames = 4096;

    // A saved state's elements hold two attributes. The framework's property
    // sets and elements look a name up by walking their list, so an element's
    // attributes cost the square of their number.
    int maxAttributesPerElement = 256;
};

class Builder
{
public:
    virtual ~Builder() = default;

    // The name and the attributes as expat hands them: UTF-8, the attributes
    // as name, value, name, value ..., then a null pointer; every reference
    // already replaced. Each returns false to refuse the document.
    virtual bool startElement (const char* name, const char** attributes) = 0;
    virtual bool endElement() = 0;
    virtual bool text (std::string_view) { return true; }
};

// True when the whole text was read and accepted. A builder may throw (an
// allocation that fails, say): the document is then refused, and the
// exception never passes through the C parser.
bool read (std::string_view text, Builder& builder, const Limits& limits = {});
} // namespace XmlDocumentReader
