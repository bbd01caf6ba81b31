/*
 * Tests of the OpenGL 3D grid and colour surface drawn into a small off-screen context, with their
 * geometry read back through GL feedback. The tests count primitives and check them vertex by
 * vertex. A unit projection puts the cube's 0..1 range on the window's middle half, so the tests
 * turn feedback positions in pixels back into cube coordinates. The tests read each vertex's
 * colour from index 3 on and its opacity from index 6. Changed-event listeners count the
 * notifications that setters and visibility send.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "Quarn/DataModel/CaptureSurface.h"
#include "Quarn/GUI/OpenGL/3DColorSurface.h"
#include "Quarn/GUI/OpenGL/3DGrid.h"
#include "Quarn/GUI/OpenGL/OffScreen.h"


namespace Quarn {
namespace DataModel {
namespace GUIWidgets {
namespace {

using namespace Objects;
using QuarnTest::COffScreen;

// Normalised coordinates onto the window's middle half, x and y over 0..1, so nothing drawn on
// the unit cube's faces is clipped; depth well beyond any height drawn.
void UnitProjection()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // x and y from -0.5 to 1.5 put 0..1 on the middle half: in a 64-pixel window, 0 lands at pixel
    // 16 and 1 at 48.
    glOrtho(-0.5, 1.5, -0.5, 1.5, -20, 20);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

class CCounter : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

TEST(C3DGridTest, LinesAtEveryStepFromTheOriginInThreePlanes)
{
    COffScreen screen(32, 32);
    ASSERT_TRUE(screen.IsCurrent());
    UnitProjection();
    // Each axis's lines appear in the two planes that hold it, so a case expects twice the sum of
    // the three axes' lines. An integer 0..4 x gives (5 + 11 + 11) * 2 = 54, and a single-value
    // axis leaves nothing drawn.
    struct Case
    {
        CParamInfo x;
        size_t segments;
    } cases[] = {
        {CParamInfo(eParamTypeFloat, 0, 1, 0), 3 * 11 * 2},         // eleven lines a continuous axis
        {CParamInfo(eParamTypeInteger, 0, 4, 0), (5 + 11 + 11) * 2},  // one per value
        {CParamInfo(eParamTypeInteger, 0, 4, 2), (5 + 11 + 11) * 2},  // from the middle both ways
        {CParamInfo(eParamTypeInteger, 3, 3, 3), 0},                  // one position: nothing
    };
    // The unit float axes on y and z give eleven lines each.
    const CParamInfo unit(eParamTypeFloat, 0, 1, 0);
    for (Case& c : cases)
    {
        C3DGrid grid(&c.x, &unit, &unit);
        const auto primitives = COffScreen::Feedback([&] { grid.Draw(); });
        EXPECT_EQ(c.segments, primitives.size()) << c.x.GetMax() << " " << c.x.GetDefault();
        // Every line is drawn in grey 225 of 255, read from its first vertex's colour.
        for (const auto& p : primitives)
            ASSERT_NEAR(225.0f / 255, p.vertices[0][3], 1e-3);
    }
}

TEST(C3DGridTest, MappingChangesRedrawOnlyWhileVisible)
{
    const CParamInfo unit(eParamTypeFloat, 0, 1, 0);
    C3DGrid grid(&unit, &unit, &unit);
    CCounter counter;
    grid.GetChangedEvent().AddListener(counter);
    // Reversing an axis's mapping notifies once while the grid is visible.
    grid.GetConfig(1).SetReverse(true);
    EXPECT_EQ(1, counter.count);
    // Hiding notifies once; the mapping change made while hidden does not, so the count ends at 2.
    grid.SetVisible(false);
    grid.GetConfig(2).SetReverse(true);
    EXPECT_EQ(2, counter.count);  // the hiding only
    grid.GetChangedEvent().RemoveListener(&counter);
}

float Ramp(float x, float)
{
    return 2 * x;  // reaches twice the z range at the right edge
}

// A minimal function object over Ramp, whose serialization does nothing and reports success.
struct CRampFunction : public Math::IBinaryFunction
{
    bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Serialization::IReadDataStream&) override { return true; }
    const char* GetTypeId() const override { return "test-ramp"; }
    float GetValue(float x, float y) const override { return Ramp(x, y); }
    IBinaryFunction* Clone() const override { return new CRampFunction(); }
};

class C3DColorSurfaceTest : public ::testing::Test
{
protected:
    // All three axes run 0..1 as floats, and the capture surface takes the ramp as its value.
    C3DColorSurfaceTest()
    {
        surface.GetSurfaceInfo().SetXInfo(CParamInfo(eParamTypeFloat, 0, 1));
        surface.GetSurfaceInfo().SetYInfo(CParamInfo(eParamTypeFloat, 0, 1));
        surface.GetSurfaceInfo().SetZInfo(CParamInfo(eParamTypeFloat, 0, 1));
        surface.SetValue(ramp);
    }
    CRampFunction ramp;
    CCaptureSurface surface;
};

TEST_F(C3DColorSurfaceTest, QuadsOverTheGridColouredByClampedHeight)
{
    COffScreen screen(64, 64);
    UnitProjection();
    // The expected counts take a float axis as 128 positions (127 cells) and an integer 0..4 axis
    // as five positions (four cells). A single-position axis gives no cells.
    struct Case
    {
        CParamInfo x;
        CParamInfo y;
        size_t quads;
    } cases[] = {
        {CParamInfo(eParamTypeFloat, 0, 1), CParamInfo(eParamTypeFloat, 0, 1), 127 * 127},
        {CParamInfo(eParamTypeInteger, 0, 4), CParamInfo(eParamTypeInteger, 0, 2), 4 * 2},
        {CParamInfo(eParamTypeInteger, 0, 0), CParamInfo(eParamTypeFloat, 0, 1), 0},
    };
    for (const Case& c : cases)
    {
        surface.GetSurfaceInfo().SetXInfo(c.x);
        surface.GetSurfaceInfo().SetYInfo(c.y);
        C3DColorSurface mesh(surface);
        mesh.SetOpacity(0.5f);
        const auto primitives = COffScreen::Feedback([&] { mesh.Draw(); });
        // Filled quads reach the feedback as two triangles each.
        EXPECT_EQ(c.quads * 2, primitives.size()) << c.x.GetMax() << " " << c.y.GetMax();
        for (const auto& p : primitives)
            for (const auto& v : p.vertices)
            {
                // Pixel 16 gives 0 and pixel 48 gives 1.
                const float x = v[0] / 64 * 2 - 0.5f;  // the position on x
                // The ramp doubles x, and x's maximum scales the cube position back onto the axis.
                // On 0..1, x 0.25 gives a height of 0.5.
                const float height = 2 * x * c.x.GetMax();  // the ramp's height over 0..1
                // Grey saturates where the height passes the top of z: on 0..1, x 0.75 expects 1
                // and x 0.25 expects 0.5.
                const float expectedGrey = height >= 1 ? 1.0f : height;
                ASSERT_NEAR(expectedGrey, v[3], 0.02f) << x;
                // The opacity of 0.5 set above shows as every vertex's alpha.
                ASSERT_NEAR(0.5f, v[6], 1e-3);
            }
    }
}

TEST_F(C3DColorSurfaceTest, SettersRedrawOnlyOnChangeAndStylesDrawAsAsked)
{
    C3DColorSurface mesh(surface);
    CCounter counter;
    mesh.GetChangedEvent().AddListener(counter);
    // These values match what the mesh already has, so none of them notifies.
    mesh.SetPolygonMode(e3DDrawStyleFilled);
    mesh.SetLowColor(Graphics::CColor(0, 0, 0));
    mesh.SetHighColor(Graphics::CColor(255, 255, 255));
    EXPECT_EQ(0, counter.count);
    // Two real changes notify twice.
    mesh.SetLowColor(Graphics::CColor(0, 0, 255));
    mesh.SetHighColor(Graphics::CColor(255, 0, 0));
    EXPECT_EQ(2, counter.count);
    // Setting the same function again still notifies, at least once.
    surface.SetValue(ramp);  // a new function value redraws
    EXPECT_GE(counter.count, 3);
    mesh.GetChangedEvent().RemoveListener(&counter);

    COffScreen screen(64, 64);
    UnitProjection();
    // A small integer grid of three by two positions keeps the feedback short.
    surface.GetSurfaceInfo().SetXInfo(CParamInfo(eParamTypeInteger, 0, 2));
    surface.GetSurfaceInfo().SetYInfo(CParamInfo(eParamTypeInteger, 0, 1));
    struct Case
    {
        int style;
        GLenum token;
    } cases[] = {{e3DDrawStylePoints, GL_POINT_TOKEN}, {e3DDrawStyleLines, GL_LINE_TOKEN}, {e3DDrawStyleFilled, GL_POLYGON_TOKEN}};
    for (const Case& c : cases)
    {
        mesh.SetPolygonMode(c.style);
        const auto primitives = COffScreen::Feedback([&] { mesh.Draw(); });
        ASSERT_FALSE(primitives.empty());
        bool first = true;
        for (const auto& p : primitives)
        {
            // GL may report a line segment with the reset token in place of the line token.
            EXPECT_TRUE(p.token == c.token || (c.token == GL_LINE_TOKEN && p.token == GL_LINE_RESET_TOKEN))
                << c.style << " " << p.token;
            // The loop checks the first two primitives, then stops.
            if (!first)
                break;
            first = false;
        }
    }
}

// A skin may ask any count of positions of either axis: the largest int is drawn over the whole
// span in at most 1024 points, never converted past int nor allocated whole.
TEST_F(C3DColorSurfaceTest, TheMostPositionsDrawTheWholeSpanInFewerPoints)
{
    COffScreen screen(64, 64);
    UnitProjection();
    for (int huge : {0, 1})
    {
        SCOPED_TRACE(huge == 0 ? "x" : "y");
        C3DColorSurface mesh(surface);
        Controls::IParamViewerConfig* axes[2] = {&mesh.GetSurfaceViewer().GetXConfig(),
                                                 &mesh.GetSurfaceViewer().GetYConfig()};
        // A positions count can only be set through the concrete configs; a failed cast stops the
        // test.
        auto* wide = dynamic_cast<Controls::CParamViewerConfig*>(axes[huge]);
        auto* narrow = dynamic_cast<Controls::CParamViewerConfig*>(axes[1 - huge]);
        ASSERT_TRUE(wide && narrow);
        // INT_MAX positions on one axis and 2 on the other give a mesh of 1024 by 2 points: 1023
        // cells, each reaching feedback as two triangles.
        wide->SetPositionsCount(INT_MAX);
        narrow->SetPositionsCount(2);
        const auto primitives = COffScreen::Feedback([&] { mesh.Draw(); });
        EXPECT_EQ(2u * 1023, primitives.size());
        // Both start past the opposite end of the 64-pixel window, so min and max settle on the
        // drawn extremes.
        float lowest = 64, highest = 0;
        for (const auto& p : primitives)
            for (const auto& v : p.vertices)
            {
                lowest = std::min(lowest, v[huge]);
                highest = std::max(highest, v[huge]);
            }
        // Positions 0 and 1 of the axis land on pixels 16 and 48.
        EXPECT_NEAR(16.0f, lowest, 0.5f);
        EXPECT_NEAR(48.0f, highest, 0.5f);
    }
}

}  // namespace
}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
