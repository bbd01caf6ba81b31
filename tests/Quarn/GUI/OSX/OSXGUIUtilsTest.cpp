/*
 * Checks OSXGUIUtils and System helpers against the test AppKit driver. It covers key-code
 * translation from NSEvent characters and modifier flags, modifier lookup, flipping between
 * AppKit's bottom-left frames and top-left Core coordinates, colour conversion, alert requests,
 * and casts that reject the wrong class. Two fixture-less tests cover opening a document through a
 * recorded spawn and deriving the preferences folder from HOME and XDG_CONFIG_HOME. The fixture
 * resets the driver before and after each test, so modal requests recorded by one test do not
 * reach the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/AppKit/Driver.h"
#include "Platform/AppKit/Process.h"
#include "Quarn/GUI/OSX/OSXGUIUtils.h"
#include "Platform/Folders/PreferencesFolder.h"
#include "Quarn/GUI/OSX/OSXSystemUtils.h"
#include "tests/ScratchFolder.h"

namespace {

using namespace Quarn;
using namespace Quarn::GUI;

class OSXGUIUtilsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppKitDriver::Reset();
        pool = objc_alloc_init(NSAutoreleasePoolClass());
    }
    void TearDown() override
    {
        objc_release(pool);
        AppKitDriver::Reset();
    }
    id pool = nullptr;
};

// Builds an NSEvent of any type; non-key types get empty characters and are used to check that
// they fall through to the default code.
id KeyEvent(NSUInteger type, const char* characters, NSUInteger flags = 0)
{
    CEventDescription d;
    d.type = type;
    d.characters = characters;
    d.modifierFlags = flags;
    return NSEvent_create(d);
}

TEST_F(OSXGUIUtilsFixture, KeyCodesFollowTheTable)
{
    struct Case
    {
        NSUInteger type;
        const char* characters;  // UTF-8
        NSUInteger flags;
        // 15 is what unmatched input yields: empty or multi-character strings, mouse and wheel
        // events, and Control alone. With Shift and Alternate together, Alternate's 6 wins over
        // Shift's 5.
        int code;
    } cases[] = {
        {NSKeyDown, "a", 0, 0},
        {NSKeyDown, "\r", 0, 1},
        {NSKeyUp, " ", 0, 2},
        {NSKeyDown, "\x1B", 0, 4},
        {NSKeyDown, "\xEF\x9C\x80", 0, 7},   // Up 0xF700
        {NSKeyDown, "\xEF\x9C\x81", 0, 8},   // Down
        {NSKeyDown, "\xEF\x9C\x82", 0, 9},   // Left
        {NSKeyDown, "\xEF\x9C\x83", 0, 10},  // Right
        {NSKeyDown, "\xEF\x9C\xAC", 0, 11},  // Page Up 0xF72C
        {NSKeyDown, "\xEF\x9C\xAD", 0, 12},  // Page Down
        {NSKeyDown, "\xEF\x9C\xA9", 0, 0},   // Home 0xF729
        {NSKeyDown, "\xEF\x9C\x84", 0, 0},   // F1 0xF704
        {NSKeyDown, "\xEF\x9C\xB5", 0, 6},   // Menu 0xF735
        {NSKeyDown, "\xEF\x9C\xB6", 0, 15},  // 0xF736
        {NSKeyDown, "\xEF\x9C\xBB", 0, 15},  // 0xF73B
        {NSKeyDown, "\xEF\x9C\xBC", 0, 0},   // 0xF73C
        {NSKeyDown, "\xEF\x9C\xBF", 0, 15},  // 0xF73F
        {NSKeyDown, "\xEF\x9D\x87", 0, 15},  // 0xF747
        {NSKeyDown, "\xEF\x9D\x88", 0, 0},   // 0xF748
        {NSKeyDown, "`e", 0, 15},            // two characters
        {NSKeyDown, "", 0, 15},
        {NSFlagsChanged, "", NSShiftKeyMask, 5},
        {NSFlagsChanged, "", NSAlternateKeyMask, 6},
        {NSFlagsChanged, "", NSShiftKeyMask | NSAlternateKeyMask, 6},
        {NSFlagsChanged, "", NSControlKeyMask, 15},
        {NSLeftMouseDown, "", 0, 15},
        {NSScrollWheel, "", 0, 15},
    };
    // On failure the message names the type and characters of the case that broke.
    for (const Case& c : cases)
        EXPECT_EQ(OSXGUIUtils::TranslateKeyCode(KeyEvent(c.type, c.characters, c.flags)), c.code)
            << "type " << c.type << " characters '" << c.characters << "'";
    // A null event gives the same 15 as unmatched input.
    EXPECT_EQ(OSXGUIUtils::TranslateKeyCode(nullptr), 15);
}

TEST_F(OSXGUIUtilsFixture, ModifierKindsReadTheirOwnBit)
{
    // All four masks are set, so each kind that maps to a bit must read true.
    const NSUInteger all = NSShiftKeyMask | NSControlKeyMask | NSAlternateKeyMask | NSCommandKeyMask;
    id event = KeyEvent(NSKeyDown, "a", all);
    for (int kind = 0; kind < 3; ++kind)
        EXPECT_TRUE(OSXGUIUtils::IsModifierDown(kind, event)) << kind;
    // Command's mask is set too, yet kind 3 reads false, as does -1; only kinds 0 to 2 map to a
    // bit here.
    EXPECT_FALSE(OSXGUIUtils::IsModifierDown(3, event));
    EXPECT_FALSE(OSXGUIUtils::IsModifierDown(-1, event));
    EXPECT_FALSE(OSXGUIUtils::IsModifierDown(0, nullptr));
    id shiftOnly = KeyEvent(NSKeyDown, "a", NSShiftKeyMask);
    // Shift alone sets kind 1 only; kind 2 is the Control bit, as the key cases in the events test
    // show.
    EXPECT_FALSE(OSXGUIUtils::IsModifierDown(0, shiftOnly));
    EXPECT_TRUE(OSXGUIUtils::IsModifierDown(1, shiftOnly));
    EXPECT_FALSE(OSXGUIUtils::IsModifierDown(2, shiftOnly));
}

TEST_F(OSXGUIUtilsFixture, CoordinatesConvertAgainstTheFrameHeightMinusOne)
{
    id view = objc_autorelease(ObjCSend<id>(objc_alloc(NSViewClass()), "initWithFrame:", NSMakeRect(0, 0, 50, 100)));
    // A zero-height frame, used to check the flip when there is no height to flip against.
    id empty = objc_autorelease(ObjCSend<id>(objc_alloc(NSViewClass()), "initWithFrame:", NSMakeRect(0, 0, 50, 0)));

    // An unflipped 100-high view flips y as height - 1 - y: 100 - 1 - 0 = 99.
    const NSPoint p = OSXGUIUtils::ToNSPoint(view, Core::C2DPoint(0, 0));
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, 99);
    const Core::C2DPoint back = OSXGUIUtils::FromNSPoint(view, NSMakePoint(0, 99));
    EXPECT_EQ(back.x, 0);
    EXPECT_EQ(back.y, 0);
    // Rectangles flip as height - top - rectHeight, with no -1: 100 - 0 - 10 = 90.
    const NSRect r = OSXGUIUtils::ToNSRect(view, Core::C2DRectangle(0, 0, 10, 10));
    EXPECT_TRUE(NSEqualRects(r, NSMakeRect(0, 90, 10, 10)));
    // The inverse takes a size, not a view: 100 - 90 - 10 gives back top 0.
    const Core::C2DRectangle rBack = OSXGUIUtils::FromNSRect(NSMakeSize(50, 100), r);
    EXPECT_EQ(rBack.GetY(), 0);
    EXPECT_EQ(rBack.GetHeight(), 10);
    // With height 0, y 0 stays 0 rather than becoming -1. A null view leaves y as given, so 4
    // stays 4.
    EXPECT_FLOAT_EQ(OSXGUIUtils::ToNSPoint(empty, Core::C2DPoint(0, 0)).y, 0);
    EXPECT_FLOAT_EQ(OSXGUIUtils::ToNSPoint(nullptr, Core::C2DPoint(3, 4)).y, 4);

    // Sizes round, positions truncate.
    const Core::C2DRectangle rounded = OSXGUIUtils::FromNSRect(NSMakeSize(50, 100), NSMakeRect(1.7f, 10, 9.5f, 20.4f));
    // Truncation gives x 1.7 → 1. Rounding gives width 9.5 → 10 and height 20.4 → 20.
    EXPECT_EQ(rounded.GetX(), 1);
    EXPECT_EQ(rounded.GetWidth(), 10);
    EXPECT_EQ(rounded.GetHeight(), 20);

    // A flipped view is already top-left: its "InView" conversions leave the values as they are.
    Class flipped = OSXGUIUtils::GetFlippedClass(NSViewClass());
    ASSERT_NE(flipped, nullptr);
    // A second request for the same base class returns the same class, so it is created once and
    // reused.
    EXPECT_EQ(OSXGUIUtils::GetFlippedClass(NSViewClass()), flipped);
    id flippedView = objc_autorelease(ObjCSend<id>(objc_alloc(flipped), "initWithFrame:", NSMakeRect(0, 0, 50, 100)));
    EXPECT_TRUE(ObjCSend<BOOL>(flippedView, "isFlipped"));
    EXPECT_FLOAT_EQ(OSXGUIUtils::ToNSPointInView(flippedView, Core::C2DPoint(0, 5)).y, 5);
    // The unflipped view still flips: 100 - 1 - 5 = 94.
    EXPECT_FLOAT_EQ(OSXGUIUtils::ToNSPointInView(view, Core::C2DPoint(0, 5)).y, 94);
    EXPECT_EQ(OSXGUIUtils::FromNSPointInView(flippedView, NSMakePoint(2, 7)).y, 7);
    EXPECT_EQ(OSXGUIUtils::FromNSRectInView(flippedView, NSMakeRect(0, 7, 5, 5)).GetY(), 7);
    // The unflipped rectangle flips: 100 - 7 - 5 = 88.
    EXPECT_EQ(OSXGUIUtils::FromNSRectInView(view, NSMakeRect(0, 7, 5, 5)).GetY(), 88);
}

TEST_F(OSXGUIUtilsFixture, ColoursConvertThroughRgbSpacesOnly)
{
    id colour = OSXGUIUtils::ToNSColor(Graphics::CColor(255, 128, 0));
    EXPECT_EQ(OSXGUIUtils::FromNSColor(colour), Graphics::CColor(255, 128, 0));
    // ToNSColor's result is released here by the test, unlike the autoreleased objects elsewhere.
    objc_release(colour);
    // Channels scale by 255 and truncate, so 0.5 gives 127.
    EXPECT_EQ(OSXGUIUtils::FromNSColor(NSColor_colorWithDeviceRed(0.5f, 1, 0, 1)), Graphics::CColor(127, 255, 0));
    // A catalog pattern colour has no RGB components and converts to black, the same as null.
    EXPECT_EQ(OSXGUIUtils::FromNSColor(NSColor_catalogColor("pattern", nullptr)), Graphics::CColor(0, 0, 0));
    EXPECT_EQ(OSXGUIUtils::FromNSColor(nullptr), Graphics::CColor(0, 0, 0));
}

TEST_F(OSXGUIUtilsFixture, MessageBoxesRunAnAlertWithTheTitleAsMessage)
{
    OSXGUIUtils::ShowMessageBox(nullptr, "Details", "Title", OSXGUIUtils::eMessageCritical);
    OSXGUIUtils::ShowMessageBox(nullptr, nullptr, nullptr, OSXGUIUtils::eMessageInformational);
    // The driver records each alert instead of showing it.
    const std::vector<AppKitDriver::CModalRequest> requests = AppKitDriver::ModalRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].messageText, "Title");
    EXPECT_EQ(requests[0].informativeText, "Details");
    // Critical style records as 2 and informational as 1. No buttons are added, so the alert keeps
    // its defaults.
    EXPECT_EQ(requests[0].alertStyle, 2u);
    EXPECT_TRUE(requests[0].buttons.empty());
    // Null details become an empty informative text.
    EXPECT_EQ(requests[1].informativeText, "");
    EXPECT_EQ(requests[1].alertStyle, 1u);
}

TEST_F(OSXGUIUtilsFixture, CastsAcceptOnlyTheirKind)
{
    id view = objc_autorelease(objc_alloc_init(NSViewClass()));
    id window = objc_autorelease(objc_alloc_init(NSWindowClass()));
    // The window must outlive closing, since the pool releases it at TearDown.
    ObjCSend(window, "setReleasedWhenClosed:", NO);
    id panel = objc_autorelease(objc_alloc_init(NSPanelClass()));
    EXPECT_EQ(OSXGUIUtils::AsNSView(view), view);
    EXPECT_EQ(OSXGUIUtils::AsNSView(window), nullptr);
    // NSPanel is accepted as a window because it derives from NSWindow.
    EXPECT_EQ(OSXGUIUtils::AsNSWindow(panel), panel);
    EXPECT_EQ(OSXGUIUtils::AsNSCursor(NSCursor_arrowCursor()), NSCursor_arrowCursor());
    EXPECT_EQ(OSXGUIUtils::AsNSEvent(view), nullptr);
    EXPECT_EQ(OSXGUIUtils::AsNSFont(view), nullptr);
    EXPECT_EQ(OSXGUIUtils::AsNSView(nullptr), nullptr);
}

TEST(OSXSystemUtils, OpeningHandsTheTargetToTheOpenerAsOneArgument)
{
    std::vector<std::vector<std::string>> spawned;
    int status = 0;
    // The recorder captures each argv in place of a real spawn and returns `status` as the exit
    // status. `status` is captured by reference, so setting it to 4 later makes opens fail.
    PlatformSetSpawnRecorder([&](const std::vector<std::string>& argv) {
        spawned.push_back(argv);
        return status;
    });
    struct Case
    {
        const char* target;
        // Expected lone argument after the opener. Surrounding double quotes are stripped, and
        // shell characters pass through verbatim. A target that starts with '-' once unquoted gets
        // a "./" prefix.
        const char* argument;
    } cases[] = {
        {"/tmp/a file.pdf", "/tmp/a file.pdf"},
        {"https://example.com/?a=1&b=2", "https://example.com/?a=1&b=2"},
        {"\"/tmp/quoted.txt\"", "/tmp/quoted.txt"},
        {"x\"; rm -rf ~; \"", "x\"; rm -rf ~; \""},
        {"$(reboot)`id`", "$(reboot)`id`"},
        {"--version", "./--version"},
        {"\"-manual.pdf\"", "./-manual.pdf"},
    };
    for (const Case& c : cases)
    {
        spawned.clear();
        EXPECT_TRUE(System::OpenDocument(c.target));
        // Each call spawns exactly once with argv {"xdg-open", argument}, never splitting the
        // target.
        EXPECT_EQ(spawned, (std::vector<std::vector<std::string>>{{"xdg-open", c.argument}})) << c.target;
    }
    status = 4;
    // A nonzero exit status makes OpenDocument return false.
    EXPECT_FALSE(System::OpenDocument("/tmp/x"));
    spawned.clear();
    EXPECT_FALSE(System::OpenDocument(nullptr));
    EXPECT_FALSE(System::OpenDocument(""));
    // "\"\"" unquotes to an empty target, so like null and "" it fails without spawning anything.
    EXPECT_FALSE(System::OpenDocument("\"\""));
    EXPECT_TRUE(spawned.empty());
    // The recorder is removed so later tests spawn normally.
    PlatformSetSpawnRecorder(nullptr);
}

TEST(OSXSystemUtils, TheLibraryFolderHoldsThePreferencesFolder)
{
    const char* savedHome = getenv("HOME");
    const char* savedConfig = getenv("XDG_CONFIG_HOME");
    // The values are copied now because the setenv calls below can invalidate the pointers getenv
    // returned.
    const std::string home = savedHome != nullptr ? savedHome : "";
    const std::string config = savedConfig != nullptr ? savedConfig : "";
    struct Case
    {
        const char* home;
        const char* config;
        // HOME alone gives HOME/.config, and XDG_CONFIG_HOME overrides it. An empty HOME or
        // relative paths give no library folder at all.
        const char* library;  // null: none
    } cases[] = {{"/home/someone", nullptr, "/home/someone/.config"},
                 {"/home/someone", "/xdg", "/xdg"},
                 {"", nullptr, nullptr},
                 {"relative", "also/relative", nullptr}};
    // The preferences folder is made when missing: absolute paths lie below a scratch folder.
    const std::string base = TestSupport::MakeScratchFolderRemovedAtExit("quarn-osx-library");
    ASSERT_FALSE(base.empty());
    // Absolute case paths are moved under the scratch base; empty and relative ones pass through
    // so they still fail.
    auto under = [&](const char* path) { return path[0] == '/' ? base + path : std::string(path); };
    for (const Case& c : cases)
    {
        setenv("HOME", under(c.home).c_str(), 1);
        if (c.config != nullptr)
            setenv("XDG_CONFIG_HOME", under(c.config).c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        // A pool per iteration frees each case's autoreleased search result before the environment
        // changes again.
        id pool = objc_alloc_init(NSAutoreleasePoolClass());
        id folders = NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, NSUserDomainMask, YES);
        char* preferences = nullptr;
        // Fills the pointer with a new[] buffer, freed with delete[] below; it stays null when
        // there is no library folder.
        System::GetUserPreferencesFolder(preferences);
        if (c.library == nullptr)
        {
            EXPECT_EQ(ObjCSend<NSUInteger>(folders, "count"), 0u);
            EXPECT_EQ(preferences, nullptr);
        }
        else
        {
            const std::string library = NSStringToStd(ObjCSend<id>(folders, "objectAtIndex:", NSUInteger(0)));
            EXPECT_EQ(library, under(c.library));
            EXPECT_STREQ(preferences, (library + "/Preferences").c_str());
        }
        delete[] preferences;
        objc_release(pool);
    }
    // Restores both variables, unsetting any that were absent before the test.
    for (auto variable : {std::make_pair("HOME", savedHome != nullptr ? home.c_str() : nullptr),
                          std::make_pair("XDG_CONFIG_HOME", savedConfig != nullptr ? config.c_str() : nullptr)})
    {
        if (variable.second != nullptr)
            setenv(variable.first, variable.second, 1);
        else
            unsetenv(variable.first);
    }
}

}  // namespace
