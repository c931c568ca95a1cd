#include "StateFileReader.h"

#include "EncodedBlock.h"
#include "StateBlobText.h"
#include "XmlDocumentReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace StateFileReader
{
namespace
{
constexpr std::array<const char*, 2> partNames { "IComponent", "IEditController" };

// The bytes of a blob around its text: the header before it, the zero after it.
constexpr size_t blobBytesAroundText = StateBlobText::headerSize + 1;

// A block for each part, or nothing for a part left out.
using PartBlocks = std::array<std::optional<juce::MemoryBlock>, partNames.size()>;

// The state as JUCE's VST3 host writes it: each part's block encoded as
// "SIZE.DATA" under an XML head, wrapped as a processor's state.
juce::MemoryBlock hostStateHolding (const PartBlocks& blocks)
{
    juce::XmlElement head ("VST3PluginState");

    for (size_t i = 0; i < partNames.size(); ++i)
        if (blocks[i].has_value())
            head.createNewChildElement (partNames[i])->addTextElement (blocks[i]->toBase64Encoding());

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (head, state);
    return state;
}

// What JUCE's VST3 wrapper writes after the plug-in's own state: 8 zero
// bytes, its private tree (Bypass), the tree's size and the tree's name.
juce::MemoryBlock wrapperTrailer()
{
    const char* const name = "JUCEPrivateData";
    juce::ValueTree privateData (name);
    privateData.setProperty ("Bypass", true, nullptr);

    juce::MemoryOutputStream trailer;
    trailer.writeInt64 (0);
    privateData.writeToStream (trailer);
    trailer.writeInt64 ((juce::int64) trailer.getDataSize() - (juce::int64) sizeof (juce::int64));
    trailer << name;
    return trailer.getMemoryBlock();
}

// The longest component state the plug-in restores: its largest blob, then
// the wrapper's trailer.
size_t longestComponentState()
{
    return blobBytesAroundText + XmlDocumentReader::Limits{}.maxTextBytes + wrapperTrailer().getSize();
}

bool isAscii (const char* name)
{
    return std::all_of (name, name + std::strlen (name), [] (char c) { return (unsigned char) c < 0x80; });
}

// As JUCE matches a child's name, for the ASCII names taken here.
bool equalsIgnoringCase (const char* name, const char* partName)
{
    const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; };

    for (; *name != 0 && *partName != 0; ++name, ++partName)
        if (lower (*name) != lower (*partName))
            return false;

    return *name == *partName;
}

// Keeps the text of the parts that JUCE's VST3 host would read, and nothing
// else of the document. Names outside ASCII are refused: JUCE's parser reads
// names by the C library's locale, so such a file has no one meaning.
class PartTexts : public XmlDocumentReader::Builder
{
public:
    std::array<std::optional<std::string>, partNames.size()> texts;

    bool startElement (const char* name, const char** attributes) override
    {
        if (! isAscii (name))
            return false;

        for (auto** a = attributes; *a != nullptr; a += 2)
            if (! isAscii (a[0]))
                return false;

        if (++depth == 2)
            for (size_t i = 0; i < partNames.size(); ++i)
                if (! texts[i].has_value() && equalsIgnoringCase (name, partNames[i]))
                    reading = &texts[i].emplace();

        return true;
    }

    bool endElement() override
    {
        if (depth-- == 2)
            reading = nullptr;

        return true;
    }

    bool text (std::string_view piece) override
    {
        if (reading != nullptr)
            reading->append (piece);

        return true;
    }

private:
    int depth = 0;
    std::string* reading = nullptr;
};
} // namespace

Result read (const juce::MemoryBlock& file)
{
    const auto text = StateBlobText::find (file.getData(), file.getSize());

    if (! text.has_value())
        return { file, {} };

    // Every text up to the longest file the host can need, so that any
    // component state the plug-in takes goes through a file and back.
    XmlDocumentReader::Limits limits;
    limits.maxTextBytes = maxFileSize() - blobBytesAroundText;

    PartTexts parts;

    if (! XmlDocumentReader::read (*text, parts, limits))
        return { {}, "its XML is not well-formed, breaks the reader's limits or has names outside ASCII" };

    PartBlocks blocks;

    for (size_t i = 0; i < partNames.size(); ++i)
    {
        if (! parts.texts[i].has_value())
            continue;

        auto decoded = EncodedBlock::decode (*parts.texts[i]);

        if (decoded.form == EncodedBlock::Form::malformed)
            return { {}, juce::String ("the size field of its ") + partNames[i] + " data is not a byte count that the data fills" };

        // Text without a '.' gives JUCE's host no block, so the part is left out.
        if (decoded.form == EncodedBlock::Form::block)
            blocks[i] = std::move (decoded.bytes);
    }

    return { hostStateHolding (blocks), {} };
}

size_t maxFileSize()
{
    static const auto size = []
    {
        const juce::MemoryBlock longest (longestComponentState(), true);
        return hostStateHolding ({ longest, longest }).getSize();
    }();

    return size;
}
} // namespace StateFileReader
