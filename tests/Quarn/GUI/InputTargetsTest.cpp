/*
 * Checks the stock input targets using hand-made events. Chain targets pass every call to their
 * next link, or fall back to defaults when the link is null. Native targets hand each event's
 * native event to an IWindowProc. CTranslatedMouseEvent shifts only the position. Each fake event
 * returns fixed values and holds its own CDummyEvent, so tests can check by address which native
 * event arrived. AllMouse and AllKeys call every method of a target once, so the counts in
 * CCounter and CWindowProc show how many calls got through.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quarn/GUI/NativeTargets.h"
#include "Quarn/GUI/OSX/OSXMouseEvent.h"

namespace {

using namespace Quarn;
using namespace Quarn::GUI;

// Fixed state: the position is (15,25), and only modifier kind 1 and button 0 are down. The
// translated-event test compares against these values.
struct CMouse : IMouseEvent
{
    // Returns the member itself, so a test can compare its address with what a target passed on.
    INativeEvent& GetNativeEvent() override { return native; }
    Core::C2DPoint GetPosition() const override { return Core::C2DPoint(15, 25); }
    bool IsModifierDown(int kind) const override { return kind == 1; }
    bool IsButtonDown(int button) const override { return button == 0; }
    bool IsAnyButtonDown() const override { return true; }
    Private::CDummyEvent native;
};

struct CKey : IKeyEvent
{
    INativeEvent& GetNativeEvent() override { return native; }
    int GetKeyCode() const override { return 4; }
    int GetCharacter() const override { return 27; }
    bool IsModifierDown(int) const override { return false; }
    bool IsValid() const override { return true; }
    Private::CDummyEvent native;
};

struct CWheel : IMouseWheelEvent
{
    INativeEvent& GetNativeEvent() override { return native; }
    int GetDelta() const override { return -2; }
    bool IsModifierDown(int) const override { return false; }
    Private::CDummyEvent native;
};

// Records which native events reach the default handling.
struct CWindowProc : IWindowProc
{
    // Stores pointers only, so the events must outlive every check made on the vector.
    void ProcessNativeEvent(INativeEvent& event) override { events.push_back(&event); }
    std::vector<INativeEvent*> events;
};

// The end of a chain: counts every call.
struct CCounter : IMouseTarget, IKeyboardTarget, IWidgetEventsTarget
{
    void OnLeftButtonDown(const IMouseEvent&) override { ++mouse; }
    void OnLeftButtonUp(const IMouseEvent&) override { ++mouse; }
    void OnLeftClick(const IMouseEvent&) override { ++mouse; }
    void OnLeftDoubleClick(const IMouseEvent&) override { ++mouse; }
    void OnRightButtonDown(const IMouseEvent&) override { ++mouse; }
    void OnRightButtonUp(const IMouseEvent&) override { ++mouse; }
    void OnRightClick(const IMouseEvent&) override { ++mouse; }
    void OnRightDoubleClick(const IMouseEvent&) override { ++mouse; }
    void OnMouseEnter(const IMouseEvent&) override { ++mouse; }
    void OnMouseMove(const IMouseEvent&) override { ++mouse; }
    void OnMousePosition(const IMouseEvent&) override { ++mouse; }
    void OnMouseLeave(const IEvent&) override { ++mouse; }
    void OnMouseDrag(const IMouseEvent&) override { ++mouse; }
    void OnMouseWheel(const IMouseWheelEvent&) override { ++mouse; }
    void OnKeyDown(const IKeyEvent&) override { ++keys; }
    void OnKeyUp(const IKeyEvent&) override { ++keys; }
    void OnOtherKeyEvent(const IKeyEvent&) override { ++keys; }
    // Answers true so that a forwarded WantsKey shows through, unlike the false a chain gives when
    // it has no next link.
    bool WantsKey(const IKeyEvent&) override { return true; }
    void OnFocusGained(const IEvent&) override { ++keys; }
    void OnFocusLost(const IEvent&) override { ++keys; }
    void OnSizeChanged(const ISizeEvent&) override { ++widget; }
    void OnFrameChanged(const IPositionEvent&) override { ++widget; }
    void OnEnabledChanged(const IEnableEvent&) override { ++widget; }
    void OnStateChanged() override { ++widget; }
    // Returns false and does not count, so a forwarded result differs from the chain's own true.
    // This is also why widget ends at 3 for four calls.
    bool OnCreated(IWindowCreateEvent&) override { return false; }
    void OnDestroying(IEvent&) override { ++widget; }
    void OnNativeWindowChanged(IEvent&) override { ++widget; }
    int mouse = 0, keys = 0, widget = 0;
};

// Calls all fourteen mouse methods once each. OnMouseLeave takes a plain IEvent and is given the
// mouse event.
template <class T>
void AllMouse(T& target, const IMouseEvent& m, const IMouseWheelEvent& w)
{
    target.OnLeftButtonDown(m);
    target.OnLeftButtonUp(m);
    target.OnLeftClick(m);
    target.OnLeftDoubleClick(m);
    target.OnRightButtonDown(m);
    target.OnRightButtonUp(m);
    target.OnRightClick(m);
    target.OnRightDoubleClick(m);
    target.OnMouseEnter(m);
    target.OnMouseMove(m);
    target.OnMousePosition(m);
    target.OnMouseLeave(m);
    target.OnMouseDrag(m);
    target.OnMouseWheel(w);
}

// Five calls in all. The focus methods accept any IEvent, so the tests pass a mouse event to them.
template <class T>
void AllKeys(T& target, const IKeyEvent& k, const IEvent& e)
{
    target.OnKeyDown(k);
    target.OnKeyUp(k);
    target.OnOtherKeyEvent(k);
    target.OnFocusGained(e);
    target.OnFocusLost(e);
}

TEST(InputTargets, ChainsForwardEverythingToTheNextLink)
{
    CMouse m;
    CKey k;
    CWheel w;
    CCounter end;
    CMouseTarget mouse(&end);
    CKeyboardTarget keys(&end);
    CWidgetEventsTarget events(&end);
    AllMouse(mouse, m, w);
    AllKeys(keys, k, m);
    EXPECT_TRUE(keys.WantsKey(k));
    Private::COSXOpenEvent open(Core::C2DRectangle(0, 0, 1, 1));
    EXPECT_FALSE(events.OnCreated(open));
    events.OnDestroying(m);
    events.OnNativeWindowChanged(m);
    events.OnStateChanged();
    // The counts are 14 from AllMouse and 5 from AllKeys. The 3 come from destroying,
    // native-window change and state change.
    EXPECT_EQ(14, end.mouse);
    EXPECT_EQ(5, end.keys);
    EXPECT_EQ(3, end.widget);

    // Without a next link nothing happens, keys are not wanted and creation goes ahead.
    CMouseTarget loneMouse(nullptr);
    CKeyboardTarget loneKeys(nullptr);
    CWidgetEventsTarget loneEvents(nullptr);
    AllMouse(loneMouse, m, w);
    AllKeys(loneKeys, k, m);
    EXPECT_FALSE(loneKeys.WantsKey(k));
    EXPECT_TRUE(loneEvents.OnCreated(open));
}

TEST(InputTargets, NativeTargetsHandEventsBackToThePlatform)
{
    CMouse m;
    CKey k;
    CWheel w;
    CWindowProc proc;
    CNativeMouseTarget mouse(&proc);
    AllMouse(mouse, m, w);
    // Right click, enter, move and leave are dropped.
    EXPECT_EQ(10u, proc.events.size());
    // The wheel call comes last in AllMouse, so the last recorded native event must be the
    // wheel's.
    EXPECT_EQ(&w.native, proc.events.back());

    proc.events.clear();
    CNativeKeyboardTarget keys(&proc);
    AllKeys(keys, k, m);
    EXPECT_EQ(5u, proc.events.size());
    EXPECT_FALSE(keys.WantsKey(k));

    proc.events.clear();
    CNativeWidgetEventsHandler events(&proc);
    Private::COSXOpenEvent open(Core::C2DRectangle(0, 0, 1, 1));
    EXPECT_TRUE(events.OnCreated(open));
    events.OnDestroying(m);
    events.OnNativeWindowChanged(m);
    events.OnNativeEvent(m);
    // Four calls are made here, and two native events reach the procedure.
    EXPECT_EQ(2u, proc.events.size());
}

TEST(InputTargets, TranslatedEventsShiftOnlyThePosition)
{
    CMouse m;
    Private::CTranslatedMouseEvent translated(m);
    EXPECT_EQ(Core::C2DPoint(15, 25), translated.GetPosition());
    translated.SetOffset(Core::C2DPoint(-10, -20));
    // (15,25) plus the offset (-10,-20) gives (5,5).
    EXPECT_EQ(Core::C2DPoint(5, 5), translated.GetPosition());
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(m.IsButtonDown(i), translated.IsButtonDown(i));
        EXPECT_EQ(m.IsModifierDown(i), translated.IsModifierDown(i));
    }
    EXPECT_TRUE(translated.IsAnyButtonDown());
    // The native event is the wrapped event's own member, found by address.
    EXPECT_EQ(&m.native, &translated.GetNativeEvent());
}

}  // namespace
