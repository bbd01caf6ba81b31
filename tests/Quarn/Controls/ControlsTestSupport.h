#pragma once

// Value widgets hosted in a headless window and driven through Cocoa events, their parameters
// with a count of captures, and film strips and images drawn by the tests themselves.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/Graphics/Bitmap.h"
#include "Quarn/Graphics/DrawSurface.h"
#include "Quarn/Graphics/GraphicsTestUtilities.h"
#include "Quarn/GUI/LightWidgetTestSupport.h"

namespace ControlsTest {

using Quarn::Core::C2DPoint;
using Quarn::Core::C2DRectangle;
using Quarn::Core::C2DSize;
using Quarn::Graphics::CColor;

// A parameter of kind, range and default, with its captures counted.
struct CParam
{
    explicit CParam(float minimum = 0.0f, float maximum = 1.0f, float defaultValue = 0.0f, int kind = 2)
    {
        auto& info = param.GetParamInfo();
        info.SetType(kind);
        info.SetMin(minimum);
        info.SetMax(maximum);
        info.SetDefault(defaultValue);
    }
    Quarn::DataModel::Objects::CCaptureParam param;
    GraphicsTest::CEventCount begins{param.GetCaptureBeginEvent()};
    GraphicsTest::CEventCount ends{param.GetCaptureEndEvent()};
};

// Bitmaps the tests draw their images into; images made from them share their pixels, so the
// bitmaps live as long as the fixture.
class CImages
{
public:
    // A film strip of frames stacked top to bottom: frame f fills the lower f / (frames - 1) of
    // its cell with the colour over a dark ground, so that each frame looks different.
    Quarn::Graphics::ISharedImage& Strip(int frames, C2DSize cell, CColor colour)
    {
        auto& bitmap = New(C2DSize(cell.width, cell.height * frames));
        std::unique_ptr<Quarn::Graphics::IDrawSurface> surface(bitmap.GetDrawSurface(0));
        for (int f = 0; f < frames; ++f)
        {
            surface->SetBrushColor(CColor(30, 30, 40));
            surface->FillRectangle(C2DRectangle(0, f * cell.height, cell.width, cell.height));
            const int filled = frames > 1 ? cell.height * f / (frames - 1) : cell.height;
            surface->SetBrushColor(colour);
            surface->FillRectangle(C2DRectangle(2, f * cell.height + cell.height - filled, cell.width - 4, filled));
        }
        return Image(bitmap);
    }
    // A plain block of one colour with a one-pixel frame of another.
    Quarn::Graphics::ISharedImage& Block(C2DSize size, CColor colour, CColor frame = CColor(250, 250, 250))
    {
        auto& bitmap = New(size);
        std::unique_ptr<Quarn::Graphics::IDrawSurface> surface(bitmap.GetDrawSurface(0));
        surface->SetBrushColor(frame);
        surface->FillRectangle(C2DRectangle(C2DPoint(0, 0), size));
        surface->SetBrushColor(colour);
        surface->FillRectangle(C2DRectangle(1, 1, size.width - 2, size.height - 2));
        return Image(bitmap);
    }

private:
    Quarn::Graphics::CDIBBitmap& New(C2DSize size)
    {
        bitmaps.push_back(std::make_unique<Quarn::Graphics::CDIBBitmap>(size, 32));
        return *bitmaps.back();
    }
    Quarn::Graphics::ISharedImage& Image(Quarn::Graphics::CDIBBitmap& bitmap)
    {
        images.emplace_back(bitmap.CreateImage());
        return *images.back();
    }

    std::vector<std::unique_ptr<Quarn::Graphics::CDIBBitmap>> bitmaps;
    std::vector<std::unique_ptr<Quarn::Graphics::ISharedImage>> images;
};

// The host fixture of the light-widget tests with Cocoa input at content coordinates.
class CWidgetFixture : public LightWidgetTest::CHostFixture
{
protected:
    // Places the widget (owned by the root) at the point.
    template <class W>
    W* Place(W* widget, C2DPoint at)
    {
        widget->SetPosition(at);
        root->AddChild(widget, true);
        return widget;
    }
    void Press(int x, int y, NSUInteger flags = 0) { Mouse(NSLeftMouseDown, x, y, 1, flags); }
    void Drag(int x, int y, NSUInteger flags = 0) { Mouse(NSLeftMouseDragged, x, y, 1, flags); }
    void Release(int x, int y, NSUInteger flags = 0, NSInteger clicks = 1) { Mouse(NSLeftMouseUp, x, y, clicks, flags); }
    void Click(int x, int y, NSUInteger flags = 0)
    {
        Mouse(NSMouseMoved, x, y);
        Press(x, y, flags);
        Release(x, y, flags);
    }
    // A second click after a click at the same point. Like a whole key stroke it may open a
    // window (a fine-edit panel): the run loop then turns, as it does before the user's next
    // gesture.
    void DoubleClick(int x, int y)
    {
        Mouse(NSLeftMouseDown, x, y, 2);
        Mouse(NSLeftMouseUp, x, y, 2);
        WidgetTest::TurnRunLoop();
    }
    void Key(const char* characters, NSUInteger flags = 0)
    {
        AppKitDriver::SendKey(window, NSKeyDown, characters, flags);
        AppKitDriver::SendKey(window, NSKeyUp, characters, flags);
        WidgetTest::TurnRunLoop();
    }
    void KeyDown(const char* characters, NSUInteger flags = 0) { AppKitDriver::SendKey(window, NSKeyDown, characters, flags); }
    void KeyUp(const char* characters, NSUInteger flags = 0) { AppKitDriver::SendKey(window, NSKeyUp, characters, flags); }

    CImages images;
};

// Key characters of the arrows and page keys as Cocoa sends them.
const char* const kUp = "\xEF\x9C\x80";
const char* const kDown = "\xEF\x9C\x81";
const char* const kLeft = "\xEF\x9C\x82";
const char* const kRight = "\xEF\x9C\x83";
const char* const kPageUp = "\xEF\x9C\xAC";
const char* const kPageDown = "\xEF\x9C\xAD";
const char* const kReturn = "\r";

}  // namespace ControlsTest
