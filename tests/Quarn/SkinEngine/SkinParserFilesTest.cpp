#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/AppKit/Driver.h"
#include "Quarn/Serialization/MemDataObject.h"
#include "Quarn/SkinEngine/SkinParserFixture.h"
#include "Quarn/SkinEngine/SkinParsingReport.h"
#include "Quarn/SkinEngine/XercesPlatform.h"

namespace {

using Quarn::Containers::CNamedAttributes;
using Quarn::CoreUtilities::CMemMessageLog;
using Quarn::SkinEngine::CSkinParser;
using QuarnTests::SkinParserFixture;
typedef std::vector<std::string> Events;

const std::string kSkins = std::string(QUARN_TEST_DATA_DIR) + "/Quarn/SkinEngine/skins";

TEST_F(SkinParserFixture, ASkinUsingEveryPreProcessorElement)
{
    parser.SetVariable("PLUGIN_NAME", "Trilune");
    EXPECT_TRUE(parser.Parse((kSkins + "/full.xml").c_str()));
    const char* knob = "+IMAGE_PARAM_KNOB base_type=KNOB_BASE frames=32 id=band_%d_gain image=images/knob.png";
    char first[200];
    char second[200];
    std::snprintf(first, sizeof(first), knob, 1);
    std::snprintf(second, sizeof(second), knob, 2);
    EXPECT_EQ((Events{"+SKIN title=Trilune",
                      "+ROW title=Bands",
                      "+COLUMN",
                      first,
                      "-IMAGE_PARAM_KNOB",
                      "-COLUMN",
                      "+COLUMN",
                      second,
                      "-IMAGE_PARAM_KNOB",
                      "-COLUMN",
                      "+TEXT id=after local=$ID$ size=6",
                      "-TEXT",
                      "-ROW",
                      "+ROW id=footer",
                      "+IMAGE id=logo_a image=images/logo.png",
                      "-IMAGE",
                      "+IMAGE id=logo_b image=images/logo.png",
                      "-IMAGE",
                      "-ROW",
                      "-SKIN"}),
              events);
    EXPECT_EQ((Events{"SCRIPT: current engine does not supports scripts."}), Messages());
}

TEST_F(SkinParserFixture, StateFilesFallBackByName)
{
    Write("knob.png", "");
    CNamedAttributes attributes;
    attributes.SetValue("image", "knob.png");
    parser.Parse(Write("skin.xml", "<SKIN/>").c_str());
    // Lookups work between parses against the root directory the collections restore.
    Quarn::Serialization::CMemDataObject state;
    state.WriteString("rootFilePath", (folder + "/").c_str());
    state.WriteString("currentFile", (folder + "/skin.xml").c_str());
    ASSERT_TRUE(parser.GetPublicState().DeSerialize(state));
    CSkinParser::CNameParts hover;
    hover.SetSize(2);
    hover[0] = "image";
    hover[1] = "_hover";
    std::unique_ptr<char[]> path(parser.FindStateFile(attributes, hover));
    ASSERT_NE(nullptr, path);
    EXPECT_EQ(folder + "/knob.png", path.get());

    // Tested as missing stays missing until the cache is cleared.
    Write("knob_hover.png", "");
    path.reset(parser.FindStateFile(attributes, hover));
    EXPECT_EQ(folder + "/knob.png", path.get());
    parser.ClearFileCache();
    path.reset(parser.FindStateFile(attributes, hover));
    EXPECT_EQ(folder + "/knob_hover.png", path.get());

    // An attribute named after every part wins untested.
    attributes.SetValue("image_hover", "other.png");
    path.reset(parser.FindStateFile(attributes, hover));
    EXPECT_EQ(folder + "/other.png", path.get());

    // A value without extension gets nothing inserted.
    Write("plain", "");
    CNamedAttributes bare;
    bare.SetValue("image", "plain");
    path.reset(parser.FindStateFile(bare, hover));
    EXPECT_EQ(folder + "/plain", path.get());

    // Masks: the state's mask file, else the base mask.
    Write("knob_mask.png", "");
    CSkinParser::CNameParts mask;
    mask.SetSize(1);
    mask[0] = "_mask";
    attributes.Remove("image_hover");
    path.reset(parser.FindStateFile(attributes, hover, mask));
    EXPECT_EQ(folder + "/knob_mask.png", path.get());
    Write("knob_hover_mask.png", "");
    parser.ClearFileCache();
    path.reset(parser.FindStateFile(attributes, hover, mask));
    EXPECT_EQ(folder + "/knob_hover_mask.png", path.get());

    EXPECT_FALSE(parser.FileExists(""));
    EXPECT_FALSE(parser.FileExists(nullptr));
}

TEST_F(SkinParserFixture, LookupsLeavingTheSkinFolderAreRefused)
{
    Write("outside.png", "");
    Write("skin/knob.png", "");
    Quarn::Serialization::CMemDataObject state;
    state.WriteString("rootFilePath", (folder + "/skin/").c_str());
    state.WriteString("currentFile", (folder + "/skin/skin.xml").c_str());
    ASSERT_TRUE(parser.GetPublicState().DeSerialize(state));
    CNamedAttributes attributes;
    attributes.SetValue("image", "../outside.png");
    attributes.SetValue("image_hover", "../../../etc/passwd");
    attributes.SetValue("cursor", "../outside.png");
    CSkinParser::CNameParts parts;
    parts.SetSize(1);
    parts[0] = "image";
    EXPECT_EQ(nullptr, std::unique_ptr<char[]>(parser.FindStateFile(attributes, parts)));
    parts.SetSize(2);
    parts[1] = "_hover";
    EXPECT_EQ(nullptr, std::unique_ptr<char[]>(parser.FindStateFile(attributes, parts)));
    EXPECT_EQ(nullptr, std::unique_ptr<char[]>(parser.GetSuffixedPath(attributes, "cursor", nullptr, nullptr)));
    EXPECT_EQ(2, log.GetMessagesCount(0));
    attributes.SetValue("image", "sub/../knob.png");
    parts.SetSize(1);
    std::unique_ptr<char[]> inside(parser.FindStateFile(attributes, parts));
    ASSERT_NE(nullptr, inside);
    EXPECT_EQ(folder + "/skin/sub/../knob.png", inside.get());
}

// A file, the skin or one it includes, is read only up to the largest size a skin file may
// have: a larger one, however large it says it is (a sparse file), is refused before it is read.
TEST_F(SkinParserFixture, FilesPastTheLargestSizeAreRefusedBeforeTheyAreRead)
{
    const size_t limit = CSkinParser::kMaxFileSize;
    // A skin file of exactly size bytes: SKIN around a comment filling it up.
    const auto sized = [](size_t size, const std::string& body) {
        const std::string open = "<SKIN>" + body + "<!--", close = "--></SKIN>";
        return open + std::string(size - open.size() - close.size(), ' ') + close;
    };
    const std::string tooLarge = ": refused, the file has " + std::to_string(limit + 1) + " bytes, more than the " +
                                 std::to_string(limit) + " a skin or model file may have";

    EXPECT_TRUE(parser.Parse(Write("largest.xml", sized(limit, "<IMAGE/>")).c_str()));
    EXPECT_EQ((Events{"+SKIN", "+IMAGE", "-IMAGE", "-SKIN"}), events);
    EXPECT_EQ(0, log.GetEntriesCount());

    events.clear();
    EXPECT_FALSE(parser.Parse(Write("larger.xml", sized(limit + 1, "<IMAGE/>")).c_str()));
    EXPECT_TRUE(events.empty());
    ASSERT_EQ(1u, Messages(0).size());
    EXPECT_NE(std::string::npos, Messages(0)[0].find("larger.xml" + tooLarge)) << Messages(0)[0];

    // Included: the including skin goes on after the refused part, which is reported.
    Write("part.xml", "<ROW/>" + std::string(limit + 1 - 6, ' '));
    const std::string sparse = folder + "/sparse.xml";
    {
        std::ofstream(sparse.c_str()) << "";
        std::filesystem::resize_file(sparse, std::uintmax_t(4) << 30);
    }
    log.Clear();
    events.clear();
    EXPECT_FALSE(ParseSkin("<IMAGE/><INCLUDE file='part.xml'/><INCLUDE file='sparse.xml'/><TEXT/>"));
    EXPECT_EQ((Events{"+IMAGE", "-IMAGE", "+TEXT", "-TEXT"}), Body());
    ASSERT_EQ(2u, Messages(0).size());
    EXPECT_NE(std::string::npos, Messages(0)[0].find("part.xml" + tooLarge)) << Messages(0)[0];
    EXPECT_NE(std::string::npos, Messages(0)[1].find("sparse.xml: refused, the file has 4294967296 bytes"))
        << Messages(0)[1];
}

// The reader builds every attribute value whole before the parser sees it: one past the longest
// allowed refuses the skin with one message and ends the parse, from an included file too.
TEST_F(SkinParserFixture, AttributesPastTheLongestAreRefusedAndEndTheParse)
{
    const size_t longest = CSkinParser::kMaxAttributeLength;
    EXPECT_TRUE(ParseSkin("<TEXT value='" + std::string(longest, 'x') + "'/><IMAGE/>"));
    EXPECT_EQ(4u, Body().size());
    EXPECT_EQ(0, log.GetEntriesCount());

    const std::string message = "TEXT: an attribute of " + std::to_string(longest + 1) + " characters, more than the " +
                                std::to_string(longest) + " an attribute may have; the skin is refused";
    Write("part.xml", "<ROW><TEXT a='' value='" + std::string(longest + 1, 'x') + "'/><IMAGE/></ROW>");
    const struct
    {
        const char* where;
        std::string body;
        Events dispatched;
    } cases[] = {
        {"in the skin", "<IMAGE/><TEXT value='" + std::string(longest + 1, 'x') + "'/><IMAGE/>", {"+IMAGE", "-IMAGE"}},
        // Multi-byte characters count once each.
        {"in UTF-8", "<TEXT value='" + [&] {
             std::string text;
             for (size_t i = 0; i <= longest; ++i)
                 text += "\xC3\xA9";
             return text;
         }() + "'/>",
         {}},
        {"in an included file", "<IMAGE/><INCLUDE file='part.xml'/><IMAGE/>", {"+IMAGE", "-IMAGE", "+ROW"}},
    };
    for (const auto& c : cases)
    {
        log.Clear();
        events.clear();
        EXPECT_FALSE(ParseSkin(c.body)) << c.where;
        ASSERT_EQ(1u, Messages(0).size()) << c.where;
        EXPECT_NE(std::string::npos, Messages(0)[0].find(message)) << c.where << ": " << Messages(0)[0];
        // Nothing after the attribute was dispatched, not even the ends of what was open.
        std::vector<std::string> expected = {"+SKIN"};
        expected.insert(expected.end(), c.dispatched.begin(), c.dispatched.end());
        EXPECT_EQ(expected, events) << c.where;
    }
}

// Every byte the reader takes from a file is paid from the load's account where it is read: a
// file included twice is read, and paid, twice; INCLUDE_ONCE reads it once.
TEST_F(SkinParserFixture, BytesReadArePaidEachTimeAFileIsRead)
{
    const std::string part = "<IMAGE/>" + std::string(1000, ' ');
    Write("part.xml", part);
    const struct
    {
        const char* include;
        size_t reads;
    } cases[] = {{"INCLUDE", 2}, {"INCLUDE_ONCE", 1}};
    for (const auto& c : cases)
    {
        const std::string skin = std::string("<SKIN><") + c.include + " file='part.xml'/><" + c.include +
                                 " file='part.xml'/></SKIN>";
        events.clear();
        EXPECT_TRUE(parser.Parse(Write("skin.xml", skin).c_str())) << c.include;
        EXPECT_EQ(c.reads + 1, events.size() / 2) << c.include;
        EXPECT_EQ(skin.size() + c.reads * part.size(),
                  parser.GetAccount()->GetUsed(Quarn::Core::CLoadAccount::eBytesRead))
            << c.include;
    }
    EXPECT_EQ(0, log.GetEntriesCount());
}

// Past the bytes a load may read, the parse stops where the read is made, in whichever file, with
// one message naming what ran out: the rest of the file and the files including it are not read.
TEST_F(SkinParserFixture, ReadingPastTheAccountRefusesTheSkinWhereTheReadIsMade)
{
    using Quarn::Core::CLoadAccount;
    // Whitespace after the element, so that a refused read leaves the element dispatched or not.
    const std::string part = "<IMAGE/>" + std::string(100000, ' ');
    Write("part.xml", part);
    std::string body;
    for (int i = 0; i < 8; ++i)
        body += "<INCLUDE file='part.xml'/><ROW/>";
    const std::string skin = "<SKIN>" + body + "</SKIN>";
    const std::string message = "the skin reads more than 350000 bytes from its files (each included file as "
                                "often as it is read)";

    parser.SetLimit(CLoadAccount::eBytesRead, 350000);
    // Three reads of the part fit, the fourth is refused before its first block is read (the
    // reader takes 48 KB at once); nothing after it is dispatched, not the ends of what was open.
    const Events threeParts = {"+SKIN", "+IMAGE", "-IMAGE", "+ROW", "-ROW", "+IMAGE", "-IMAGE", "+ROW", "-ROW",
                               "+IMAGE", "-IMAGE", "+ROW", "-ROW"};
    const std::string skins[] = {
        skin, "<SKIN><REPEAT count='8'><INCLUDE file='part.xml'/><ROW/></REPEAT></SKIN>",
        "<SKIN><TEMPLATE id='T'><INCLUDE file='part.xml'/><ROW/></TEMPLATE><T/><T/><T/><T/><T/><T/></SKIN>"};
    for (const std::string& text : skins)
    {
        log.Clear();
        events.clear();
        EXPECT_FALSE(parser.Parse(Write("skin.xml", text).c_str())) << text.substr(0, 40);
        ASSERT_EQ(1u, Messages().size());
        EXPECT_NE(std::string::npos, Messages()[0].find("part.xml: " + message)) << Messages()[0];
        EXPECT_EQ(threeParts, events) << text.substr(0, 40);
        EXPECT_TRUE(parser.GetAccount()->IsSpent());
        EXPECT_EQ(CLoadAccount::eBytesRead, parser.GetAccount()->GetSpentKind());
    }

    // Refused at the root file's first read: nothing is dispatched.
    log.Clear();
    events.clear();
    parser.SetLimit(CLoadAccount::eBytesRead, 10);
    EXPECT_FALSE(parser.Parse(Write("skin.xml", skin).c_str()));
    EXPECT_TRUE(events.empty());
    ASSERT_EQ(1u, Messages().size());
    EXPECT_NE(std::string::npos, Messages()[0].find("skin.xml: the skin reads more than 10 bytes")) << Messages()[0];

    // The next parse opens a new account.
    log.Clear();
    events.clear();
    parser.SetLimit(CLoadAccount::eBytesRead, CLoadAccount::kDefaultLimits[CLoadAccount::eBytesRead]);
    EXPECT_TRUE(parser.Parse(Write("skin.xml", skin).c_str()));
    EXPECT_EQ(0, log.GetEntriesCount());
}

// The largest files a skin may have, included as often as a skin may: the default account lets a
// few of them be read and refuses the rest, whatever their number.
TEST_F(SkinParserFixture, IncludesOfTheLargestFilesStopAtTheDefaultAccount)
{
    using Quarn::Core::CLoadAccount;
    const size_t limit = CLoadAccount::kDefaultLimits[CLoadAccount::eBytesRead];
    Write("part.xml", "<IMAGE/>" + std::string(CSkinParser::kMaxFileSize - 8, ' '));
    std::string body;
    for (int i = 0; i < 200; ++i)
        body += "<INCLUDE file='part.xml'/>";
    EXPECT_FALSE(ParseSkin(body));
    ASSERT_EQ(1u, Messages().size());
    EXPECT_NE(std::string::npos, Messages()[0].find("the skin reads more than " + std::to_string(limit) + " bytes"))
        << Messages()[0];
    // The whole parts that fit, and the one refused as it is read, no more.
    const size_t whole = limit / CSkinParser::kMaxFileSize;
    EXPECT_GE(Body().size(), 2 * whole);
    EXPECT_LE(Body().size(), 2 * (whole + 1));
    EXPECT_LE(parser.GetAccount()->GetUsed(CLoadAccount::eBytesRead), limit);
}

TEST(SkinParsingReport, ErrorsWarningsAndInformation)
{
    struct Case
    {
        std::vector<std::pair<int, const char*>> messages;
        bool showWarnings;
        bool showInfo;
        Quarn::SkinEngine::ESkinParsingReport kind;
        const char* text;
        const char* title;
    } cases[] = {
        {{{1, "w"}}, false, false, Quarn::SkinEngine::eNoSkinParsingReport, "", ""},
        {{{1, "w1"}, {0, "e"}, {1, "w2"}, {2, "i"}},
         false,
         false,
         Quarn::SkinEngine::eSkinParsingErrorReport,
         "There were errors while parsing the skin:\n- error: e",
         "Skin Parsing Error"},
        {{{1, "w1"}, {0, "e"}, {2, "i"}},
         true,
         true,
         Quarn::SkinEngine::eSkinParsingErrorReport,
         "There were errors while parsing the skin:\n- warning: w1\n- error: e\n- info: i",
         "Skin Parsing Error"},
        {{{2, "i"}, {1, "w"}},
         true,
         false,
         Quarn::SkinEngine::eSkinParsingWarningReport,
         "There were warnings while parsing the skin:\n- warning: w",
         "Skin Parsing Warning"},
        {{{2, "i"}},
         false,
         true,
         Quarn::SkinEngine::eSkinParsingInfoReport,
         "Information logged during skin parsing:\n- i\n- Skin parsing successful",
         "Skin Parsing Info"},
    };
    for (const Case& c : cases)
    {
        CMemMessageLog log;
        for (const auto& message : c.messages)
            log.AddMessage(message.first, message.second, 0);
        Quarn::Core::CCharString text;
        Quarn::Core::CCharString title;
        EXPECT_EQ(c.kind, Quarn::SkinEngine::MakeSkinParsingReport(log, c.showWarnings, c.showInfo, text, title));
        EXPECT_STREQ(c.text, text.GetCString());
        EXPECT_STREQ(c.title, title.GetCString());
        const bool successful = c.kind == Quarn::SkinEngine::eNoSkinParsingReport ||
                                c.kind == Quarn::SkinEngine::eSkinParsingInfoReport;
        EXPECT_EQ(int(c.messages.size()) + (successful ? 1 : 0), log.GetEntriesCount());
        EXPECT_EQ(successful, std::string("Skin parsing successful") == log.GetMessageText(log.GetEntriesCount() - 1));
    }
}

TEST(SkinParsingReport, ShownAsOneModalAlert)
{
    AppKitDriver::Reset();
    CMemMessageLog log;
    log.AddMessage(0, "Skipping nothing", 0);
    Quarn::SkinEngine::ShowSkinParsingReport(log, nullptr, true, false);
    CMemMessageLog quiet;
    Quarn::SkinEngine::ShowSkinParsingReport(quiet, nullptr, true, false);
    const std::vector<AppKitDriver::CModalRequest> requests = AppKitDriver::ModalRequests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("Skin Parsing Error", requests[0].messageText);
    EXPECT_EQ("There were errors while parsing the skin:\n- error: Skipping nothing", requests[0].informativeText);
    EXPECT_EQ(2u, requests[0].alertStyle);
    AppKitDriver::Reset();
}

TEST(SkinParserThreads, TwoParsesAtOnceShareOnePlatform)
{
    const int before = Quarn::SkinEngine::CXercesPlatform::GetUseCount();
    std::atomic<int> failures{0};
    auto parse = [&failures]() {
        for (int round = 0; round < 20; ++round)
        {
            CMemMessageLog log;
            CSkinParser parser(&log);
            parser.SetRootElement("SKIN");
            std::vector<std::string> events;
            parser.AddBeginElementHandler("IMAGE_PARAM_KNOB", new QuarnTests::CRecordingBegin("K", &events));
            parser.SetVariable("PLUGIN_NAME", "x");
            if (!parser.Parse((kSkins + "/full.xml").c_str()) || events.size() != 2u)
                ++failures;
        }
    };
    std::thread first(parse);
    std::thread second(parse);
    first.join();
    second.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(before, Quarn::SkinEngine::CXercesPlatform::GetUseCount());
}

}  // namespace
