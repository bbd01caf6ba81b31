/*
 * Tests OutlineXml by checking it against TinyXML itself. Random texts built from tricky pieces
 * are parsed by both, and the outline's depth must equal the deepest element nesting in TinyXML's
 * document. When TinyXML accepts a text and finds a first element, the end offset the outline
 * reports for that element must cut out a prefix that parses, on its own, to the same printed
 * element. A second test runs 300 nested tags against a limit of 256, placed where TinyXML does or
 * does not read them as elements, and checks the tooDeep flag.
 */
#include "Quarn/Serialization/XmlOutline.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace {

using Quarn::Serialization::kXmlParsePadding;
using Quarn::Serialization::OutlineXml;
using Quarn::Serialization::SXmlOutline;

// TinyXML keeps every element it began to read, even one that failed, so the depth of its
// document is the depth its parser reached.
int ElementDepth(const TiXmlNode* node)
{
    int depth = 0;
    for (const TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling())
    {
        if (child->ToElement() != nullptr)
            depth = std::max(depth, 1 + ElementDepth(child));
    }
    return depth;
}

TiXmlDocument Parse(std::string text)
{
    // Whitespace condensing is a global TinyXML switch. Turning it off keeps text nodes as they
    // appear in the source, so the printed elements can be compared byte for byte.
    TiXmlBase::SetCondenseWhiteSpace(false);
    // TinyXML reads a C string, so it stops at the first zero byte and sees exactly the original
    // text.
    text.append(kXmlParsePadding, '\0');
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    return document;
}

std::string Printed(const TiXmlNode* node)
{
    TiXmlPrinter printer;
    // Stream printing leaves out indentation and line breaks, so the same element prints the same
    // way wherever it sits in its document.
    printer.SetStreamPrinting();
    node->Accept(&printer);
    return printer.Str();
}

TEST(XmlOutlineTest, SeesTheNestingTinyXmlReaches)
{
    // Pieces where a reader can easily part ways with TinyXML: quotes and markup inside
    // declaration values, unknown tags that end at the first ">", entities, UTF-8 lead bytes
    // that swallow the bytes after them, byte-order marks, encodings that switch those steps
    // off, repeated attributes, broken tags.
    const char* pieces[] = {
        "<a>", "</a>", "<b ", "x='1'", "y=\"2\"", " ", "/>", ">", "</b>", "<?xml ", "version=\"", "encoding=\"",
        "utf-8\"", "latin1\"", "UTF8\"", "UTF&#x2D;8\"", "?>", "<!--", "-->", "<![CDATA[", "]]>", "<!DOCTYPE ", "&amp;",
        "&#x41;", "&#65;", "&#x3c;", "&#0;", "&", ";", "\"", "'", "\xC3", "\xE0", "\xF0", "\xEF\xBB\xBF", "\xA9", "z",
        "<", "</", "=", "<?", "<_", "<1", "\n", "\t", "<a x='\xE0'>", "<a/>", "</a >", "<c>", "</c>",
    };
    const size_t count = sizeof(pieces) / sizeof(pieces[0]);
    // A fixed seed makes all 20000 runs repeat exactly, so a failing text shown by an assertion
    // comes back when the test is run again.
    unsigned int seed = 2024;
    auto next = [&seed]() {
        // This is a linear congruential step. Only bits 16 to 30 are returned, giving values from
        // 0 to 32767.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int run = 0; run < 20000; ++run)
    {
        std::string text;
        // One run in three starts with either a byte-order mark or an XML declaration, so both
        // ways of detecting the encoding get exercised.
        if (next() % 3 == 0)
            text = next() % 2 != 0 ? "\xEF\xBB\xBF" : "<?xml version=\"1.0\"?>";
        // Each run joins between 1 and 24 pieces, and no piece opens more than one element.
        for (unsigned int i = 0, pieceCount = 1 + next() % 24; i < pieceCount; ++i)
            text += pieces[next() % count];

        const TiXmlDocument whole = Parse(text);
        // A limit of 1000 is far above the at most 24 levels a run can reach, so the tooDeep limit
        // never cuts the depth count short.
        const SXmlOutline outline = OutlineXml(text.data(), text.size(), 1000, false);
        ASSERT_EQ(outline.depth, ElementDepth(&whole)) << text;

        // The first element read alone is the first element of the whole text.
        const TiXmlElement* first = whole.FirstChildElement();
        if (first != nullptr && !whole.Error())
        {
            const SXmlOutline head = OutlineXml(text.data(), text.size(), 1000, true);
            // The prefix ending at firstElementEnd must parse without error and hold the same
            // first element.
            const TiXmlDocument cut = Parse(text.substr(0, head.firstElementEnd));
            ASSERT_FALSE(cut.Error()) << text;
            ASSERT_NE(cut.FirstChildElement(), nullptr) << text;
            ASSERT_EQ(Printed(cut.FirstChildElement()), Printed(first)) << text;
        }
    }
}

TEST(XmlOutlineTest, RefusesNestingBeyondTheLimitWhereverTinyXmlWouldReachIt)
{
    // 300 opening tags are 44 levels past the 256 limit used below.
    const std::string deep = [] {
        std::string text;
        for (int i = 0; i < 300; ++i)
            text += "<a>";
        return text;
    }();
    struct Case
    {
        const char* name;
        std::string text;
        bool tooDeep;
    };
    // Each case expects tooDeep only where TinyXML would read the 300 tags as elements. In the
    // "swallowed" case, each \xE0 lead byte consumes the "<a" after it, but under latin1 every
    // byte is read alone, so the tags nest again.
    const Case cases[] = {
        {"plain", deep, true},
        {"after a quoted declaration value that looks like a comment", "<?xml version=\"><!--\" ?>" + deep, true},
        {"after an unknown tag whose quote TinyXML ignores", "<!DOCTYPE x \">" + deep, true},
        {"inside a comment", "<R><!--" + deep + "--></R>", false},
        {"inside a quoted attribute value", "<R x=\"" + deep + "\" />", false},
        {"inside CDATA", "<R><![CDATA[" + deep + "]]></R>", false},
        {"after a failed element", "<R><a x=1 x=2>" + deep, false},
        {"swallowed by UTF-8 lead bytes", "<?xml version=\"1.0\"?><R>" + [] {
             std::string text;
             for (int i = 0; i < 300; ++i)
                 text += "\xE0<a>";
             return text;
         }(), false},
        {"read byte by byte in a legacy encoding", "<?xml version=\"1.0\" encoding=\"latin1\"?><R>" + [] {
             std::string text;
             for (int i = 0; i < 300; ++i)
                 text += "\xE0<a>";
             return text;
         }(), true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(OutlineXml(c.text.data(), c.text.size(), 256, false).tooDeep, c.tooDeep) << c.name;
        const TiXmlDocument document = Parse(c.text);
        // For cases the outline passes, TinyXML's own depth must also stay within 256.
        if (!c.tooDeep)
        {
            EXPECT_LE(ElementDepth(&document), 256) << c.name;
        }
    }
}

}  // namespace
