/*
 * Checks light widgets that draw through a drawer. A graphics widget deletes its drawer only when
 * it was given ownership. A bitmap widget takes its size from its image once the drawer is fitted.
 * A text widget added to the hosted root reports its own frame as the redraw area when its text
 * changes. The first two tests need no host; the third uses the window fixture, so redraws travel
 * up through the root's recursive graphics.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Quarn/Graphics/ColorDrawer.h"
#include "Quarn/Graphics/GraphicsTestUtilities.h"
#include "Quarn/GUI/BitmapLightWidget.h"
#include "Quarn/GUI/GraphicsLightWidget.h"
#include "Quarn/GUI/LightWidgetTestSupport.h"
#include "Quarn/GUI/TextLightWidget.h"

namespace {

using namespace Quarn;
using namespace Quarn::GUI;
using namespace Quarn::GUI::LightWidgets;
using Core::C2DSize;
using GraphicsTest::CEventCount;

// A drawer that reports its own deletion.
struct CDoomedDrawer : Graphics::CColorDrawer
{
    explicit CDoomedDrawer(bool* deleted) : CColorDrawer(Graphics::CColor(1, 2, 3), true), deleted(deleted) {}
    ~CDoomedDrawer() override { *deleted = true; }
    bool* deleted;
};

TEST(LightWidgets, GraphicsWidgetOwnsItsDrawerOnlyWhenAsked)
{
    // Both flags start false; only a CDoomedDrawer destructor sets one, through the pointer it was
    // given.
    bool ownedGone = false, borrowedGone = false;
    CDoomedDrawer borrowed(&borrowedGone);
    {
        // Only this drawer is on the heap and handed over with true, so leaving the block must
        // delete it and set ownedGone; the stack drawer is only borrowed.
        CGraphicsLightWidget owner(new CDoomedDrawer(&ownedGone), true);
        CGraphicsLightWidget user(&borrowed, false);
        CEventCount invalidated(user.GetInvalidatedEvent());
        EXPECT_EQ(&borrowed, user.GetGraphics());
        user.SetSize(C2DSize(8, 4));
        EXPECT_EQ(C2DSize(8, 4), borrowed.GetSize());
        EXPECT_TRUE(user.HitTest(Core::C2DPoint(1, 1)));
        EXPECT_FALSE(user.IsTransparent());
        EXPECT_EQ(0, invalidated.count);  // not shown anywhere
    }
    EXPECT_TRUE(ownedGone);
    EXPECT_FALSE(borrowedGone);
    // The widget stopped listening: the drawer's events reach no dead widget.
    borrowed.SetColor(Graphics::CColor(9, 9, 9));
    borrowed.SetSize(C2DSize(1, 1));
}

TEST(LightWidgets, BitmapWidgetIsEmptyUntilItsDrawerGetsAnImage)
{
    CBitmapLightWidget w;
    EXPECT_EQ(C2DSize(0, 0), w.GetSize());
    // A 6 x 3 source whose image the drawer takes; the widget stays 0 x 0 until FitToImage sizes
    // the drawer.
    auto pixels = GraphicsTest::Numbered(6, 3);
    std::unique_ptr<Graphics::ISharedImage> image(pixels->CreateImage());
    w.GetImageGraphics().SetImage(*image, nullptr);
    w.GetImageGraphics().FitToImage();
    EXPECT_EQ(C2DSize(6, 3), w.GetSize());
}

class LightWidgetsInAHost : public LightWidgetTest::CHostFixture
{};

TEST_F(LightWidgetsInAHost, TextWidgetStartsEmptyAndRedrawsWhenTheTextChanges)
{
    // Built with true, which the next lines show gives a transparent widget; false gives an opaque
    // one.
    auto* text = new CTextLightWidget(true);
    EXPECT_STREQ("", text->GetText().GetValue());
    EXPECT_TRUE(text->IsTransparent());
    EXPECT_FALSE(CTextLightWidget(false).IsTransparent());
    // With auto-sizing off, the 60 x 20 set next stays, so the expected redraw area is exactly the
    // frame.
    text->GetTextDrawer().SetAutoSizeBoth(false);
    text->SetSize(C2DSize(60, 20));
    text->SetPosition(Core::C2DPoint(30, 40));
    root->AddChild(text, true);
    // The last rectangle the root records is compared, so earlier redraws do not matter; the child
    // at (30, 40) sized 60 x 20 gives (30, 40, 60, 20) in root coordinates.
    GraphicsTest::CRedrawRecorder redraws(*root->GetRecursiveGraphics());
    text->GetText().SetValue("Gain");
    EXPECT_STREQ("Gain", text->GetText().GetValue());
    ASSERT_FALSE(redraws.rectangles.empty());
    EXPECT_EQ(Core::C2DRectangle(30, 40, 60, 20), redraws.rectangles.back());
}

}  // namespace
