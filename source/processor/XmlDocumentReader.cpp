/*
 * Runs expat once over the whole text and forwards start, end and character-data events to a
 * Builder while holding the text to Limits on size, nesting depth, attributes per element and
 * distinct names. Reading is the parser's user data. Its static callbacks send each event through
 * guarded, which stops the parser when a step returns false or throws, and ignores every event
 * after that. A document type declaration refuses the document outright. read succeeds only if
 * expat accepts the text and no step refused.
 */
#include "XmlDocumentReader.h"

#include <expat.h>

#include <deque>
#include <memory>
#include <string>
#include <unordered_set>

namespace XmlDocumentReader
{
namespace
{
class Reading
{
public:
    Reading (XML_Parser p, Builder& b, const Limits& l) : parser (p), builder (b), limits (l) {}

    static void XMLCALL onStart (void* self, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<Reading*> (self)->guarded ([&] (Reading& r) { return r.start (name, attributes); });
    }

    static void XMLCALL onEnd (void* self, const XML_Char*)
    {
        // Decrementing on each end keeps depth equal to the number of elements currently open.
        static_cast<Reading*> (self)->guarded ([] (Reading& r) { --r.depth; return r.builder.endElement(); });
    }

    static void XMLCALL onText (void* self, const XML_Char* text, int length)
    {
        static_cast<Reading*> (self)->guarded ([&] (Reading& r) { return r.builder.text ({ text, (size_t) length }); });
    }

    static void XMLCALL onDocumentType (void* self, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<Reading*> (self)->refuse();
    }

    bool wasRefused() const noexcept   { return refused; }

private:
    bool start (const char* name, const char** attributes)
    {
        // Depth is incremented before the test. With maxDepth 2, the root (1) and its child (2)
        // pass and a grandchild (3) is refused.
        if (++depth > limits.maxDepth || ! countName (name))
            return false;

        int numAttributes = 0;

        for (auto** a = attributes; *a != nullptr; a += 2)
            if (++numAttributes > limits.maxAttributesPerElement || ! countName (*a))
                return false;

        return builder.startElement (name, attributes);
    }

    // Element and attribute names share one count for the whole document. A repeated name costs
    // nothing; with maxDistinctNames 3, the fourth new name is refused.
    bool countName (std::string_view name)
    {
        if (names.count (name) != 0)
            return true;

        if (names.size() >= (size_t) limits.maxDistinctNames)
            return false;

        // The deque never moves its existing strings on emplace_back, so the views held in names
        // stay valid.
        names.insert (storage.emplace_back (name));
        return true;
    }

    template <typename Step>
    void guarded (Step&& step) noexcept
    {
        // Once refused, no further builder call is made even if expat still delivers events.
        if (refused)
            return;

        try
        {
            if (step (*this))
                return;
        }
        catch (...)
        {
        }

        // Reached on a false result or an exception; catching here keeps exceptions from unwinding
        // through expat's C frames.
        refuse();
    }

    void refuse() noexcept
    {
        refused = true;
        // XML_FALSE makes the stop final, so XML_Parse returns an error instead of pausing.
        XML_StopParser (parser, XML_FALSE);
    }

    XML_Parser parser;
    Builder& builder;
    const Limits& limits;
    int depth = 0;
    bool refused = false;
    std::deque<std::string> storage;  // the text of every distinct name, which stays put
    std::unordered_set<std::string_view> names;
};

struct ParserFree
{
    void operator() (XML_Parser p) const noexcept   { XML_ParserFree (p); }
};
} // namespace

bool read (std::string_view text, Builder& builder, const Limits& limits)
{
    // Checked before a parser is made; the size is later narrowed to int for XML_Parse.
    if (text.size() > limits.maxTextBytes)
        return false;

    // The text is UTF-8 whatever its declaration says, as the framework
    // writes it.
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserFree> parser (XML_ParserCreate ("UTF-8"));

    if (parser == nullptr)
        return false;

    try
    {
        Reading reading (parser.get(), builder, limits);
        // reading lives on this stack frame, which outlasts the single XML_Parse call that uses
        // it.
        XML_SetUserData (parser.get(), &reading);
        XML_SetElementHandler (parser.get(), Reading::onStart, Reading::onEnd);
        XML_SetCharacterDataHandler (parser.get(), Reading::onText);
        XML_SetStartDoctypeDeclHandler (parser.get(), Reading::onDocumentType);

        // The whole text is passed in one call marked final.
        const auto status = XML_Parse (parser.get(), text.data(), (int) text.size(), XML_TRUE);
        return status == XML_STATUS_OK && ! reading.wasRefused();
    }
    catch (...)
    {
        return false;
    }
}
} // namespace XmlDocumentReader
