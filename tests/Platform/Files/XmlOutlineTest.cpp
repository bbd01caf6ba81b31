/*
 * Checks OutlineXml, a scan that runs before parsing and reports nesting depth, node count, the
 * widest element's attribute count, limit flags and the end of the first element, against the tree
 * TinyXML itself builds. One test joins random pieces where readers tend to disagree with TinyXML.
 * It compares depth exactly, and node and attribute counts exactly on success and as lower bounds
 * on failure; it then reparses the text cut at firstElementEnd. Other tests check that depth is
 * flagged only where TinyXML would reach it, and that width and size are flagged against small
 * limits. Parse and Printed make TinyXML's results comparable, and ElementDepth and CountNodes
 * walk its tree.
 */
#include "Platform/Files/XmlOutline.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace {

using Platform::kXmlParsePadding;
using Platform::OutlineXml;
using Platform::SXmlLimits;
using Platform::SXmlOutline;

// Limits in the order depth, attributes, nodes, as the later cases use them; they are far above
// what 24 pieces can reach, so the random texts are counted to their end.
const SXmlLimits roomy = {1000, 1000, 100000};

// TinyXML keeps every element it began to read, even one that failed, so the depth of its
// document is the depth its parser reached.
int ElementDepth(const TiXmlNode* node)
{
    // Only elements add a level: for <a><b/></a> the document's depth is 2, and text or comments
    // add nothing.
    int depth = 0;
    for (const TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling())
    {
        if (child->ToElement() != nullptr)
            depth = std::max(depth, 1 + ElementDepth(child));
    }
    return depth;
}

// The nodes below node and their attributes, and the most attributes of one element.
void CountNodes(const TiXmlNode* node, size_t& nodes, int& widest)
{
    for (const TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling())
    {
        // Every child node counts once and each of an element's attributes once more, so <a
        // x='1'/> counts 2.
        ++nodes;
        if (const TiXmlElement* element = child->ToElement())
        {
            int attributes = 0;
            for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next())
                ++attributes;
            nodes += static_cast<size_t>(attributes);
            widest = std::max(widest, attributes);
        }
        CountNodes(child, nodes, widest);
    }
}

TiXmlDocument Parse(std::string text)
{
    // This setting is global to TinyXML and changes which text nodes it builds, so it is set
    // before every parse here.
    TiXmlBase::SetCondenseWhiteSpace(false);
    // The text is taken by value, so the zero bytes go onto this copy only; TinyXML reads from
    // c_str and stops at the first of them.
    text.append(kXmlParsePadding, '\0');
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    return document;
}

std::string Printed(const TiXmlNode* node)
{
    TiXmlPrinter printer;
    // Stream printing adds no indentation or line breaks, so two prints of the same element
    // compare byte for byte.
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
    // A fixed seed yields the same texts on every run, and each failure prints its text so it can
    // be replayed.
    unsigned int seed = 2024;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        // Only bits 16 to 30 are kept, giving 0 to 32767.
        return (seed >> 16) & 0x7fff;
    };
    for (int run = 0; run < 20000; ++run)
    {
        std::string text;
        // One run in three begins with one of two prefixes that take effect only at the very start
        // of a text.
        if (next() % 3 == 0)
            text = next() % 2 != 0 ? "\xEF\xBB\xBF" : "<?xml version=\"1.0\"?>";
        // Each text gets between 1 and 24 pieces.
        for (unsigned int i = 0, pieceCount = 1 + next() % 24; i < pieceCount; ++i)
            text += pieces[next() % count];

        const TiXmlDocument whole = Parse(text);
        const SXmlOutline outline = OutlineXml(text.data(), text.size(), roomy, false);
        ASSERT_EQ(outline.depth, ElementDepth(&whole)) << text;
        size_t nodes = 0;
        int widest = 0;
        CountNodes(&whole, nodes, widest);
        // What the limits hold is what TinyXML builds, also on its way to an error; a text that
        // fails may count a node more where TinyXML gives up before making it.
        ASSERT_GE(outline.nodes, nodes) << text;
        ASSERT_GE(outline.attributes, widest) << text;
        if (!whole.Error())
        {
            // When TinyXML succeeds, the scan must match its counts exactly, not just bound them.
            ASSERT_EQ(outline.nodes, nodes) << text;
            ASSERT_EQ(outline.attributes, widest) << text;
        }

        // The first element read alone is the first element of the whole text.
        const TiXmlElement* first = whole.FirstChildElement();
        if (first != nullptr && !whole.Error())
        {
            // Passing true makes the outline report where the first element ends; parsing only
            // that prefix must give the same first element, printed alike.
            const SXmlOutline head = OutlineXml(text.data(), text.size(), roomy, true);
            const TiXmlDocument cut = Parse(text.substr(0, head.firstElementEnd));
            ASSERT_FALSE(cut.Error()) << text;
            ASSERT_NE(cut.FirstChildElement(), nullptr) << text;
            ASSERT_EQ(Printed(cut.FirstChildElement()), Printed(first)) << text;
        }
    }
}

TEST(XmlOutlineTest, RefusesNestingBeyondTheLimitWhereverTinyXmlWouldReachIt)
{
    // 300 open tags, deeper than the limit of 256 used below.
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
    // tooDeep is expected only where TinyXML would reach the nesting as elements; in a comment, an
    // attribute value, CDATA, after a failed element or behind swallowing bytes, it never does.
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
        EXPECT_EQ(OutlineXml(c.text.data(), c.text.size(), {256, 1000, 100000}, false).tooDeep, c.tooDeep) << c.name;
        const TiXmlDocument document = Parse(c.text);
        if (!c.tooDeep)
        {
            // Where the scan finds no excess, TinyXML's own tree must stay within the limit of
            // 256.
            EXPECT_LE(ElementDepth(&document), 256) << c.name;
        }
    }
}

}  // namespace

TEST(XmlOutlineTest, StopsAtTheFirstElementWiderOrTextLargerThanTheLimits)
{
    // Depth 256, 8 attributes and 20 nodes; for example, "as many nodes as allowed" is R, nine a
    // elements, their nine texts and "x", which makes 20, and one more element makes 21.
    const SXmlLimits limits = {256, 8, 20};
    const auto attributes = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string(i) + "=''";
        return text;
    };
    const auto repeated = [](const std::string& piece, int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += piece;
        return text;
    };
    struct Case
    {
        const char* name;
        std::string text;
        bool tooWide;
        bool tooLarge;
    };
    const Case cases[] = {
        {"as many attributes as allowed", "<R" + attributes(8) + "/>", false, false},
        {"one attribute more", "<R" + attributes(9) + "/>", true, false},
        {"one attribute more in a child", "<R><a" + attributes(9) + "></a></R>", true, false},
        {"attributes inside a comment", "<R><!--<a" + attributes(9) + ">--></R>", false, false},
        {"as many nodes as allowed", "<R>" + repeated("<a>1</a>", 9) + "x</R>", false, false},
        {"one element more", "<R>" + repeated("<a>1</a>", 9) + "x<a/></R>", false, true},
        {"comments count", "<R>" + repeated("<!---->", 20) + "</R>", false, true},
        {"attributes count", "<R>" + repeated("<a" + attributes(3) + "/>", 5) + "</R>", false, true},
        {"nodes before the element", repeated("<!---->", 20) + "<R/>", false, true},
    };
    for (const Case& c : cases)
    {
        const SXmlOutline outline = OutlineXml(c.text.data(), c.text.size(), limits, false);
        EXPECT_EQ(outline.tooWide, c.tooWide) << c.name;
        EXPECT_EQ(outline.tooLarge, c.tooLarge) << c.name;
        EXPECT_EQ(outline.PassesALimit(), c.tooWide || c.tooLarge) << c.name;
        // Counting stops one past a limit, so neither count exceeds its limit by more than one.
        EXPECT_LE(outline.nodes, limits.nodes + 1) << c.name;
        EXPECT_LE(outline.attributes, limits.attributes + 1) << c.name;
    }
}
