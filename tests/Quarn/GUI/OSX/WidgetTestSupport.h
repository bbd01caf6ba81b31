#pragma once

// A widget and a window whose targets record what reaches them, and a headless Cocoa window to
// put widgets in, for the widget and window tests.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AppKit/Driver.h"
#include "Quarn/Graphics/Bitmap.h"
#include "Quarn/GUI/CustomWidget.h"
#include "Quarn/GUI/OSX/Window.h"

namespace WidgetTest {

// Writes each call as text ("ldown 5,5", "key 0 a shift", "focus+").
class CRecorder : public Quarn::GUI::IMouseTarget, public Quarn::GUI::IKeyboardTarget
{
public:
    void OnLeftButtonDown(const Quarn::GUI::IMouseEvent& e) override { Mouse("ldown", e); }
    void OnLeftButtonUp(const Quarn::GUI::IMouseEvent& e) override { Mouse("lup", e); }
    void OnLeftClick(const Quarn::GUI::IMouseEvent& e) override { Mouse("lclick", e); }
    void OnLeftDoubleClick(const Quarn::GUI::IMouseEvent& e) override { Mouse("ldouble", e); }
    void OnRightButtonDown(const Quarn::GUI::IMouseEvent& e) override { Mouse("rdown", e); }
    void OnRightButtonUp(const Quarn::GUI::IMouseEvent& e) override { Mouse("rup", e); }
    void OnRightClick(const Quarn::GUI::IMouseEvent& e) override { Mouse("rclick", e); }
    void OnRightDoubleClick(const Quarn::GUI::IMouseEvent& e) override { Mouse("rdouble", e); }
    void OnMouseEnter(const Quarn::GUI::IMouseEvent& e) override { Mouse("enter", e); }
    void OnMouseMove(const Quarn::GUI::IMouseEvent& e) override { Mouse("move", e); }
    void OnMousePosition(const Quarn::GUI::IMouseEvent& e) override { Mouse("position", e); }
    void OnMouseLeave(const Quarn::GUI::IEvent&) override { Add("leave"); }
    void OnMouseDrag(const Quarn::GUI::IMouseEvent& e) override { Mouse("drag", e); }
    void OnMouseWheel(const Quarn::GUI::IMouseWheelEvent& e) override
    {
        Add("wheel " + std::to_string(e.GetDelta()) + (e.IsModifierDown(1) ? " shift" : ""));
    }
    void OnKeyDown(const Quarn::GUI::IKeyEvent& e) override { Key("keydown", e); }
    void OnKeyUp(const Quarn::GUI::IKeyEvent& e) override { Key("keyup", e); }
    void OnOtherKeyEvent(const Quarn::GUI::IKeyEvent& e) override { Key("keyother", e); }
    bool WantsKey(const Quarn::GUI::IKeyEvent&) override { return wantsKeys; }
    void OnFocusGained(const Quarn::GUI::IEvent&) override { Add("focus+"); }
    void OnFocusLost(const Quarn::GUI::IEvent&) override { Add("focus-"); }

    void Add(const std::string& entry)
    {
        log.push_back(entry);
        if (hook)
            hook(entry);
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    std::vector<std::string> log;
    bool wantsKeys = true;
    // Runs after each entry is logged (a test may delete the widget from here).
    std::function<void(const std::string&)> hook;

private:
    void Mouse(const char* what, const Quarn::GUI::IMouseEvent& e)
    {
        const Quarn::Core::C2DPoint p = e.GetPosition();
        std::string entry = std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y);
        if (e.IsButtonDown(0))
            entry += " L";
        if (e.IsButtonDown(1))
            entry += " R";
        Add(entry);
    }
    void Key(const char* what, const Quarn::GUI::IKeyEvent& e)
    {
        std::string entry = std::string(what) + " " + std::to_string(e.GetKeyCode());
        if (e.GetCharacter() >= 0)
            entry += std::string(" ") + static_cast<char>(e.GetCharacter());
        if (e.IsModifierDown(1))
            entry += " shift";
        Add(entry);
    }
};

// A custom widget with an optional drawer and, when asked, the recorder as its targets.
class CTestWidget : public Quarn::GUI::CCustomWidget
{
public:
    explicit CTestWidget(bool interactive = true) : CCustomWidget(false), interactive(interactive) {}

    Quarn::Graphics::C2DGraphicsBase* GetGraphics() override { return drawer; }
    Quarn::GUI::IMouseTarget* GetMouseTarget() override
    {
        return interactive ? &recorder : CWidget::GetMouseTarget();
    }
    Quarn::GUI::IKeyboardTarget* GetKeyboardTarget() override
    {
        return interactive ? &recorder : CWidget::GetKeyboardTarget();
    }
    bool CreateIn(id view) { return CreateNSView(view); }
    bool OnCreated(Quarn::GUI::IWindowCreateEvent& event) override
    {
        if (onCreated)
            onCreated();
        return CCustomWidget::OnCreated(event);
    }

    CRecorder recorder;
    Quarn::Graphics::C2DGraphicsBase* drawer = nullptr;
    bool interactive;
    std::function<void()> onCreated;  // run as the widget's creation begins
};

// One headless window at (100, 100) of 300 x 200 with its content view, made for each test.
class CWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppKitDriver::Reset();
        pool = objc_alloc_init(NSAutoreleasePoolClass());
        window = ObjCSend<id>(objc_alloc(NSWindowClass()), "initWithContentRect:styleMask:backing:defer:",
                              NSMakeRect(100, 100, 300, 200), NSUInteger(0), NSUInteger(2), NO);
        ObjCSend(window, "setReleasedWhenClosed:", NO);
        ObjCSend(window, "makeKeyAndOrderFront:", static_cast<id>(nullptr));
        content = ObjCSend<id>(window, "contentView");
    }
    void TearDown() override
    {
        objc_release(window);
        objc_release(pool);
        AppKitDriver::Reset();
    }

    // A point given in the content's top-left coordinates, in the window's base coordinates.
    static NSPoint At(int x, int y) { return NSMakePoint(float(x), float(199 - y)); }
    void Mouse(NSUInteger type, int x, int y, NSInteger clicks = 1, NSUInteger flags = 0)
    {
        AppKitDriver::SendMouse(window, type, At(x, y), flags, clicks);
    }

    id pool = nullptr;
    id window = nullptr;
    id content = nullptr;
};

// The pixels of a window drawn as the window server would, as a 32-bit bitmap.
std::unique_ptr<Quarn::Graphics::CDIBBitmap> Snapshot(id window);

// What happens between the user's gestures: the GUI thread's run loop turns a few times with no
// input, running what was posted to it and the timers that are due. Every helper that opens a
// window for a test lets it turn before the test goes on, as a user never acts within the turn
// that opened a window.
void TurnRunLoop(int rounds = 5);

// Types the characters one key at a time (pressed and released) into whatever window is key, as
// the user's keyboard does; nothing reaches any window when none is key.
void TypeIntoKeyWindow(const char* characters);

}  // namespace WidgetTest
