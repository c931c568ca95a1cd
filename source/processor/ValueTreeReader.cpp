/*
 * Builds a juce::ValueTree from the element events that XmlDocumentReader::read delivers to
 * Builder. Each start event makes a tree, appends it to the innermost open tree (or keeps it as
 * the root) and pushes it on a stack that each end event pops. Attributes become properties; any
 * refusal from the builder makes read return an invalid tree.
 */
#include "ValueTreeReader.h"
#include "EncodedBlock.h"

#include <vector>

namespace ValueTreeReader
{
namespace
{
class Builder : public XmlDocumentReader::Builder
{
public:
    juce::ValueTree root;

    bool startElement (const char* name, const char** attributes) override
    {
        juce::ValueTree tree { juce::Identifier (juce::String::fromUTF8 (name)) };

        // The attribute array alternates name and value and ends with a null name, so a steps by
        // two.
        for (auto** a = attributes; *a != nullptr; a += 2)
            if (! addProperty (tree, juce::String::fromUTF8 (a[0]), a[1]))
                return false;

        if (open.empty())
            root = tree;
        else
            open.back().appendChild (tree, nullptr);

        open.push_back (tree);
        return true;
    }

    bool endElement() override
    {
        open.pop_back();
        return true;
    }

private:
    static bool addProperty (juce::ValueTree& tree, const juce::String& name, std::string_view value)
    {
        static const juce::String blobPrefix ("base64:");

        // A name that is exactly "base64:" has nothing after the prefix, so it is kept as a plain
        // string property under that name.
        if (name.startsWith (blobPrefix) && name.length() > blobPrefix.length())
        {
            auto decoded = EncodedBlock::decode (value);

            if (decoded.form == EncodedBlock::Form::malformed)
                return false;

            // Any form other than malformed or block falls through and stores the raw text as a
            // string.
            if (decoded.form == EncodedBlock::Form::block)
                return addNew (tree, name.substring (blobPrefix.length()), juce::var (std::move (decoded.bytes)));
        }

        return addNew (tree, name, juce::String::fromUTF8 (value.data(), (int) value.size()));
    }

    // The reader has refused a name twice already; this catches "value" beside
    // "base64:value", which name the same property. A tree holding both would
    // read one and save the other.
    static bool addNew (juce::ValueTree& tree, const juce::String& name, const juce::var& value)
    {
        const juce::Identifier id (name);

        if (tree.hasProperty (id))
            return false;

        tree.setProperty (id, value, nullptr);
        return true;
    }

    // Stack of trees whose elements are still open; its first entry is the root.
    std::vector<juce::ValueTree> open;
};
} // namespace

juce::ValueTree read (std::string_view text, const XmlDocumentReader::Limits& limits)
{
    Builder builder;

    if (! XmlDocumentReader::read (text, builder, limits))
        return {};

    return builder.root;
}
} // namespace ValueTreeReader
