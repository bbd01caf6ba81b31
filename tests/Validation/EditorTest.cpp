// The bundles' editors as a host opens them: the view's size asked, a host window of that size,
// the port handed over; the editor shows the factory default skin there without a message box,
// closes with a null port and opens again.

#include "tests/Validation/ValidationSupport.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Platform/AppKit/Controls.h"
#include "Platform/AppKit/Driver.h"
#include "Platform/Host/Tool/TestHostSession.h"
#include "Platform/Host/Tool/Tool.h"
#include "Quarn/Audio/DSP/AllocationCounter.h"

namespace Validation {
namespace {

class Editor : public ValidationTest, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        ValidationTest::SetUp();
        AppKitDriver::Reset();
        pool = objc_alloc_init(NSAutoreleasePoolClass());
        // Any box or panel is a failure here: the transcript must stay empty.
        AppKitDriver::SetModalResponder([this](const AppKitDriver::CModalRequest& request) -> NSInteger {
            transcript.push_back(request.messageText + ": " + request.informativeText);
            return NSAlertFirstButtonReturn;
        });
    }
    void TearDown() override
    {
        objc_release(pool);
        AppKitDriver::Reset();
        ValidationTest::TearDown();
    }

    // Pixels of the picture that are not the host window's white.
    static int CountDrawn(const OpenGLDriver::CImage& image)
    {
        int drawn = 0;
        for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
            drawn += image.rgba[i] != 255 || image.rgba[i + 1] != 255 || image.rgba[i + 2] != 255;
        return drawn;
    }

    id pool = nullptr;
    std::vector<std::string> transcript;
};

TEST_P(Editor, OpensWithTheDefaultSkinClosesAndOpensAgain)
{
    CBundle bundle(GetParam());
    ASSERT_TRUE(bundle.IsOpen());
    CInstance instance(bundle);
    ASSERT_TRUE(instance.IsValid());
    Platform::CTestHostEditor& editor = *instance.GetEditor();

    ASSERT_TRUE(editor.Open());
    const int16_t width = editor.GetWidth(), height = editor.GetHeight();
    EXPECT_GT(width, 100);
    EXPECT_GT(height, 100);
    Platform::CTestHostEditor::RunFor(0.1);
    ASSERT_TRUE(editor.Fit());
    EXPECT_EQ(width, editor.GetWidth());
    OpenGLDriver::CImage picture;
    ASSERT_TRUE(editor.Capture(picture));
    EXPECT_EQ(width, picture.width);
    EXPECT_EQ(height, picture.height);
    // The skin covers the window.
    EXPECT_GT(CountDrawn(picture), width * height * 9 / 10);

    editor.Close();
    EXPECT_FALSE(editor.IsOpen());
    EXPECT_FALSE(editor.Capture(picture));
    ASSERT_TRUE(editor.Open("Plug-in", 300, 40));
    EXPECT_EQ(width, editor.GetWidth());
    EXPECT_EQ(height, editor.GetHeight());
    OpenGLDriver::CImage again;
    ASSERT_TRUE(editor.Capture(again));
    EXPECT_EQ(0, OpenGLDriver::MaxDifference(picture, again));
    EXPECT_TRUE(transcript.empty()) << transcript.front();
}

// A host may let an instance go with its window still open: the instance closes it first.
TEST_P(Editor, AnInstanceDeletedWithItsEditorOpenClosesIt)
{
    CBundle bundle(GetParam());
    ASSERT_TRUE(bundle.IsOpen());
    {
        CInstance instance(bundle);
        ASSERT_TRUE(instance.GetEditor()->Open());
    }
    EXPECT_TRUE(NSApp_orderedWindows().empty());
    CInstance another(bundle);
    ASSERT_TRUE(another.GetEditor()->Open());
    EXPECT_TRUE(transcript.empty());
}

// A host's close of the editor never throws, whatever memory allows as it runs: the instance lets
// go of the window and the window goes (a throw would end the test program), and the editor opens
// again with its skin once memory is back. Points over the whole close, its first ones each, one
// failure or a burst.
TEST_P(Editor, TheHostsCloseEndsWholeWhileMemoryRunsOut)
{
    CBundle bundle(GetParam());
    ASSERT_TRUE(bundle.IsOpen());
    CInstance instance(bundle);
    Platform::CTestHostEditor& editor = *instance.GetEditor();
    ASSERT_TRUE(editor.Open());
    std::size_t closing = 0;
    {
        Quarn::Testing::CAllocationFailure counter(~std::size_t(0) / 2);
        editor.Close();
        closing = counter.GetCount();
    }
    ASSERT_GT(closing, 0u);
    std::vector<std::size_t> points;
    for (std::size_t nth = 1; nth <= std::min<std::size_t>(closing, 12); ++nth)
        points.push_back(nth);
    for (std::size_t step = 1; step <= 12; ++step)
        points.push_back(std::max<std::size_t>(1, closing * step / 12));
    for (std::size_t nth : points)
    {
        for (std::size_t count : {std::size_t(1), std::size_t(200)})
        {
            ASSERT_TRUE(editor.Open()) << nth;
            {
                Quarn::Testing::CAllocationFailure failure(nth, 3, count);
                editor.Close();
            }
            EXPECT_FALSE(editor.IsOpen()) << nth;
            EXPECT_TRUE(NSApp_orderedWindows().empty()) << nth;
            Platform::CTestHostEditor::RunFor(0);
        }
    }
    transcript.clear();
    ASSERT_TRUE(editor.Open());
    Platform::CTestHostEditor::RunFor(0.05);
    OpenGLDriver::CImage picture;
    ASSERT_TRUE(editor.Capture(picture));
    EXPECT_GT(CountDrawn(picture), picture.width * picture.height * 9 / 10);
}

// A host may ask the view's size (the editor loads its skin and posts its size change to the
// run loop), give up opening it, delete the instance and unload the bundle before its run loop
// turns again. What the editor had queued there goes with the bundle: the run loop's next turn
// finds nothing of the bundle's (a callback object of a class the unload disposed of would
// stop the process).
TEST_P(Editor, ABundleUnloadedBeforeTheRunLoopTurnsLeavesNothingInIt)
{
    enum : uint32_t
    {
        kGetViewRect = 4,
        kCreateProcess = 19,
        kDeleteProcess = 20,
    };
    {
        CBundle bundle(GetParam());
        ASSERT_TRUE(bundle.IsOpen());
        int32_t processID = 0;
        ASSERT_EQ(0, bundle.GetHost().Call(kCreateProcess, bundle.GetType(), &processID));
        Rect rect = {};
        {
            id events = objc_alloc_init(NSAutoreleasePoolClass());
            EXPECT_EQ(0, bundle.GetHost().Call(kGetViewRect, bundle.GetType(), processID, &rect));
            EXPECT_EQ(0, bundle.GetHost().Call(kDeleteProcess, bundle.GetType(), processID));
            objc_release(events);
        }
        EXPECT_GT(rect.bottom, 100);
    }
    Platform::CTestHostEditor::RunFor(0.05);
    EXPECT_TRUE(transcript.empty()) << transcript.front();
}

// The tool's picture of the editor: a PNG of the editor's size with the skin drawn; a path that
// cannot be written fails with a message naming it and a non-zero exit.
TEST_P(Editor, TheToolSavesTheEditorAsPNG)
{
    int16_t width = 0, height = 0;
    {
        CBundle bundle(GetParam());
        CInstance instance(bundle);
        ASSERT_TRUE(instance.GetEditor()->Open());
        width = instance.GetEditor()->GetWidth();
        height = instance.GetEditor()->GetHeight();
    }
    char folder[] = "/tmp/editor-png-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string picture = std::string(folder) + "/editor.png";
    const std::string channels = GetParam() == std::string(kStereoBundle) ? "2" : "1";
    std::ostringstream out, err;
    {
        Platform::HostTool::CTestHostSession session;
        EXPECT_EQ(Platform::HostTool::eExitDone,
                  Platform::HostTool::RunTool({"--list", "--channels", channels, "--editor-png", picture}, out, err,
                                              session, TRILUNE_BUNDLE_DIR))
            << err.str();
    }
    OpenGLDriver::CImage image;
    ASSERT_TRUE(OpenGLDriver::LoadPNG(picture, image));
    EXPECT_EQ(width, image.width);
    EXPECT_EQ(height, image.height);
    EXPECT_GT(CountDrawn(image), width * height * 9 / 10);
    std::remove(picture.c_str());
    rmdir(folder);

    const std::string bad = std::string(folder) + "/missing/editor.png";
    {
        Platform::HostTool::CTestHostSession session;
        EXPECT_EQ(Platform::HostTool::eExitFile,
                  Platform::HostTool::RunTool({"--list", "--channels", channels, "--editor-png", bad}, out, err,
                                              session, TRILUNE_BUNDLE_DIR));
    }
    EXPECT_NE(std::string::npos, err.str().find("cannot write " + bad)) << err.str();
    EXPECT_TRUE(transcript.empty()) << transcript.front();
}

// Every view under the view, itself first, depth first.
void CollectViews(id view, std::vector<id>& views)
{
    views.push_back(view);
    id subviews = ObjCSend<id>(view, "subviews");
    for (NSUInteger i = 0; i < ObjCSend<NSUInteger>(subviews, "count"); ++i)
        CollectViews(ObjCSend<id>(subviews, "objectAtIndex:", i), views);
}

std::vector<id> ViewsOfClass(id window, Class cls)
{
    std::vector<id> all, found;
    CollectViews(ObjCSend<id>(window, "contentView"), all);
    for (id view : all)
        if (ObjCSend<BOOL>(view, "isKindOfClass:", cls) != NO)
            found.push_back(view);
    return found;
}

// The window's button with the title; null when there is none.
id ButtonTitled(id window, const std::string& title)
{
    for (id button : ViewsOfClass(window, NSButtonClass()))
        if (NSStringToStd(ObjCSend<id>(button, "title")) == title)
            return button;
    return nullptr;
}

// Shows the page with the label as a click on its tab does; false when there is none.
bool ShowPage(id window, const std::string& label)
{
    for (id tabs : ViewsOfClass(window, NSTabViewClass()))
        for (NSInteger i = 0; i < ObjCSend<NSInteger>(tabs, "numberOfTabViewItems"); ++i)
        {
            id item = ObjCSend<id>(tabs, "tabViewItemAtIndex:", i);
            if (NSStringToStd(ObjCSend<id>(item, "label")) == label)
            {
                ObjCSend(tabs, "selectTabViewItem:", item);
                return true;
            }
        }
    return false;
}

// The check boxes shown, in the order of the view tree.
std::vector<id> CheckBoxes(id window)
{
    std::vector<id> boxes;
    for (id button : ViewsOfClass(window, NSButtonClass()))
        if (ObjCSend<NSUInteger>(button, "buttonType") == NSSwitchButton)
            boxes.push_back(button);
    return boxes;
}

bool IsEnabled(id control)
{
    return ObjCSend<BOOL>(control, "isEnabled") != NO;
}

// Where the picture shows the image whole (its opaque pixels within a small tolerance), by its
// centre; (-1, -1) when nowhere.
std::pair<int, int> FindImage(const OpenGLDriver::CImage& picture, const OpenGLDriver::CImage& image)
{
    std::vector<std::pair<int, int>> opaque;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.Pixel(x, y)[3] == 255)
                opaque.emplace_back(x, y);
    if (opaque.empty())
        return {-1, -1};
    for (int top = 0; top + image.height <= picture.height; ++top)
        for (int left = 0; left + image.width <= picture.width; ++left)
        {
            bool same = true;
            for (size_t i = 0; same && i < opaque.size(); ++i)
            {
                const uint8_t* want = image.Pixel(opaque[i].first, opaque[i].second);
                const uint8_t* got = picture.Pixel(left + opaque[i].first, top + opaque[i].second);
                for (int c = 0; same && c < 3; ++c)
                    same = std::abs(int(want[c]) - int(got[c])) <= 2;
            }
            if (same)
                return {left + image.width / 2, top + image.height / 2};
        }
    return {-1, -1};
}

// Every file under the folder with its content, by path.
void ReadFiles(const std::string& folder, std::map<std::string, std::string>& files)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "/" + name;
        struct stat info;
        if (stat(path.c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
        {
            ReadFiles(path, files);
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        files[path] = content.str();
    }
    closedir(dir);
}

// The editor's menu from the skin's menu button, clicked with the mouse: the preset's settings
// reach the instance's state on Ok only, and the editor's Undo takes them back; the global
// settings left with Escape change nothing. No message box on the way.
TEST_P(Editor, TheMenuButtonRunsTheSettingsDialogAndUndo)
{
    CBundle bundle(GetParam());
    ASSERT_TRUE(bundle.IsOpen());
    CInstance instance(bundle);
    ASSERT_TRUE(instance.IsValid());
    Platform::CTestHostEditor& editor = *instance.GetEditor();
    ASSERT_TRUE(editor.Open());
    Platform::CTestHostEditor::RunFor(0.1);

    // The button where the skin shows it: the picture of its image in the editor.
    OpenGLDriver::CImage picture, button;
    ASSERT_TRUE(editor.Capture(picture));
    ASSERT_TRUE(OpenGLDriver::LoadPNG(
        std::string(TRILUNE_BUNDLE_DIR) + "/" + GetParam() + " data/Skins/Default/menu.png", button));
    const std::pair<int, int> at = FindImage(picture, button);
    ASSERT_GE(at.first, 0) << "no menu button in the editor";

    std::vector<std::vector<std::string>> menus;
    std::string choice;
    std::function<void(id window)> onDialog;
    int dialogs = 0;
    AppKitDriver::SetModalResponder([&](const AppKitDriver::CModalRequest& request) -> NSInteger {
        if (request.kind == AppKitDriver::CModalRequest::eMenu)
        {
            menus.push_back(request.items);
            for (size_t i = 0; i < request.items.size(); ++i)
                if (request.items[i] == choice)
                    return NSInteger(i);
            return -1;
        }
        if (request.kind == AppKitDriver::CModalRequest::eWindow && onDialog)
        {
            ++dialogs;
            onDialog(request.object);
            return NSRunAbortedResponse;
        }
        transcript.push_back(request.messageText + ": " + request.informativeText);
        return NSAlertFirstButtonReturn;
    });
    // A click on the button; the menu opens once the editor's posted work runs.
    const auto choose = [&](const std::string& item, const std::function<void(id)>& dialog) {
        choice = item;
        onDialog = dialog;
        const size_t before = menus.size();
        ASSERT_TRUE(editor.SendMouse(NSMouseMoved, at.first, at.second));
        ASSERT_TRUE(editor.SendMouse(NSLeftMouseDown, at.first, at.second));
        ASSERT_TRUE(editor.SendMouse(NSLeftMouseUp, at.first, at.second));
        Platform::CTestHostEditor::RunFor(0.05);
        ASSERT_EQ(before + 1, menus.size()) << "no menu for " << item;
    };
    // On the preset's MIDI Input page the table follows the global setting: the page's only
    // enabled check box is its "use global" one, and it is on. A click hands the page over to
    // the preset.
    const auto ownMIDIInput = [](id window) {
        ASSERT_TRUE(ShowPage(window, "MIDI Input"));
        std::vector<id> enabled;
        const std::vector<id> boxes = CheckBoxes(window);
        for (id box : boxes)
            if (IsEnabled(box))
                enabled.push_back(box);
        ASSERT_EQ(1u, enabled.size());
        ASSERT_GT(boxes.size(), 1u);
        EXPECT_EQ(NSInteger(NSOnState), ObjCSend<NSInteger>(enabled.front(), "state"));
        ObjCSend(enabled.front(), "performClick:", static_cast<id>(nullptr));
        EXPECT_EQ(NSInteger(NSOffState), ObjCSend<NSInteger>(enabled.front(), "state"));
        for (id box : CheckBoxes(window))
            EXPECT_TRUE(IsEnabled(box));
    };
    // Leaves the dialog with its button of the title, or with the Escape key; the dialog goes
    // (a run that nothing ended would only be stopped by this host).
    const auto leave = [](id window, const std::string& how) {
        if (how == "Escape")
        {
            AppKitDriver::SendKey(window, NSKeyDown, "\x1b");
        }
        else
        {
            id button = ButtonTitled(window, how);
            ASSERT_NE(nullptr, button) << how;
            ObjCSend(button, "performClick:", static_cast<id>(nullptr));
        }
        EXPECT_EQ(NO, ObjCSend<BOOL>(window, "isVisible")) << how;
    };

    const CState original = SaveState(instance);
    choose("Preset Settings...", [&](id window) {
        ownMIDIInput(window);
        leave(window, "Cancel");
    });
    EXPECT_EQ(1, dialogs);
    const std::vector<std::string> expected = {"Factory Presets",
                                               "-",
                                               "Set Preset Skin...",
                                               "Use Global Skin",
                                               "-",
                                               "Undo",
                                               "Redo",
                                               "-",
                                               "Load Preset...",
                                               "Save Preset...",
                                               "Preset Settings...",
                                               "Global Settings...",
                                               "-",
                                               "Check for Updates",
                                               "Get More Skins",
                                               "-",
                                               "Legal Information",
                                               "About"};
    EXPECT_EQ(expected, menus.front());
    EXPECT_EQ(original, SaveState(instance));

    choose("Preset Settings...", [&](id window) {
        ownMIDIInput(window);
        leave(window, "Ok");
    });
    EXPECT_EQ(2, dialogs);
    const CState changed = SaveState(instance);
    EXPECT_NE(original, changed);

    choose("Undo", nullptr);
    EXPECT_EQ(original, SaveState(instance));

    // The global settings, a mapping changed and the dialog left with Escape: neither the
    // instance nor the stored settings change.
    std::map<std::string, std::string> stored, storedAfter;
    ReadFiles(getenv("XDG_CONFIG_HOME"), stored);
    choose("Global Settings...", [&](id window) {
        ASSERT_TRUE(ShowPage(window, "MIDI Input"));
        const std::vector<id> boxes = CheckBoxes(window);
        ASSERT_FALSE(boxes.empty());
        ObjCSend(boxes.front(), "performClick:", static_cast<id>(nullptr));
        leave(window, "Escape");
    });
    EXPECT_EQ(3, dialogs);
    EXPECT_EQ(original, SaveState(instance));
    ReadFiles(getenv("XDG_CONFIG_HOME"), storedAfter);
    EXPECT_EQ(stored, storedAfter);
    EXPECT_TRUE(transcript.empty()) << transcript.front();
}

INSTANTIATE_TEST_SUITE_P(Bundles, Editor, ::testing::Values(kStereoBundle, kMonoBundle));

}  // namespace
}  // namespace Validation
