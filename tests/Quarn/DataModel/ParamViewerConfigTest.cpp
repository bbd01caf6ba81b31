/*
 * Tests the mapping between parameter values and positions from 0 to 1 in CParamViewerConfig. The
 * mapping covers linear or log scale, reversal, discrete position counts, a zoom window and
 * response curves, along with change events and how the config follows its CParamInfo. It then
 * tests CParamViewer, which derives a position from a capture parameter's value and description.
 * It also tests CParamControl, which writes positions back as values and makes an edit a single
 * capture of the parameter. The control also adds enable, fine mode and reconnection. Fixture
 * tests share a float parameter on 0..10 with default 5 and value 2.5.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Quarn/DataModel/CaptureTestHelpers.h"
#include "Quarn/DataModel/DataModelTestHelpers.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/DataModel/ParamControl.h"
#include "Quarn/DataModel/ParamViewer.h"
#include "Quarn/DataModel/ParamViewerConfig.h"

using namespace Quarn;
using namespace Quarn::DataModel;
using namespace Quarn::DataModel::Controls;
using namespace Quarn::DataModel::Objects;
using QuarnTest::EventLog;
using QuarnTest::Events;

namespace {
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
}  // namespace

TEST(ParamViewerConfig, StartsContinuousLinearUnzoomed)
{
    // Default 4 on 0..10 sits at position 0.4.
    CParamInfo info(eParamTypeFloat, 0, 10, 4);
    CParamViewerConfig config(&info);
    EXPECT_EQ(config.GetParamInfo(), &info);
    // A count of -1 marks a continuous parameter, with no snapping to positions.
    EXPECT_EQ(config.GetPositionsCount(), -1);
    EXPECT_EQ(config.GetVisiblePositionsCount(), -1.0f);
    EXPECT_FALSE(config.IsReverse());
    EXPECT_EQ(config.GetZoom(), 1.0f);
    EXPECT_EQ(config.GetZoomPosition(), 0.0f);
    EXPECT_TRUE(config.GetZoomPositions());
    EXPECT_FLOAT_EQ(config.GetDefaultPosition(true), 0.4f);
    EXPECT_FLOAT_EQ(config.GetStartPosition(true), 0.0f);
    EXPECT_FLOAT_EQ(config.GetEndPosition(true), 1.0f);
    // Reversal flips the default from 0.4 to 0.6, yet start and end still read 0 and 1.
    config.SetReverse(true);
    EXPECT_FLOAT_EQ(config.GetStartPosition(true), 0.0f);
    EXPECT_FLOAT_EQ(config.GetEndPosition(true), 1.0f);
    EXPECT_FLOAT_EQ(config.GetDefaultPosition(true), 0.6f);
}

// Value to position and back over the settings of a configuration.
struct MappingCase
{
    const char* name;
    int type;
    float min, max;
    int positions;  // 0: leave as constructed
    bool reverse, logScale;
    // The zoom factor and where the zoom window sits, from 0 to 1.
    float zoom, zoomPosition;
    float value, position;  // ValueToPosition(value, clamp) == position
    bool clamp;
    float fromPosition, toValue;  // PositionToValue(fromPosition) == toValue
};

class ParamViewerConfigMapping : public ::testing::TestWithParam<MappingCase>
{};

TEST_P(ParamViewerConfigMapping, MapsValuesAndPositions)
{
    const MappingCase& c = GetParam();
    // Built without a default, unlike the constructor call that passes four arguments.
    CParamInfo info(c.type, c.min, c.max);
    CParamViewerConfig config(&info);
    if (c.positions != 0)
        config.SetPositionsCount(c.positions);
    config.SetReverse(c.reverse);
    config.SetLogScale(c.logScale);
    config.SetZoom(c.zoom);
    config.SetZoomPosition(c.zoomPosition);
    EXPECT_NEAR(config.ValueToPosition(c.value, c.clamp), c.position, 1e-4f) << c.name;
    // A relative tolerance plus a small absolute floor suits both 20000 and 0.
    EXPECT_NEAR(config.PositionToValue(c.fromPosition), c.toValue, std::fabs(c.toValue) * 1e-5f + 1e-5f) << c.name;
}

// Five positions on 0..10 are 0, 2.5, 5, 7.5 and 10, so 2.6 snaps to 0.25 and 0.3 snaps to 2.5. On
// a log scale, sqrt(20·20000) ≈ 632.46 sits at the middle. Zoom 2 at position 1 shows 5..10, so
// 7.5 maps to 0.5 and 2.5 maps to 0, or to -0.5 without clamping. For an integer on 0..4, position
// 0.6 gives 2.4, which rounds to 2. Empty, single-position and zero-based log ranges give the
// minimum value and position 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParamViewerConfigMapping,
    ::testing::Values(
        MappingCase{"linear", eParamTypeFloat, 0, 10, 0, false, false, 1, 0, 2.5f, 0.25f, true, 0.25f, 2.5f},
        MappingCase{"reversed", eParamTypeFloat, 0, 10, 0, true, false, 1, 0, 2.5f, 0.75f, true, 0.75f, 2.5f},
        MappingCase{"five positions", eParamTypeFloat, 0, 10, 5, false, false, 1, 0, 2.6f, 0.25f, true, 0.3f, 2.5f},
        MappingCase{"log middle", eParamTypeFloat, 20, 20000, 0, false, true, 1, 0, 632.4555f, 0.5f, true, 0.5f,
                    632.4555f},
        MappingCase{"log start", eParamTypeFloat, 20, 20000, 0, false, true, 1, 0, 20, 0, true, 0, 20},
        MappingCase{"log end", eParamTypeFloat, 20, 20000, 0, false, true, 1, 0, 20000, 1, true, 1, 20000},
        MappingCase{"zoomed at end", eParamTypeFloat, 0, 10, 0, false, false, 2, 1, 7.5f, 0.5f, true, 0, 5},
        MappingCase{"zoomed clamped", eParamTypeFloat, 0, 10, 0, false, false, 2, 1, 2.5f, 0, true, 1, 10},
        MappingCase{"zoomed unclamped", eParamTypeFloat, 0, 10, 0, false, false, 2, 1, 2.5f, -0.5f, false, 1, 10},
        MappingCase{"boolean high", eParamTypeBoolean, 0, 1, 0, false, false, 1, 0, 1, 1, true, 0.5f, 1},
        MappingCase{"boolean low", eParamTypeBoolean, 0, 1, 0, false, false, 1, 0, 0, 0, true, 0.4f, 0},
        MappingCase{"trigger high", eParamTypeTrigger, 2, 6, 0, false, false, 1, 0, 6, 1, true, 0.6f, 6},
        MappingCase{"trigger low", eParamTypeTrigger, 2, 6, 0, false, false, 1, 0, 2, 0, true, 0.4f, 2},
        MappingCase{"integer three positions", eParamTypeInteger, 0, 4, 3, false, false, 1, 0, 2, 0.5f, true, 0.4f, 2},
        MappingCase{"integer rounds", eParamTypeInteger, 0, 4, 0, false, false, 1, 0, 3, 0.75f, true, 0.6f, 2},
        MappingCase{"single position", eParamTypeFloat, 2, 10, 1, false, false, 1, 0, 7, 0, true, 0.9f, 2},
        MappingCase{"empty range", eParamTypeFloat, 3, 3, 0, false, false, 1, 0, 7, 0, true, 0.5f, 3},
        MappingCase{"log from zero", eParamTypeFloat, 0, 100, 0, false, true, 1, 0, 50, 0, true, 0.5f, 0},
        MappingCase{"log empty range", eParamTypeFloat, 5, 5, 0, false, true, 1, 0, 50, 0, true, 0.5f, 5},
        MappingCase{"above range clamped", eParamTypeFloat, 0, 10, 0, false, false, 1, 0, 12, 1, true, 1, 10},
        MappingCase{"above range free", eParamTypeFloat, 0, 10, 0, false, false, 1, 0, 12, 1.2f, false, 1, 10},
        MappingCase{"nan clamped", eParamTypeFloat, 0, 10, 0, false, false, 1, 0, kNaN, 0, true, 0, 0}),
    [](const ::testing::TestParamInfo<MappingCase>& info) {
        // gtest test names may hold only letters, digits and underscores, so every other character
        // becomes '_'.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// Zero has one sign: every position that snaps to the value 0 gives +0, forwards and reversed,
// zoomed or not, so that no text made from it reads "-0".
TEST(ParamViewerConfig, PositionsOfTheValueZeroGiveZeroWithoutASign)
{
    // With 21 positions on either range, the value 0 falls on the middle position 0.5.
    CParamInfo integer(eParamTypeInteger, -10, 10, 0);
    CParamInfo floating(eParamTypeFloat, -1, 1, 0);
    for (CParamInfo* info : {&integer, &floating})
        for (bool reverse : {false, true})
            for (float zoom : {1.0f, 2.0f})
            {
                CParamViewerConfig config(info);
                config.SetPositionsCount(21);
                config.SetReverse(reverse);
                config.SetZoom(zoom);
                config.SetZoomPosition(0.5f);
                // The steps are 0.05 wide, so 0.49 and 0.51 also snap to the middle, even through
                // the zoom window.
                for (float position : {0.5f, 0.49f, 0.51f})
                {
                    const float value = config.PositionToValue(position);
                    EXPECT_EQ(value, 0.0f) << position;
                    // -0.0 compares equal to 0.0, so only signbit can catch a negative zero.
                    EXPECT_FALSE(std::signbit(value)) << info->GetType() << " " << reverse << " " << zoom << " "
                                                      << position;
                }
            }
}

TEST(ParamViewerConfig, ResponseCurveBendsBothDirections)
{
    CParamInfo info(eParamTypeFloat, 0, 1);
    CParamViewerConfig config(&info);
    QuarnTest::EventCounter changed(config.GetConfigChangedEvent());
    config.SetResponseCurve(eParamValueCurveSquare);
    EXPECT_EQ(changed.count, 1);
    // Under the square curve, the position differs from the value yet maps back to it.
    const float position = config.ValueToPosition(0.25f, true);
    EXPECT_NE(position, 0.25f);
    EXPECT_NEAR(config.PositionToValue(position), 0.25f, 1e-5f);
    // Setting the same curve again still fires, giving a count of 2, unlike the other setters
    // tested below.
    config.SetResponseCurve(eParamValueCurveSquare);
    EXPECT_EQ(changed.count, 2);
    // Null response functions return the mapping to the identity.
    config.SetResponseFunctions(nullptr, nullptr);
    EXPECT_FLOAT_EQ(config.ValueToPosition(0.25f, true), 0.25f);
}

TEST(ParamViewerConfig, ZoomIsAtLeastOneAndIgnoresNonFiniteValues)
{
    CParamInfo info(eParamTypeFloat, 0, 10);
    CParamViewerConfig config(&info);
    EventLog log;
    log.Watch(config.GetZoomChangedEvent(), "zoom");
    log.Watch(config.GetZoomPositionChangedEvent(), "zoomPosition");
    log.Watch(config.GetConfigChangedEvent(), "config");
    // 0.5 is raised to 1, and the specific event fires before the general config event.
    config.SetZoom(0.5f);
    EXPECT_EQ(config.GetZoom(), 1.0f);
    EXPECT_EQ(log.events, (Events{"zoom", "config"}));
    log.events.clear();
    // Non-finite values are ignored, and restating the current zoom 1 or position 0 is silent too.
    config.SetZoom(kNaN);
    config.SetZoom(kInf);
    config.SetZoom(1.0f);
    config.SetZoomPosition(kNaN);
    config.SetZoomPosition(kInf);
    config.SetZoomPosition(-kInf);
    config.SetZoomPosition(0.0f);
    EXPECT_TRUE(log.events.empty());
    // Unzoomed, the middle position is the middle value 5.
    EXPECT_EQ(config.PositionToValue(0.5f), 5.0f);
    config.SetZoom(4);
    config.SetZoomPosition(0.5f);
    EXPECT_EQ(log.events, (Events{"zoom", "config", "zoomPosition", "config"}));
    // Zoom 4 at the middle shows the unzoomed positions 0.375 to 0.625.
    EXPECT_NEAR(config.PositionToValue(0), 3.75f, 1e-5f);
    EXPECT_NEAR(config.PositionToValue(1), 6.25f, 1e-5f);
}

TEST(ParamViewerConfig, SettersFireOnlyOnARealChange)
{
    CParamInfo info(eParamTypeFloat, 0, 10);
    CParamViewerConfig config(&info);
    EventLog log;
    log.Watch(config.GetReverseChangedEvent(), "reverse");
    log.Watch(config.GetConfigChangedEvent(), "config");
    config.SetReverse(false);
    config.SetLogScale(false);
    config.SetZoomPositions(true);
    config.SetPositionsCount(-1);
    EXPECT_TRUE(log.events.empty());
    config.SetReverse(true);
    config.SetLogScale(true);
    config.SetZoomPositions(false);
    config.SetPositionsCount(11);
    // Each real change fires config. Of these setters, only reverse has its own event, which fires
    // first.
    EXPECT_EQ(log.events, (Events{"reverse", "config", "config", "config", "config"}));
}

TEST(ParamViewerConfig, PositionsCountFollowsTheKindOfParameter)
{
    CParamInfo integer(eParamTypeInteger, 0, 4);
    CParamViewerConfig config(&integer);
    // An integer on 0..4 has 5 values and so 5 positions. Requests above the value count, or for
    // continuous, are ignored, and 0 becomes 1. Reset restores the value count.
    EXPECT_EQ(config.GetPositionsCount(), 5);
    config.SetPositionsCount(10);
    EXPECT_EQ(config.GetPositionsCount(), 5);
    config.SetPositionsCount(-1);
    EXPECT_EQ(config.GetPositionsCount(), 5);
    config.SetPositionsCount(0);
    EXPECT_EQ(config.GetPositionsCount(), 1);
    config.ResetPositionsCount();
    EXPECT_EQ(config.GetPositionsCount(), 5);

    CParamInfo boolean(eParamTypeBoolean, 0, 1);
    CParamViewerConfig booleanConfig(&boolean);
    EXPECT_EQ(booleanConfig.GetPositionsCount(), 2);

    CParamInfo real(eParamTypeFloat, 0, 10);
    CParamViewerConfig realConfig(&real);
    // For a float, one position maps everywhere to the minimum. Negative counts become -1, meaning
    // continuous, and large counts are kept.
    realConfig.SetPositionsCount(0);
    EXPECT_EQ(realConfig.GetPositionsCount(), 1);
    EXPECT_EQ(realConfig.PositionToValue(0.8f), 0.0f);
    realConfig.SetPositionsCount(-7);
    EXPECT_EQ(realConfig.GetPositionsCount(), -1);
    realConfig.SetPositionsCount(1000);
    EXPECT_EQ(realConfig.GetPositionsCount(), 1000);
}

TEST(ParamViewerConfig, UnzoomedPositionsGrowWithTheZoom)
{
    CParamInfo info(eParamTypeFloat, 0, 10);
    CParamViewerConfig config(&info);
    config.SetPositionsCount(11);
    config.SetZoomPositions(false);
    config.SetZoom(2);
    // Unzoomed positions grow with the zoom: (11-1)·2+1 = 21 in all, with 11 visible. With zoomed
    // positions the count stays 11, and (11-1)/2+1 = 6 are visible.
    EXPECT_EQ(config.GetPositionsCount(), 21);
    EXPECT_FLOAT_EQ(config.GetVisiblePositionsCount(), 11.0f);
    config.SetZoomPositions(true);
    EXPECT_EQ(config.GetPositionsCount(), 11);
    EXPECT_FLOAT_EQ(config.GetVisiblePositionsCount(), 6.0f);
}

TEST(ParamViewerConfig, ContinuousStaysContinuousWhenZoomingPositions)
{
    CParamInfo info(eParamTypeFloat, 0, 10);
    CParamViewerConfig config(&info);
    config.SetZoomPositions(false);
    config.SetZoom(3);
    EXPECT_EQ(config.GetPositionsCount(), -1);
    EXPECT_EQ(config.GetVisiblePositionsCount(), -1.0f);
}

TEST(ParamViewerConfig, DescriptionChangesRefreshTheRange)
{
    CParamInfo info(eParamTypeInteger, 0, 10);
    CParamInfo other(eParamTypeFloat, 0, 100);  // outlives the configuration that follows it
    CParamViewerConfig config(&info);
    config.SetPositionsCount(6);
    QuarnTest::EventCounter changed(config.GetConfigChangedEvent());
    info.SetMax(2);  // three values: fewer than the six positions asked for
    EXPECT_EQ(changed.count, 1);
    // The count is held to the 3 values, and value 1 lands on the middle position.
    EXPECT_EQ(config.GetPositionsCount(), 3);
    EXPECT_FLOAT_EQ(config.ValueToPosition(1, true), 0.5f);
    info.SetType(eParamTypeFloat);
    EXPECT_EQ(config.GetPositionsCount(), 3);

    QuarnTest::EventCounter infoChanged(config.GetParamInfoChangedEvent());
    config.SetParamInfo(&other);
    EXPECT_EQ(infoChanged.count, 1);
    info.SetMax(50);  // the old description is no longer followed
    // One event came from SetMax, one from SetType and one from switching descriptions. The old
    // description's SetMax(50) adds none and leaves no listener behind.
    EXPECT_EQ(changed.count, 3);
    EXPECT_EQ(QuarnTest::ListenerCount(info.GetChangedEvent()), 0);
}

TEST(ParamViewerConfig, HugeIntegerRangeAndNullDescriptionAreSafe)
{
    // 6e9 values exceed int, so the count saturates at INT_MAX while mapping stays finite. A null
    // description gives a continuous config mapping to 0.
    CParamInfo huge(eParamTypeInteger, -3e9f, 3e9f);  // more values than an int counts
    CParamViewerConfig config(&huge);
    EXPECT_EQ(config.GetPositionsCount(), 2147483647);
    EXPECT_TRUE(std::isfinite(config.PositionToValue(0.5f)));
    CParamViewerConfig none(nullptr);
    EXPECT_EQ(none.GetPositionsCount(), -1);
    EXPECT_EQ(none.PositionToValue(0.5f), 0.0f);
    EXPECT_EQ(none.GetDefaultPosition(true), 0.0f);
}

namespace {

// A parameter 0..10 with a viewer over it.
class ParamViewerFixture : public ::testing::Test
{
protected:
    ParamViewerFixture()
    {
        // Range 0..10 with default 5, so the value 2.5 shows at position 0.25.
        QuarnTest::SetRange(param.GetParamInfo(), eParamTypeFloat, 0, 10, 5);
        param.SetValue(2.5f);
    }
    CCaptureParam param;
};

}  // namespace

TEST_F(ParamViewerFixture, ViewerFollowsValueAndDescription)
{
    CParamViewer viewer(param);
    EXPECT_FLOAT_EQ(viewer.GetPosition(), 0.25f);
    const IConstCaptureParam* viewed = &param;
    EXPECT_EQ(&viewer.GetParam(), viewed);
    QuarnTest::EventCounter moved(viewer.GetPositionChangedEvent());
    param.SetValue(5);
    EXPECT_EQ(moved.count, 1);
    EXPECT_FLOAT_EQ(viewer.GetPosition(), 0.5f);
    // Raising max to 20 moves the viewer: 5/20 = 0.25. A comment change fires no move.
    param.GetParamInfo().SetMax(20);
    EXPECT_EQ(moved.count, 2);
    EXPECT_FLOAT_EQ(viewer.GetPosition(), 0.25f);
    param.GetParamInfo().SetComment("nothing that moves");
    EXPECT_EQ(moved.count, 2);
    viewer.SetReverse(true);
    EXPECT_EQ(moved.count, 3);
    // Reversal turns 0.25 into 0.75.
    EXPECT_FLOAT_EQ(viewer.GetPosition(), 0.75f);
}

TEST_F(ParamViewerFixture, ViewerMirrorsTheParameterCaptureButNotAsItsOwn)
{
    CParamViewer viewer(param);
    EventLog log;
    // Capture events of the parameter are relayed through GetParamCapture, while the viewer's own
    // capture stays idle.
    log.Watch(viewer.GetParamCapture().GetCaptureBeginEvent(), "param begin");
    log.Watch(viewer.GetParamCapture().GetCaptureEndEvent(), "param end");
    log.Watch(viewer.GetCaptureBeginEvent(), "own begin");
    param.BeginCapture();
    EXPECT_TRUE(viewer.GetParamCapture().IsCaptured());
    EXPECT_FALSE(viewer.IsCaptured());
    param.EndCapture();
    EXPECT_EQ(log.events, (Events{"param begin", "param end"}));
}

TEST_F(ParamViewerFixture, ConnectMovesTheViewerAndKeepsItsSettings)
{
    CCaptureParam other;
    QuarnTest::SetRange(other.GetParamInfo(), eParamTypeFloat, 0, 100);
    other.SetValue(10);
    CParamViewer viewer(param);
    viewer.SetReverse(true);
    viewer.Connect(other);
    // On 0..100 the value 10 is position 0.1, and the kept reversal gives 0.9. After that the old
    // parameter no longer moves or captures the viewer.
    EXPECT_FLOAT_EQ(viewer.GetPosition(), 0.9f);
    QuarnTest::EventCounter moved(viewer.GetPositionChangedEvent());
    param.SetValue(9);
    param.BeginCapture();
    EXPECT_EQ(moved.count, 0);
    EXPECT_FALSE(viewer.GetParamCapture().IsCaptured());
    param.EndCapture();
    other.SetValue(20);
    EXPECT_EQ(moved.count, 1);
}

TEST_F(ParamViewerFixture, DestroyedViewerLeavesParameterAndDescription)
{
    {
        // Leaving the scope destroys the viewer, which must detach from every parameter and
        // description event.
        CParamViewer viewer(param);
    }
    EXPECT_EQ(QuarnTest::ListenerCount(param.GetValueChangedEvent()), 0);
    EXPECT_EQ(QuarnTest::ListenerCount(param.GetCaptureBeginEvent()), 0);
    EXPECT_EQ(QuarnTest::ListenerCount(param.GetCaptureEndEvent()), 0);
    EXPECT_EQ(QuarnTest::ListenerCount(param.GetInfo().GetChangedEvent()), 0);
}

namespace {
// A viewer whose position update is overridden: configuration changes must reach it.
class CountingViewer : public CParamViewer
{
public:
    using CParamViewer::CParamViewer;
    void UpdatePosition() override
    {
        ++updates;
        CParamViewer::UpdatePosition();
    }
    int updates = 0;
};
}  // namespace

TEST_F(ParamViewerFixture, ConfigurationChangesCallTheOverriddenUpdate)
{
    CountingViewer viewer(param);
    viewer.SetZoom(2);
    // SetZoom reaches the override exactly once through the virtual call.
    EXPECT_EQ(viewer.updates, 1);
}

TEST_F(ParamViewerFixture, EditIsOneCaptureOfTheParameter)
{
    CParamControl control(param);
    EventLog log;
    log.Watch(control.GetCaptureBeginEvent(), "control begin",
              [&] { log.events.push_back(param.IsCaptured() ? "param captured" : "param free"); });
    log.Watch(param.GetCaptureBeginEvent(), "param begin");
    log.Watch(control.GetCaptureEndEvent(), "control end");
    log.Watch(param.GetCaptureEndEvent(), "param end");
    control.BeginEdit();
    control.BeginEdit();
    EXPECT_TRUE(control.IsCaptured());
    EXPECT_TRUE(control.GetParamCapture().IsCaptured());
    control.EndEdit();
    control.EndEdit();
    // Doubled BeginEdit and EndEdit calls still produce a single begin/end pair on each side.
    EXPECT_EQ(log.events, (Events{"control begin", "param free", "param begin", "control end", "param end"}));
    // The ICapture face of the control is the edit.
    Core::ICapture& capture = static_cast<IParamControl&>(control);
    capture.BeginCapture();
    EXPECT_TRUE(param.IsCaptured());
    capture.EndCapture();
    EXPECT_FALSE(param.IsCaptured());
}

TEST_F(ParamViewerFixture, AnEditMovesAlongWhenTheControlIsReconnected)
{
    CCaptureParam other;
    CParamControl control(param);
    control.BeginEdit();
    // Reconnecting mid-edit releases the old parameter and captures the new one. Reconnecting to
    // the same one changes nothing.
    control.Connect(other);
    // The parameter left behind is free; the edit goes on, and ends, on the new one.
    EXPECT_FALSE(param.IsCaptured());
    EXPECT_TRUE(other.IsCaptured());
    control.Connect(other);
    EXPECT_TRUE(other.IsCaptured());
    control.EndEdit();
    EXPECT_FALSE(other.IsCaptured());
    // Once the edit has ended, reconnecting captures nothing.
    control.Connect(param);
    EXPECT_FALSE(param.IsCaptured());
}

TEST_F(ParamViewerFixture, SetPositionLimitsThePositionAndResetWritesTheDefault)
{
    CParamControl control(param);
    struct Case
    {
        float position, value;
    } cases[] = {{0.5f, 5}, {1.7f, 10}, {-0.2f, 0}, {kNaN, 10}, {0.25f, 2.5f}};
    for (const Case& c : cases)
    {
        control.SetPosition(c.position);
        EXPECT_FLOAT_EQ(param.GetValue(), c.value) << c.position;
    }
    // Reset writes the default 5, which is position 0.5.
    control.ResetToDefault();
    EXPECT_FLOAT_EQ(param.GetValue(), 5);
    EXPECT_FLOAT_EQ(control.GetPosition(), 0.5f);
    EXPECT_EQ(control.GetPageStepFactor(), 5.0f);
}

TEST_F(ParamViewerFixture, DisabledControlIgnoresWritesButStillCaptures)
{
    CParamControl control(param);
    QuarnTest::EventCounter enabled(control.GetEnabledEvent());
    control.SetEnabled(false);
    control.SetEnabled(false);
    // Repeating the same enabled state fires no second event.
    EXPECT_EQ(enabled.count, 1);
    EXPECT_FALSE(control.IsEnabled());
    control.SetPosition(0.9f);
    control.ResetToDefault();
    // While disabled, position writes and reset leave the value at 2.5, yet an edit still
    // captures.
    EXPECT_FLOAT_EQ(param.GetValue(), 2.5f);
    control.BeginEdit();
    EXPECT_TRUE(param.IsCaptured());
    control.EndEdit();
}

TEST_F(ParamViewerFixture, FineModeMultipliesThePositions)
{
    CParamControl control(param);
    control.SetPositionsCount(11);
    control.SetFineMode(true);
    EXPECT_TRUE(control.IsFineMode());
    // The fine factor starts at 10: (11-1)·10+1 = 101. A factor of 0 is raised to 1, and a factor
    // set during fine mode applies at once: (11-1)·4+1 = 41.
    EXPECT_EQ(control.GetPositionsCount(), 101);
    control.SetFineMode(false);
    EXPECT_EQ(control.GetPositionsCount(), 11);
    control.SetFineFactor(0);
    EXPECT_EQ(control.GetFineFactor(), 1);
    control.SetFineFactor(10);
    control.SetFineMode(true);
    control.SetFineFactor(4);
    EXPECT_EQ(control.GetPositionsCount(), 41);
    EXPECT_TRUE(control.IsFineMode());
}

TEST_F(ParamViewerFixture, FineModeWithUnzoomedPositionsMultipliesTheCountAsSet)
{
    CParamControl control(param);
    control.SetPositionsCount(11);
    control.SetZoomPositions(false);
    control.SetZoom(2);
    ASSERT_EQ(control.GetPositionsCount(), 21);
    control.SetFineMode(true);
    EXPECT_TRUE(control.IsFineMode());
    // The zoomed count of 21 is multiplied: (21-1)·10+1 = 201, and (201-1)/2+1 = 101 are visible.
    EXPECT_EQ(control.GetPositionsCount(), 201);
    EXPECT_FLOAT_EQ(control.GetVisiblePositionsCount(), 101.0f);
    control.SetFineMode(false);
    EXPECT_EQ(control.GetPositionsCount(), 21);
    control.SetZoom(1);
    EXPECT_EQ(control.GetPositionsCount(), 11);
}

TEST(ParamControl, FineModeIsRefusedByIntegersAndFreeForContinuousParameters)
{
    CCaptureParam integer;
    QuarnTest::SetRange(integer.GetParamInfo(), eParamTypeInteger, 0, 4);
    CParamControl control(integer);
    // Fine mode is refused for integers. For a continuous parameter it is accepted, but the count
    // stays -1.
    control.SetFineMode(true);
    EXPECT_FALSE(control.IsFineMode());
    EXPECT_EQ(control.GetPositionsCount(), 5);

    CCaptureParam real;
    QuarnTest::SetRange(real.GetParamInfo(), eParamTypeFloat, 0, 1);
    CParamControl continuous(real);
    continuous.SetFineMode(true);
    EXPECT_TRUE(continuous.IsFineMode());
    EXPECT_EQ(continuous.GetPositionsCount(), -1);
    // 10·2³⁰ exceeds the int range.
    continuous.SetFineFactor(1 << 30);
    continuous.SetFineMode(false);
    continuous.SetPositionsCount(11);
    continuous.SetFineMode(true);  // a factor that would overflow stops at the int range
    EXPECT_GT(continuous.GetPositionsCount(), 11);
}

TEST_F(ParamViewerFixture, ParamCaptureCanBeDrivenByTheControl)
{
    CCaptureParam other;
    CParamControl control(param);
    QuarnTest::EventCounter begun(control.GetParamCapture().GetCaptureBeginEvent());
    // This drives only the control's own parameter capture: a repeated begin fires once and the
    // parameter itself stays free.
    control.BeginParamCapture();
    control.BeginParamCapture();
    EXPECT_EQ(begun.count, 1);
    EXPECT_FALSE(param.IsCaptured());
    control.EndParamCapture();
    EXPECT_FALSE(control.GetParamCapture().IsCaptured());
    // After reconnecting, GetParam returns the new parameter.
    control.Connect(other);
    const ICaptureParam* written = &other;
    EXPECT_EQ(&control.GetParam(), written);
}
