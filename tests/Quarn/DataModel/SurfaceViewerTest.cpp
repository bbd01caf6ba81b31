/*
 * Checks the surface viewer, which maps a point of a capture surface to a position in 0..1 through
 * separate configs for X, Y and Z. The fixture surface is z = x + y, with all three axes in 0..1.
 * The viewer republishes the surface's value and capture events along with its configs' zoom and
 * config events. On Connect or destruction it removes its listeners from the surface it leaves.
 */
#include <gtest/gtest.h>

#include "Quarn/DataModel/CaptureTestHelpers.h"
#include "Quarn/DataModel/DataModelTestHelpers.h"
#include "Quarn/DataModel/CaptureSurface.h"
#include "Quarn/DataModel/SurfaceViewer.h"
#include "Quarn/Math/LibraryFunctions.h"

using namespace Quarn;
using namespace Quarn::DataModel;
using namespace Quarn::DataModel::Controls;
using namespace Quarn::DataModel::Objects;
using QuarnTest::EventLog;
using QuarnTest::Events;

namespace {

float Sum(float x, float y)
{
    return x + y;
}

// A surface z = x + y with all axes 0..1 (z as given).
class SurfaceViewerFixture : public ::testing::Test
{
protected:
    SurfaceViewerFixture()
    {
        CParamInfo unit(eParamTypeFloat, 0, 1);
        surface.GetSurfaceInfo().SetXInfo(unit);
        surface.GetSurfaceInfo().SetYInfo(unit);
        surface.GetSurfaceInfo().SetZInfo(unit);
        surface.SetValue(sum);
        other.SetValue(sum);
    }
    // Replaces the Z axis description, so the position's scaling against the Z range can be
    // checked.
    void SetZRange(float min, float max)
    {
        CParamInfo z(eParamTypeFloat, min, max);
        surface.GetSurfaceInfo().SetZInfo(z);
    }

    // Minimal binary function: serialization does nothing and Clone makes a fresh instance.
    struct SumFunction : public Math::IBinaryFunction
    {
        bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
        bool DeSerialize(const Serialization::IReadDataStream&) override { return true; }
        const char* GetTypeId() const override { return "test-sum"; }
        float GetValue(float x, float y) const override { return Sum(x, y); }
        IBinaryFunction* Clone() const override { return new SumFunction(); }
    } sum;
    CCaptureSurface surface;
    CCaptureSurface other;
};

}  // namespace

TEST_F(SurfaceViewerFixture, PositionOfTheSurfaceValue)
{
    CSurfaceViewer viewer(surface);
    // At (0.25, 0.5) z is 0.75, which is 0.75 of the range 0..1. With Z in 0..2 it is 0.375. With
    // X reversed, x becomes 0.75, z becomes 1.25, and 1.25 / 2 = 0.625.
    EXPECT_FLOAT_EQ(viewer.GetPosition(0.25f, 0.5f, true), 0.75f);
    SetZRange(0, 2);
    EXPECT_FLOAT_EQ(viewer.GetPosition(0.25f, 0.5f, true), 0.375f);
    viewer.GetXConfig().SetReverse(true);
    EXPECT_FLOAT_EQ(viewer.GetPosition(0.25f, 0.5f, true), 0.625f);
}

TEST_F(SurfaceViewerFixture, ClampOnlyWhenAsked)
{
    CSurfaceViewer viewer(surface);
    // Unclamped, z = 2 in 0..1 maps to 2. With Z in 1..2, z = 0 maps to (0 - 1) / 1 = -1. Clamping
    // pulls these to 1 and 0.
    EXPECT_FLOAT_EQ(viewer.GetPosition(1.0f, 1.0f, false), 2.0f);
    EXPECT_FLOAT_EQ(viewer.GetPosition(1.0f, 1.0f, true), 1.0f);
    SetZRange(1, 2);
    EXPECT_FLOAT_EQ(viewer.GetPosition(0.0f, 0.0f, false), -1.0f);
    EXPECT_FLOAT_EQ(viewer.GetPosition(0.0f, 0.0f, true), 0.0f);
}

TEST_F(SurfaceViewerFixture, RepublishesSurfaceAndConfigurationEvents)
{
    CSurfaceViewer viewer(surface);
    EventLog log;
    log.Watch(viewer.GetChangedEvent(), "changed");
    log.Watch(viewer.GetConfigChangedEvent(), "config");
    log.Watch(viewer.GetZoomChangedEvent(), "zoom");
    log.Watch(viewer.GetCaptureBeginEvent(), "begin",
              [&] { log.events.push_back(viewer.IsCaptured() ? "yes" : "no"); });
    log.Watch(viewer.GetCaptureEndEvent(), "end");
    viewer.GetYConfig().SetZoom(2);
    // A zoom change fires the zoom event, then the config event, then the general change event, in
    // that order.
    EXPECT_EQ(log.events, (Events{"zoom", "config", "changed"}));
    log.events.clear();
    // Setting an equal function still counts as a change.
    surface.SetValue(sum);
    surface.BeginCapture();
    surface.EndCapture();
    EXPECT_EQ(log.events, (Events{"changed", "begin", "yes", "end"}));
}

TEST_F(SurfaceViewerFixture, SwitchingSurfacesLeavesTheFirst)
{
    CSurfaceViewer viewer(surface);
    viewer.GetZConfig().SetReverse(true);
    viewer.Connect(other);
    EXPECT_EQ(&viewer.GetSurface(), static_cast<IConstViewedSurface*>(&other));
    // Connect keeps the axis configs, so the reversed Z survives the switch.
    EXPECT_TRUE(viewer.GetZConfig().IsReverse());
    QuarnTest::EventCounter changed(viewer.GetChangedEvent());
    surface.SetValue(sum);
    SetZRange(0, 5);
    EXPECT_EQ(changed.count, 0);
    other.SetValue(sum);
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(QuarnTest::ListenerCount(surface.GetValueChangedEvent()), 0);
}

TEST_F(SurfaceViewerFixture, ResetPositionsCountOfEveryAxis)
{
    CSurfaceViewer viewer(surface);
    viewer.GetXConfig().SetPositionsCount(3);
    viewer.GetZConfig().SetPositionsCount(5);
    viewer.ResetPositionsCount();
    // Reset writes -1 to every axis, including Y, which was never set.
    EXPECT_EQ(viewer.GetXConfig().GetPositionsCount(), -1);
    EXPECT_EQ(viewer.GetZConfig().GetPositionsCount(), -1);
}

TEST_F(SurfaceViewerFixture, DestroyedViewerLeavesTheSurface)
{
    // The description itself follows its axes.
    const int axisListeners = QuarnTest::ListenerCount(surface.GetInfo().GetXInfo().GetChangedEvent());
    {
        CSurfaceViewer viewer(surface);
    }
    EXPECT_EQ(QuarnTest::ListenerCount(surface.GetValueChangedEvent()), 0);
    EXPECT_EQ(QuarnTest::ListenerCount(surface.GetCaptureBeginEvent()), 0);
    EXPECT_EQ(QuarnTest::ListenerCount(surface.GetCaptureEndEvent()), 0);
    EXPECT_EQ(QuarnTest::ListenerCount(surface.GetInfo().GetXInfo().GetChangedEvent()), axisListeners);
}
