#pragma once

#include "StateBlobs.h"

#include <string>
#include <vector>

// State blobs of the shapes that cost a restore the most for their size, made
// to about a given size, and an ordinary one of the same size to compare
// with. Used by the restore cost test and the restore benchmark.
namespace costlyshapes
{
struct Shape
{
    std::string name;
    juce::MemoryBlock blob;
};

// head, then piece after piece until the text is about size bytes, then tail.
inline std::string filled (const std::string& head, const std::string& piece, const std::string& tail, size_t size)
{
    std::string text (head);

    while (text.size() + piece.size() + tail.size() <= size)
        text += piece;

    return text + tail;
}

// A plain state of ordinary PARAM elements, as a saved state holds them.
inline Shape ordinary (size_t size)
{
    const std::string head ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS>");
    return { "ordinary elements", stateblobs::makeRawBlob (filled (head, "<PARAM id=\"mix\" value=\"25.5\"/>", "</PARAMETERS>", size)) };
}

inline std::vector<Shape> worst (size_t size)
{
    const std::string head ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS><PARAM id=\"mix\" value=\"25\"");
    const std::string root ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS>");
    const auto nested = stateblobs::repeated ("<a>", 15) + stateblobs::repeated ("</a>", 15);

    return {
        { "a value of character references", stateblobs::makeRawBlob (filled (head + " note=\"", "&#59;", "\"/></PARAMETERS>", size)) },
        { "a value of entity references", stateblobs::makeRawBlob (filled (head + " note=\"", "&amp;", "\"/></PARAMETERS>", size)) },
        { "a value number of a million digits", stateblobs::makeRawBlob (filled (root + "<PARAM id=\"mix\" value=\"", "1", "\"/></PARAMETERS>", size)) },
        { "empty elements", stateblobs::makeRawBlob (filled (root, "<a/>", "</PARAMETERS>", size)) },
        { "elements of 256 attributes", stateblobs::makeRawBlob (filled (root, stateblobs::elementWithAttributes ("a", 256), "</PARAMETERS>", size)) },
        { "4,096 names, then elements", stateblobs::makeRawBlob (filled (root + stateblobs::elementsWithNames (4092), "<a/>", "</PARAMETERS>", size)) },
        { "nesting 16 deep, over and over", stateblobs::makeRawBlob (filled (root, nested, "</PARAMETERS>", size)) },
        { "a block of bytes", stateblobs::makeRawBlob (filled (head + " base64:data=\"" + std::to_string ((size - 200) * 6 / 8) + ".", "A",
                                              "\"/></PARAMETERS>", size)) },
        { "a comment", stateblobs::makeRawBlob (filled (root + "<!--", "x", "--></PARAMETERS>", size)) },
        { "text", stateblobs::makeRawBlob (filled (root, "x&lt;", "</PARAMETERS>", size)) },
        { "nesting refused at the 17th level", stateblobs::makeRawBlob (filled (root, "<a>", "", size)) },
    };
}
// The shapes that bring the most names: each holds the 4,096 distinct names
// a blob may, and every one but PARAMETERS, PARAM, id and value starts with
// four digits made of the blob's number (0 to 9,999), so that blobs of other
// numbers share none and are all of one size. The digits count down as the
// number goes up: the framework's pool keeps its names sorted in one array,
// and each name of a later blob then goes in front of all the names of the
// blobs before it.
inline std::vector<Shape> namedAfresh (size_t size, int blobNumber)
{
    const std::string root ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS><PARAM id=\"mix\" value=\"25\"/>");
    const auto number = std::to_string (19999 - blobNumber % 10000);
    const auto prefix = "b" + number.substr (1) + "n";

    return {
        { "4,092 element names of its own", stateblobs::makeRawBlob (filled (root + stateblobs::elementsWithNames (4092, prefix),
                                                                            "<PARAM/>", "</PARAMETERS>", size)) },
        { "4,091 attribute names of its own", stateblobs::makeRawBlob (filled (root + stateblobs::attributesWithNames (4091, prefix),
                                                                              "<PARAM/>", "</PARAMETERS>", size)) },
    };
}
} // namespace costlyshapes
