/*
 * Walks a text the way TinyXML would read it and reports how deep, wide and large its document
 * would grow, without building that document. OutlineXml cuts the text at its first NUL and hands
 * it to a COutliner. Run then walks the top-level nodes, and ParseElement walks nested elements
 * with a vector of pending end tags. The step helpers take a byte position and return the position
 * just after what they read, or none on failure. The encoding, set by a leading byte-order mark or
 * by the first declaration, changes how white space, case and characters are stepped for the rest
 * of the walk.
 */
#include "Platform/Files/XmlOutline.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <tinyxml.h>

namespace Platform {

namespace {

// The failure position, the largest size_t; since it is never below length, At(none) reads as 0.
const size_t none = static_cast<size_t>(-1);

// Each step below mirrors the TinyXML routine of the same name; a position of none stands for
// the null pointer with which TinyXML gives up, and every byte at or after the end reads as
// the NUL that TinyXML sees there.
class COutliner
{
public:
    // The text is not owned and must outlive the outliner; OutlineXml has already cut length at
    // the first NUL.
    COutliner(const char* text, size_t length, const SXmlLimits& limits) : text(text), length(length), limits(limits) {}

    SXmlOutline Run(bool stopAfterFirstElement);

private:
    // The kind of node that begins at a '<', as Identify picks it; NodeNone when the next
    // non-white byte is not '<'.
    enum ENode
    {
        NodeNone,
        NodeDeclaration,
        NodeComment,
        NodeCData,
        NodeUnknown,
        NodeElement
    };
    // StartTagClosed is a tag ending "/>", which has no content; StartTagOpen is one ending ">",
    // whose content and end tag follow.
    enum EStartTag
    {
        StartTagFailed,
        StartTagClosed,
        StartTagOpen
    };

    // Any lookahead such as At(p + 2) stays inside the text: positions at or past length, none
    // included, read 0.
    unsigned char At(size_t i) const { return i < length ? static_cast<unsigned char>(text[i]) : 0; }

    // TinyXML's test of an encoding name: a prefix, compared without case.
    static bool NameStartsWith(const char* name, const char* prefix)
    {
        // Stops at the first mismatch or at the end of either string, so "utf-8x" starts with
        // "UTF-8" while "UTF" does not.
        for (; *name != 0 && *prefix != 0 && tolower(*name) == tolower(*prefix); ++name, ++prefix)
        {
        }
        return *prefix == 0;
    }
    static bool IsWhiteSpace(unsigned char c) { return isspace(c) || c == '\n' || c == '\r'; }
    // Bytes 127 and above count as letters and digits, so any such byte may start or continue a
    // name.
    static bool IsAlpha(unsigned char c) { return c < 127 ? isalpha(c) != 0 : true; }
    static bool IsAlphaNum(unsigned char c) { return c < 127 ? isalnum(c) != 0 : true; }
    int ToLower(unsigned char byte) const
    {
        const int v = static_cast<char>(byte);
        if (encoding == TIXML_ENCODING_UTF8)
            return v < 128 ? tolower(v) : v;
        return tolower(v);
    }

    size_t SkipWhiteSpace(size_t p) const;
    bool StringEqual(size_t p, const char* tag, bool ignoreCase) const;
    size_t ReadName(size_t p, std::string* name) const;
    size_t GetEntity(size_t p, std::string* value) const;
    size_t GetChar(size_t p, std::string* value) const;
    size_t ReadText(size_t p, const char* endTag, std::string* value) const;
    size_t ReadAttribute(size_t p, std::string* name, std::string* value) const;
    ENode Identify(size_t p) const;
    size_t ParseDeclaration(size_t p, std::string& encodingName) const;
    size_t ParseComment(size_t p) const;
    size_t ParseCData(size_t p) const;
    size_t ParseUnknown(size_t p) const;
    size_t ParseText(size_t p, std::string* value) const;
    EStartTag ParseStartTag(size_t& p, std::string& name, SXmlOutline& outline) const;
    // Counts one more node; false, marking the outline, past the limit.
    bool CountNode(SXmlOutline& outline) const;
    // An element from its start tag to its end, its descendants walked with an explicit stack.
    size_t ParseElement(size_t p, SXmlOutline& outline);

    const char* text;
    size_t length;
    SXmlLimits limits;
    TiXmlEncoding encoding = TIXML_ENCODING_UNKNOWN;
};

// The end of the text counts as failure (none), not as a position; otherwise the first byte that
// is not white space is returned, so "  <a" from 0 gives 2. In UTF-8 the three-byte sequences EF
// BB BF, EF BF BE and EF BF BF are skipped like white space.
size_t COutliner::SkipWhiteSpace(size_t p) const
{
    if (p == none || At(p) == 0)
        return none;
    while (At(p) != 0)
    {
        if (encoding == TIXML_ENCODING_UTF8 && At(p) == 0xEF &&
            ((At(p + 1) == 0xBB && At(p + 2) == 0xBF) || (At(p + 1) == 0xBF && (At(p + 2) == 0xBE || At(p + 2) == 0xBF))))
        {
            p += 3;
            continue;
        }
        if (!IsWhiteSpace(At(p)))
            break;
        ++p;
    }
    return p;
}

// A prefix test: false when the text ends before tag does, and false at the very end of the text.
bool COutliner::StringEqual(size_t p, const char* tag, bool ignoreCase) const
{
    if (p == none || At(p) == 0)
        return false;
    for (; At(p) != 0 && *tag != 0; ++p, ++tag)
    {
        const bool same = ignoreCase ? ToLower(At(p)) == ToLower(static_cast<unsigned char>(*tag))
                                     : At(p) == static_cast<unsigned char>(*tag);
        if (!same)
            break;
    }
    return *tag == 0;
}

// The first byte must be a letter, '_' or a byte of 127 or more; "ab:c d" read from 0 ends at 4,
// just before the space.
size_t COutliner::ReadName(size_t p, std::string* name) const
{
    if (At(p) == 0 || !(IsAlpha(At(p)) || At(p) == '_'))
        return none;
    const size_t start = p;
    while (At(p) != 0 && (IsAlphaNum(At(p)) || At(p) == '_' || At(p) == '-' || At(p) == '.' || At(p) == ':'))
        ++p;
    if (name != nullptr)
        name->assign(text + start, p - start);
    return p;
}

// p is at the '&'. A numeric entity is read backwards from the first ';' after it to the '#' or
// 'x', its weight growing tenfold or sixteenfold per digit. For "&#65;": 5, then 6 times 10,
// giving 65, and p + 5 is returned. Any other byte before the ';' fails the text.
size_t COutliner::GetEntity(size_t p, std::string* value) const
{
    if (At(p + 1) == '#' && At(p + 2) != 0)
    {
        // The arithmetic is TinyXML's, wrap-around included, so that the character decoded is
        // the one it decodes.
        unsigned long ucs = 0;
        unsigned mult = 1;
        const bool hexadecimal = At(p + 2) == 'x';
        if (hexadecimal && At(p + 3) == 0)
            return none;
        const size_t from = p + (hexadecimal ? 3 : 2);
        const void* found = from < length ? memchr(text + from, ';', length - from) : nullptr;
        if (found == nullptr)
            return none;
        const size_t semicolon = static_cast<size_t>(static_cast<const char*>(found) - text);
        const unsigned char stop = hexadecimal ? 'x' : '#';
        for (size_t q = semicolon - 1; At(q) != stop; --q)
        {
            const unsigned char c = At(q);
            if (c >= '0' && c <= '9')
                ucs += mult * (c - '0');
            else if (hexadecimal && c >= 'a' && c <= 'f')
                ucs += mult * (c - 'a' + 10);
            else if (hexadecimal && c >= 'A' && c <= 'F')
                ucs += mult * (c - 'A' + 10);
            else
                return none;
            mult *= hexadecimal ? 16 : 10;
        }
        if (value != nullptr)
        {
            if (encoding == TIXML_ENCODING_UTF8)
            {
                // Only whether the bytes are ASCII matters to the reader of this value.
                if (ucs < 0x80)
                    *value += static_cast<char>(ucs);
                else if (ucs < 0x200000)
                    *value += static_cast<char>(0x80);
            }
            else
                *value += static_cast<char>(ucs);
        }
        return semicolon + 1;
    }
    // Matched byte for byte and case-sensitively, the ';' included; the position after the ';' is
    // returned.
    static const struct
    {
        const char* text;
        char character;
    } entities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& entity : entities)
    {
        const size_t count = strlen(entity.text);
        size_t i = 0;
        while (i < count && At(p + i) == static_cast<unsigned char>(entity.text[i]))
            ++i;
        if (i == count)
        {
            if (value != nullptr)
                *value += entity.character;
            return p + count;
        }
    }
    // An unknown entity: TinyXML drops the ampersand.
    return p + 1;
}

size_t COutliner::GetChar(size_t p, std::string* value) const
{
    // Outside UTF-8 each byte is one step; in UTF-8 the table gives the step for a lead byte, and
    // an entry of 0 fails the text.
    const int step = encoding == TIXML_ENCODING_UTF8 ? TiXmlBase::utf8ByteTable[At(p)] : 1;
    if (step == 1)
    {
        if (At(p) == '&')
            return GetEntity(p, value);
        if (value != nullptr)
            *value += static_cast<char>(At(p));
        return p + 1;
    }
    if (step == 0)
        return none;
    // A sequence is taken whole, whatever its bytes: this is where TinyXML steps over markup
    // and, at the very end, over the NUL.
    if (value != nullptr)
    {
        for (int i = 0; i < step; ++i)
            *value += static_cast<char>(At(p + i));
    }
    return p + static_cast<size_t>(step);
}

// Reads characters up to the first endTag, then steps over it. A text that ends before endTag, or
// right after it, yields none: a value whose closing quote is the last byte of the text fails.
size_t COutliner::ReadText(size_t p, const char* endTag, std::string* value) const
{
    while (p != none && At(p) != 0 && !StringEqual(p, endTag, false))
        p = GetChar(p, value);
    if (p != none && At(p) != 0)
        p += strlen(endTag);
    return p != none && At(p) != 0 ? p : none;
}

// name = value, with white space allowed around '='. A quoted value is read through ReadText, so
// entities are decoded. An unquoted one runs to white space, '/' or '>', and a quote inside it
// fails the attribute. A name at the very end of the text also fails.
size_t COutliner::ReadAttribute(size_t p, std::string* name, std::string* value) const
{
    p = SkipWhiteSpace(p);
    if (p == none)
        return none;
    p = ReadName(p, name);
    if (p == none || At(p) == 0)
        return none;
    p = SkipWhiteSpace(p);
    if (p == none || At(p) != '=')
        return none;
    p = SkipWhiteSpace(p + 1);
    if (p == none)
        return none;
    if (At(p) == '\'')
        return ReadText(p + 1, "'", value);
    if (At(p) == '"')
        return ReadText(p + 1, "\"", value);
    while (At(p) != 0 && !IsWhiteSpace(At(p)) && At(p) != '/' && At(p) != '>')
    {
        if (At(p) == '\'' || At(p) == '"')
            return none;
        if (value != nullptr)
            *value += static_cast<char>(At(p));
        ++p;
    }
    return p;
}

// The order matters: "<?xml" is tested without case before the "<!" forms, and the two longer "<!"
// forms before the bare one. "</" or "<1" at this point is NodeUnknown.
COutliner::ENode COutliner::Identify(size_t p) const
{
    p = SkipWhiteSpace(p);
    if (p == none || At(p) != '<')
        return NodeNone;
    if (StringEqual(p, "<?xml", true))
        return NodeDeclaration;
    if (StringEqual(p, "<!--", false))
        return NodeComment;
    if (StringEqual(p, "<![CDATA[", false))
        return NodeCData;
    if (StringEqual(p, "<!", false))
        return NodeUnknown;
    if (IsAlpha(At(p + 1)) || At(p + 1) == '_')
        return NodeElement;
    return NodeUnknown;
}

// Returns the position after the first '>'. The version and standalone values are dropped; each
// encoding attribute clears encodingName first, so the last one is kept. Other words are skipped
// up to white space or '>'.
size_t COutliner::ParseDeclaration(size_t p, std::string& encodingName) const
{
    p = SkipWhiteSpace(p);
    if (p == none || !StringEqual(p, "<?xml", true))
        return none;
    p += 5;
    while (p != none && At(p) != 0)
    {
        if (At(p) == '>')
            return p + 1;
        p = SkipWhiteSpace(p);
        if (p == none)
            break;
        if (StringEqual(p, "version", true) || StringEqual(p, "standalone", true))
            p = ReadAttribute(p, nullptr, nullptr);
        else if (StringEqual(p, "encoding", true))
        {
            encodingName.clear();
            p = ReadAttribute(p, nullptr, &encodingName);
        }
        else
        {
            while (At(p) != 0 && At(p) != '>' && !IsWhiteSpace(At(p)))
                ++p;
        }
    }
    return none;
}

// An unterminated comment returns the end of the text instead of none, which ends the walk without
// failing it.
size_t COutliner::ParseComment(size_t p) const
{
    p = SkipWhiteSpace(p) + 4;
    while (At(p) != 0 && !StringEqual(p, "-->", false))
        ++p;
    return At(p) != 0 ? p + 3 : p;
}

// Skips the 9 bytes of "<![CDATA[". ReadText then steps over the "]]>", so an unterminated
// section, or one ending the text, yields none.
size_t COutliner::ParseCData(size_t p) const
{
    p += 9;
    while (At(p) != 0 && !StringEqual(p, "]]>", false))
        ++p;
    return ReadText(p, "]]>", nullptr);
}

// Runs to the next '>'; if there is none, the end of the text is returned, not none.
size_t COutliner::ParseUnknown(size_t p) const
{
    p = SkipWhiteSpace(p) + 1;
    while (At(p) != 0 && At(p) != '>')
        ++p;
    return At(p) == '>' ? p + 1 : p;
}

// ReadText consumes the '<' that ends the text, so one is taken back to leave p on it; a text that
// no '<' follows yields none.
size_t COutliner::ParseText(size_t p, std::string* value) const
{
    p = ReadText(p, "<", value);
    return p != none ? p - 1 : none;
}

// The count rises before the comparison, so nodes can reach the limit plus one.
bool COutliner::CountNode(SXmlOutline& outline) const
{
    if (++outline.nodes <= limits.nodes)
        return true;
    outline.tooLarge = true;
    return false;
}

// p is both input and output: after StartTagClosed or StartTagOpen it is just past the tag. Each
// attribute is counted as a node, like the element itself.
COutliner::EStartTag COutliner::ParseStartTag(size_t& p, std::string& name, SXmlOutline& outline) const
{
    // The element is made before its tag is read, and kept however the tag ends.
    if (!CountNode(outline))
        return StartTagFailed;
    p = SkipWhiteSpace(p);
    if (p == none || At(p) != '<')
        return StartTagFailed;
    p = SkipWhiteSpace(p + 1);
    if (p == none)
        return StartTagFailed;
    p = ReadName(p, &name);
    if (p == none || At(p) == 0)
        return StartTagFailed;
    // Names are compared exactly, so "a" and "A" are two attributes.
    std::set<std::string> attributes;
    while (At(p) != 0)
    {
        p = SkipWhiteSpace(p);
        if (p == none)
            return StartTagFailed;
        if (At(p) == '/')
        {
            if (At(p + 1) != '>')
                return StartTagFailed;
            p += 2;
            return StartTagClosed;
        }
        if (At(p) == '>')
        {
            ++p;
            return StartTagOpen;
        }
        std::string attribute;
        p = ReadAttribute(p, &attribute, nullptr);
        // A repeated attribute fails the element.
        if (p == none || At(p) == 0 || !attributes.insert(attribute).second)
            return StartTagFailed;
        // Recorded before the limit is tested, so outline.attributes can reach the limit plus one.
        const int count = static_cast<int>(attributes.size());
        if (count > outline.attributes)
            outline.attributes = count;
        if (count > limits.attributes)
        {
            outline.tooWide = true;
            return StartTagFailed;
        }
        if (!CountNode(outline))
            return StartTagFailed;
    }
    // The text ended inside the tag.
    return StartTagFailed;
}

// Each pass takes one start-tag result. An open element pushes "</name" and its content is scanned
// until "</" or a child's start tag. A child loops back with its own result; an end tag is
// matched, popped, and the parent's content resumes. The walk returns once the stack is empty.
size_t COutliner::ParseElement(size_t p, SXmlOutline& outline)
{
    // The end tags of the open elements, innermost last.
    std::vector<std::string> open;
    std::string name;
    EStartTag start = ParseStartTag(p, name, outline);
    for (;;)
    {
        // Every element TinyXML begins to read stays in its document, even one that fails.
        const int entered = static_cast<int>(open.size()) + 1;
        // Taken before the failure test, so depth records an element whose tag failed.
        if (entered > outline.depth)
            outline.depth = entered;
        if (start == StartTagFailed)
            return none;
        if (start == StartTagOpen)
        {
            open.push_back("</" + name);
            // With a limit of 256, the 257th element opened inside the others fails the walk.
            if (static_cast<int>(open.size()) > limits.depth)
            {
                outline.tooDeep = true;
                return none;
            }
        }
        else if (open.empty())
            return p;

        // The content of the innermost open element, up to its end tag or a child element.
        start = StartTagFailed;
        bool child = false;
        // Texts keep the white space before them, byte-order marks included.
        size_t withWhiteSpace = p;
        p = SkipWhiteSpace(p);
        while (p != none && At(p) != 0)
        {
            if (StringEqual(p, "</", false))
                break;
            if (At(p) != '<')
            {
                // TinyXML drops a text that reads as white space only (such as "&#32;").
                std::string value;
                // Leaves p on the following '<', or none when no '<' follows.
                p = ParseText(withWhiteSpace, &value);
                const bool blank = std::all_of(value.begin(), value.end(),
                                               [](char c) { return IsWhiteSpace(static_cast<unsigned char>(c)); });
                if (!blank && !CountNode(outline))
                    return none;
            }
            else
            {
                const ENode node = Identify(p);
                // Elements are counted in ParseStartTag instead.
                if (node != NodeElement && !CountNode(outline))
                    return none;
                std::string ignored;
                switch (node)
                {
                case NodeElement:
                    start = ParseStartTag(p, name, outline);
                    child = true;
                    break;
                case NodeDeclaration:
                    p = ParseDeclaration(p, ignored);
                    break;
                case NodeComment:
                    p = ParseComment(p);
                    break;
                case NodeCData:
                    p = ParseCData(p);
                    break;
                default:
                    p = ParseUnknown(p);
                    break;
                }
                if (child)
                    break;
            }
            withWhiteSpace = p;
            p = SkipWhiteSpace(p);
        }
        if (child)
            continue;
        // After this end tag is matched and popped, the next pass acts as if a self-closed child
        // had just ended, and the parent's content resumes.
        start = StartTagClosed;

        // "</name" is a prefix test, but the '>' checked next rejects "</nameX>"; "</name >" is
        // accepted.
        if (p == none || At(p) == 0 || !StringEqual(p, open.back().c_str(), false))
            return none;
        p = SkipWhiteSpace(p + open.back().size());
        if (p == none || At(p) != '>')
            return none;
        ++p;
        open.pop_back();
        if (open.empty())
            return p;
    }
}

SXmlOutline COutliner::Run(bool stopAfterFirstElement)
{
    SXmlOutline outline;
    // Stays at length when the first top-level element fails.
    outline.firstElementEnd = length;
    if (At(0) == 0xEF && At(1) == 0xBB && At(2) == 0xBF)
        encoding = TIXML_ENCODING_UTF8;
    bool firstElementSeen = false;
    size_t p = SkipWhiteSpace(0);
    while (p != none && At(p) != 0)
    {
        const ENode node = Identify(p);
        // Top-level bytes that are not '<' end the walk without setting any limit flag.
        if (node == NodeNone || (node != NodeElement && !CountNode(outline)))
            break;
        std::string encodingName;
        switch (node)
        {
        case NodeElement:
            p = ParseElement(p, outline);
            // Set even when the element failed, so stopAfterFirstElement stops after a failed
            // element too.
            if (p != none && !firstElementSeen)
                outline.firstElementEnd = p;
            firstElementSeen = true;
            break;
        case NodeDeclaration:
            p = ParseDeclaration(p, encodingName);
            break;
        case NodeComment:
            p = ParseComment(p);
            break;
        case NodeCData:
            p = ParseCData(p);
            break;
        default:
            p = ParseUnknown(p);
            break;
        }
        // Tested before the encoding is chosen, so a limit passed in a declaration ends the walk
        // first.
        if (outline.PassesALimit() || (firstElementSeen && stopAfterFirstElement))
            break;
        // The first declaration of the document chooses how the rest is read.
        if (node == NodeDeclaration && encoding == TIXML_ENCODING_UNKNOWN)
        {
            // An empty name, or one starting "UTF-8" or "UTF8" in any case, reads as UTF-8;
            // anything else as legacy. A byte-order mark has already chosen UTF-8, so no
            // declaration changes it.
            const char* name = encodingName.c_str();
            if (*name == 0 || NameStartsWith(name, "UTF-8") || NameStartsWith(name, "UTF8"))
                encoding = TIXML_ENCODING_UTF8;
            else
                encoding = TIXML_ENCODING_LEGACY;
        }
        p = SkipWhiteSpace(p);
    }
    if (outline.firstElementEnd > length)
        outline.firstElementEnd = length;
    return outline;
}

}  // namespace

SXmlOutline OutlineXml(const char* text, size_t length, const SXmlLimits& limits, bool stopAfterFirstElement)
{
    // A null text outlines as empty; "ab\0cd" with length 5 is outlined as its first 2 bytes.
    const void* nul = text != nullptr ? memchr(text, '\0', length) : nullptr;
    if (text == nullptr)
        length = 0;
    else if (nul != nullptr)
        length = static_cast<size_t>(static_cast<const char*>(nul) - text);
    return COutliner(text, length, limits).Run(stopAfterFirstElement);
}

}  // namespace Platform
