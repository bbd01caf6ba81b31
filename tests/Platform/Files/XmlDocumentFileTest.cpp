#include <sys/stat.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Platform/Files/RegularFile.h"
#include "Platform/Files/XmlDocumentFile.h"
#include "ScratchFolder.h"

namespace {

using namespace Platform;

std::string Repeated(const std::string& part, size_t count)
{
    std::string text;
    text.reserve(part.size() * count);
    for (size_t i = 0; i < count; ++i)
        text += part;
    return text;
}

// A data document file is read within its size and the limits every reader of such files holds it
// to: at the edge of each it is taken, one past it refused as malformed, before anything parses it.
TEST(XmlDocumentFile, IsTakenWithinItsSizeAndTheDocumentLimitsAndRefusedPastThem)
{
    const std::string folder = TestSupport::MakeScratchFolderRemovedAtExit("quarn-xml-document-file");
    ASSERT_FALSE(folder.empty());
    const size_t kSixteenMB = 16 * 1024 * 1024;
    // The root and its empty children, as many nodes as the limit and one more.
    const std::string atNodeLimit = "<r>" + Repeated("<x/>", kDataDocumentLimits.nodes - 1) + "</r>";
    const std::string pastNodeLimit = "<r>" + Repeated("<x/>", kDataDocumentLimits.nodes) + "</r>";
    const size_t depth = static_cast<size_t>(kDataDocumentLimits.depth);
    std::string sixteenMB = "<Presets><PresetCount>1</PresetCount><Preset0><progName>A</progName></Preset0>";
    sixteenMB += Repeated("<x/>", (kSixteenMB - sixteenMB.size() - 10) / 4) + "</Presets>";
    ASSERT_LE(sixteenMB.size(), kSixteenMB);
    const struct
    {
        const char* what;
        std::string content;
        size_t sizeLimit;
        const char* reason;  // null: taken
    } cases[] = {
        {"the node limit", atNodeLimit, kSixteenMB, nullptr},
        {"one node more", pastNodeLimit, kSixteenMB, kXmlMalformed},
        {"16 MB of empty elements, well-formed", sixteenMB, kSixteenMB, kXmlMalformed},
        {"the depth limit", Repeated("<a>", depth) + Repeated("</a>", depth), 4096, nullptr},
        {"one level deeper", Repeated("<a>", depth + 1) + Repeated("</a>", depth + 1), 4096, kXmlMalformed},
        {"one attribute too many", "<a " + [] {
             std::string attributes;
             for (int i = 0; i <= kDataDocumentLimits.attributes; ++i)
                 attributes += "a" + std::to_string(i) + "=\"\" ";
             return attributes;
         }() + "/>",
         4096, kXmlMalformed},
        {"a byte past the size", "<r/>", 3, kFileTooLarge},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = folder + "/document.xml";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
        std::string text = "unread";
        const char* reason = "unset";
        EXPECT_EQ(ReadXmlDocumentText(path.c_str(), c.sizeLimit, kDataDocumentLimits, text, &reason), c.reason == nullptr);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(text, c.reason == nullptr ? c.content : "unread");
    }

    // Line ends come as TinyXML's own file loading makes them; what is not a file is not read.
    const std::string lines = folder + "/lines.xml";
    std::ofstream(lines, std::ios::binary) << "<a>\r\n<b/>\r<c/>\n</a>";
    std::string text;
    ASSERT_TRUE(ReadXmlDocumentText(lines.c_str(), 4096, kDataDocumentLimits, text));
    EXPECT_EQ(text, "<a>\n<b/>\n<c/>\n</a>");
    const std::string fifo = folder + "/fifo.xml";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const char* reason = nullptr;
    EXPECT_FALSE(ReadXmlDocumentText(fifo.c_str(), 4096, kDataDocumentLimits, text, &reason));
    EXPECT_EQ(reason, kFileNotRegular);
}

}  // namespace
