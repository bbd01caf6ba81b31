#include <gtest/gtest.h>

#include "Platform/Carbon/InputState.h"
#include "Platform/QuickDraw/Recorder.h"

namespace {

TEST(QuickDraw, DrawsClippedIntoTheBitmapAndRecordsEveryCall)
{
    GrafPtr port = Platform::NewPort(40, 40, 100, 50);
    SetPort(port);
    Platform::ClearCalls();
    RgnHandle all = NewRgn();
    RgnHandle hole = NewRgn();
    Rect whole = {0, 0, 40, 40};
    Rect cut = {10, 10, 20, 20};
    RectRgn(all, &whole);
    RectRgn(hole, &cut);
    DiffRgn(all, hole, all);
    SetClip(all);
    RGBColor red = {0xFFFF, 0, 0};
    RGBForeColor(&red);
    PaintRect(&whole);
    EXPECT_EQ(Platform::GetPixel(port, 5, 5), 0xFF0000u);
    EXPECT_EQ(Platform::GetPixel(port, 15, 15), 0xFFFFFFu);  // the hole stays untouched

    // A moved origin shifts local coordinates (the clip stays where it was); global ones add the
    // window's place.
    SetOrigin(100, 100);
    Rect moved = {100, 100, 140, 140};
    ClipRect(&moved);
    Rect local = {100, 100, 101, 101};
    EraseRect(&local);
    EXPECT_EQ(Platform::GetPixel(port, 0, 0), 0xFFFFFFu);
    Point where = {100, 100};
    LocalToGlobal(&where);
    EXPECT_EQ(where.h, 100);
    EXPECT_EQ(where.v, 50);
    ::MoveTo(100, 110);
    LineTo(104, 110);
    EXPECT_EQ(Platform::GetPixel(port, 4, 10), 0xFF0000u);
    EXPECT_EQ(Platform::CallsNamed("LineTo"), std::vector<std::string>{"LineTo 104 110"});
    EXPECT_EQ(Platform::CallsNamed("RGBForeColor"), std::vector<std::string>{"RGBForeColor FFFF 0000 0000"});

    DisposeRgn(all);
    DisposeRgn(hole);
    SetPort(nullptr);
    Platform::DisposePort(port);
}

// Rectangles far larger than the port draw what their part over the port draws, visiting only
// that part: erasing, painting, framing, ovals and scrolling over the whole coordinate plane
// finish at once.
TEST(QuickDraw, HugeRectanglesDrawOnlyTheirPartOverThePort)
{
    GrafPtr port = Platform::NewPort(40, 30);
    SetPort(port);
    SetOrigin(100, 200);
    const Rect huge = {-32000, -32000, 32000, 32000};
    RGBColor red = {0xFFFF, 0, 0};
    RGBColor blue = {0, 0, 0xFFFF};
    RGBForeColor(&red);
    PaintRect(&huge);
    EXPECT_EQ(Platform::GetPixel(port, 0, 0), 0xFF0000u);
    EXPECT_EQ(Platform::GetPixel(port, 39, 29), 0xFF0000u);
    EraseRect(&huge);
    EXPECT_EQ(Platform::GetPixel(port, 20, 15), 0xFFFFFFu);
    PaintOval(&huge);  // the port lies well inside the oval
    EXPECT_EQ(Platform::GetPixel(port, 39, 29), 0xFF0000u);
    EraseOval(&huge);
    FrameRect(&huge);  // the frame lies far outside the port
    FrameOval(&huge);
    EXPECT_EQ(Platform::GetPixel(port, 0, 0), 0xFFFFFFu);

    // A mark scrolled over the whole plane moves; what comes in from beyond the port is background.
    RGBForeColor(&blue);
    Rect mark = {210, 110, 211, 111};
    PaintRect(&mark);
    RgnHandle update = NewRgn();
    ScrollRect(&huge, 3, 2, update);
    EXPECT_EQ(Platform::GetPixel(port, 13, 12), 0x0000FFu);
    EXPECT_EQ(Platform::GetPixel(port, 10, 10), 0xFFFFFFu);
    RGBForeColor(&red);
    PaintRect(&huge);
    ScrollRect(&huge, -5, 0, nullptr);
    EXPECT_EQ(Platform::GetPixel(port, 34, 10), 0xFF0000u);  // from within the port
    EXPECT_EQ(Platform::GetPixel(port, 35, 10), 0xFFFFFFu);  // from beyond it
    DisposeRgn(update);
    SetPort(nullptr);
    Platform::DisposePort(port);
}

TEST(QuickDraw, ScriptedMouseMovesOncePerStillDownThenReleases)
{
    Platform::ResetInput();
    Platform::ScriptMouse({Point{1, 2}, Point{3, 4}});
    EXPECT_TRUE(Button());
    std::vector<int> seen;
    while (StillDown())
    {
        Point mouse;
        GetMouse(&mouse);
        seen.push_back(mouse.h);
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 4}));
    EXPECT_FALSE(Button());
    Platform::ResetInput();
}

}  // namespace
