#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Quarn/Controls/CurveGraphics.h"
#include "Quarn/Controls/GridGraphics.h"
#include "Quarn/Controls/RulerGraphics.h"
#include "Quarn/Controls/ViewerTestSupport.h"
#include "Quarn/DataModel/CaptureCurve.h"
#include "Quarn/DataModel/CurveViewer.h"
#include "Quarn/Graphics/GraphicsTestUtilities.h"

namespace {

using namespace Quarn;
using namespace Quarn::DataModel;
using Controls::CCurveViewer;
using GraphicsTest::CEventCount;
using GUIWidgets::CCurveGraphics;
using Graphics::CDrawAllowance;
using GUIWidgets::CGridGraphics;
using Objects::CParamInfo;
using ViewerTest::CFunction;
using ViewerTest::CRecordingSurface;

// A curve over x in 0..100 and y in 0..1, y = x / 100 unless a test sets another function.
class CurveFixture : public ::testing::Test
{
protected:
    CurveFixture()
    {
        curve.GetCurveInfo().SetXInfo(CParamInfo(Objects::eParamTypeFloat, 0.0f, 100.0f, 0.0f, "x"));
        curve.GetCurveInfo().SetYInfo(CParamInfo(Objects::eParamTypeFloat, 0.0f, 1.0f, 0.0f, "y"));
        Set([](float x) { return x / 100.0f; });
    }
    void Set(std::function<float(float)> f)
    {
        CFunction function(f);
        curve.SetValue(function);
    }

    Objects::CCaptureCurve curve;
};

typedef CurveFixture CurveViewerTest;

TEST_F(CurveViewerTest, RelaysTheCurveTheConfigurationsAndTheOrientation)
{
    CCurveViewer viewer(curve);
    std::vector<std::string> log;
    struct CLog : Core::ICommand
    {
        CLog(std::vector<std::string>& log, const char* what) : log(log), what(what) {}
        void Execute() override { log.push_back(what); }
        std::vector<std::string>& log;
        const char* what;
    } changed(log, "changed"), config(log, "config"), zoom(log, "zoom"), begin(log, "begin"), end(log, "end");
    viewer.GetChangedEvent().AddListener(changed);
    viewer.GetConfigChangedEvent().AddListener(config);
    viewer.GetZoomChangedEvent().AddListener(zoom);
    viewer.GetCaptureBeginEvent().AddListener(begin);
    viewer.GetCaptureEndEvent().AddListener(end);

    viewer.SetVertical(false);
    EXPECT_TRUE(log.empty());
    viewer.SetVertical(true);
    EXPECT_EQ((std::vector<std::string>{"config", "changed"}), log);
    log.clear();

    viewer.GetXConfig().SetZoom(2.0f);
    EXPECT_EQ(1, std::count(log.begin(), log.end(), "zoom"));
    EXPECT_EQ(1, std::count(log.begin(), log.end(), "config"));
    EXPECT_EQ("changed", log.back());
    log.clear();

    Set([](float) { return 0.5f; });
    curve.BeginCapture();
    EXPECT_TRUE(viewer.IsCaptured());
    curve.EndCapture();
    EXPECT_EQ((std::vector<std::string>{"changed", "begin", "end"}), log);

    viewer.GetChangedEvent().RemoveListener(&changed);
    viewer.GetConfigChangedEvent().RemoveListener(&config);
    viewer.GetZoomChangedEvent().RemoveListener(&zoom);
    viewer.GetCaptureBeginEvent().RemoveListener(&begin);
    viewer.GetCaptureEndEvent().RemoveListener(&end);
}

TEST_F(CurveViewerTest, EvaluatesThroughTheAxesAndFollowsARebinding)
{
    Objects::CCaptureCurve other;
    CCurveViewer viewer(curve);
    EXPECT_FLOAT_EQ(0.25f, viewer.EvaluateAt(0.25f, false));
    Set([](float x) { return x / 50.0f - 0.5f; });
    EXPECT_FLOAT_EQ(1.5f, viewer.EvaluateAt(1.0f, false));
    EXPECT_FLOAT_EQ(1.0f, viewer.EvaluateAt(1.0f, true));
    EXPECT_FLOAT_EQ(-0.5f, viewer.EvaluateAt(0.0f, false));
    EXPECT_FLOAT_EQ(0.0f, viewer.EvaluateAt(0.0f, true));

    // Another curve with other ranges: the zoom stays, the ranges are the new ones.
    viewer.GetXConfig().SetZoom(2.0f);
    other.GetCurveInfo().SetXInfo(CParamInfo(Objects::eParamTypeFloat, 0.0f, 10.0f, 0.0f));
    other.GetCurveInfo().SetYInfo(CParamInfo(Objects::eParamTypeFloat, 0.0f, 20.0f, 0.0f));
    CFunction identity([](float x) { return x; });
    other.SetValue(identity);
    CEventCount changed(viewer.GetChangedEvent());
    viewer.Connect(other);
    EXPECT_LE(1, changed.count);
    EXPECT_FLOAT_EQ(2.0f, viewer.GetXConfig().GetZoom());
    const float x = viewer.GetXConfig().PositionToValue(0.5f);
    EXPECT_FLOAT_EQ(x / 20.0f, viewer.EvaluateAt(0.5f, false));
    // The old curve is no longer heard.
    const int before = changed.count;
    Set([](float) { return 0.0f; });
    EXPECT_EQ(before, changed.count);

    viewer.ResetConfigs();
    EXPECT_EQ(-1, viewer.GetXConfig().GetPositionsCount());
}

class CurveGraphTest : public CurveFixture
{
protected:
    CurveGraphTest() : viewer(curve), graphics(viewer) {}

    CRecordingSurface Draw(int width, int height)
    {
        graphics.SetSize(Core::C2DSize(width, height));
        CRecordingSurface surface;
        graphics.Draw(surface, nullptr);
        return surface;
    }

    CCurveViewer viewer;
    CCurveGraphics graphics;
};

TEST_F(CurveGraphTest, SamplesOnePointPerVisiblePositionOrPerPixelStep)
{
    // Two visible positions on 101 pixels: x = 0 and x = 100, one segment.
    viewer.GetXConfig().SetPositionsCount(2);
    CRecordingSurface two = Draw(101, 51);
    ASSERT_EQ(1u, two.Of("polyline").size());
    const auto line = two.Of("polyline")[0].points;
    ASSERT_EQ(2u, line.size());
    EXPECT_EQ(0.0f, line[0].x);
    EXPECT_EQ(50.0f, line[0].y);
    EXPECT_EQ(100.0f, line[1].x);
    EXPECT_EQ(0.0f, line[1].y);
    EXPECT_TRUE(two.transparent);

    // Continuous, rate 0.5: 51 samples 2 pixels apart, the last on x = 100 and nothing added.
    viewer.GetXConfig().ResetPositionsCount();
    graphics.SetSampleRate(0.5f);
    CRecordingSurface half = Draw(101, 51);
    ASSERT_EQ(1u, half.Of("polyline").size());
    EXPECT_EQ(51u, half.Of("polyline")[0].points.size());
    EXPECT_EQ(100.0f, half.Of("polyline")[0].points.back().x);
    EXPECT_TRUE(half.Of("line").empty());

    // Rate 0.3: 30 samples, the last at 96.7, and a closing segment to the far edge.
    graphics.SetSampleRate(0.3f);
    CRecordingSurface third = Draw(101, 51);
    ASSERT_EQ(2u, third.Of("polyline").size());
    EXPECT_EQ(30u, third.Of("polyline")[0].points.size());
    EXPECT_EQ(97.0f, third.Of("polyline")[0].points.back().x);
    const auto closing = third.Of("polyline")[1].points;
    EXPECT_EQ(100.0f, closing[1].x);
    EXPECT_EQ(0.0f, closing[1].y);

    // Anti-aliased: float coordinates at the unrounded samples.
    graphics.SetAntiAlias(true);
    CRecordingSurface smooth = Draw(101, 51);
    EXPECT_FALSE(smooth.Of("polyline")[0].whole);
    EXPECT_NEAR(29 * (1.0f / 0.3f), smooth.Of("polyline")[0].points.back().x, 1e-3);

    // Vertical: sampled along the height, values across.
    graphics.SetAntiAlias(false);
    graphics.SetSampleRate(1.0f);
    viewer.SetVertical(true);
    CRecordingSurface upright = Draw(51, 101);
    ASSERT_EQ(1u, upright.Of("polyline").size());
    EXPECT_EQ(101u, upright.Of("polyline")[0].points.size());
    EXPECT_EQ(50.0f, upright.Of("polyline")[0].points.back().x);
    EXPECT_EQ(100.0f, upright.Of("polyline")[0].points.back().y);
}

// Once opened on a load's account, a curve draws at most a few samples per pixel along it,
// whatever its sample rate or positions ask, and each size it takes is charged to the account;
// a size the account cannot give keeps the samples it had, and leaves the account as it was.
TEST_F(CurveGraphTest, AnAllowanceHoldsTheSamplesAndChargesEverySizeToTheAccount)
{
    using Core::CLoadAccount;
    auto account = std::make_shared<CLoadAccount>();
    account->SetLimit(CLoadAccount::eDrawSamples, 1000);
    graphics.GetAllowance().Open(account, CLoadAccount::eDrawSamples, 1);
    graphics.SetSize(Core::C2DSize(101, 51));
    ASSERT_TRUE(graphics.ChargeAllowance(true));
    EXPECT_EQ(404u, graphics.GetAllowance().GetSamples());
    EXPECT_EQ(404u, account->GetUsed(CLoadAccount::eDrawSamples));

    // 1M samples asked: 404 drawn over the whole length.
    graphics.SetSampleRate(10000.0f);
    CRecordingSurface held = Draw(101, 51);
    ASSERT_EQ(1u, held.Of("polyline").size());
    EXPECT_EQ(404u, held.Of("polyline")[0].points.size());
    EXPECT_NEAR(100.0f, held.Of("polyline")[0].points.back().x, 1.0f);
    graphics.SetGraphStyle(CCurveGraphics::eBars);
    EXPECT_EQ(404u, Draw(101, 51).Of("line").size() + Draw(101, 51).Of("point").size());
    graphics.SetGraphStyle(CCurveGraphics::eCurve);
    // As many positions: spread over the whole length.
    graphics.SetSampleRate(1.0f);
    viewer.GetXConfig().SetPositionsCount(1000000);
    CRecordingSurface positions = Draw(101, 51);
    ASSERT_LE(1u, positions.Of("polyline").size());
    EXPECT_EQ(404u, positions.Of("polyline")[0].points.size());
    EXPECT_NEAR(100.0f, positions.Of("polyline")[0].points.back().x, 1.0f);
    viewer.GetXConfig().ResetPositionsCount();

    // Narrower: given back. A heavier sample (a longer formula): fewer allowed per pixel.
    graphics.SetSize(Core::C2DSize(51, 51));
    EXPECT_EQ(204u, account->GetUsed(CLoadAccount::eDrawSamples));
    CCurveGraphics heavy(viewer);
    heavy.GetAllowance().Open(account, CLoadAccount::eDrawSamples, CDrawAllowance::WeightOfFormula(96));
    heavy.SetSize(Core::C2DSize(100, 10));
    ASSERT_TRUE(heavy.ChargeAllowance(true));
    EXPECT_EQ(100u, heavy.GetAllowance().GetSamples());
    EXPECT_EQ(604u, account->GetUsed(CLoadAccount::eDrawSamples));
    // Wider than the account still allows, after the load: held as it was, the account not spent.
    graphics.SetSize(Core::C2DSize(201, 51));
    EXPECT_EQ(204u, graphics.GetAllowance().GetSamples());
    EXPECT_EQ(604u, account->GetUsed(CLoadAccount::eDrawSamples));
    EXPECT_FALSE(account->IsSpent());
    // One past the account while the skin loads spends it; one asking more than the whole
    // account is held to it first.
    CCurveGraphics past(viewer);
    past.GetAllowance().Open(account, CLoadAccount::eDrawSamples, 1);
    past.SetSize(Core::C2DSize(100000, 10));
    EXPECT_FALSE(past.ChargeAllowance(true));
    EXPECT_TRUE(account->IsSpent());
}

TEST_F(CurveGraphTest, DegenerateSizesRatesAndValuesDrawNothingWrong)
{
    EXPECT_TRUE(Draw(0, 50).calls.empty());
    EXPECT_TRUE(Draw(50, 0).calls.empty());
    EXPECT_TRUE(Draw(-3, -3).calls.empty());
    graphics.SetSampleRate(0.0f);
    EXPECT_TRUE(Draw(101, 51).calls.empty());
    graphics.SetSampleRate(-2.0f);
    EXPECT_TRUE(Draw(101, 51).calls.empty());
    graphics.SetSampleRate(std::numeric_limits<float>::infinity());
    EXPECT_TRUE(Draw(101, 51).calls.empty());
    graphics.SetSampleRate(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(std::numeric_limits<float>::infinity(), graphics.GetSampleRate());
    graphics.SetSampleRate(1.0f);
    viewer.GetXConfig().SetPositionsCount(1);
    EXPECT_TRUE(Draw(101, 51).calls.empty());
    viewer.GetXConfig().ResetPositionsCount();

    // Values that are not finite break the line; huge ones stay drawable whole pixels.
    Set([](float x) {
        if (x > 40.0f && x < 60.0f)
            return std::numeric_limits<float>::quiet_NaN();
        if (x >= 90.0f)
            return x > 95.0f ? std::numeric_limits<float>::infinity() : 1e30f;
        return 0.5f;
    });
    for (bool smooth : {false, true})
        for (int style : {CCurveGraphics::eCurve, CCurveGraphics::eBars})
        {
            SCOPED_TRACE(std::to_string(smooth) + " " + std::to_string(style));
            graphics.SetAntiAlias(smooth);
            graphics.SetGraphStyle(style);
            CRecordingSurface surface = Draw(101, 51);
            for (const auto& call : surface.calls)
                for (const auto& p : call.points)
                {
                    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
                    EXPECT_LE(std::fabs(p.y), 1e8f);
                    // Nothing where the values are not numbers or infinite.
                    EXPECT_FALSE(p.x > 40.5f && p.x < 59.5f) << p.x;
                    EXPECT_LE(p.x, 95.5f);
                }
            if (style == CCurveGraphics::eCurve)
            {
                EXPECT_LE(2u, surface.Of("polyline").size());
            }
            EXPECT_FALSE(graphics.HitTest(Core::C2DPoint(50, 25)));
        }
    // The identity-free curve of an empty capture object draws too.
    Objects::CCaptureCurve empty;
    CCurveViewer emptyViewer(empty);
    CCurveGraphics emptyGraphics(emptyViewer);
    emptyGraphics.SetSize(Core::C2DSize(10, 10));
    CRecordingSurface surface;
    emptyGraphics.Draw(surface, nullptr);
}

TEST_F(CurveGraphTest, BarsGrowFromTheDefaultAndHitTestsFollowTheShape)
{
    curve.GetCurveInfo().SetYInfo(CParamInfo(Objects::eParamTypeFloat, 0.0f, 1.0f, 0.5f, "y"));
    graphics.SetGraphStyle(CCurveGraphics::eBars);
    CRecordingSurface surface = Draw(101, 51);
    // One call per column; the columns whose value rounds to the default are points.
    EXPECT_EQ(99u, surface.Of("line").size());
    ASSERT_EQ(2u, surface.Of("point").size());
    EXPECT_EQ(49.0f, surface.Of("point")[0].points[0].x);
    EXPECT_EQ(50.0f, surface.Of("point")[1].points[0].x);
    const auto lines = surface.Of("line");
    EXPECT_EQ(25.0f, lines[0].points[0].y);  // base
    EXPECT_EQ(50.0f, lines[0].points[1].y);  // value 0 at the bottom

    // Bars: between base and value; above the base for high values, below for low ones.
    EXPECT_TRUE(graphics.HitTest(Core::C2DPoint(100, 10)));
    EXPECT_FALSE(graphics.HitTest(Core::C2DPoint(100, 40)));
    EXPECT_TRUE(graphics.HitTest(Core::C2DPoint(0, 40)));
    EXPECT_FALSE(graphics.HitTest(Core::C2DPoint(0, 10)));
    // Curve: two pixels either way of the line.
    graphics.SetGraphStyle(CCurveGraphics::eCurve);
    EXPECT_TRUE(graphics.HitTest(Core::C2DPoint(50, 24)));
    EXPECT_TRUE(graphics.HitTest(Core::C2DPoint(50, 26)));
    EXPECT_FALSE(graphics.HitTest(Core::C2DPoint(50, 28)));
}

TEST_F(CurveGraphTest, SettersRedrawOnlyOnAChangeAndExtraPixelsFollowTheZoom)
{
    graphics.SetSize(Core::C2DSize(200, 100));
    GraphicsTest::CRedrawRecorder redraws(graphics);
    graphics.SetColor(Graphics::CColor(0, 0, 0));
    graphics.SetPenStyle(0);
    graphics.SetSampleRate(1.0f);
    graphics.SetAntiAlias(false);
    EXPECT_TRUE(redraws.rectangles.empty());
    graphics.SetColor(Graphics::CColor(1, 2, 3));
    ASSERT_EQ(1u, redraws.rectangles.size());
    EXPECT_EQ(Core::C2DRectangle(0, 0, 200, 100), redraws.rectangles[0]);
    Set([](float) { return 0.3f; });
    EXPECT_EQ(2u, redraws.rectangles.size());

    CEventCount extra(graphics.GetExtraPixelsChangedEvent());
    viewer.GetXConfig().SetZoom(4.0f);
    EXPECT_EQ(1, extra.count);
    EXPECT_FLOAT_EQ(600.0f, graphics.GetXExtraPixels());
    EXPECT_FLOAT_EQ(0.0f, graphics.GetYExtraPixels());
    graphics.SetSize(Core::C2DSize(100, 100));
    EXPECT_EQ(2, extra.count);
}

TEST_F(CurveGraphTest, TheWidgetDrawsItsCurveAndIgnoresTheMouse)
{
    GUIWidgets::CGUICurveViewer widget(curve);
    EXPECT_FALSE(widget.IsMouseSensitive());
    EXPECT_EQ(&widget.GetCurveGraphics(), widget.GetGraphics());
    widget.SetSize(Core::C2DSize(11, 11));
    CRecordingSurface surface;
    widget.GetGraphics()->Draw(surface, nullptr);
    EXPECT_EQ(1u, surface.Of("polyline").size());
}

// --- Grid ---

class GridTest : public ::testing::Test
{
protected:
    GridTest()
        : xInfo(Objects::eParamTypeInteger, 0.0f, 10.0f, 0.0f), yInfo(Objects::eParamTypeInteger, 0.0f, 10.0f, 0.0f),
          xConfig(&xInfo), yConfig(&yInfo), grid(xConfig, yConfig)
    {
        grid.SetSubdivColor(Graphics::CColor(1, 1, 1));
        grid.SetColor(Graphics::CColor(2, 2, 2));
        grid.SetOriginColor(Graphics::CColor(3, 3, 3));
    }

    // The x of every vertical line (or y of every horizontal one) drawn with a pen colour.
    static std::vector<int> Lines(const CRecordingSurface& surface, int pen, bool vertical)
    {
        std::vector<int> at;
        for (const auto& call : surface.Of("line"))
        {
            const bool isVertical = call.points[0].x == call.points[1].x;
            if (call.color.red == pen && isVertical == vertical)
                at.push_back(int(vertical ? call.points[0].x : call.points[0].y));
        }
        std::sort(at.begin(), at.end());
        return at;
    }
    CRecordingSurface Draw(int width, int height)
    {
        grid.SetSize(Core::C2DSize(width, height));
        CRecordingSurface surface;
        grid.Draw(surface, nullptr);
        EXPECT_EQ(0, surface.saves);
        return surface;
    }

    CParamInfo xInfo;
    CParamInfo yInfo;
    Controls::CParamViewerConfig xConfig;
    Controls::CParamViewerConfig yConfig;
    CGridGraphics grid;
};

TEST_F(GridTest, MainLinesSubdivisionsAndOriginFromTheDefault)
{
    grid.SetXSubdivCount(1);
    grid.SetYGridEnabled(false);
    CRecordingSurface surface = Draw(101, 20);
    EXPECT_EQ((std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}), Lines(surface, 2, true));
    EXPECT_EQ((std::vector<int>{5, 15, 25, 35, 45, 55, 65, 75, 85, 95}), Lines(surface, 1, true));
    EXPECT_EQ((std::vector<int>{0}), Lines(surface, 3, true));
    // The origin line comes last, over the rest.
    EXPECT_EQ(3, surface.Of("line").back().color.red);
    EXPECT_TRUE(Lines(surface, 2, false).empty());

    // The default in the middle: lines both ways from it.
    xInfo.SetDefault(5.0f);
    surface = Draw(101, 20);
    EXPECT_EQ((std::vector<int>{0, 10, 20, 30, 40, 60, 70, 80, 90, 100}), Lines(surface, 2, true));
    EXPECT_EQ((std::vector<int>{50}), Lines(surface, 3, true));
    EXPECT_EQ((std::vector<int>{5, 15, 25, 35, 45, 55, 65, 75, 85, 95}), Lines(surface, 1, true));
}

// A zoom that is not a whole factor leaves a fraction of a step at the edges; the lines, and the
// labels of a ruler on the same axis, still fall on the parameter's own positions: 0, 1, 2 ...
// every 15 pixels at a zoom of 1.5.
TEST_F(GridTest, AFractionalZoomKeepsLinesAndLabelsOnThePositions)
{
    xConfig.SetZoom(1.5f);
    grid.SetYGridEnabled(false);
    CRecordingSurface surface = Draw(101, 20);
    EXPECT_EQ((std::vector<int>{15, 30, 45, 60, 75, 90}), Lines(surface, 2, true));
    EXPECT_EQ((std::vector<int>{0}), Lines(surface, 3, true));

    GUIWidgets::CGUIRulerGraphics ruler(xConfig);
    ruler.GetLabelText().GetFormatter().SetContent("{value}");
    ruler.GetLabelText().GetFormatter().SetValueFormat("%.0f");
    ruler.SetTextAlign(false);
    ruler.SetSize(Core::C2DSize(101, 20));
    CRecordingSurface labels;
    ruler.Draw(labels, nullptr);
    std::vector<std::pair<int, std::string>> drawn;
    for (const auto& call : labels.Of("text"))
        drawn.emplace_back(int(call.points[0].x), call.text);
    std::sort(drawn.begin(), drawn.end());
    ASSERT_EQ(8u, drawn.size());
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(std::make_pair(15 * k, std::to_string(k)), drawn[size_t(k)]);
}

TEST_F(GridTest, HorizontalLinesCountFromTheBottomAndOddCasesDrawLittle)
{
    grid.SetXGridEnabled(false);
    CRecordingSurface surface = Draw(20, 101);
    EXPECT_EQ((std::vector<int>{100}), Lines(surface, 3, false));
    EXPECT_EQ((std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}), Lines(surface, 2, false));
    EXPECT_TRUE(Lines(surface, 2, true).empty());

    // A continuous x axis gives a line at every column.
    grid.SetXGridEnabled(true);
    CParamInfo real(Objects::eParamTypeFloat, 0.0f, 1.0f, 0.0f);
    Controls::CParamViewerConfig continuous(&real);
    CGridGraphics dense(continuous, yConfig);
    dense.SetYGridEnabled(false);
    dense.SetSize(Core::C2DSize(30, 10));
    CRecordingSurface lines;
    dense.Draw(lines, nullptr);
    std::set<int> columns;
    for (const auto& call : lines.Of("line"))
        columns.insert(int(call.points[0].x));
    EXPECT_EQ(30u, columns.size());
    EXPECT_EQ(29, *columns.rbegin());

    // One visible position: only the vertical origin line; nothing when both are off.
    xConfig.SetPositionsCount(1);
    yConfig.SetPositionsCount(1);
    surface = Draw(50, 50);
    EXPECT_EQ(1u, surface.Of("line").size());
    grid.SetXGridEnabled(false);
    grid.SetYGridEnabled(false);
    EXPECT_TRUE(Draw(50, 50).Of("line").empty());
    EXPECT_TRUE(Draw(0, 50).calls.empty());

    // A default far outside the range ends its walk instead of looping.
    xConfig.SetPositionsCount(11);
    grid.SetXGridEnabled(true);
    xInfo.SetMax(1e-30f);
    xInfo.SetDefault(1e30f);
    Draw(50, 50);
}

TEST_F(GridTest, SubdivisionCountsBeyondThePixelsDrawTheSamePixelsInBoundedTime)
{
    // Every count from the drawer's width up draws every pixel between the main lines, and the
    // largest a skin can write neither overflows the spacing nor loops for billions of lines.
    auto subdivisions = [&](int count) {
        grid.SetXSubdivCount(count);
        grid.SetYSubdivCount(count);
        CRecordingSurface surface = Draw(101, 101);
        EXPECT_LT(surface.Of("line").size(), 100000u) << count;
        std::vector<int> x = Lines(surface, 1, true);
        std::vector<int> y = Lines(surface, 1, false);
        x.erase(std::unique(x.begin(), x.end()), x.end());
        y.erase(std::unique(y.begin(), y.end()), y.end());
        return std::make_pair(x, y);
    };
    const auto dense = subdivisions(100);
    EXPECT_EQ(101u, dense.first.size());
    for (int count : {101, 5000, 2147483647})
        EXPECT_EQ(dense, subdivisions(count)) << count;
}

}  // namespace
