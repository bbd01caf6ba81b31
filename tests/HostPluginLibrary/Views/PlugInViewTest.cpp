/*
 * Tests the plug-in view tree: adding subviews, optionally nested into an existing subview whose
 * bounds hold the new one, look-ups by id and by point, hiding, showing, moving and removing.
 * Further tests drive focus with key events (Tab, Shift-Tab, Enter, Escape) and clicks, which need
 * a bound port. They also check that a click goes to the nearest enabled view. CEditView logs each
 * editing call so the order of EndEdit and BeginEdit can be compared step by step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/Views/PlugInView.h"
#include "Platform/QuickDraw/Recorder.h"

namespace {

Rect R(int16_t top, int16_t left, int16_t bottom, int16_t right)
{
    return Rect{top, left, bottom, right};
}

// A view that records its editing calls and can take the focus.
class CEditView : public CPlugInView
{
public:
    CEditView(std::vector<std::string>& log, const char* name, bool focusable)
        : log(log), name(name), focusable(focusable)
    {
        // A plain CPlugInView starts disabled, as the click test shows, and clicks reach only
        // enabled views, so edit views enable themselves.
        SetEnabled(true);
    }
    bool WantsFocus() const override { return focusable; }
    // Log entries are the name plus + for an accepted end, - for a refused end, * for a begin and
    // ! for a click.
    void EndEdit(bool accept) override { log.push_back(name + (accept ? "+" : "-")); }
    void BeginEdit() override { log.push_back(name + "*"); }
    void Click(const EventRecord*) override { log.push_back(name + "!"); }

    std::vector<std::string>& log;
    std::string name;
    bool focusable;
};

// Bounds are set before AddSubview because, with nest set, it uses them to put the view inside a
// subview that contains it; the id takes exactly four characters plus the terminating NUL.
CPlugInView* Add(CPlugInView& parent, CPlugInView* view, Rect bounds, const char (&id)[5], bool nest = false)
{
    view->SetBounds(&bounds);
    view->SetID(FourCharCode(id));
    parent.AddSubview(view, nest);
    return view;
}

GrafPtr Port()
{
    // One port, created on first use and shared by every test in this file.
    static GrafPtr port = Platform::NewPort(100, 100);
    return port;
}

EventRecord Key(char character, uint16_t modifiers = 0)
{
    EventRecord event = {};
    event.what = 3;
    // The cast keeps characters above 127 from sign-extending into message.
    event.message = static_cast<uint8_t>(character);
    event.modifiers = modifiers;
    return event;
}

TEST(PlugInView, NestingAndLookUps)
{
    CPlugInView root;
    Rect all = R(0, 0, 100, 100);
    root.SetBounds(&all);
    CPlugInView* first = Add(root, new CPlugInView(), R(0, 0, 10, 10), "one ");
    CPlugInView* second = Add(root, new CPlugInView(), R(20, 20, 80, 80), "two ");
    CPlugInView* inner = Add(root, new CPlugInView(), R(30, 30, 40, 40), "deep", true);
    CPlugInView* partly = Add(root, new CPlugInView(), R(70, 70, 90, 90), "part", true);
    // inner (30..40) lies within second (20..80) and nests there; partly (70..90) sticks out of
    // second and stays a direct subview of root.
    EXPECT_EQ(inner->GetParent(), second);
    EXPECT_EQ(partly->GetParent(), &root);
    EXPECT_EQ(first->GetNextSibling(), second);
    EXPECT_EQ(second->GetNextSibling(), partly);

    // A direct subview wins over a deeper one with the same id; 'NONE' is never found.
    Add(*inner, new CPlugInView(), R(31, 31, 32, 32), "one ");
    EXPECT_EQ(root.FindView(FourCharCode("one ")), first);
    EXPECT_EQ(root.FindView(FourCharCode("deep")), inner);
    Add(root, new CPlugInView(), R(0, 0, 1, 1), "NONE");
    EXPECT_EQ(root.FindView(FourCharCode("NONE")), nullptr);
    EXPECT_EQ(root.FindView(FourCharCode("miss")), nullptr);

    EXPECT_EQ(root.FindSubviewAt(Point{35, 35}), inner);
    EXPECT_EQ(root.FindSubviewAt(Point{50, 5}), &root);
    EXPECT_EQ(root.FindSubviewAt(Point{150, 5}), nullptr);

    // Hide and Show give back exactly the bounds; a second Hide changes nothing.
    second->Hide();
    second->Hide();
    // Hiding shifts the view and its subviews 16384 to the right; the repeated Hide adds no second
    // shift.
    EXPECT_EQ(second->GetRect().left, 20 + 16384);
    EXPECT_EQ(inner->GetRect().left, 30 + 16384);
    second->Show();
    second->Show();
    EXPECT_EQ(second->GetRect().left, 20);
    EXPECT_EQ(inner->GetRect().top, 30);
    // second moves from top 20, left 20 to top 50, left 0, so inner shifts 30 down and 20 left:
    // its top becomes 60 and its left 10.
    second->MoveTo(0, 50);
    EXPECT_EQ(inner->GetRect().top, 60);
    EXPECT_EQ(inner->GetRect().left, 10);

    root.RemoveSubview(second);
    EXPECT_EQ(second->GetParent(), nullptr);
    // Removal takes the whole subtree with it, so deep is no longer reachable from root.
    EXPECT_EQ(root.FindView(FourCharCode("deep")), nullptr);
    delete second;
}

TEST(PlugInView, KeysMoveAndEndTheFocus)
{
    std::vector<std::string> log;
    CPlugInView root;
    Rect all = R(0, 0, 100, 100);
    root.SetBounds(&all);
    Add(root, new CEditView(log, "a", true), R(0, 0, 10, 10), "a   ");
    Add(root, new CEditView(log, "b", false), R(0, 20, 10, 30), "b   ");
    Add(root, new CEditView(log, "c", true), R(0, 40, 10, 50), "c   ");
    bool handled = true;

    // Mouse and keys need a bound port.
    EventRecord click = {};
    click.where = Point{5, 45};
    EXPECT_THROW(root.DoMouseDown(&click), CDAEError);
    root.SetPort(Port());
    EventRecord tab = Key(9);
    root.DoKeyDown(&tab, &handled);
    // With no focus view and an inactive root, Tab is left unhandled.
    EXPECT_FALSE(handled);

    // A click focuses only while the root is active.
    root.DoMouseDown(&click);
    EXPECT_EQ(root.GetFocusView(), nullptr);
    root.Activate();
    root.DoMouseDown(&click);
    EXPECT_EQ(root.GetFocusView(), root.FindView(FourCharCode("c   ")));

    struct Step
    {
        EventRecord key;
        uint32_t focus;  // 0: no focus
        std::vector<std::string> log;
    };
    const std::vector<Step> steps = {
        {Key(9), FourCharCode("a   "), {"c+", "a*"}},          // Tab wraps past the unfocusable view
        {Key(9, 1 << 9), FourCharCode("c   "), {"a+", "c*"}},  // Shift-Tab wraps to the last one
        {Key(3), FourCharCode("c   "), {"c+", "c*"}},          // Enter accepts and edits again
        {Key(27), 0, {"c-"}},                                  // Escape ends without accepting
    };
    log.clear();
    for (const Step& step : steps)
    {
        // Reset on each step so a key that goes unhandled shows up as a failure.
        handled = false;
        root.DoKeyDown(&step.key, &handled);
        EXPECT_TRUE(handled);
        EXPECT_EQ(root.GetFocusView(), step.focus ? root.FindView(step.focus) : nullptr);
        EXPECT_EQ(log, step.log);
        log.clear();
    }

    // Unbinding ends editing without accepting.
    click.where = Point{5, 5};
    // The click gives a the focus after Escape left none; clearing the log drops its begin so only
    // the unbind remains to check.
    root.DoMouseDown(&click);
    log.clear();
    root.SetPort(nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"a-"});
    EXPECT_EQ(root.GetFocusView(), nullptr);
}

TEST(PlugInView, ClicksReachTheNearestEnabledView)
{
    std::vector<std::string> log;
    CPlugInView root;
    Rect all = R(0, 0, 100, 100);
    root.SetBounds(&all);
    root.SetPort(Port());
    CEditView* outer = new CEditView(log, "outer", false);
    Add(root, outer, R(0, 0, 50, 50), "out ");
    CPlugInView* disabled = Add(*outer, new CPlugInView(), R(10, 10, 20, 20), "dis ");
    EventRecord click = {};
    click.where = Point{15, 15};
    // The point lies in the disabled subview, so the click passes up to outer, its nearest enabled
    // ancestor, even though root was never activated.
    root.DoMouseDown(&click);
    EXPECT_EQ(log, std::vector<std::string>{"outer!"});
    EXPECT_FALSE(disabled->IsEnabled());
    // Outside every enabled view (the root is never enabled) nothing is clicked.
    log.clear();
    click.where = Point{80, 80};
    root.DoMouseDown(&click);
    EXPECT_TRUE(log.empty());
}

}  // namespace
