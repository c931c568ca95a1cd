/*
 * Builds a juce::XmlElement tree from XmlDocumentReader's callbacks. startElement creates an
 * element, copies its attributes and records it as open. Text pieces collect in pendingText and
 * become a text child when the next element starts or the current one ends. endElement links the
 * gathered children into their element in one pass. Element or attribute names with non-ASCII
 * bytes make startElement return false, and read returns nullptr whenever XmlDocumentReader::read
 * reports failure.
 */
#include "XmlElementReader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace XmlElementReader
{
namespace
{
bool isAscii (const char* name)
{
    // Every byte of a UTF-8 multibyte character is 0x80 or above, so any non-ASCII character in a
    // name is refused.
    return std::all_of (name, name + std::strlen (name), [] (char c) { return (unsigned char) c < 0x80; });
}

// JUCE's elements append a child by walking their list of children, so each
// element's children are gathered here and linked in one pass at its end.
class Builder : public XmlDocumentReader::Builder
{
public:
    std::unique_ptr<juce::XmlElement> root;

    bool startElement (const char* name, const char** attributes) override
    {
        if (! isAscii (name))
            return false;

        flushText();
        auto element = std::make_unique<juce::XmlElement> (juce::String (name));

        // attributes is a null-terminated list of name/value pairs, hence the step of two.
        for (auto** a = attributes; *a != nullptr; a += 2)
        {
            if (! isAscii (a[0]))
                return false;

            element->setAttribute (juce::Identifier (a[0]), juce::String::fromUTF8 (a[1]));
        }

        auto* raw = element.get();

        // The first element becomes the owned root; each later one is held only as a raw pointer
        // in its parent's list until endElement links it.
        if (open.empty())
            root = std::move (element);
        else
            open.back().children.push_back (element.release());

        open.push_back ({ raw, {} });
        return true;
    }

    bool endElement() override
    {
        flushText();
        auto& finished = open.back();

        // Prepending from last to first leaves document order: for a, b, c it prepends c, then b,
        // then a.
        for (auto child = finished.children.rbegin(); child != finished.children.rend(); ++child)
            finished.element->prependChildElement (*child);

        open.pop_back();
        return true;
    }

    bool text (std::string_view piece) override
    {
        // Text outside the root element is dropped.
        if (! open.empty())
            pendingText.append (piece);

        return true;
    }

    ~Builder() override
    {
        // Children of elements left open by a refused document were never linked.
        for (auto& element : open)
            for (auto* child : element.children)
                delete child;
    }

private:
    // Called at every start and end tag, so a run of text keeps its place among its siblings.
    void flushText()
    {
        if (pendingText.empty())
            return;

        open.back().children.push_back (juce::XmlElement::createTextElement (
            juce::String::fromUTF8 (pendingText.data(), (int) pendingText.size())));
        pendingText.clear();
    }

    struct OpenElement
    {
        juce::XmlElement* element;
        std::vector<juce::XmlElement*> children;
    };

    std::vector<OpenElement> open;
    std::string pendingText;
};
} // namespace

std::unique_ptr<juce::XmlElement> read (std::string_view text)
{
    Builder builder;

    if (! XmlDocumentReader::read (text, builder))
        return nullptr;

    return std::move (builder.root);
}
} // namespace XmlElementReader
