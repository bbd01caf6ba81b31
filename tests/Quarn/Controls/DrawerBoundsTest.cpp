#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "Quarn/Controls/ColorScaleGraphics.h"
#include "Quarn/Controls/GridGraphics.h"
#include "Quarn/Controls/RulerGraphics.h"
#include "Quarn/Controls/ViewerPixels.h"
#include "Quarn/Controls/ViewerTestSupport.h"
#include "Quarn/Controls/XY/GUICurveRulers.h"
#include "Quarn/Controls/XY/XYCurvesGraphics.h"
#include "Quarn/DataModel/CaptureCurve.h"
#include "Quarn/Graphics/BitmapSurface.h"
#include "Quarn/Graphics/DrawAllowance.h"
#include "Quarn/Graphics/DrawFrame.h"
#include "Quarn/Graphics/MultiFilmStripDrawer.h"
#include "Quarn/Graphics/GraphicsTestUtilities.h"

// Drawers that draw as many things as an attribute asks (lines, labels, samples, colour steps,
// frames) are drawn at the largest a skin can write, and must stay within a few drawing calls
// per pixel of their own.

namespace {

using namespace Quarn;
using namespace Quarn::DataModel;
using namespace Quarn::DataModel::GUIWidgets;
using Core::C2DSize;
using Objects::CParamInfo;
using ViewerTest::CRecordingSurface;

const int kHuge = 10000000;

// What a recording costs: a call for each line, point, text and image, each point of a polyline,
// each source pixel of a bitmap. Pen changes are free.
size_t Cost(const CRecordingSurface& surface)
{
    size_t cost = 0;
    for (const auto& call : surface.calls)
    {
        if (call.kind == "polyline" || call.kind == "points")
            cost += call.points.size();
        else if (call.kind == "bitmap")
            cost += size_t(call.source.size.width) * size_t(call.source.size.height);
        else if (call.kind != "pen")
            ++cost;
    }
    return cost;
}

// A curve over continuous axes 0..1 with the function given.
struct CCurve
{
    explicit CCurve(std::function<float(float)> f = [](float x) { return x; })
    {
        curve.GetCurveInfo().SetXInfo(CParamInfo(Objects::eParamTypeFloat, 0.0f, 1.0f, 0.0f, "x"));
        curve.GetCurveInfo().SetYInfo(CParamInfo(Objects::eParamTypeFloat, 0.0f, 1.0f, 0.0f, "y"));
        ViewerTest::CFunction function(f);
        curve.SetValue(function);
    }
    Objects::CCaptureCurve curve;
};

CRecordingSurface DrawOn(Graphics::C2DGraphicsBase& drawer)
{
    CRecordingSurface surface;
    drawer.Draw(surface, nullptr);
    return surface;
}

TEST(DrawerBounds, EveryDrawerAtItsLargestAttributeDrawsAFewCallsPerPixel)
{
    const CParamInfo real(Objects::eParamTypeFloat, 0.0f, 1.0f, 0.5f);
    ControlsTest::CImages images;
    struct SRow
    {
        const char* drawer;
        // Draws the drawer, returns the recording and the pixels the drawer draws along: across
        // for lines, along the scale for labels and colours, the area for samples and frames.
        std::function<CRecordingSurface(size_t& pixels)> draw;
    };
    const SRow rows[] = {
        {"GRID of 10,000,000 positions and the most subdivisions each way",
         [&](size_t& pixels) {
             CGUIGrid grid(real, real);
             grid.GetXConfig().SetPositionsCount(kHuge);
             grid.GetYConfig().SetPositionsCount(kHuge);
             grid.GetGridGraphics().SetXSubdivCount(INT_MAX);
             grid.GetGridGraphics().SetYSubdivCount(INT_MAX);
             grid.SetSize(C2DSize(2048, 2048));
             pixels = 2048 + 2048;
             return DrawOn(grid.GetGridGraphics());
         }},
        {"CURVE_GRID on continuous axes (a main line per pixel) and the most subdivisions",
         [&](size_t& pixels) {
             CCurve curve;
             CGUICurveGridViewer grid(curve.curve);
             grid.GetGridGraphics().SetXSubdivCount(INT_MAX);
             grid.GetGridGraphics().SetYSubdivCount(INT_MAX);
             grid.SetSize(C2DSize(2048, 2048));
             pixels = 2048 + 2048;
             return DrawOn(grid.GetGridGraphics());
         }},
        {"RULER of 10,000,000 positions, 2048 wide",
         [&](size_t& pixels) {
             CGUIRuler ruler(real);
             ruler.GetConfig().SetPositionsCount(kHuge);
             ruler.SetSize(C2DSize(2048, 16));
             pixels = 2048;
             return DrawOn(ruler.GetRulerGraphics());
         }},
        {"RULER of 10,000,000 positions, 64 wide",
         [&](size_t& pixels) {
             CGUIRuler ruler(real);
             ruler.GetConfig().SetPositionsCount(kHuge);
             ruler.SetSize(C2DSize(64, 16));
             pixels = 64;
             return DrawOn(ruler.GetRulerGraphics());
         }},
        {"vertical RULER of 10,000,000 positions, 2048 high",
         [&](size_t& pixels) {
             CGUIRuler ruler(real);
             ruler.GetConfig().SetPositionsCount(kHuge);
             ruler.GetRulerGraphics().SetVertical(1);
             ruler.SetSize(C2DSize(40, 2048));
             pixels = 2048;
             return DrawOn(ruler.GetRulerGraphics());
         }},
        {"CURVE_XSCALE of 10,000,000 positions",
         [&](size_t& pixels) {
             CCurve curve;
             CGUIXCurveRuler ruler(curve.curve);
             ruler.viewer.GetXConfig().SetPositionsCount(kHuge);
             ruler.SetSize(C2DSize(512, 16));
             pixels = 512;
             return DrawOn(ruler.GetRulerGraphics());
         }},
        {"XY_CURVES_GRAPH of the most positions",
         [&](size_t& pixels) {
             CCurve x, y([](float t) { return t * t; });
             CXYCurvesViewer graph(x.curve, y.curve);
             graph.GetXYGraphics().SetPositionsCount(INT_MAX);
             graph.SetSize(C2DSize(64, 32));
             pixels = 64 * 32;
             return DrawOn(graph.GetXYGraphics());
         }},
        {"COLOR_SCALE of 10,000,000 positions",
         [&](size_t& pixels) {
             CGUIColorScaleViewer scale(real);
             scale.GetConfig().SetPositionsCount(kHuge);
             scale.SetSize(C2DSize(2048, 8));
             pixels = 2048;
             return DrawOn(scale.GetColorScaleGraphics());
         }},
        {"vertical COLOR_SCALE of 10,000,000 positions",
         [&](size_t& pixels) {
             CGUIColorScaleViewer scale(real);
             scale.GetConfig().SetPositionsCount(kHuge);
             scale.GetColorScaleGraphics().SetVertical(1);
             scale.SetSize(C2DSize(8, 512));
             pixels = 512;
             return DrawOn(scale.GetColorScaleGraphics());
         }},
        {"film strip of the most frames",
         [&](size_t& pixels) {
             Graphics::CMultiFilmStripDrawer strip;
             strip.GetCatalog().SetCount(1);
             strip.GetCatalog().SetImage(0, images.Strip(64, C2DSize(20, 20), Graphics::CColor(200, 0, 0)), nullptr);
             strip.SetImagesCount(INT_MAX);
             strip.SetCurrentFrame(INT_MAX - 1);
             strip.SetSize(C2DSize(20, 20));
             pixels = 20 * 20;
             return DrawOn(strip);
         }},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.drawer);
        size_t pixels = 0;
        const CRecordingSurface surface = row.draw(pixels);
        EXPECT_LT(0u, Cost(surface));
        EXPECT_LE(Cost(surface), Graphics::CDrawAllowance::kSamplesPerPixel * pixels);
    }
}

// --- Grids: one line per pixel at most, the same picture ---

// The grid's lines drawn the plain way, every one of them in order, as the drawer did before it
// held them to its pixels.
void DrawEveryLine(Graphics::IDrawSurface& surface, const C2DSize& size, float cx, float ox, int nx, float cy,
                   float oy, int ny, const Graphics::CColor pens[3])
{
    using ViewerPixels::Round;
    const int w = size.width, h = size.height, W = w - 1, H = h - 1;
    auto pen = [&](int which) { surface.SetPenColor(pens[which]); };
    auto vertical = [&](int x) { surface.DrawLine(Core::C2DPoint(x, 0), Core::C2DPoint(x, h)); };
    auto horizontal = [&](int y) { surface.DrawLine(Core::C2DPoint(0, y), Core::C2DPoint(w, y)); };
    if (cx > 1.0f)
    {
        const float s = 1.0f / (cx - 1.0f);
        auto sub = [&](int k) { return Round(float(k) * s / float(nx + 1) * float(W)); };
        for (int direction : {1, -1})
        {
            float p = ox + direction * s;
            int x = Round(p * float(W));
            for (; direction > 0 ? x < w : x >= 0; p += direction * s, x = Round(p * float(W)))
            {
                pen(2);
                for (int k = 1; k <= nx; ++k)
                    vertical(x - direction * sub(k));
                pen(0);
                vertical(x);
            }
            pen(2);
            for (int k = 1; k <= nx; ++k)
                if (direction > 0 ? x - sub(k) < w : x + sub(k) >= 0)
                    vertical(x - direction * sub(k));
        }
    }
    if (cy > 1.0f)
    {
        const float s = 1.0f / (cy - 1.0f);
        auto sub = [&](int k) { return Round(float(k) * s / float(ny + 1) * float(H)); };
        auto pixel = [&](float p) { return H - Round(p * float(H)); };
        pen(1);
        horizontal(pixel(oy));
        for (int direction : {1, -1})
        {
            float p = oy + direction * s;
            int y = pixel(p);
            for (; direction > 0 ? y >= 0 : y < h; p += direction * s, y = pixel(p))
            {
                pen(2);
                for (int k = 1; k <= ny; ++k)
                    horizontal(y + direction * sub(k));
                pen(0);
                horizontal(y);
            }
            pen(2);
            for (int k = 1; k <= ny; ++k)
                if (direction < 0 || y + sub(k) >= 0)
                    horizontal(y + direction * sub(k));
        }
    }
    if (cx > 0.0f)
    {
        pen(1);
        vertical(Round(float(W) * ox));
    }
}

// Positions and subdivisions from a few per drawer up to many per pixel, with defaults at the
// edges and between: held to one line per pixel, the grid shows the very pixels that drawing
// every line shows.
TEST(DrawerBounds, ADenseGridDrawsOneLinePerPixelAndTheSamePicture)
{
    const C2DSize size(61, 47);
    const Graphics::CColor pens[3] = {Graphics::CColor(200, 40, 40), Graphics::CColor(40, 200, 40),
                                      Graphics::CColor(40, 40, 200)};
    for (int positions : {2, 3, 11, 40, 60, 200})
        for (int subdivisions : {0, 1, 3, 20, 100})
            for (float defaultValue : {0.0f, 0.37f, 1.0f})
            {
                SCOPED_TRACE(std::to_string(positions) + " positions, " + std::to_string(subdivisions) +
                             " subdivisions, default " + std::to_string(defaultValue));
                const CParamInfo info(Objects::eParamTypeFloat, 0.0f, 1.0f, defaultValue);
                CGUIGrid grid(info, info);
                grid.GetXConfig().SetPositionsCount(positions);
                grid.GetYConfig().SetPositionsCount(positions + 1);
                CGridGraphics& g = grid.GetGridGraphics();
                g.SetColor(pens[0]);
                g.SetOriginColor(pens[1]);
                g.SetSubdivColor(pens[2]);
                g.SetXSubdivCount(subdivisions);
                g.SetYSubdivCount(subdivisions + 1);
                grid.SetSize(size);

                CRecordingSurface recorded;
                g.Draw(recorded, nullptr);
                EXPECT_LE(recorded.Of("line").size(), size_t(size.width + size.height + 2));

                Graphics::CDIBBitmap held(size, 32), every(size, 32);
                held.Clear();
                every.Clear();
                {
                    std::unique_ptr<Graphics::IDrawSurface> surface(Graphics::CreateBitmapSurface(held));
                    g.Draw(*surface, nullptr);
                }
                {
                    std::unique_ptr<Graphics::IDrawSurface> surface(Graphics::CreateBitmapSurface(every));
                    DrawEveryLine(*surface, size, grid.GetXConfig().GetVisiblePositionsCount(),
                                  grid.GetXConfig().GetDefaultPosition(false), std::min(subdivisions, size.width),
                                  grid.GetYConfig().GetVisiblePositionsCount(),
                                  grid.GetYConfig().GetDefaultPosition(false), std::min(subdivisions + 1, size.height),
                                  pens);
                }
                int differing = 0;
                for (int y = 0; y < size.height; ++y)
                    for (int x = 0; x < size.width; ++x)
                        differing += GraphicsTest::Pixel32(held, x, y) != GraphicsTest::Pixel32(every, x, y);
                EXPECT_EQ(0, differing);
            }
}

// Held drawers as a person sees them: a grid of 10,000,000 positions each way and a curve grid of
// the most subdivisions are solid fields of their last pens, the colour scale a smooth ramp, and
// the ruler a label on every pixel (a scale this dense writes a solid band of text, as many labels
// as its pixels, and no more).
TEST(DrawerBounds, HeldDrawersAsAPersonSeesThem)
{
    const CParamInfo real(Objects::eParamTypeFloat, 0.0f, 1.0f, 0.5f);
    Graphics::CDIBBitmap bitmap(C2DSize(320, 150), 32);
    std::unique_ptr<Graphics::IDrawSurface> canvas(Graphics::CreateBitmapSurface(bitmap));
    canvas->SetBrushColor(Graphics::CColor(250, 250, 245));
    canvas->FillRectangle(Core::C2DRectangle(0, 0, 320, 150));

    CGUIGrid grid(real, real);
    grid.GetXConfig().SetPositionsCount(kHuge);
    grid.GetYConfig().SetPositionsCount(kHuge);
    grid.GetGridGraphics().SetColor(Graphics::CColor(200, 200, 220));
    grid.GetGridGraphics().SetOriginColor(Graphics::CColor(40, 40, 160));
    grid.SetSize(C2DSize(150, 100));
    grid.GetGraphics()->Draw(*canvas, nullptr);

    CCurve curve;
    CGUICurveGridViewer curveGrid(curve.curve);
    curveGrid.GetViewer().GetXConfig().SetPositionsCount(6);
    curveGrid.GetViewer().GetYConfig().SetPositionsCount(5);
    curveGrid.GetGridGraphics().SetXSubdivCount(INT_MAX);
    curveGrid.GetGridGraphics().SetYSubdivCount(3);
    curveGrid.GetGridGraphics().SetColor(Graphics::CColor(20, 20, 20));
    curveGrid.GetGridGraphics().SetSubdivColor(Graphics::CColor(230, 180, 90));
    curveGrid.GetGridGraphics().SetOriginColor(Graphics::CColor(200, 30, 30));
    curveGrid.SetSize(C2DSize(150, 100));
    canvas->Translate(Core::C2DPoint(165, 0));
    curveGrid.GetGraphics()->Draw(*canvas, nullptr);
    canvas->Translate(Core::C2DPoint(-165, 0));

    CGUIColorScaleViewer scale(real);
    scale.GetConfig().SetPositionsCount(kHuge);
    scale.GetColorScaleGraphics().SetLowColor(Graphics::CColor(20, 40, 160));
    scale.GetColorScaleGraphics().SetHighColor(Graphics::CColor(240, 200, 40));
    scale.SetSize(C2DSize(320, 10));
    canvas->Translate(Core::C2DPoint(0, 105));
    // The scale clips to itself, as a widget is clipped.
    canvas->SaveState();
    scale.GetGraphics()->Draw(*canvas, nullptr);
    canvas->RestoreState();

    CGUIRuler ruler(real);
    ruler.GetConfig().SetPositionsCount(kHuge);
    ruler.GetRulerGraphics().GetLabelText().GetFormatter().SetContent("{value}");
    ruler.GetRulerGraphics().GetLabelText().GetFormatter().SetValueFormat("%.4f");
    ruler.GetRulerGraphics().SetColor(Graphics::CColor(0, 0, 0));
    ruler.SetSize(C2DSize(320, 20));
    canvas->Translate(Core::C2DPoint(0, 15));
    ruler.GetGraphics()->Draw(*canvas, nullptr);
    canvas.reset();
    EXPECT_TRUE(GraphicsTest::MatchesSnapshot(bitmap, "held-drawers", "Quarn/Controls/snapshots"));
}

// --- Rulers: a label for every position, at most one per pixel ---

struct SLabel
{
    int at;
    std::string text;
};

// The labels drawn, in order along the scale (x, or y for a vertical ruler), each at the pixel it
// is placed on: its position's, whatever its width or alignment.
std::vector<SLabel> Labels(const CRecordingSurface& surface, bool vertical, bool centred)
{
    std::vector<SLabel> labels;
    for (const auto& call : surface.Of("text"))
    {
        const int lo = vertical ? call.destination.position.y : call.destination.position.x;
        const int extent = vertical ? call.destination.size.height : call.destination.size.width;
        labels.push_back(SLabel{centred ? lo + extent / 2 : lo, call.text});
    }
    std::sort(labels.begin(), labels.end(), [](const SLabel& a, const SLabel& b) { return a.at < b.at; });
    return labels;
}

TEST(DrawerBounds, ARulerLabelsEveryPositionAndFormatsAtMostOneLabelPerPixel)
{
    // Labels "000" to "999" are far wider than the pixels between them, yet every position has
    // its label as long as the scale has no more positions than pixels; with more, each pixel that
    // a position falls on has exactly one, and the positions skipped are not formatted.
    struct SCase
    {
        bool vertical;
        bool centred;
        float defaultAt;  // as a fraction of the scale
        int positions;
    };
    const SCase cases[] = {
        {false, false, 0.0f, 100}, {false, true, 0.5f, 100}, {true, true, 0.5f, 100},
        {true, false, 1.0f, 100},  {false, false, 0.0f, 1000}, {true, true, 0.3f, 1000},
        {false, true, 0.5f, 3000}, {true, false, 1.0f, 3000}, {false, false, 0.25f, 3000},
    };
    const int pixels = 1000;
    for (const SCase& c : cases)
    {
        const float top = float(c.positions - 1);
        SCOPED_TRACE(std::string(c.vertical ? "vertical" : "horizontal") + (c.centred ? ", centred, " : ", ") +
                     std::to_string(c.positions) + " positions, default at " + std::to_string(c.defaultAt));
        const CParamInfo info(Objects::eParamTypeInteger, 0.0f, top, std::round(c.defaultAt * top));
        CGUIRuler ruler(info);
        CGUIRulerGraphics& graphics = ruler.GetRulerGraphics();
        graphics.GetLabelText().GetFormatter().SetContent("{value}");
        graphics.GetLabelText().GetFormatter().SetValueFormat("%04.0f");
        graphics.SetTextAlign(c.centred);
        graphics.SetVertical(c.vertical ? 1 : 0);
        ruler.SetSize(c.vertical ? C2DSize(40, pixels) : C2DSize(pixels, 20));
        GraphicsTest::CEventCount formatted(graphics.GetLabelText().GetValueChangedEvent());
        const std::vector<SLabel> labels = Labels(DrawOn(graphics), c.vertical, c.centred);
        EXPECT_EQ(size_t(std::min(c.positions, pixels)), labels.size());
        ASSERT_LT(1u, labels.size());
        for (size_t i = 1; i < labels.size(); ++i)
        {
            SCOPED_TRACE(labels[i].text);
            // One label a pixel, the values in the order of the scale: up along the width, down
            // along the height.
            EXPECT_LT(labels[i - 1].at, labels[i].at);
            EXPECT_EQ(c.vertical, labels[i].text < labels[i - 1].text);
        }
        // The first label is formatted twice.
        EXPECT_GE(int(labels.size()) + 2, formatted.count);
    }
}

// However many positions the scale has, a ruler formats at most one label per pixel, and a
// continuous scale has exactly one at every pixel.
TEST(DrawerBounds, ARulerOfMorePositionsThanPixelsFormatsAtMostOneLabelPerPixel)
{
    const CParamInfo info(Objects::eParamTypeFloat, 0.0f, 1.0f, 0.0f);
    for (int width : {64, 2048})
        for (int positions : {0, width, 10 * width, kHuge, INT_MAX})
        {
            SCOPED_TRACE(std::to_string(width) + " wide, " + std::to_string(positions) + " positions");
            CGUIRuler ruler(info);
            if (positions == 0)
                ruler.GetConfig().ResetPositionsCount();
            else
                ruler.GetConfig().SetPositionsCount(positions);
            ruler.GetRulerGraphics().GetLabelText().GetFormatter().SetValueFormat("%.6f");
            ruler.SetSize(C2DSize(width, 16));
            GraphicsTest::CEventCount formatted(ruler.GetRulerGraphics().GetLabelText().GetValueChangedEvent());
            const std::vector<SLabel> labels = Labels(DrawOn(ruler.GetRulerGraphics()), false, true);
            EXPECT_LE(formatted.count, width + 2);
            ASSERT_FALSE(labels.empty());
            for (size_t i = 1; i < labels.size(); ++i)
                EXPECT_LT(labels[i - 1].at, labels[i].at) << labels[i].text;
            if (positions <= width)
            {
                EXPECT_EQ(size_t(width), labels.size());
            }
        }
}

// A large negative margin makes the scale far longer than the ruler; once its frame has drawn all
// it may, the walk ends instead of formatting labels that would not be drawn.
TEST(DrawerBounds, ARulerInAFrameThatHasStoppedFormatsNoMoreLabels)
{
    const CParamInfo info(Objects::eParamTypeInteger, 0.0f, 9999999.0f, 0.0f);
    CGUIRuler ruler(info);
    CGUIRulerGraphics& graphics = ruler.GetRulerGraphics();
    graphics.SetMargin(-5000);
    ruler.SetSize(C2DSize(60, 16));
    GraphicsTest::CEventCount open(graphics.GetLabelText().GetValueChangedEvent());
    DrawOn(graphics);
    EXPECT_LT(10000, open.count);

    Graphics::CDrawFrame frame(1);
    EXPECT_FALSE(Graphics::CDrawFrame::Weigh(2));
    GraphicsTest::CEventCount stopped(graphics.GetLabelText().GetValueChangedEvent());
    DrawOn(graphics);
    EXPECT_GE(2, stopped.count);
}

// --- XY curves: samples of the load's account ---

TEST(DrawerBounds, AnXYGraphOnALoadsAccountSamplesWhatItsAreaAndItsAccountAllow)
{
    CCurve x, y;
    CXYCurvesViewer graph(x.curve, y.curve);
    CXYCurvesGraphics& g = graph.GetXYGraphics();
    auto account = std::make_shared<Core::CLoadAccount>();
    // Two formulas of 4 KB: a sample weighs 129 for each.
    const size_t weight = 2 * Graphics::CDrawAllowance::WeightOfFormula(4096);
    g.GetAllowance().Open(account, Core::CLoadAccount::eDrawSamples, weight);
    g.SetPositionsCount(1048576);
    graph.SetSize(C2DSize(4, 4));
    EXPECT_EQ(0u, g.GetAllowance().GetSamples());
    EXPECT_TRUE(DrawOn(g).Of("points").empty());

    // Larger, it samples a few per pixel of its area at that weight, charged to the account.
    graph.SetSize(C2DSize(258, 258));
    EXPECT_EQ(258u * 258u * 4u / weight, g.GetAllowance().GetSamples());
    EXPECT_EQ(g.GetAllowance().GetSamples() * weight, account->GetUsed(Core::CLoadAccount::eDrawSamples));
    auto points = DrawOn(g).Of("points");
    ASSERT_EQ(1u, points.size());
    EXPECT_EQ(g.GetAllowance().GetSamples(), points[0].points.size());

    // A count the account cannot give after the load keeps what the drawer had.
    const size_t had = g.GetAllowance().GetSamples();
    account->Take(Core::CLoadAccount::eDrawSamples,
                  account->GetLimit(Core::CLoadAccount::eDrawSamples) - account->GetUsed(Core::CLoadAccount::eDrawSamples));
    graph.SetSize(C2DSize(1024, 1024));
    EXPECT_EQ(had, g.GetAllowance().GetSamples());
    // A smaller count gives back what it no longer draws; one that draws nothing costs nothing.
    g.SetPositionsCount(10);
    EXPECT_EQ(10u, g.GetAllowance().GetSamples());
    EXPECT_EQ(10u, DrawOn(g).Of("points")[0].points.size());
    for (int nothing : {1, -5, INT_MIN})
    {
        g.SetPositionsCount(nothing);
        EXPECT_EQ(0u, g.GetAllowance().GetSamples()) << nothing;
        EXPECT_TRUE(DrawOn(g).calls.empty()) << nothing;
    }
    // All the graph had is given back; what the account's other taker holds stays.
    EXPECT_EQ(account->GetLimit(Core::CLoadAccount::eDrawSamples) - had * weight,
              account->GetUsed(Core::CLoadAccount::eDrawSamples));
}

}  // namespace
