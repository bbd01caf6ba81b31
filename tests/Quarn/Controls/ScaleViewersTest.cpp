/*
 * Tests the viewer widgets that draw parameter scales, curves and surfaces. The widgets are a
 * curve viewer, a grid and a ruler on an equalizer's published response, a ruler's label
 * placement, a colour scale strip and a surface colour map's sampling. Most tests draw into a
 * recording surface and check the calls it logged by kind: polyline points, lines, texts, and the
 * source and destination rectangles of bitmaps. Expected values come from closed forms, pixel
 * arithmetic or stored snapshots. A counting binary function shows how many samples the colour map
 * evaluates under each sample rate, position count or load allowance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Plugins/Trilune/Trilune.h"
#include "Quarn/Audio/DSP/ParamsValues.h"
#include "Quarn/Controls/ColorScaleGraphics.h"
#include "Quarn/Controls/CurveGraphics.h"
#include "Quarn/Controls/GridGraphics.h"
#include "Quarn/Controls/RulerGraphics.h"
#include "Quarn/Controls/SurfaceColorMap.h"
#include "Quarn/Controls/ViewerTestSupport.h"
#include "Quarn/DataModel/CaptureCurve.h"
#include "Quarn/DataModel/CaptureSurface.h"
#include "Quarn/Graphics/BitmapSurface.h"
#include "Quarn/Graphics/GraphicsTestUtilities.h"
#include "Quarn/Graphics/RGBPixelAccess.h"

namespace {

using namespace Quarn;
using namespace Quarn::DataModel;
using namespace Quarn::DataModel::GUIWidgets;
using Objects::CParamInfo;
using PluginsFilters::CTrilune;
using ViewerTest::CRecordingSurface;

const double kPi = 3.14159265358979323846;
// The same rate initializes the equalizer and prewarps the closed form, so both describe the same
// digital filters.
const double kRate = 44100.0;

// The equalizer with a 100 Hz low cut and a +6 dB peak at 1 kHz, its total response in dB
// published as a curve.
class EqualizerResponseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        eq.Initialize(kRate, true);
        Audio::DSP::CParamsValues values(CTrilune::eParamCount);
        // Every parameter starts at its published default, and only the low cut and the second
        // band are then changed.
        for (int i = 0; i < CTrilune::eParamCount; ++i)
            values.SetValue(i, eq.GetInputParamInfos().Get(i).GetDefault());
        values.SetValue(CTrilune::eLowActive, 1.0f);
        values.SetValue(CTrilune::eLowCut, 1.0f);
        values.SetValue(CTrilune::eLowFreq, 100.0f);
        // The second band's four values follow band 1's four. It is switched on and given 1000, 1
        // and 6, the last being the +6 dB peak at 1 kHz that ExpecteddB models.
        const int band2 = CTrilune::eBand1Active + 4;
        values.SetValue(band2, 1.0f);
        values.SetValue(band2 + 1, 1000.0f);
        values.SetValue(band2 + 2, 1.0f);
        values.SetValue(band2 + 3, 6.0f);
        eq.SetInputParamValues(values);
        // Outputs are computed before the curve is wrapped. The curve's info is copied from the
        // published output info, so the axes carry the equalizer's own ranges.
        eq.UpdateOutputs();
        curve = std::make_unique<Objects::CConstCaptureCurve>(
            &eq.GetOutputCurveValues().GetValue(CTrilune::eResponseGaindB), false);
        curve->GetCurveInfo().CopyFrom(eq.GetOutputCurveInfos().Get(CTrilune::eResponseGaindB));
    }

    // The response of the two sections in closed form: a bilinear Butterworth high pass and the
    // cookbook peak.
    static double ExpecteddB(double f)
    {
        const double t = std::tan(kPi * f / kRate), t0 = std::tan(kPi * 100.0 / kRate);
        // Power response of a second-order Butterworth high pass in dB. At 100 Hz t equals t0,
        // giving 10 log10(1/2), about -3 dB.
        const double highPass = 10.0 * std::log10(std::pow(t, 4) / (std::pow(t, 4) + std::pow(t0, 4)));
        const double omega = t / std::tan(kPi * 1000.0 / kRate);
        // At 1 kHz omega is 1, so real is 0 and the peak term reduces to 10 log10(a^4) = 40 * 6 /
        // 40 = +6 dB.
        const double a = std::pow(10.0, 6.0 / 40.0), real = 1.0 - omega * omega;
        const double peak = 10.0 * std::log10((real * real + std::pow(omega * a, 2)) / (real * real + std::pow(omega / a, 2)));
        return highPass + peak;
    }

    CTrilune eq;
    std::unique_ptr<Objects::CConstCaptureCurve> curve;
};

TEST_F(EqualizerResponseTest, TheGraphDrawsThePublishedResponseOnALogFrequencyAxis)
{
    CGUICurveViewer widget(*curve);
    Controls::CCurveViewer& viewer = widget.GetViewer();
    viewer.GetXConfig().SetLogScale(true);
    widget.SetSize(Core::C2DSize(300, 150));
    CRecordingSurface surface;
    widget.GetGraphics()->Draw(surface, nullptr);
    ASSERT_EQ(1u, surface.Of("polyline").size());
    const auto points = surface.Of("polyline")[0].points;
    // A 300-pixel-wide viewer draws one point per column.
    ASSERT_EQ(300u, points.size());

    const CParamInfo x(curve->GetInfo().GetXInfo()), y(curve->GetInfo().GetYInfo());
    ASSERT_LT(0.0f, x.GetMin());
    // Columns and rows run from 0 to size - 1, so the last column is 299 and the last row is 149.
    const double W = 299.0, H = 149.0;
    for (int column = 0; column < 300; column += 13)
    {
        SCOPED_TRACE(column);
        // Log mapping of the column to a frequency: column 0 is the minimum and column 299 the
        // maximum.
        const double f = x.GetMin() * std::pow(double(x.GetMax()) / x.GetMin(), column / W);
        const double v = (ExpecteddB(f) - y.GetMin()) / (double(y.GetMax()) - y.GetMin());
        EXPECT_EQ(column, int(points[column].x));
        // The y axis is flipped and rounded to the nearest row, so v = 0 maps to row 149 and v = 1
        // to row 0, with one pixel of tolerance.
        EXPECT_NEAR(H - std::floor(v * H + 0.5), points[column].y, 1.0);
    }
}

TEST_F(EqualizerResponseTest, GridAndRulerMarkTheDecadesOfTheLogScale)
{
    // One main line and label per decade of 20 Hz .. 20 kHz.
    CGUICurveGridViewer grid(*curve);
    grid.GetViewer().GetXConfig().SetLogScale(true);
    grid.GetViewer().GetXConfig().SetPositionsCount(4);
    grid.GetViewer().GetYConfig().SetPositionsCount(5);
    // A grid colour with red 1 lets its vertical lines be picked out from the other recorded
    // lines.
    grid.GetGridGraphics().SetColor(Graphics::CColor(1, 1, 1));
    grid.SetSize(Core::C2DSize(300, 150));
    CRecordingSurface lines;
    grid.GetGraphics()->Draw(lines, nullptr);
    std::vector<int> vertical;
    for (const auto& call : lines.Of("line"))
        if (call.points[0].x == call.points[1].x && call.color.red == 1)
            vertical.push_back(int(call.points[0].x));
    std::sort(vertical.begin(), vertical.end());
    // Four positions on a log axis place the lines at thirds of 299 pixels: 99.67, 199.33 and 299,
    // recorded at 100, 199 and 299.
    EXPECT_EQ((std::vector<int>{100, 199, 299}), vertical);

    CGUIRuler ruler(curve->GetInfo().GetXInfo());
    ruler.GetConfig().SetLogScale(true);
    ruler.GetConfig().SetPositionsCount(4);
    ruler.GetRulerGraphics().GetLabelText().GetFormatter().SetContent("{value}");
    ruler.GetRulerGraphics().GetLabelText().GetFormatter().SetValueFormat("%.0f");
    ruler.SetSize(Core::C2DSize(300, 20));
    CRecordingSurface labels;
    ruler.GetGraphics()->Draw(labels, nullptr);
    std::vector<std::string> texts;
    for (const auto& call : labels.Of("text"))
        texts.push_back(call.text);
    // The values at the positions 0, 1/3, 2/3 and 1 of the log scale, from the default (the minimum).
    const CParamInfo x(curve->GetInfo().GetXInfo());
    std::vector<std::string> expected;
    for (int k = 0; k < 4; ++k)
    {
        char text[32];
        // The expected label text is the minimum times (max / min)^(k / 3), printed with the same
        // %.0f the ruler uses.
        std::snprintf(text, sizeof text, "%.0f", x.GetMin() * std::pow(double(x.GetMax()) / x.GetMin(), k / 3.0));
        expected.push_back(text);
    }
    EXPECT_EQ(expected, texts);

    // Together, drawn for a person to look at: grid, curve and ruler.
    Graphics::CDIBBitmap bitmap(Core::C2DSize(300, 170), 32);
    std::unique_ptr<Graphics::IDrawSurface> canvas(Graphics::CreateBitmapSurface(bitmap));
    canvas->SetBrushColor(Graphics::CColor(250, 250, 245));
    canvas->FillRectangle(Core::C2DRectangle(0, 0, 300, 170));
    grid.GetGridGraphics().SetColor(Graphics::CColor(200, 200, 200));
    grid.GetGridGraphics().SetOriginColor(Graphics::CColor(120, 120, 120));
    grid.GetGraphics()->Draw(*canvas, nullptr);
    CGUICurveViewer graph(*curve);
    graph.GetViewer().GetXConfig().SetLogScale(true);
    graph.GetCurveGraphics().SetColor(Graphics::CColor(20, 60, 200));
    graph.GetCurveGraphics().SetAntiAlias(true);
    graph.SetSize(Core::C2DSize(300, 150));
    graph.GetGraphics()->Draw(*canvas, nullptr);
    ruler.GetRulerGraphics().SetMargin(12);
    canvas->Translate(Core::C2DPoint(0, 150));
    ruler.GetGraphics()->Draw(*canvas, nullptr);
    canvas.reset();
    EXPECT_TRUE(GraphicsTest::MatchesSnapshot(bitmap, "equalizer-response", "Quarn/Controls/snapshots"));
}

// An integer scale 0 .. 10 on 105 pixels with a margin of 2, in the ruler's own font, whose
// labels are taller than the 10 pixels between two positions: every position still has its
// label, in the order of the scale from the default, at its own place.
TEST(RulerTest, LabelsFromTheDefaultAtTheirPositions)
{
    const CParamInfo info(Objects::eParamTypeInteger, 0.0f, 10.0f, 0.0f, "Steps", "");
    CGUIRuler ruler(info);
    CGUIRulerGraphics& graphics = ruler.GetRulerGraphics();
    graphics.SetMargin(2);
    graphics.SetTextAlign(false);
    graphics.GetLabelText().GetFormatter().SetContent("{value}");
    graphics.GetLabelText().GetFormatter().SetValueFormat("%.0f");
    const std::vector<std::string> values{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    auto labels = [&ruler]() {
        CRecordingSurface surface;
        ruler.GetGraphics()->Draw(surface, nullptr);
        return surface.Of("text");
    };
    auto texts = [](const std::vector<ViewerTest::CCall>& calls) {
        std::vector<std::string> found;
        for (const auto& call : calls)
            found.push_back(call.text);
        return found;
    };

    // With a margin of 2 on 105 pixels, the 10 steps span 2 to 102, so position k falls at 2 +
    // 10k.
    ruler.SetSize(Core::C2DSize(105, 20));
    const std::vector<ViewerTest::CCall> along = labels();
    EXPECT_EQ(values, texts(along));
    std::vector<int> lefts;
    for (const auto& call : along)
        lefts.push_back(int(call.points[0].x));
    EXPECT_EQ((std::vector<int>{2, 12, 22, 32, 42, 52, 62, 72, 82, 92, 102}), lefts);

    // Centred: each label on its position, by its own width ("10" is wider than "9").
    graphics.SetTextAlign(true);
    const std::vector<ViewerTest::CCall> centred = labels();
    EXPECT_EQ(values, texts(centred));
    for (size_t k = 0; k < centred.size(); ++k)
        EXPECT_EQ(int(2 + 10 * k - centred[k].destination.size.width / 2), int(centred[k].points[0].x)) << k;
    // Labels 9 and 10 are indexed only when every label was drawn.
    if (centred.size() == values.size())
    {
        EXPECT_LT(centred[9].destination.size.width, centred[10].destination.size.width);
    }

    // Vertical: value 0 at the bottom, each label ending at the right edge.
    graphics.SetTextAlign(false);
    // Vertical on a height of 105: label k's top is at 103 - 10k, so value 0 is lowest. Each
    // label's right side must end at 39, the last column of a 40-pixel width.
    graphics.SetVertical(1);
    ruler.SetSize(Core::C2DSize(40, 105));
    const std::vector<ViewerTest::CCall> upright = labels();
    EXPECT_EQ(values, texts(upright));
    ASSERT_FALSE(upright.empty());
    // Each label is taller than the 10 pixels between positions, yet all eleven must still be
    // drawn.
    EXPECT_LT(10, upright[0].destination.size.height);
    std::vector<int> tops;
    for (const auto& call : upright)
    {
        tops.push_back(int(call.points[0].y));
        EXPECT_EQ(39, int(call.points[0].x) + call.destination.size.width) << call.text;
    }
    EXPECT_EQ((std::vector<int>{103, 93, 83, 73, 63, 53, 43, 33, 23, 13, 3}), tops);

    // The same colour does not redraw, a font always does.
    GraphicsTest::CRedrawRecorder redraws(graphics);
    graphics.SetColor(graphics.GetTextDrawer().GetTextColor());
    EXPECT_TRUE(redraws.rectangles.empty());
    graphics.SetFont(*graphics.GetTextDrawer().GetFont());
    EXPECT_EQ(1u, redraws.rectangles.size());
}

TEST(RulerTest, MarginsOfAnySizePlaceTheLabelsWithoutOverflow)
{
    const CParamInfo info(Objects::eParamTypeInteger, 0.0f, 10.0f, 0.0f, "Steps", "");
    CGUIRuler ruler(info);
    CGUIRulerGraphics& graphics = ruler.GetRulerGraphics();
    ruler.SetSize(Core::C2DSize(105, 105));
    // Margins at both ends of int's range, where any sum or doubling of the margin would overflow
    // int. In both orientations at least one label must still be drawn.
    for (int vertical : {0, 1})
        for (int margin : {2147483647, 1500000000, -1500000000, -2147483647 - 1})
        {
            graphics.SetVertical(vertical);
            graphics.SetMargin(margin);
            CRecordingSurface surface;
            ruler.GetGraphics()->Draw(surface, nullptr);
            EXPECT_FALSE(surface.Of("text").empty()) << vertical << " " << margin;
        }
}

TEST(ColorScaleTest, OneColourPerVisiblePositionStretchedOverTheStrip)
{
    const CParamInfo info(Objects::eParamTypeInteger, 0.0f, 2.0f, 0.0f);
    CGUIColorScaleViewer scale(info);
    scale.SetSize(Core::C2DSize(100, 10));
    CRecordingSurface surface;
    scale.GetGraphics()->Draw(surface, nullptr);
    ASSERT_EQ(1u, surface.Of("bitmap").size());
    // Integer 0..2 has three positions, so a 3 x 1 bitmap of one colour each is stretched over the
    // 100 x 10 strip.
    EXPECT_EQ(Core::C2DRectangle(0, 0, 3, 1), surface.Of("bitmap")[0].source);
    EXPECT_EQ(Core::C2DRectangle(0, 0, 100, 10), surface.Of("bitmap")[0].destination);
    std::unique_ptr<Graphics::IRGBPixelAccess> pixels(const_cast<Graphics::IBitmap*>(surface.bitmap)->GetPixelAccess());
    EXPECT_EQ(Graphics::CColor(0, 0, 0), pixels->GetPixel(Core::C2DPoint(0, 0)));
    EXPECT_EQ(Graphics::CColor(255, 255, 255), pixels->GetPixel(Core::C2DPoint(2, 0)));
    const Graphics::CColor middle = pixels->GetPixel(Core::C2DPoint(1, 0));
    // The middle position lies halfway from black to white, so its red is expected within 2 of
    // 128.
    EXPECT_NEAR(128, middle.red, 2);

    // Vertical: the high colour at the top.
    scale.GetColorScaleGraphics().SetVertical(1);
    scale.GetColorScaleGraphics().SetHighColor(Graphics::CColor(255, 0, 0));
    CRecordingSurface upright;
    scale.GetGraphics()->Draw(upright, nullptr);
    std::unique_ptr<Graphics::IRGBPixelAccess> column(const_cast<Graphics::IBitmap*>(upright.bitmap)->GetPixelAccess());
    EXPECT_EQ(Graphics::CColor(255, 0, 0), column->GetPixel(Core::C2DPoint(0, 0)));
    // Vertical orientation turns the bitmap into one column of three, with the high colour at row
    // 0.
    EXPECT_EQ(Core::C2DRectangle(0, 0, 1, 3), upright.Of("bitmap")[0].source);
}

TEST(SurfaceColorMapTest, SamplesPerPixelOrPerPositionAndKeepsTheImageWhenTooFew)
{
    ViewerTest::CBinaryFunction* function = new ViewerTest::CBinaryFunction([](float x, float y) { return x * y; });
    Objects::CConstCaptureSurface surface(function, true);
    surface.GetSurfaceInfo() = Objects::CSurfaceInfo("s", "", CParamInfo(Objects::eParamTypeFloat, 0.0f, 1.0f, 0.0f),
                                                     CParamInfo(Objects::eParamTypeFloat, 0.0f, 1.0f, 0.0f),
                                                     CParamInfo(Objects::eParamTypeFloat, 0.0f, 1.0f, 0.0f));
    CGUISurfaceColorMap map(surface);
    // With the positions reset, each axis is sampled once per pixel, so 100 x 50 = 5000
    // evaluations.
    map.GetViewer().ResetPositionsCount();
    map.SetSize(Core::C2DSize(100, 50));
    CRecordingSurface canvas;
    map.GetGraphics()->Draw(canvas, nullptr);
    EXPECT_EQ(5000, function->calls);
    EXPECT_EQ(Core::C2DRectangle(0, 0, 100, 50), canvas.Of("bitmap")[0].source);
    std::unique_ptr<Graphics::IRGBPixelAccess> pixels(const_cast<Graphics::IBitmap*>(canvas.bitmap)->GetPixelAccess());
    // Rows grow downwards while y grows upwards, so (99, 0) is x = 1, y = 1, where x * y gives the
    // highest value, white. (0, 49) is the lowest, black.
    EXPECT_EQ(Graphics::CColor(255, 255, 255), pixels->GetPixel(Core::C2DPoint(99, 0)));  // top right: highest
    EXPECT_EQ(Graphics::CColor(0, 0, 0), pixels->GetPixel(Core::C2DPoint(0, 49)));

    function->calls = 0;
    // Rate 0.5 halves each axis: 50 x 25 = 1250 samples.
    map.GetDrawer().SetSampleRate(0.5f);
    CRecordingSurface half;
    map.GetGraphics()->Draw(half, nullptr);
    EXPECT_EQ(50 * 25, function->calls);
    EXPECT_EQ(Core::C2DRectangle(0, 0, 50, 25), half.Of("bitmap")[0].source);

    // Too few samples: the last image stays, nothing is evaluated.
    function->calls = 0;
    // At rate 0.01 the height would be 0.5 rows. Nothing is evaluated, and the 50 x 25 image from
    // before is drawn again.
    map.GetDrawer().SetSampleRate(0.01f);
    CRecordingSurface few;
    map.GetGraphics()->Draw(few, nullptr);
    EXPECT_EQ(0, function->calls);
    EXPECT_EQ(Core::C2DRectangle(0, 0, 50, 25), few.Of("bitmap")[0].source);

    // A discrete x axis of 3 positions at rate 2 on 40 x 30: 3 columns of 60 rows.
    map.GetViewer().GetXConfig().SetPositionsCount(3);
    map.GetDrawer().SetSampleRate(2.0f);
    map.SetSize(Core::C2DSize(40, 30));
    CRecordingSurface tall;
    map.GetGraphics()->Draw(tall, nullptr);
    EXPECT_EQ(Core::C2DRectangle(0, 0, 3, 60), tall.Of("bitmap")[0].source);
    EXPECT_EQ(60, tall.bitmap->GetSize().height);
}

// A colour map opened on a load's account evaluates at most a few samples per pixel, both axes
// held alike, whatever its sample rate or its surface's positions ask.
TEST(SurfaceColorMapTest, AnAllowanceHoldsTheSamplesOverTheWholeMap)
{
    auto* function = new ViewerTest::CBinaryFunction([](float x, float y) { return x * y; });
    Objects::CConstCaptureSurface surface(function, true);
    const CParamInfo unit(Objects::eParamTypeFloat, 0.0f, 1.0f, 0.0f);
    surface.GetSurfaceInfo() = Objects::CSurfaceInfo("s", "", unit, unit, unit);
    CGUISurfaceColorMap map(surface);
    map.GetViewer().ResetPositionsCount();
    auto account = std::make_shared<Core::CLoadAccount>();
    // The allowance charges eDrawSamples on the shared account, which must then report the same 64
    // samples the drawer holds.
    map.GetDrawer().GetAllowance().Open(account, Core::CLoadAccount::eDrawSamples, 1);
    map.GetDrawer().SetSampleRate(1024.0f);
    map.SetSize(Core::C2DSize(4, 4));
    ASSERT_TRUE(map.GetDrawer().ChargeAllowance(true));
    // 64 samples on a 4 x 4 map is 8 x 8, two per pixel on each axis, even though rate 1024 asks
    // for far more.
    EXPECT_EQ(64u, map.GetDrawer().GetAllowance().GetSamples());
    EXPECT_EQ(64u, account->GetUsed(Core::CLoadAccount::eDrawSamples));
    CRecordingSurface canvas;
    map.GetGraphics()->Draw(canvas, nullptr);
    EXPECT_EQ(64, function->calls);
    EXPECT_EQ(Core::C2DRectangle(0, 0, 8, 8), canvas.Of("bitmap")[0].source);

    // Positions of the surface past the allowance: held the same way.
    function->calls = 0;
    map.GetDrawer().SetSampleRate(1.0f);
    // 1024 positions on each axis would ask for about a million samples. The allowance still holds
    // the evaluations to 64.
    map.GetViewer().GetXConfig().SetPositionsCount(1024);
    map.GetViewer().GetYConfig().SetPositionsCount(1024);
    CRecordingSurface positions;
    map.GetGraphics()->Draw(positions, nullptr);
    EXPECT_EQ(64, function->calls);
}

// A surface value that is not a number or infinite draws nothing: its pixel of the map stays
// transparent, whatever the last drawing left there; the others keep their colours.
TEST(SurfaceColorMapTest, ValuesThatAreNotFiniteDrawNothing)
{
    float odd = 0.5f;
    // Columns with x below 0.5, pixels 0 to 4 of 10, take the value under test. Columns 5 to 9
    // always get 0.25.
    auto* function = new ViewerTest::CBinaryFunction([&odd](float x, float) { return x < 0.5f ? odd : 0.25f; });
    Objects::CConstCaptureSurface surface(function, true);
    const CParamInfo unit(Objects::eParamTypeFloat, 0.0f, 1.0f, 0.0f);
    surface.GetSurfaceInfo() = Objects::CSurfaceInfo("s", "", unit, unit, unit);
    CGUISurfaceColorMap map(surface);
    map.SetSize(Core::C2DSize(10, 4));
    const float inf = std::numeric_limits<float>::infinity();
    for (bool smooth : {false, true})
        for (float value : {0.5f, std::nanf(""), inf, -inf, 0.5f})
        {
            odd = value;
            map.GetDrawer().SetAntiAlias(smooth);
            CRecordingSurface canvas;
            map.GetDrawer().Draw(canvas, nullptr);
            ASSERT_NE(nullptr, canvas.bitmap);
            for (int x = 0; x < 10; ++x)
            {
                const uint32_t pixel = GraphicsTest::Pixel32(*canvas.bitmap, x, 2);
                const bool drawn = x >= 5 || std::isfinite(value);
                // The top byte of each pixel in row 2 must be 0xFF where a value was drawn and 0
                // where the value was not finite.
                EXPECT_EQ(drawn ? 0xFFu : 0u, pixel >> 24) << value << " at " << x;
            }
        }
}

}  // namespace
