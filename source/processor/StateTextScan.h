#pragma once

// One pass over a state blob's text, before the framework's XML parser sees
// it, that refuses the shapes which that parser cannot be trusted with:
//
//  - elements nested deeper than maxNestingDepth: the parser, and the value
//    tree made from its result, recurse once per level, and a few thousand
//    levels overflow a host thread's stack;
//  - a processing instruction anywhere the parser meets one but at the very
//    start: inside an element, one followed by text sends the parser round
//    the same few characters for ever;
//  - a document type declaration: its entities can expand into themselves;
//  - an '&' that does not start a reference ("&name;", "&#digits;"): the
//    parser looks for the ';' through the whole rest of the text for each
//    one, and reads a reference's name that begins with '<' as elements;
//  - more than maxDistinctNames different tag and attribute names: the
//    framework keeps every name in one sorted array shared by the whole
//    module, and each new name shifts all those after it;
//  - an attribute that the value tree would decode into a block of bytes
//    larger than its text can fill.
//
// The scan never recurses and reads each character a bounded number of times,
// so it takes time linear in the text's length. It follows the parser's own
// reading of comments, CDATA sections, quoted attribute values, self-closing
// and end tags, and refuses anything it cannot read the same way (a '<' inside
// a tag, an unquoted attribute value, a space after '<'), so that it never
// counts fewer levels than the parser would open. Nothing the plug-in writes
// has any of these shapes.
namespace StateTextScan
{
// The root counts as one level, so a saved state nests two deep (PARAMETERS
// holding PARAM elements). Sixteen leaves room for the extra elements that a
// restored state may carry and its later saves repeat, while the deepest
// accepted tree costs the parser and the tree's recursions only a few
// kilobytes of stack on any host thread.
constexpr int maxNestingDepth = 16;

// A saved state uses four names (PARAMETERS, PARAM, id, value). A restored
// one may bring some of its own, which later saves keep; a blob with
// thousands is no state of this plug-in, and at this bound the name pool's
// shifting stays within a few milliseconds.
constexpr int maxDistinctNames = 4096;

// The text is null-terminated UTF-8, read up to its first zero byte, as the
// parser reads it.
bool isSafeToParse (const char* text);
} // namespace StateTextScan
