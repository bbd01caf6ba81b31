#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "Platform/CoreFoundation/RunLoop.h"
#include "Quarn/Audio/PluginGUI/PluginSettingsDialog.h"
#include "Quarn/Controls/FineEditDialogs.h"
#include "Quarn/Controls/ParamTextWidget.h"
#include "Quarn/Controls/StringViewers.h"
#include "Quarn/GUI/OSX/OSXNative.h"

namespace {

using namespace EditorTest;
using Core::C2DPoint;
using DataModel::GUIWidgets::CGUIParamTextControl;
using DataModel::GUIWidgets::CGUIStringEditableViewer;

// A skin with one of each widget that opens a window of its own: a parameter's text control (its
// fine-edit panel), a string's text field (the string's panel), a menu button (its pop-up) and a
// tool tip over the skin.
const char* const kSkin =
    "<SKIN width=\"300\" height=\"200\" background_color=\"#203040\">"
    "<MODEL>"
    "  <PARAM id=\"gain\" min=\"-24\" max=\"24\" default=\"0\"/>"
    "  <STRING id=\"title\" default=\"Trilune\"/>"
    "</MODEL>"
    "<ROW margin=\"4\" spacing=\"6\" v_align=\"top\" internal_v_align=\"top\">"
    "  <PARAM_TEXT_CONTROL param_id=\"gain\" width=\"60\" height=\"20\"/>"
    "  <TEXT_FIELD string_id=\"title\" width=\"80\" height=\"20\"/>"
    "  <INVISIBLE_PARAM_MENU_BUTTON param_id=\"gain\" positions_count=\"3\" value_format=\".1\""
    "      content=\"{value}\" width=\"30\" height=\"20\"/>"
    "</ROW>"
    "<TOOLTIP text=\"Help\"/>"
    "</SKIN>";

class EditorWindows : public CEditorFixture
{
protected:
    void SetUp() override
    {
        CEditorFixture::SetUp();
        Write("global.xml", kSkin);
        settings->SetSkinFile((data + "/global.xml").c_str());
        Connect();
        // The host shows the editor in its window, of the skin's size.
        ASSERT_TRUE(editor->Attach(content));
        editor->SetVisible(true);
        Pump();
        ASSERT_TRUE(editor->GetSkinWindow().IsLoaded());
    }

    template <class W>
    W* Widget(size_t index)
    {
        return dynamic_cast<W*>(editor->GetSkinWindow().GetData().GetLightWidgets().at(index));
    }
    // The centre of a light widget in the content's top-left coordinates.
    C2DPoint InWindow(GUI::ILightWidget* widget)
    {
        C2DPoint at(widget->GetSize().width / 2, widget->GetSize().height / 2);
        GUI::LightWidgetToScreen(widget, at);
        GUI::OSXNative::ScreenToWindow(window, at);
        return at;
    }
    void Click(C2DPoint at, NSInteger clicks = 1)
    {
        Mouse(NSMouseMoved, at.x, at.y);
        Mouse(NSLeftMouseDown, at.x, at.y, clicks);
        Mouse(NSLeftMouseUp, at.x, at.y, clicks);
    }
    // How the user reaches the editor's menu: its action, run once the run loop turns.
    void ChooseInMenu(const char* item)
    {
        menuAnswers = {item};
        editor->GetOpenMenuAction().Execute();
        Pump();
    }
    static bool IsKey(void* window) { return window != nullptr && ObjCSend<id>(NSApp_shared(), "keyWindow") == window; }
    // The first view under the view that carries tool tips.
    static id ViewWithToolTips(id view)
    {
        if (!AppKitDriver::ToolTipRects(view).empty())
            return view;
        id subviews = ObjCSend<id>(view, "subviews");
        for (NSUInteger i = 0; i < ObjCSend<NSUInteger>(subviews, "count"); ++i)
            if (id found = ViewWithToolTips(ObjCSend<id>(subviews, "objectAtIndex:", i)))
                return found;
        return nullptr;
    }
};

// Every window the editor and its widgets open, opened as the user opens it: after the run loop
// has turned with no input it is still open and takes what the user does, and it closes exactly
// when the user closes it. Modal ones turn the run loop themselves while they wait for the user.
TEST_F(EditorWindows, EachWindowOutlivesTheRunLoopTurningAndClosesOnlyWhenTheUserClosesIt)
{
    auto* text = Widget<CGUIParamTextControl>(0);
    auto* field = Widget<CGUIStringEditableViewer>(1);
    GUI::ILightWidget* menuButton = Widget<GUI::ILightWidget>(2);
    ASSERT_TRUE(text && field && menuButton);
    DataModel::GUIWidgets::IEditedParam& gain = text->GetControl().GetParam();
    const C2DPoint empty(250, 150);  // a spot of the skin with nothing on it

    struct SWindow
    {
        const char* name;
        std::function<void()> run;
    };
    const SWindow windows[] = {
        {"parameter fine-edit panel",
         [&] {
             Click(InWindow(text));
             Click(InWindow(text), 2);
             Pump();
             auto* panel = dynamic_cast<GUI::CWindow*>(text->GetMouseControl().GetFineEditDialog());
             ASSERT_NE(nullptr, panel);
             ASSERT_TRUE(panel->IsCreated());
             EXPECT_TRUE(panel->IsShown());
             EXPECT_TRUE(IsKey(panel->GetNativeHandle()));
             EXPECT_TRUE(gain.IsCaptured());
             // A click elsewhere takes the keyboard: the panel closes once the click is handled.
             Click(empty);
             EXPECT_TRUE(panel->IsCreated());
             Pump();
             EXPECT_FALSE(panel->IsCreated());
             EXPECT_FALSE(gain.IsCaptured());
         }},
        {"string fine-edit panel",
         [&] {
             Click(InWindow(field));
             Pump();
             auto* panel = field->GetDialog();
             ASSERT_NE(nullptr, panel);
             ASSERT_TRUE(panel->IsCreated());
             EXPECT_TRUE(IsKey(panel->GetNativeHandle()));
             WidgetTest::TypeIntoKeyWindow("Q");
             EXPECT_STREQ("Q", field->GetControl().GetValue());
             EXPECT_TRUE(panel->IsCreated());
             // Escape closes it at once.
             WidgetTest::TypeIntoKeyWindow("\x1b");
             EXPECT_FALSE(panel->IsCreated());
         }},
        {"menu button's pop-up",
         [&] {
             bool turned = false;
             Platform::PerformOnRunLoop(CFRunLoopGetCurrent(), [&turned] { turned = true; });
             menuAnswers = {"24.0"};
             Click(InWindow(menuButton));
             // The run loop turned while the menu waited for the choice, which then applied.
             EXPECT_TRUE(turned);
             EXPECT_EQ("-24.0|*0.0|24.0", menus.back());
             EXPECT_FLOAT_EQ(24.0f, gain.GetValue());
             EXPECT_FALSE(gain.IsCaptured());
         }},
        {"editor's menu",
         [&] {
             const size_t shown = menus.size();
             ChooseInMenu("");
             ASSERT_EQ(shown + 1, menus.size());
             EXPECT_NE(std::string::npos, menus.back().find("Global Settings..."));
         }},
        {"message box",
         [&] {
             transcript.clear();
             ChooseInMenu("About");
             ASSERT_EQ(1u, transcript.size());
             EXPECT_EQ(0u, transcript[0].find("About "));
         }},
        {"file panel",
         [&] {
             dialogs.clear();
             answers = {""};
             ChooseInMenu("Load Preset...");
             EXPECT_EQ(std::vector<std::string>{"Load Preset"}, dialogs);
             EXPECT_TRUE(answers.empty());
         }},
        {"settings dialog",
         [&] {
             this->windows.clear();
             bool open = false, closed = false;
             onWindow = [&](id dialogWindow) {
                 // Still the modal window, on screen and key, when the user comes to it.
                 open = ObjCSend<id>(NSApp_shared(), "modalWindow") == dialogWindow &&
                        ObjCSend<BOOL>(dialogWindow, "isVisible") && IsKey(dialogWindow);
                 auto* dialog = dynamic_cast<Audio::Plugin::CPluginSettingsDialog*>(
                     GUI::OSXNative::GetWindowBase(dialogWindow));
                 if (dialog != nullptr)
                     ObjCSend(static_cast<id>(dialog->GetCancelButton().GetNativeHandle()), "performClick:",
                              static_cast<id>(nullptr));
                 closed = GUI::OSXNative::GetWindowBase(dialogWindow) == nullptr;
                 return NSInteger(0);
             };
             ChooseInMenu("Global Settings...");
             onWindow = nullptr;
             EXPECT_EQ(1u, this->windows.size());
             EXPECT_TRUE(open);
             EXPECT_TRUE(closed);
         }},
        {"tool tip",
         [&] {
             Pump();
             id view = ViewWithToolTips(content);
             ASSERT_NE(nullptr, view);
             const NSRect rect = AppKitDriver::ToolTipRects(view).at(0);
             EXPECT_EQ("Help", AppKitDriver::ToolTipAt(view, NSMakePoint(rect.origin.x + rect.size.width / 2,
                                                                        rect.origin.y + rect.size.height / 2)));
             // It goes with the skin.
             editor->GetSkinWindow().UnloadSkin();
             EXPECT_EQ(nullptr, ViewWithToolTips(content));
         }},
    };
    for (const SWindow& w : windows)
    {
        SCOPED_TRACE(w.name);
        w.run();
    }
}

}  // namespace
