#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Quarn/Controls/ViewerPixels.h"
#include "Quarn/Controls/ViewerTestSupport.h"
#include "Quarn/Controls/XY/GUICurveRulers.h"
#include "Quarn/Controls/XY/XYCurvesGraphics.h"
#include "Quarn/DataModel/CaptureCurve.h"
#include "Quarn/Graphics/GraphicsTestUtilities.h"

namespace {

using namespace Quarn;
using namespace Quarn::DataModel;
using GraphicsTest::CEventCount;
using GUIWidgets::CXYCurvesGraphics;
using GUIWidgets::CXYCurvesViewer;
using Objects::CParamInfo;
using ViewerTest::CFunction;
using ViewerTest::CRecordingSurface;

typedef std::pair<float, float> Pair;
Pair P(float x, float y) { return Pair(x, y); }
Pair P(const Core::C2DFloatPoint& p) { return Pair(p.x, p.y); }

// A curve over x in 0..xMax and y in 0..1 with the function given.
struct CCurve
{
    explicit CCurve(std::function<float(float)> f, float xMax = 100.0f)
    {
        curve.GetCurveInfo().SetXInfo(CParamInfo(Objects::eParamTypeFloat, 0.0f, xMax, 0.0f, "x"));
        curve.GetCurveInfo().SetYInfo(CParamInfo(Objects::eParamTypeFloat, 0.0f, 1.0f, 0.0f, "y"));
        CFunction function(f);
        curve.SetValue(function);
    }
    Objects::CCaptureCurve curve;
};

// Two identical linear curves on a 101 x 101 graph.
class XYCurves : public ::testing::Test
{
protected:
    XYCurves() { graph.SetSize(Core::C2DSize(101, 101)); }
    std::vector<ViewerTest::CCall> Drawn(const char* kind)
    {
        CRecordingSurface surface;
        graph.GetGraphics()->Draw(surface, nullptr);
        return surface.Of(kind);
    }

    CCurve a{[](float x) { return x / 100.0f; }};
    CCurve b{[](float x) { return x / 100.0f; }};
    CXYCurvesViewer graph{a.curve, b.curve};
    CXYCurvesGraphics& g = graph.GetXYGraphics();
};

TEST_F(XYCurves, IdenticalLinearCurvesLieOnTheRisingDiagonal)
{
    g.SetPositionsCount(2);
    auto points = Drawn("points");
    ASSERT_EQ(1u, points.size());
    ASSERT_EQ(2u, points[0].points.size());
    EXPECT_EQ(P(0, 100), P(points[0].points[0]));
    EXPECT_EQ(P(100, 0), P(points[0].points[1]));
    g.SetGraphStyle(CXYCurvesGraphics::eCurve);
    g.SetPositionsCount(11);
    auto lines = Drawn("polyline");
    ASSERT_EQ(1u, lines.size());
    ASSERT_EQ(11u, lines[0].points.size());
    for (size_t i = 0; i < 11; ++i)
        EXPECT_EQ(P(10.0f * i, 100.0f - 10.0f * i), P(lines[0].points[i])) << i;
    EXPECT_TRUE(lines[0].whole);
    g.SetAntiAlias(true);
    lines = Drawn("polyline");
    ASSERT_EQ(1u, lines.size());
    EXPECT_FALSE(lines[0].whole);
    EXPECT_FLOAT_EQ(100.0f, lines[0].points[0].y);
}

TEST_F(XYCurves, FewerThanTwoPositionsDrawNothingAndOutOfRangeSamplesAreNotClamped)
{
    for (int count : {0, 1})
    {
        g.SetPositionsCount(count);
        EXPECT_TRUE(Drawn("points").empty()) << count;
    }
    CCurve high{[](float) { return 2.0f; }};
    graph.yViewer.Connect(high.curve);
    g.SetPositionsCount(2);
    auto points = Drawn("points");
    ASSERT_EQ(1u, points.size());
    EXPECT_EQ(-100.0f, points[0].points[0].y);
    graph.yViewer.Connect(b.curve);  // before the curve goes
}

TEST_F(XYCurves, ValuesFarOutsideAndHugeCountsDrawBoundedPixels)
{
    for (bool smooth : {false, true})
    {
        CCurve far{[](float) { return 1e30f; }};
        graph.yViewer.Connect(far.curve);
        g.SetAntiAlias(smooth);
        g.SetPositionsCount(3);
        auto points = Drawn("points");
        ASSERT_EQ(1u, points.size()) << smooth;
        EXPECT_EQ(3u, points[0].points.size());
        for (const auto& point : points[0].points)
            EXPECT_LE(std::fabs(point.y), 1.0e7f + 100.0f) << smooth;
        graph.yViewer.Connect(b.curve);  // before the curve goes
    }
    g.SetAntiAlias(false);
    // The largest count a skin can write samples a few positions per pixel of the graph's area,
    // still from the first position to the last.
    g.SetPositionsCount(2147483647);
    auto points = Drawn("points");
    ASSERT_EQ(1u, points.size());
    EXPECT_EQ(size_t(101 * 101 * Graphics::CDrawAllowance::kSamplesPerPixel), points[0].points.size());
    EXPECT_EQ(P(0, 100), P(points[0].points.front()));
    EXPECT_EQ(P(100, 0), P(points[0].points.back()));
}

// Samples that are not numbers or infinite, on either curve, draw nothing in every mode: dots
// leave them out, a curve breaks there (a lone sample between two gaps is a point). The 11
// samples lie at x = 0, 10, ... 100; the x curve has no number at 30, the y curve is infinite at
// 50 and 60 and has no number at 90 and 100.
TEST_F(XYCurves, SamplesThatAreNotFiniteDrawNothingInEveryMode)
{
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    CCurve xOdd{[nan](float x) { return x > 25.0f && x < 35.0f ? nan : x / 100.0f; }};
    CCurve yOdd{[nan, inf](float x) {
        if (x > 45.0f && x < 55.0f)
            return inf;
        if (x > 55.0f && x < 65.0f)
            return -inf;
        return x > 85.0f ? nan : x / 100.0f;
    }};
    graph.xViewer.Connect(xOdd.curve);
    graph.yViewer.Connect(yOdd.curve);
    g.SetPositionsCount(11);
    const std::vector<int> finite = {0, 1, 2, 4, 7, 8};
    for (bool smooth : {false, true})
        for (auto style : {CXYCurvesGraphics::eDots, CXYCurvesGraphics::eCurve})
        {
            SCOPED_TRACE(std::string(smooth ? "anti-aliased " : "whole pixels ") +
                         (style == CXYCurvesGraphics::eDots ? "dots" : "curve"));
            g.SetAntiAlias(smooth);
            g.SetGraphStyle(style);
            CRecordingSurface surface;
            graph.GetGraphics()->Draw(surface, nullptr);
            std::vector<Pair> drawn;
            std::vector<size_t> runs;
            for (const auto& call : surface.calls)
            {
                if (call.kind == "pen")
                    continue;
                runs.push_back(call.points.size());
                for (const auto& point : call.points)
                    drawn.push_back(P(std::round(point.x), std::round(point.y)));
            }
            std::vector<Pair> expected;
            for (int i : finite)
                expected.push_back(P(10.0f * i, 100.0f - 10.0f * i));
            EXPECT_EQ(expected, drawn);
            if (style == CXYCurvesGraphics::eDots)
            {
                EXPECT_EQ(std::vector<size_t>{6}, runs);
            }
            else
            {
                EXPECT_EQ((std::vector<size_t>{3, 1, 2}), runs);
                EXPECT_EQ(1u, surface.Of("point").size());
            }
        }
    // Nothing finite at all draws nothing.
    CCurve none{[nan](float) { return nan; }};
    graph.yViewer.Connect(none.curve);
    for (auto style : {CXYCurvesGraphics::eDots, CXYCurvesGraphics::eCurve})
    {
        g.SetGraphStyle(style);
        CRecordingSurface surface;
        graph.GetGraphics()->Draw(surface, nullptr);
        EXPECT_TRUE(surface.Of("points").empty() && surface.Of("polyline").empty() && surface.Of("point").empty());
    }
    // Back to curves that outlive the graph.
    graph.xViewer.Connect(a.curve);
    graph.yViewer.Connect(b.curve);
}

TEST_F(XYCurves, OnlyChangesRedrawAndZoomsOfTheValueAxesGiveExtraPixels)
{
    GraphicsTest::CRedrawRecorder redraws(g);
    g.SetGraphStyle(CXYCurvesGraphics::eDots);
    g.SetColor(Graphics::CColor(0, 0, 0));
    g.SetPositionsCount(1024);
    EXPECT_TRUE(redraws.rectangles.empty());
    g.SetPositionsCount(512);
    EXPECT_EQ(1u, redraws.rectangles.size());

    CEventCount extra(g.GetExtraPixelsChangedEvent());
    graph.SetSize(Core::C2DSize(200, 100));
    graph.xViewer.GetXConfig().SetZoom(3.0f);  // the sampling axis: no influence
    EXPECT_FLOAT_EQ(0.0f, g.GetXExtraPixels());
    graph.xViewer.GetYConfig().SetZoom(4.0f);
    EXPECT_FLOAT_EQ(600.0f, g.GetXExtraPixels());
    graph.yViewer.GetYConfig().SetZoom(2.0f);
    EXPECT_FLOAT_EQ(100.0f, g.GetYExtraPixels());
    EXPECT_GE(extra.count, 3);
}

TEST(CurveRulers, LabelTheirAxisAndFollowARebinding)
{
    CCurve steps([](float x) { return x / 10.0f; }, 10.0f);
    steps.curve.GetCurveInfo().SetXInfo(CParamInfo(Objects::eParamTypeInteger, 0.0f, 10.0f, 0.0f, "x"));
    GUIWidgets::CGUIXCurveRuler xRuler(steps.curve);
    GUIWidgets::CGUIYCurveRuler yRuler(steps.curve);
    EXPECT_FALSE(xRuler.IsMouseSensitive());
    xRuler.SetSize(Core::C2DSize(220, 20));
    yRuler.SetSize(Core::C2DSize(30, 100));
    auto texts = [](GUI::ILightWidget& ruler) {
        CRecordingSurface surface;
        ruler.GetGraphics()->Draw(surface, nullptr);
        std::vector<ViewerTest::CCall> calls = surface.Of("text");
        return calls;
    };
    auto xLabels = texts(xRuler);
    EXPECT_EQ(11u, xLabels.size());
    // Labels of the x ruler run along the width, of the y ruler along the height.
    EXPECT_NE(xLabels.front().points[0].x, xLabels.back().points[0].x);
    yRuler.viewer.GetYConfig().SetPositionsCount(5);
    auto yLabels = texts(yRuler);
    ASSERT_EQ(5u, yLabels.size());
    EXPECT_NE(yLabels.front().points[0].y, yLabels.back().points[0].y);

    CCurve wider([](float x) { return x; }, 4.0f);
    wider.curve.GetCurveInfo().SetXInfo(CParamInfo(Objects::eParamTypeInteger, 0.0f, 4.0f, 0.0f, "x"));
    xRuler.viewer.Connect(wider.curve);
    EXPECT_EQ(5u, texts(xRuler).size());
    xRuler.viewer.Connect(steps.curve);  // before the curve goes
}

// A curve whose axes are both integers 0 .. 10, under rulers of 105 pixels with margins of 2: the
// x ruler shows 0 .. 10 along its width, the y ruler 0 .. 10 from the bottom up, though the labels
// of the y ruler (in its own font) are taller than the 10 pixels between two of them.
TEST(CurveRulers, LabelEveryPositionOfAnIntegerAxis)
{
    CCurve steps([](float x) { return x; }, 10.0f);
    steps.curve.GetCurveInfo().SetXInfo(CParamInfo(Objects::eParamTypeInteger, 0.0f, 10.0f, 0.0f, "x"));
    steps.curve.GetCurveInfo().SetYInfo(CParamInfo(Objects::eParamTypeInteger, 0.0f, 10.0f, 0.0f, "y"));
    GUIWidgets::CGUIXCurveRuler xRuler(steps.curve);
    GUIWidgets::CGUIYCurveRuler yRuler(steps.curve);
    xRuler.SetSize(Core::C2DSize(105, 20));
    yRuler.SetSize(Core::C2DSize(40, 105));
    const std::vector<std::string> values{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    for (GUIWidgets::CGUICurveRuler* ruler : {static_cast<GUIWidgets::CGUICurveRuler*>(&xRuler),
                                              static_cast<GUIWidgets::CGUICurveRuler*>(&yRuler)})
    {
        const bool vertical = ruler == &yRuler;
        SCOPED_TRACE(vertical ? "y ruler" : "x ruler");
        ruler->GetRulerGraphics().GetLabelText().GetFormatter().SetContent("{value}");
        ruler->GetRulerGraphics().GetLabelText().GetFormatter().SetValueFormat("%.0f");
        ruler->GetRulerGraphics().SetMargin(2);
        CRecordingSurface surface;
        ruler->GetGraphics()->Draw(surface, nullptr);
        const std::vector<ViewerTest::CCall> labels = surface.Of("text");
        std::vector<std::string> texts;
        std::vector<int> centres;
        for (const auto& call : labels)
        {
            texts.push_back(call.text);
            centres.push_back(vertical ? int(call.points[0].y) + labels[0].destination.size.height / 2
                                       : int(call.points[0].x) + call.destination.size.width / 2);
        }
        EXPECT_EQ(values, texts);
        // Centred on their positions, 10 pixels apart: 0 at the left, or at the bottom.
        for (size_t k = 0; k < centres.size(); ++k)
            EXPECT_EQ(vertical ? 103 - int(10 * k) : 2 + int(10 * k), centres[k]) << k;
        if (vertical && !labels.empty())
        {
            EXPECT_LT(10, labels[0].destination.size.height);
        }
    }
}

}  // namespace

namespace {

// Rulers over axes that include 0 label it without a sign at every drawing: the curve rulers
// over an integer x axis -5..5 and an integer gain axis -40..40 in five steps with one decimal,
// the plain ruler over an integer -3..3 shown as a signed whole number.
TEST(CurveRulers, LabelZeroWithoutASignAtEveryDrawing)
{
    CCurve flat([](float) { return 0.0f; });
    flat.curve.GetCurveInfo().SetXInfo(CParamInfo(Objects::eParamTypeInteger, -5.0f, 5.0f, -5.0f, "x"));
    flat.curve.GetCurveInfo().SetYInfo(CParamInfo(Objects::eParamTypeInteger, -40.0f, 40.0f, 0.0f, "gain"));
    GUIWidgets::CGUIXCurveRuler xRuler(flat.curve);
    GUIWidgets::CGUIYCurveRuler yRuler(flat.curve);
    yRuler.viewer.GetYConfig().SetPositionsCount(5);
    yRuler.GetRulerGraphics().GetLabelText().GetFormatter().SetValueFormat("%.1f");
    yRuler.GetRulerGraphics().GetLabelText().GetFormatter().SetContent("{value} dB");
    const CParamInfo steps(Objects::eParamTypeInteger, -3.0f, 3.0f, -3.0f, "steps");
    GUIWidgets::CGUIRuler plain(steps);
    plain.GetRulerGraphics().GetLabelText().GetFormatter().SetValueFormat("%+.0f");
    plain.GetRulerGraphics().GetLabelText().GetFormatter().SetContent("{value}");
    xRuler.GetRulerGraphics().GetLabelText().GetFormatter().SetContent("{value}");
    xRuler.GetRulerGraphics().GetLabelText().GetFormatter().SetValueFormat("%.0f");
    xRuler.SetSize(Core::C2DSize(220, 20));
    yRuler.SetSize(Core::C2DSize(60, 100));
    plain.SetSize(Core::C2DSize(140, 20));
    const std::pair<GUI::ILightWidget*, const char*> rulers[] = {
        {&xRuler, "0"}, {&yRuler, "0.0 dB"}, {&plain, "+0"}};
    for (const auto& ruler : rulers)
        for (int drawing = 0; drawing < 3; ++drawing)
        {
            CRecordingSurface surface;
            ruler.first->GetGraphics()->Draw(surface, nullptr);
            std::vector<std::string> texts;
            for (const auto& call : surface.Of("text"))
            {
                texts.push_back(call.text);
                EXPECT_NE(0u, call.text.find("-0")) << call.text << " at drawing " << drawing;
            }
            EXPECT_EQ(1, std::count(texts.begin(), texts.end(), std::string(ruler.second)))
                << ruler.second << " at drawing " << drawing;
        }
}

}  // namespace
