#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

#include "GraphicsTestUtilities.h"
#include "HangGuard.h"
#include "Platform/CoreGraphics/CoreText.h"
#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/Graphics/FontManager.h"

using namespace Quarn::Graphics;

TEST(FontDescription, DefaultsAndSettersThatNotifyOnlyOnChange)
{
    CFontDescription d;
    EXPECT_STREQ("", d.GetFaceName());
    EXPECT_EQ(0, d.GetWidth());
    EXPECT_EQ(0, d.GetHeight());
    EXPECT_EQ(1, d.GetQuality());
    EXPECT_EQ(400, d.GetWeight());
    EXPECT_FALSE(d.IsItalic());
    EXPECT_FALSE(d.IsUnderline());
    EXPECT_FALSE(d.GetExtraFlag());
    EXPECT_EQ(0.0f, d.GetEscapement());

    GraphicsTest::CEventCount changes(d.GetChangedEvent());
    d.SetFaceName(nullptr);
    d.SetFaceName("");
    EXPECT_EQ(0, changes.count);
    d.SetHeight(12);
    d.SetHeight(12);
    EXPECT_EQ(1, changes.count);
    d.SetEscapement(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(1, changes.count);
    EXPECT_EQ(0.0f, d.GetEscapement());
    d.SetEscapement(90);
    d.SetWeight(700);
    d.SetItalic(true);
    d.SetUnderline(true);
    d.SetExtraFlag(true);
    d.SetQuality(3);
    d.SetWidth(5);
    d.SetFaceName("DejaVu Sans");
    EXPECT_EQ(9, changes.count);

    // Copies skip sources that are the same font, whatever their width, quality or underline.
    CFontDescription copy(d);
    GraphicsTest::CEventCount copies(copy.GetChangedEvent());
    CFontDescription underlineOnly(d);
    underlineOnly.SetUnderline(false);
    underlineOnly.SetQuality(0);
    copy.CopyFrom(underlineOnly);
    EXPECT_TRUE(copy.IsUnderline());
    EXPECT_EQ(0, copies.count);
    underlineOnly.SetHeight(20);
    copy.CopyFrom(underlineOnly);
    EXPECT_EQ(1, copies.count);
    EXPECT_FALSE(copy.IsUnderline());
    EXPECT_EQ(20, copy.GetHeight());
    EXPECT_TRUE(IsSameFont(copy, underlineOnly));
}

TEST(Font, NativeFontIsRebuiltLazilyAndCanBeDetached)
{
    CFontDescription description;
    description.SetFaceName("DejaVu Sans");
    description.SetHeight(20);
    CFont font(description);
    CTFontRef first = font.GetNativeFont();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, font.GetNativeFont());
    EXPECT_DOUBLE_EQ(15.0, CTFontGetSize(first));
    font.SetItalic(true);
    CTFontRef italic = font.GetNativeFont();
    EXPECT_NE(0u, CTFontGetSymbolicTraits(italic) & kCTFontItalicTrait);
    std::unique_ptr<IFont> clone(font.Clone());
    EXPECT_TRUE(clone->IsItalic());
    EXPECT_NE(italic, clone->GetNativeFont());
    CTFontRef detached = font.DetachNativeFont();
    EXPECT_EQ(italic, detached);
    EXPECT_EQ(nullptr, font.GetNativeFont());
    CTFontRelease(detached);

    // A font made from a native font describes itself from it.
    CFont described(CTFontCreateWithName("DejaVu Sans", 12, nullptr));
    EXPECT_STREQ("DejaVu Sans", described.GetFaceName());
    EXPECT_EQ(16, described.GetHeight());
    EXPECT_EQ(2, described.GetQuality());
    EXPECT_EQ(400, described.GetWeight());
    described.SetNativeFont(nullptr);
    EXPECT_STREQ("", described.GetFaceName());
    EXPECT_EQ(1, described.GetQuality());
    // A font file registers its faces; anything else registers nothing.
    EXPECT_TRUE(LoadFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    UnloadFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    EXPECT_FALSE(LoadFontFile("/etc/hostname"));
    EXPECT_FALSE(LoadFontFile(""));
}

// A registered font file is read once, through a checked descriptor: its faces are drawn from
// what was read then, never from whatever its name points at later (here a FIFO, which would
// keep the text drawing waiting for ever).
// A line of text made while memory runs out is freed and leaves its font's count as it was.
TEST(Font, ALineMadeWhileMemoryRunsOutLeavesNothingBehind)
{
    CTFontRef font = CTFontCreateWithName("DejaVu Sans", 12, nullptr);
    ASSERT_NE(nullptr, font);
    const long held = CGObjectGetRetainCount(font);
    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn([&](std::size_t nth, auto failing) {
        CTLineRef line = nullptr;
        failing([&] { line = CTLineCreate("a line longer than a short string holds", font, nullptr, false); });
        CTLineRelease(line);
        EXPECT_EQ(held, CGObjectGetRetainCount(font)) << nth;
    }));
    CTFontRelease(font);
}

TEST(Font, RegisteredFilesAreNotOpenedByNameAgain)
{
    std::ifstream original("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    if (!original)
        GTEST_SKIP() << "no font file on this machine";
    std::string bytes((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());
    // A family of its own, so that the face can only come from the registered file: the family
    // name is renamed in place, in its single-byte and its UTF-16 forms.
    const std::string from = "DejaVu Sans", to = "Quarnx Sans";
    std::string wideFrom, wideTo;
    for (size_t i = 0; i < from.size(); ++i)
        wideFrom += std::string(1, '\0') + from[i], wideTo += std::string(1, '\0') + to[i];
    for (const auto& names : {std::make_pair(from, to), std::make_pair(wideFrom, wideTo)})
        for (size_t at = bytes.find(names.first); at != std::string::npos; at = bytes.find(names.first, at))
            bytes.replace(at, names.first.size(), names.second);
    const GraphicsTest::CTempFolder folder;
    const std::string path = folder.Path("face.ttf");
    std::ofstream(path, std::ios::binary) << bytes;
    ASSERT_TRUE(LoadFontFile(path.c_str()));
    EXPECT_TRUE(LoadFontFile(path.c_str()));  // the same content again is kept once

    ASSERT_EQ(0, unlink(path.c_str()));
    ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
    const TestSupport::CHangGuard guard("drawing with a registered font whose file became a FIFO");
    CTFontRef font = CTFontCreateWithName("Quarnx Sans", 20, nullptr);
    ASSERT_NE(nullptr, font);
    EXPECT_STREQ("Quarnx Sans", CTFontGetFamilyName(font));
    const CGFloat black[4] = {0, 0, 0, 1};
    CTLineRef line = CTLineCreate("Wide", font, black, false);
    EXPECT_GT(CTLineGetTypographicBounds(line, nullptr, nullptr, nullptr), 0.0);
    CTLineRelease(line);
    CTFontRelease(font);
    EXPECT_FALSE(LoadFontFile(path.c_str()));
}

TEST(Font, SizesBeyondWhatCanBeRenderedAreHeldAndStillMeasure)
{
    for (CGFloat size : {1.0e5, 1.0e9, double(std::numeric_limits<float>::infinity())})
    {
        CTFontRef font = CTFontCreateWithName("DejaVu Sans", size, nullptr);
        ASSERT_NE(nullptr, font) << size;
        EXPECT_LE(CTFontGetSize(font), 16384.0) << size;
        const CGFloat black[4] = {0, 0, 0, 1};
        CTLineRef line = CTLineCreate("Wide", font, black, false);
        const double width = CTLineGetTypographicBounds(line, nullptr, nullptr, nullptr);
        EXPECT_GT(width, 0.0) << size;
        EXPECT_TRUE(std::isfinite(width)) << size;
        CTLineRelease(line);
        CTFontRelease(font);
    }
}

TEST(SharedFont, EqualIdentitiesShareOneNativeFont)
{
    CFontManager manager;
    CFontDescription description;
    description.SetFaceName("DejaVu Sans");
    description.SetHeight(16);
    description.SetWeight(700);
    std::unique_ptr<CSharedFont> a(new CSharedFont(manager, description));
    description.SetQuality(3);
    std::unique_ptr<CSharedFont> b(new CSharedFont(manager, description));
    ASSERT_NE(nullptr, a->GetNativeFont());
    EXPECT_EQ(a->GetNativeFont(), b->GetNativeFont());
    EXPECT_EQ(2, manager.GetUseCount(description));
    a.reset();
    EXPECT_EQ(1, manager.GetUseCount(description));
    EXPECT_NE(0u, CTFontGetSymbolicTraits(b->GetNativeFont()) & kCTFontBoldTrait);

    // After a change the old entry is given back and the new one acquired.
    std::unique_ptr<IFont> c(b->Clone());
    EXPECT_EQ(b->GetNativeFont(), c->GetNativeFont());
    EXPECT_EQ(2, manager.GetUseCount(description));
    c->SetHeight(24);
    CTFontRef bigger = c->GetNativeFont();
    EXPECT_NE(b->GetNativeFont(), bigger);
    EXPECT_EQ(1, manager.GetUseCount(description));
    EXPECT_EQ(1, manager.GetUseCount(*c));
    b.reset();
    EXPECT_EQ(0, manager.GetUseCount(description));
    EXPECT_DOUBLE_EQ(18.0, CTFontGetSize(c->GetNativeFont()));
    // A face name that is not UTF-8 has no native font; the null entry is shared all the same.
    c->SetFaceName("\xFF");
    EXPECT_EQ(nullptr, c->GetNativeFont());
    EXPECT_EQ(1, manager.GetUseCount(*c));
}

TEST(SharedFont, DefaultFontIsTheInterfaceFace)
{
    IFont* font = CFont::GetDefaultFont();
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(font, CFont::GetDefaultFont());
    EXPECT_EQ(static_cast<IFontDescription*>(font), CFont::GetDefaultFontDescription());
    EXPECT_STRNE("", font->GetFaceName());
    EXPECT_EQ(2, font->GetQuality());
    EXPECT_EQ(17, font->GetHeight());  // 13 points
    EXPECT_NE(nullptr, font->GetNativeFont());
    std::unique_ptr<IFont> clone(font->Clone());
    EXPECT_EQ(font->GetNativeFont(), clone->GetNativeFont());
}

// A font file is weighed before each step: its size (from its descriptor) before it is read,
// the faces it lists before any is made, each against the file's own bound and the load's
// account. A 2 GB sparse file, a font with 300 MB after it and a collection listing one face
// 20,000 times are refused without being read or made.
TEST(Font, FilesAreWeighedBeforeTheyAreReadAndTheirFacesBeforeTheyAreMade)
{
    std::ifstream original("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    if (!original)
        GTEST_SKIP() << "no font file on this machine";
    const std::string font((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());
    const GraphicsTest::CTempFolder folder;
    auto write = [&folder](const char* name, const std::string& bytes, off_t size = 0) {
        const std::string path = folder.Path(name);
        std::ofstream(path, std::ios::binary) << bytes;
        if (size > 0)
        {
            EXPECT_EQ(0, truncate(path.c_str(), size));
        }
        return path;
    };
    using Quarn::Core::CLoadAccount;
    const struct
    {
        std::string path;
        EFontFileLoad expected;
        size_t bytes, faces;  // taken from the account
    } cases[] = {
        {write("sparse.ttf", "", off_t(2) << 30), eFontFileTooLarge, 0, 0},
        {write("appended.ttf", font, off_t(300) << 20), eFontFileTooLarge, 0, 0},
        {write("many.ttc", GraphicsTest::FontCollection(font, 20000)), eFontFileTooManyFaces,
         12 + 4 * 20000 + font.size(), 0},
        {write("most.ttc", GraphicsTest::FontCollection(font, int(kMaxFontFileFaces))), eFontFileLoaded,
         12 + 4 * kMaxFontFileFaces + font.size(), kMaxFontFileFaces},
    };
    for (const auto& c : cases)
    {
        CLoadAccount account;
        EXPECT_EQ(c.expected, LoadFontFile(c.path.c_str(), &account)) << c.path;
        EXPECT_EQ(c.bytes, account.GetUsed(CLoadAccount::eFontBytes)) << c.path;
        // Paid as bytes the load reads too, before they are read.
        EXPECT_EQ(c.bytes, account.GetUsed(CLoadAccount::eBytesRead)) << c.path;
        EXPECT_EQ(c.faces, account.GetUsed(CLoadAccount::eFontFaces)) << c.path;
    }

    // The account's faces: two collections of the most faces a file may list fill the default
    // account, a third is refused (each of other content, so that each makes its faces).
    CLoadAccount account;
    ASSERT_EQ(64u, account.GetLimit(CLoadAccount::eFontFaces));
    for (int i = 0; i < 3; ++i)
    {
        const std::string name = "faces" + std::to_string(i) + ".ttc";
        const std::string path =
            write(name.c_str(), GraphicsTest::FontCollection(font, int(kMaxFontFileFaces)) + std::string(size_t(i + 1), 'x'));
        EXPECT_EQ(i < 2 ? eFontFileLoaded : eFontFileOverAccount, LoadFontFile(path.c_str(), &account)) << i;
    }
    EXPECT_EQ(CLoadAccount::eFontFaces, account.GetSpentKind());
    // The account's bytes: files just inside the file bound, until the account has no room.
    CLoadAccount bytes;
    const off_t large = off_t(kMaxFontFileBytes);
    EXPECT_EQ(eFontFileLoaded, LoadFontFile(write("large1.ttf", font + "1", large).c_str(), &bytes));
    EXPECT_EQ(eFontFileLoaded, LoadFontFile(write("large2.ttf", font + "2", large).c_str(), &bytes));
    EXPECT_EQ(eFontFileOverAccount, LoadFontFile(write("large3.ttf", font + "3", large).c_str(), &bytes));
    EXPECT_EQ(CLoadAccount::eFontBytes, bytes.GetSpentKind());
}

// Memory running out anywhere while a font file is read and its faces made throws, and keeps
// nothing: the skin is refused for memory rather than shown in another font with a font said to
// be unreadable, and the same file registers once memory is back. Each life has other content,
// so that each makes its faces.
TEST(Font, AFileRegisteredWhileMemoryRunsOutThrowsAndRegistersOnceMemoryIsBack)
{
    std::ifstream original("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    if (!original)
        GTEST_SKIP() << "no font file on this machine";
    const std::string font((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());
    const GraphicsTest::CTempFolder folder;
    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn([&](std::size_t nth, auto failing) {
        const std::string path = folder.Path(("life" + std::to_string(nth) + ".ttf").c_str());
        std::ofstream(path, std::ios::binary) << font + "life " + std::to_string(nth);
        Quarn::Core::CLoadAccount account;
        EFontFileLoad loaded = eFontFileUnreadable;
        if (!failing([&] { loaded = LoadFontFile(path.c_str(), &account); }).threw)
        {
            EXPECT_EQ(eFontFileLoaded, loaded) << nth;
        }
        Quarn::Core::CLoadAccount again;
        EXPECT_EQ(eFontFileLoaded, LoadFontFile(path.c_str(), &again)) << nth;
    }));
}
