#include "StateTextScan.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_set>

namespace
{
bool isSpace (char c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A byte that may belong to a name: the ASCII letters, digits and "_-:." that
// the parser takes, and every byte of a character beyond ASCII. Whatever the
// parser makes of such a character (part of a name, a space, or an error that
// ends the parse), reading it as part of a name never lets the scan count
// fewer levels than the parser opens.
bool isNameByte (char c) noexcept
{
    const auto b = (unsigned char) c;

    return b >= 0x80 || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')
        || b == '_' || b == '-' || b == ':' || b == '.';
}

// Whether a reference in a "base64:..." attribute's value (its text between
// '&' and ';') stands for a '.', as the parser reads it: a named one stands for
// a character that is not, or for its own name; a numeric one for its code,
// cut to 32 bits. Returns false through isKnown for the forms the parser reads
// in ways of its own (more digits than it takes, or other characters among
// them), which the plug-in never writes.
bool standsForADot (const char* name, const char* end, bool& isKnown) noexcept
{
    isKnown = true;

    if (*name != '#')
        return std::find (name, end, '.') != end;

    const auto isHex = name + 1 != end && (name[1] == 'x' || name[1] == 'X');
    const auto* digits = name + (isHex ? 2 : 1);
    const auto numDigits = end - digits;
    unsigned long long code = 0;

    if (numDigits < 1 || numDigits > (isHex ? 8 : 12))
    {
        isKnown = false;
        return false;
    }

    for (const auto* d = digits; d != end; ++d)
    {
        const auto value = (*d >= '0' && *d <= '9') ? *d - '0'
                         : isHex && (*d | 0x20) >= 'a' && (*d | 0x20) <= 'f' ? (*d | 0x20) - 'a' + 10
                         : -1;

        if (value < 0)
        {
            isKnown = false;
            return false;
        }

        code = code * (isHex ? 16 : 10) + (unsigned long long) value;
    }

    return (unsigned int) code == '.';
}

// An attribute named "base64:..." the value tree reads as "SIZE.DATA" when its
// value holds a '.', and makes a block of SIZE bytes before it reads DATA: a
// negative size throws out of the restore, a large one takes memory out of
// all proportion to the text. Only a plain count that DATA can fill passes.
// The plug-in writes such values without references (their characters need
// none), so one that reads as a block through a reference is refused; a value
// without a '.' the tree keeps as text, references and all.
bool isBlockSizeWithinData (const char* value, const char* end) noexcept
{
    bool hasReference = false, hasDot = false;

    for (const auto* c = value; c != end;)
    {
        if (*c != '&')
        {
            hasDot = hasDot || *c == '.';
            ++c;
            continue;
        }

        // The scan has made sure that every '&' here starts "&name;".
        const auto* semicolon = std::find (c, end, ';');
        bool isKnown = true;
        hasDot = standsForADot (c + 1, semicolon, isKnown) || hasDot;
        hasReference = true;

        if (! isKnown)
            return false;

        c = semicolon + 1;
    }

    if (! hasDot)
        return true;

    if (hasReference)
        return false;

    const auto* dot = std::find (value, end, '.');
    const auto dataBits = (long long) (end - dot - 1) * 6;
    long long size = 0;

    for (const auto* digit = value; digit != dot; ++digit)
    {
        if (*digit < '0' || *digit > '9')
            return false;

        size = size * 10 + (*digit - '0');

        if (size * 8 > dataBits)
            return false;
    }

    return true;
}

class Scanner
{
public:
    explicit Scanner (const char* textToScan) noexcept : p (textToScan) {}

    // The declaration may open the text; comments may come before the root.
    // Once the root is closed the parser reads no further, and neither does
    // the scan.
    bool run()
    {
        while (isSpace (*p))
            ++p;

        if (startsWith ("<?") && ! skipPast ("?>", 2))
            return false;

        if (! skipSpaceAndComments() || *p != '<')
            return false;

        return readElements();
    }

private:
    bool startsWith (const char* prefix) const noexcept
    {
        return std::strncmp (p, prefix, std::strlen (prefix)) == 0;
    }

    // Moves past the first terminator found after the opening of the given
    // length, as the parser looks for the end of a comment, a CDATA section
    // or an instruction.
    bool skipPast (const char* terminator, size_t openingLength) noexcept
    {
        const auto* found = std::strstr (p + openingLength, terminator);

        if (found == nullptr)
            return false;

        p = found + std::strlen (terminator);
        return true;
    }

    // Where the parser skips white space inside a tag and before the root, it
    // skips comments too (and instructions, which the scan refuses there).
    bool skipSpaceAndComments() noexcept
    {
        for (;;)
        {
            while (isSpace (*p))
                ++p;

            if (! startsWith ("<!--"))
                return true;

            if (! skipPast ("-->", 4))
                return false;
        }
    }

    // Moves past a tag's or an attribute's name and notes it; false once the
    // text has used too many different names.
    bool readName()
    {
        const auto* name = p;

        while (isNameByte (*p))
            ++p;

        names.insert (std::string_view (name, (size_t) (p - name)));
        return (int) names.size() <= StateTextScan::maxDistinctNames;
    }

    // "&name;", "&#digits;" or "&#xdigits;": the parser finds the same ';' that
    // ends it, and never reads a quote or a '<' as part of it.
    bool skipReference() noexcept
    {
        const auto* end = p + 1;

        while (isNameByte (*end) || *end == '#')
            ++end;

        if (end == p + 1 || *end != ';')
            return false;

        p = end + 1;
        return true;
    }

    // From the '<' of a start tag to just past its '>' or "/>"; says through
    // opensElement which of the two ended it.
    bool readStartTag (bool& opensElement)
    {
        ++p;

        if (! isNameByte (*p) || ! readName())
            return false;

        for (;;)
        {
            if (! skipSpaceAndComments())
                return false;

            if (p[0] == '/' && p[1] == '>')
            {
                p += 2;
                opensElement = false;
                return true;
            }

            if (*p == '>')
            {
                ++p;
                opensElement = true;
                return true;
            }

            if (! isNameByte (*p))
                return false;

            const auto* name = p;

            if (! readName())
                return false;

            const auto isBlock = p - name >= 7 && std::strncmp (name, "base64:", 7) == 0;

            if (! skipSpaceAndComments() || *p != '=')
                return false;

            ++p;

            if (! skipSpaceAndComments() || (*p != '"' && *p != '\''))
                return false;

            const auto quote = *p++;
            const auto* value = p;

            while (*p != quote)
            {
                if (*p == 0)
                    return false;

                if (*p != '&')
                    ++p;
                else if (! skipReference())
                    return false;
            }

            if (isBlock && ! isBlockSizeWithinData (value, p))
                return false;

            ++p;
        }
    }

    // The root and everything inside it, with a count of the open elements
    // in place of the parser's recursion.
    bool readElements()
    {
        bool opensElement = false;

        if (! readStartTag (opensElement))
            return false;

        for (int openElements = opensElement ? 1 : 0; openElements > 0;)
        {
            if (*p == 0)
                return false;

            if (*p == '&')
            {
                if (! skipReference())
                    return false;
            }
            else if (*p != '<')
            {
                ++p;
            }
            else if (startsWith ("</"))
            {
                const auto* end = std::strchr (p + 2, '>');

                if (end == nullptr)
                    return false;

                p = end + 1;
                --openElements;
            }
            else if (startsWith ("<!--"))
            {
                if (! skipPast ("-->", 4))
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                if (! skipPast ("]]>", 9))
                    return false;
            }
            else
            {
                // Another element, one level below the open ones.
                if (openElements + 1 > StateTextScan::maxNestingDepth || ! readStartTag (opensElement))
                    return false;

                if (opensElement)
                    ++openElements;
            }
        }

        return true;
    }

    const char* p;

    // The names of a saved state are always counted, so that the elements a
    // restore adds for the parameters a blob leaves out can never push its
    // next save over the limit.
    std::unordered_set<std::string_view> names { "PARAM", "id", "value" };
};
} // namespace

bool StateTextScan::isSafeToParse (const char* text)
{
    return text != nullptr && Scanner (text).run();
}
