#pragma once

#include <juce_core/juce_core.h>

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

inline juce::MemoryBlock blobOf (const std::string& text)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    out.flush();
    return blob;
}

// head, then piece after piece until the text is about size bytes, then tail.
inline std::string filled (const std::string& head, const std::string& piece, const std::string& tail, size_t size)
{
    std::string text (head);

    while (text.size() + piece.size() + tail.size() <= size)
        text += piece;

    return text + tail;
}

inline std::string elementWithAttributes (int numAttributes)
{
    std::string element ("<a");

    for (int i = 0; i < numAttributes; ++i)
        element += " n" + std::to_string (i) + "=\"\"";

    return element + "/>";
}

inline std::string distinctNames (int count)
{
    std::string elements;

    for (int i = 0; i < count; ++i)
        elements += "<n" + std::to_string (i) + "/>";

    return elements;
}

// A plain state of ordinary PARAM elements, as a saved state holds them.
inline Shape ordinary (size_t size)
{
    const std::string head ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS>");
    return { "ordinary elements", blobOf (filled (head, "<PARAM id=\"mix\" value=\"25.5\"/>", "</PARAMETERS>", size)) };
}

inline std::vector<Shape> worst (size_t size)
{
    const std::string head ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS><PARAM id=\"mix\" value=\"25\"");
    const std::string root ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS>");

    std::string nested;
    for (int i = 0; i < 15; ++i) nested += "<a>";
    for (int i = 0; i < 15; ++i) nested += "</a>";

    return {
        { "a value of character references", blobOf (filled (head + " note=\"", "&#59;", "\"/></PARAMETERS>", size)) },
        { "a value of entity references", blobOf (filled (head + " note=\"", "&amp;", "\"/></PARAMETERS>", size)) },
        { "a value number of a million digits", blobOf (filled (root + "<PARAM id=\"mix\" value=\"", "1", "\"/></PARAMETERS>", size)) },
        { "empty elements", blobOf (filled (root, "<a/>", "</PARAMETERS>", size)) },
        { "elements of 256 attributes", blobOf (filled (root, elementWithAttributes (256), "</PARAMETERS>", size)) },
        { "4,096 names, then elements", blobOf (filled (root + distinctNames (4092), "<a/>", "</PARAMETERS>", size)) },
        { "nesting 16 deep, over and over", blobOf (filled (root, nested, "</PARAMETERS>", size)) },
        { "a block of bytes", blobOf (filled (head + " base64:data=\"" + std::to_string ((size - 200) * 6 / 8) + ".", "A",
                                              "\"/></PARAMETERS>", size)) },
        { "a comment", blobOf (filled (root + "<!--", "x", "--></PARAMETERS>", size)) },
        { "text", blobOf (filled (root, "x&lt;", "</PARAMETERS>", size)) },
        { "nesting refused at the 17th level", blobOf (filled (root, "<a>", "", size)) },
    };
}
} // namespace costlyshapes
