#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "Quarn/DataModel/CaptureCurve.h"
#include "Quarn/GUI/OpenGL/3DXYZCurves.h"
#include "Quarn/GUI/OpenGL/OffScreen.h"
#include "Quarn/Controls/ViewerTestSupport.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {
namespace {

using namespace Objects;
using QuarnTest::COffScreen;

// A curve over x in 0..100 and values in 0..1.
struct CCurve
{
    explicit CCurve(std::function<float(float)> f)
    {
        curve.GetCurveInfo().SetXInfo(CParamInfo(eParamTypeFloat, 0.0f, 100.0f, 0.0f, "x"));
        curve.GetCurveInfo().SetYInfo(CParamInfo(eParamTypeFloat, 0.0f, 1.0f, 0.0f, "y"));
        ViewerTest::CFunction function(f);
        curve.SetValue(function);
    }
    CCaptureCurve curve;
};

// Window coordinates of the unit projection on a 32 x 32 screen: -0.5..1.5 onto 0..32.
float Window(float position) { return (position + 0.5f) * 16.0f; }

void UseUnitProjection()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.5, 1.5, -0.5, 1.5, -20, 20);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

TEST(C3DXYZCurvesTest, TheFirstCurvesValueOnXTheSecondsOnYTheirPositionOnZ)
{
    COffScreen screen(32, 32);
    ASSERT_TRUE(screen.IsCurrent());
    UseUnitProjection();
    CCurve rising([](float x) { return x / 100.0f; });
    CCurve flat([](float) { return 0.5f; });
    C3DXYZCurves curves(rising.curve, flat.curve);
    curves.SetColor(Graphics::CColor(255, 0, 0));
    curves.SetOpacity(0.8f);
    curves.SetPointsCount(3);
    const auto primitives = COffScreen::Feedback([&] { curves.Draw(); });
    int lines = 0, quads = 0;
    for (const auto& p : primitives)
    {
        if (p.token == GL_LINE_TOKEN || p.token == GL_LINE_RESET_TOKEN)
        {
            EXPECT_NEAR(0.8f, p.vertices[0][6], 1e-3);
            EXPECT_NEAR(Window(0.5f), p.vertices[0][1], 1e-3);  // y: the flat curve's value
            EXPECT_NEAR(Window(0.5f * lines), p.vertices[0][0], 1e-3);
            ++lines;
        }
        else if (p.token == GL_POLYGON_TOKEN)
        {
            EXPECT_NEAR(0.4f, p.vertices[0][6], 1e-3);  // the ribbon is half as opaque
            ++quads;
        }
    }
    EXPECT_EQ(2, lines);
    EXPECT_GE(quads, 2);  // each ribbon quad, maybe split into triangles
    curves.SetPointsCount(1);
    EXPECT_TRUE(COffScreen::Feedback([&] { curves.Draw(); }).empty());
    // The largest count a skin can write would be gigabytes of points: it is held.
    curves.SetPointsCount(2147483647);
    EXPECT_EQ(C3DXYZCurves::kMaxPointsCount, curves.GetPointsCount());
}

// A point that is not a number or infinite on either curve draws nothing: of five points with
// the middle one (x 50) missing on the first curve and the last (x 100) infinite on the second,
// only the segment and ribbon piece from x 0 to x 25 remain.
TEST(C3DXYZCurvesTest, PointsThatAreNotFiniteDrawNothing)
{
    COffScreen screen(32, 32);
    ASSERT_TRUE(screen.IsCurrent());
    UseUnitProjection();
    CCurve gap([](float x) { return x > 40.0f && x < 60.0f ? std::nanf("") : x / 100.0f; });
    CCurve end([](float x) { return x > 90.0f ? std::numeric_limits<float>::infinity() : 0.5f; });
    C3DXYZCurves curves(gap.curve, end.curve);
    curves.SetPointsCount(5);
    const auto primitives = COffScreen::Feedback([&] { curves.Draw(); });
    int lines = 0, quads = 0;
    for (const auto& p : primitives)
    {
        for (const auto& v : p.vertices)
            for (int k = 0; k < 2; ++k)
                EXPECT_TRUE(std::isfinite(v[k]));
        if (p.token == GL_LINE_TOKEN || p.token == GL_LINE_RESET_TOKEN)
        {
            EXPECT_NEAR(Window(0.0f), std::min(p.vertices[0][0], p.vertices[1][0]), 1e-3);
            EXPECT_NEAR(Window(0.25f), std::max(p.vertices[0][0], p.vertices[1][0]), 1e-3);
            ++lines;
        }
        else if (p.token == GL_POLYGON_TOKEN)
        {
            for (const auto& v : p.vertices)
                EXPECT_LE(v[0], Window(0.25f) + 1e-3);
            ++quads;
        }
    }
    EXPECT_EQ(1, lines);
    EXPECT_GE(quads, 1);
}

TEST(C3DXYZCurvesTest, CurveChangesRedrawAndSettingsOnlyWhenTheyDiffer)
{
    CCurve a([](float x) { return x / 100.0f; });
    CCurve b([](float x) { return x / 100.0f; });
    C3DXYZCurves curves(a.curve, b.curve);
    struct CCounter : Core::ICommand
    {
        void Execute() override { ++count; }
        int count = 0;
    } counter;
    curves.GetChangedEvent().AddListener(counter);
    curves.SetPointsCount(1024);
    curves.SetColor(Graphics::CColor(0, 0, 0));
    EXPECT_EQ(0, counter.count);
    curves.SetPointsCount(10);
    curves.GetViewer(1).GetYConfig().SetReverse(true);
    EXPECT_EQ(2, counter.count);
    curves.GetChangedEvent().RemoveListener(&counter);
}

}  // namespace
}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
