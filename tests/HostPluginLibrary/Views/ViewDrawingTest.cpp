/*
 * Drives CCustomView and CPlugInView against the fixture's 200 x 200 port, checking results
 * through recorded platform calls and read-back pixels. Each test builds a view tree by hand (a
 * stack root with heap subviews added through AddSubview), gives the root the port, then triggers
 * Update, SetAppearance, mouse handling, moves or focus and compares the outcome. CLoggingView
 * records the rectangles each view is asked to draw, so redraw order can be checked. ErrorOf turns
 * a thrown CDAEError into its code so failing calls can be compared with EXPECT_EQ.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostPluginLibrary/Views/CustomView.h"
#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/Views/ViewDescription.h"
#include "HostPluginLibrary/Views/ViewNames.h"
#include "ViewTestSupport.h"

namespace {

using namespace ViewTest;

// A plate that logs the areas it draws.
class CLoggingView : public CCustomView
{
public:
    // Holds a reference to the caller's log, so the log must outlive the view; in these tests it
    // is declared before the root that holds the view.
    CLoggingView(std::vector<std::string>& log, const char* name) : log(log), name(name) {}
    void DrawContents(const Rect* area) override
    {
        // Each entry reads as name, then top, left, bottom and right, e.g. "first 0 0 40 40"; the
        // base draw still runs, so the pixels are painted as for a plain view.
        log.push_back(name + " " + std::to_string(area->top) + " " + std::to_string(area->left) + " " +
                      std::to_string(area->bottom) + " " + std::to_string(area->right));
        CCustomView::DrawContents(area);
    }
    std::vector<std::string>& log;
    std::string name;
};

// Returns the code of a CDAEError thrown by call, or 0 when call returns normally; any other
// exception passes through to the test.
int ErrorOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const CDAEError& error)
    {
        return error.code;
    }
    return 0;
}

using ViewDrawing = CViewFixture;

TEST_F(ViewDrawing, FocusNestsFourDeepAndRestoresThePort)
{
    CCustomView view;
    Rect bounds = R(10, 10, 50, 50);
    view.SetBounds(&bounds);
    // Focusing needs a port: without one the view reports kHostNullObject, and ending a focus that
    // was never begun fails with kHostConditionFailed.
    EXPECT_EQ(ErrorOf([&] { view.BeginFocus(nullptr); }), kHostNullObject);
    view.SetPort(port);
    EXPECT_EQ(ErrorOf([&] { view.EndFocus(); }), kHostConditionFailed);

    // A separate current port lets the test check that the last EndFocus restores whatever port
    // was current before the first BeginFocus.
    GrafPtr before = Platform::NewPort(10, 10);
    SetPort(before);
    for (int i = 0; i < 4; ++i)
    {
        view.BeginFocus(nullptr);
    }
    // Focus nests at most four deep: the fifth BeginFocus fails, and the view's port stays
    // current.
    EXPECT_EQ(ErrorOf([&] { view.BeginFocus(nullptr); }), kHostConditionFailed);
    GrafPtr current = nullptr;
    GetPort(&current);
    EXPECT_EQ(current, port);
    for (int i = 0; i < 4; ++i)
    {
        view.EndFocus();
    }
    GetPort(&current);
    EXPECT_EQ(current, before);
    EXPECT_EQ(Platform::CountLiveObjects(), 0);  // every saved clip was disposed of

    // Drawing outside the visible rectangle does nothing at all.
    Platform::ClearCalls();
    // R(100, 100, 120, 120) misses the 10..50 bounds on both axes, so Update must record no
    // platform call.
    Rect outside = R(100, 100, 120, 120);
    view.Update(&outside);
    EXPECT_TRUE(Platform::GetCalls().empty());
    // The port is cleared as current before it is disposed.
    SetPort(nullptr);
    Platform::DisposePort(before);
}

TEST_F(ViewDrawing, RootErasesInItsBackColourAndPlatesPaintTheirScheme)
{
    CCustomView root;
    Rect all = R(0, 0, 100, 100);
    root.SetBounds(&all);
    CCustomView* plate = new CCustomView();
    Rect plateBounds = R(10, 10, 30, 30);
    plate->SetBounds(&plateBounds);
    root.AddSubview(plate, false);
    plate->SetAppearance(true, 3, 0);
    root.SetPort(port);
    root.Update(nullptr);
    EXPECT_EQ(Platform::GetPixel(port, 80, 80), 0x888888u);  // the root's default back colour
    // Inside the plate the face uses scheme index 2, the top-left corner (10, 10) index 0 and the
    // last pixel inside the bounds, (29, 29), index 5.
    EXPECT_EQ(Platform::GetPixel(port, 20, 20), Platform::PixelOf(CCustomView::SchemeColor(3, 2)));
    EXPECT_EQ(Platform::GetPixel(port, 10, 10), Platform::PixelOf(CCustomView::SchemeColor(3, 0)));
    EXPECT_EQ(Platform::GetPixel(port, 29, 29), Platform::PixelOf(CCustomView::SchemeColor(3, 5)));

    // Pressed, a plate turns to scheme 1; the highlight colour of a plain view is the pressed blue.
    plate->SetHighlight(true);
    // SetHighlight repaints at once: no Update comes between it and the pixel read.
    EXPECT_EQ(Platform::GetPixel(port, 20, 20), Platform::PixelOf(CCustomView::SchemeColor(1, 2)));
    RGBColor fore;
    root.SetHighlight(true);
    root.GetForeColor(&fore);
    EXPECT_EQ(Platform::PixelOf(fore), 0x0066FFu);
}

TEST_F(ViewDrawing, PlateGripsAndInverseBevel)
{
    CCustomView view;
    Rect bounds = R(0, 0, 20, 20);
    view.SetBounds(&bounds);
    view.SetPort(port);
    view.SetAppearance(true, 0, 1);
    // Four horizontal ridges, 12 long, at rows 3, 6, 9 and 12: the first stroke of each.
    std::vector<std::string> moves = Platform::CallsNamed("MoveTo");
    // A count of 4 means the recorded MoveTo calls include the listed ridge starts, one for each
    // listed point.
    int ridges = 0;
    for (const std::string& move : moves)
    {
        ridges += move == "MoveTo 4 4" || move == "MoveTo 4 7" || move == "MoveTo 4 10" || move == "MoveTo 4 13";
    }
    EXPECT_EQ(ridges, 4);
    // The first ridge's stroke ends at 16, a 12-pixel run from 4.
    EXPECT_NE(std::find(Platform::GetCalls().begin(), Platform::GetCalls().end(), "LineTo 16 4"),
              Platform::GetCalls().end());
    // The face is expected as exactly one PaintRect.
    EXPECT_EQ(Platform::CallsNamed("PaintRect"), std::vector<std::string>{"PaintRect 2 2 17 17"});

    // Vertical grips: four columns at the same offsets from the left.
    Platform::ClearCalls();
    view.SetAppearance(true, 0, 2);
    // Only the second recorded MoveTo is checked; it must be the first column's start, at the same
    // point as the first ridge.
    EXPECT_EQ(Platform::CallsNamed("MoveTo")[1], "MoveTo 4 4");

    // The inverse plate swaps the outer and inner bevel colours and moves the face by a pixel.
    Platform::ClearCalls();
    CCustomView inverse;
    inverse.SetBounds(&bounds);
    inverse.SetPort(port);
    CViewDescription description;
    const char text[] = "! Background (('inv ' inversePlate 5))";
    RegisterViewNames();
    // sizeof text - 1 drops the terminating null; RegisterViewNames runs first so the parse can
    // resolve the names used in the text.
    ASSERT_TRUE(description.Parse(reinterpret_cast<const unsigned char*>(text), sizeof text - 1));
    CDescriptionReader reader(description.GetFirstGroup());
    inverse.ReadDescription(reader);
    EXPECT_EQ(inverse.GetID(), FourCharCode("inv "));
    EXPECT_TRUE(inverse.IsInversePlate());
    inverse.Update(nullptr);
    // The inverse face sits one pixel down and right of the plain plate's 2 2 17 17.
    EXPECT_EQ(Platform::CallsNamed("PaintRect"), std::vector<std::string>{"PaintRect 3 3 18 18"});
    // The bevel colours swap: corner (0, 0) takes index 5 and (19, 19) index 0, the reverse of the
    // plain plate.
    EXPECT_EQ(Platform::GetPixel(port, 0, 0), Platform::PixelOf(CCustomView::SchemeColor(5, 5)));
    EXPECT_EQ(Platform::GetPixel(port, 19, 19), Platform::PixelOf(CCustomView::SchemeColor(5, 0)));
}

TEST_F(ViewDrawing, ObscuredViewsClipTheMenuOutAndRedrawLatestFirst)
{
    std::vector<std::string> log;
    CCustomView root;
    Rect all = R(0, 0, 100, 100);
    root.SetBounds(&all);
    CLoggingView* first = new CLoggingView(log, "first");
    CLoggingView* second = new CLoggingView(log, "second");
    Rect a = R(0, 0, 40, 40);
    Rect b = R(50, 50, 90, 90);
    first->SetBounds(&a);
    second->SetBounds(&b);
    first->SetAppearance(true, 2, 0);
    root.AddSubview(first, false);
    root.AddSubview(second, false);
    root.SetPort(port);

    GrafPtr menuPort = Platform::NewPort(50, 50);
    SetPort(port);
    Rect menu = R(20, 20, 60, 60);
    // The menu rectangle 20..60 overlaps the bottom-right of first (0..40) and the top-left of
    // second (50..90), so both views are partly hidden.
    CPlugInView::SetObscuringRect(menuPort, &menu);
    first->Update(nullptr);
    // The part under the menu keeps its old pixels; the rest is painted.
    EXPECT_EQ(Platform::GetPixel(port, 30, 30), 0xFFFFFFu);
    EXPECT_EQ(Platform::GetPixel(port, 10, 10), Platform::PixelOf(CCustomView::SchemeColor(2, 2)));
    Rect part = R(0, 0, 10, 40);
    // This partial Update of first is merged into its existing record, so after second is updated
    // there are still only two records.
    first->Update(&part);
    second->Update(nullptr);
    EXPECT_EQ(CPlugInView::CountDeferredRedraws(), 2);  // one entry per view, merged

    log.clear();
    // Clearing the obscuring rect replays the records newest first, each with its merged area:
    // first's full 0 0 40 40 rather than the later 0 0 10 40.
    CPlugInView::SetObscuringRect(nullptr, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"second 50 50 90 90", "first 0 0 40 40"}));
    EXPECT_EQ(Platform::GetPixel(port, 30, 30), Platform::PixelOf(CCustomView::SchemeColor(2, 2)));
    EXPECT_EQ(CPlugInView::CountDeferredRedraws(), 0);

    // A view destroyed while recorded is forgotten, not redrawn.
    CPlugInView::SetObscuringRect(menuPort, &menu);
    // Recording second and then deleting it must drop its record; the count of 0 shows that no
    // record is kept for the deleted view.
    second->Update(nullptr);
    root.RemoveSubview(second);
    delete second;
    EXPECT_EQ(CPlugInView::CountDeferredRedraws(), 0);
    CPlugInView::SetObscuringRect(nullptr, nullptr);
    Platform::DisposePort(menuPort);
}

TEST_F(ViewDrawing, PressAndHoldYieldsOncePerRoundUntilRelease)
{
    CCustomView root;
    Rect all = R(0, 0, 100, 100);
    root.SetBounds(&all);
    CCustomView* button = new CCustomView();
    Rect bounds = R(10, 10, 30, 30);
    button->SetBounds(&bounds);
    button->SetEnabled(true);
    root.AddSubview(button, false);
    root.SetPort(port);

    std::vector<bool> pressed;
    // Replaces the fixture's yield counter: each time the host is given time during tracking, the
    // button's highlight is sampled.
    Platform::SetEventAvailWatcher([&](EventMask) { pressed.push_back(button->IsHighlighted()); });
    // The three scripted positions lie inside, outside and again inside the 10..30 button, giving
    // highlights true, false, true; afterwards Button() must read false.
    Platform::ScriptMouse({At(15, 15), At(50, 50), At(20, 20)});
    EventRecord click = MouseDown(15, 15);
    root.DoMouseDown(&click);
    EXPECT_EQ(pressed, (std::vector<bool>{true, false, true}));
    EXPECT_FALSE(button->IsHighlighted());
    EXPECT_FALSE(Button());

    // A marked click and a click with the button already up track nothing.
    pressed.clear();
    // The script is spent here, so the button is already up: the press tracks nothing and samples
    // nothing.
    root.DoMouseDown(&click);
    Platform::ScriptMouse({At(15, 15)});
    // A click whose message is kMarkedClick is not tracked, even though a scripted position is
    // waiting.
    EventRecord marked = MouseDown(15, 15, 0, CPlugInView::kMarkedClick);
    root.DoMouseDown(&marked);
    EXPECT_TRUE(pressed.empty());
}

TEST_F(ViewDrawing, DraggedSubviewStaysInsideItsParent)
{
    class CDragParent : public CCustomView
    {
    public:
        // Counts each step reported to the parent while its subview is dragged.
        void SubviewDragged(CPlugInView*) override { ++steps; }
        int steps = 0;
    };
    CDragParent root;
    Rect all = R(0, 0, 100, 100);
    root.SetBounds(&all);
    CCustomView* knob = new CCustomView();
    Rect bounds = R(10, 10, 20, 20);
    knob->SetBounds(&bounds);
    knob->SetDraggable(true);
    root.AddSubview(knob, false);
    root.SetPort(port);
    Platform::ClearCalls();

    // From the press at 15, 15 the first sample moves the knob by 10, the repeat moves nothing and
    // the third lies far outside; three samples give three yields but only two drag steps.
    Platform::ScriptMouse({At(25, 15), At(25, 15), At(500, 500)});
    EventRecord click = MouseDown(15, 15);
    knob->Click(&click);
    EXPECT_EQ(yields, 3);
    EXPECT_EQ(root.steps, 2);
    // Clamped so that the knob stays one pixel inside the parent.
    EXPECT_EQ(knob->GetRect().right, 99);
    EXPECT_EQ(knob->GetRect().bottom, 99);
    EXPECT_FALSE(knob->IsDragging());
    EXPECT_FALSE(knob->IsHighlighted());
}

TEST_F(ViewDrawing, MovesInvalidateOldAndNewPlaces)
{
    CCustomView view;
    Rect bounds = R(10, 10, 20, 20);
    view.SetBounds(&bounds);
    // MoveBy(5, 0) shifts left from 10 to 15 without invalidating, as there is no port yet; the
    // later check of left 15 depends on it.
    view.MoveBy(5, 0);  // without a port: only moved
    EXPECT_TRUE(Platform::GetInvalidRects(port).empty());
    view.SetPort(port);
    // Moving with a port invalidates the old place first (left 15), then the new one (top-left 40,
    // 40).
    view.MoveTo(40, 40);
    std::vector<Rect> invalid = Platform::GetInvalidRects(port);
    ASSERT_EQ(invalid.size(), 2u);
    EXPECT_EQ(invalid[0].left, 15);
    EXPECT_EQ(invalid[1].left, 40);
    EXPECT_EQ(invalid[1].top, 40);
}

TEST_F(ViewDrawing, SharedPatternsLiveAsLongAsAView)
{
    // Both ppat resources exist before any view is made, so the first CCustomView can load them as
    // shared patterns; AddResource closes and reopens the test's resource file to pick them up.
    AddResource("ppat", 1001, CBytes().Word(0x1111).Word(0x2222).Word(0x3333).bytes);
    AddResource("ppat", 1002, CBytes().Word(0x4444).Word(0x5555).Word(0x6666).bytes);
    // The live-object count taken here lets the test check that the last view's destruction frees
    // what the shared patterns held.
    int before = Platform::CountLiveObjects();
    {
        CCustomView view;
        // Uses are counted per live view: one view, one use.
        EXPECT_EQ(CCustomView::GetSharedPatternUses(), 1);
        ASSERT_NE(CCustomView::GetSharedPattern(0), nullptr);
        Rect bounds = R(0, 0, 20, 20);
        view.SetBounds(&bounds);
        view.SetAppearance(true, 0, 0);
        // Scheme 0 draws on shared pattern 0 and scheme 4 on shared pattern 1.
        EXPECT_EQ(view.GetBackPattern(), CCustomView::GetSharedPattern(0));
        view.SetAppearance(true, 4, 0);
        EXPECT_EQ(view.GetBackPattern(), CCustomView::GetSharedPattern(1));
        // A root plate erases nothing itself; its patterns are what subviews erase on.
        view.SetPort(port);
        view.PushBackground();
        view.PopBackground();
    }
    // With the last view gone the count drops to 0, the patterns are released and the live-object
    // count returns to its earlier value.
    EXPECT_EQ(CCustomView::GetSharedPatternUses(), 0);
    EXPECT_EQ(CCustomView::GetSharedPattern(0), nullptr);
    EXPECT_EQ(Platform::CountLiveObjects(), before);
    // A new view loads the patterns again from the resources, which are still present.
    CCustomView again;
    EXPECT_NE(CCustomView::GetSharedPattern(1), nullptr);
}

}  // namespace
