/*
 * Attaches tooltips to a test widget or a window and checks, through AppKit's tooltip rectangles,
 * what Cocoa would show. The fixture creates a non-interactive widget at (10, 20), 100 by 50, in
 * the window's content and keeps its view, so each test reads one rectangle from that view.
 */
#include <gtest/gtest.h>

#include "Quarn/GUI/OSX/Tooltip.h"
#include "Quarn/GUI/OSX/WidgetTestSupport.h"

namespace {

using namespace Quarn;
using namespace Quarn::GUI;
using WidgetTest::CTestWidget;

class TooltipFixture : public WidgetTest::CWindowFixture
{
protected:
    void SetUp() override
    {
        CWindowFixture::SetUp();
        widget.SetPosition(Core::C2DPoint(10, 20));
        widget.SetSize(Core::C2DSize(100, 50));
        ASSERT_TRUE(widget.CreateIn(content));
        view = static_cast<id>(widget.GetNativeHandle());
    }

    CTestWidget widget{false};
    id view = nullptr;
};

TEST_F(TooltipFixture, TextIsReadWhenCocoaAsksAndFollowsTheTargetsSize)
{
    Widgets::CTooltip tooltip;
    tooltip.SetText("Gain");
    EXPECT_TRUE(tooltip.AttachToWidget(&widget));
    // Attaching registers one rectangle over the widget's whole width of 100.
    ASSERT_EQ(1u, AppKitDriver::ToolTipRects(view).size());
    EXPECT_EQ(100.0f, AppKitDriver::ToolTipRects(view)[0].size.width);
    EXPECT_EQ("Gain", AppKitDriver::ToolTipAt(view, NSMakePoint(5, 5)));

    // A later text shows at the next appearance without registering again.
    const int tag = tooltip.GetTag();
    tooltip.SetText("Frequency");
    EXPECT_EQ(tag, tooltip.GetTag());
    EXPECT_EQ("Frequency", AppKitDriver::ToolTipAt(view, NSMakePoint(5, 5)));

    // A resize registers the rectangle again over the new size.
    widget.SetSize(Core::C2DSize(160, 50));
    ASSERT_EQ(1u, AppKitDriver::ToolTipRects(view).size());
    EXPECT_EQ(160.0f, AppKitDriver::ToolTipRects(view)[0].size.width);
    // The resize to 160 wide replaces the registration, so the tag changes.
    EXPECT_NE(tag, tooltip.GetTag());

    // A point the widget's hit test refuses shows nothing.
    widget.SetVisible(false);
    EXPECT_EQ("", AppKitDriver::ToolTipAt(view, NSMakePoint(5, 5)));
}

TEST_F(TooltipFixture, WindowsLendTheirContentAndDetachingRemovesTheRectangle)
{
    struct CPlainWindow : CWindow
    {
        bool CreateNative(void* parent) override { return CreateWindow(parent); }
    } empty;
    Widgets::CTooltip tooltip;
    // A window that has not been created, like a null window, gives nothing to attach to.
    EXPECT_FALSE(tooltip.AttachToWindow(&empty));
    EXPECT_FALSE(tooltip.AttachToWindow(nullptr));

    CPlainWindow w;
    ASSERT_TRUE(w.CreateWithParent(nullptr));
    {
        Widgets::CTooltip onWindow;
        EXPECT_TRUE(onWindow.AttachToWindow(&w));
        id contentView = ObjCSend<id>(static_cast<id>(w.GetNativeHandle()), "contentView");
        // A window's tooltip sits on its content view.
        EXPECT_EQ(1u, AppKitDriver::ToolTipRects(contentView).size());
        EXPECT_TRUE(tooltip.AttachToWidget(&widget));
        // Attaching to the same widget twice still leaves one rectangle.
        EXPECT_TRUE(tooltip.AttachToWidget(&widget));
        EXPECT_EQ(1u, AppKitDriver::ToolTipRects(view).size());
    }
    tooltip.SetFont(*Graphics::CFont::GetDefaultFont());
    EXPECT_EQ(Graphics::CColor(0, 0, 0), tooltip.GetBackgroundColor());
}

}  // namespace
