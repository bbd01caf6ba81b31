/*
 * Checks the value parameters that read a curve at one parameter or a surface at two. A change of
 * the curve, the surface or a parameter fires one value change, and overlapping captures of the
 * sources merge into one begin and one end. The description follows the curve's Y axis or the
 * surface's Z axis. Without a source the parameter reads that axis's default, or 0 without a
 * curve, and the value itself is not clamped.
 */
#include <gtest/gtest.h>

#include <memory>

#include "DataModelTestHelpers.h"
#include "LinkTestSupport.h"
#include "Quarn/DataModel/CaptureCurve.h"
#include "Quarn/DataModel/CaptureCurveValueParam.h"
#include "Quarn/DataModel/CaptureSurface.h"
#include "Quarn/DataModel/CaptureSurfaceValueParam.h"
#include "Quarn/Math/BinaryFunction.h"
#include "Quarn/SkinEngine/Formula/FormulaCompiler.h"

using Quarn::DataModel::Objects::CCaptureCurve;
using Quarn::DataModel::Objects::CCaptureCurveValueParam;
using Quarn::DataModel::Objects::CCaptureParam;
using Quarn::DataModel::Objects::CCaptureSurface;
using Quarn::DataModel::Objects::CCaptureSurfaceValueParam;
using Quarn::DataModel::Objects::CParamInfo;
using QuarnTest::CaptureRecorder;
using QuarnTest::EventCounter;
using QuarnTest::MakeParam;

namespace {

class CurveValueParamTest : public ::testing::Test
{
protected:
    // x starts at 1.5 and the curve is 2 * x, so the value starts at 3. The Y axis runs 0..10 with
    // default 1.
    CurveValueParamTest() : x(MakeParam(0, 10, 1.5f))
    {
        std::unique_ptr<Quarn::Math::IFunction> doubled(Quarn::SkinEngine::CompileFormulaFunction("2 * x", "x"));
        curve.SetValue(*doubled);
        curve.GetCurveInfo().SetYInfo(CParamInfo(2, 0, 10, 1, "Gain", "dB"));
        value.reset(new CCaptureCurveValueParam(&curve, x.get()));
    }

    CCaptureCurve curve;
    std::unique_ptr<CCaptureParam> x;
    std::unique_ptr<CCaptureCurveValueParam> value;
};

TEST_F(CurveValueParamTest, ReadsTheCurveAtTheParameter)
{
    EXPECT_FLOAT_EQ(3.0f, value->GetValue());
    EXPECT_FLOAT_EQ(10.0f, value->GetInfo().GetMax());
    EXPECT_STREQ("Gain", value->GetInfo().GetName());
    EventCounter changes(value->GetValueChangedEvent());
    x->SetValue(2);
    EXPECT_EQ(1, changes.count);
    EXPECT_FLOAT_EQ(4.0f, value->GetValue());
    // Setting the curve to its own function still fires a change.
    curve.SetValue(curve.GetValue());
    EXPECT_EQ(2, changes.count);
    // Not clamped to the description.
    x->SetValue(8);
    // 2 * 8 = 16 lies past the Y maximum of 10 and is read as is.
    EXPECT_FLOAT_EQ(16.0f, value->GetValue());
}

TEST_F(CurveValueParamTest, DescriptionFollowsTheCurvesYAxis)
{
    EventCounter infoChanges(value->GetInfo().GetChangedEvent());
    curve.GetCurveInfo().SetYInfo(CParamInfo(2, 0, 20, 1, "Gain", "dB"));
    EXPECT_FLOAT_EQ(20.0f, value->GetInfo().GetMax());
    // Only at least one info change is required.
    EXPECT_LE(1, infoChanges.count);
}

TEST_F(CurveValueParamTest, OverlappingCapturesGiveOneBeginAndOneEnd)
{
    CaptureRecorder captures(*value);
    x->BeginCapture();
    curve.BeginCapture();
    x->EndCapture();
    EXPECT_TRUE(value->IsCaptured());
    curve.EndCapture();
    EXPECT_FALSE(value->IsCaptured());
    EXPECT_EQ("be", captures.events);
}

TEST_F(CurveValueParamTest, DisconnectLeavesTheSourcesAndReadsTheDefault)
{
    EventCounter changes(value->GetValueChangedEvent());
    value->Disconnect();
    // After Disconnect the value reads the Y default 1, and no later change or capture of x or the
    // curve reaches it.
    EXPECT_FLOAT_EQ(1.0f, value->GetValue());
    x->SetValue(3);
    curve.SetValue(curve.GetValue());
    x->BeginCapture();
    EXPECT_EQ(0, changes.count);
    EXPECT_FALSE(value->IsCaptured());
    x->EndCapture();
}

// A value parameter that stays captured after its captured source left would hold every link
// that follows it captured too.
TEST_F(CurveValueParamTest, LeavingACapturedSourceEndsItsPartOfTheCapture)
{
    CaptureRecorder captures(*value);
    x->BeginCapture();
    auto other = MakeParam(0, 10, 1);
    // other holds 1, so after the switch the value is 2 * 1 = 2. The end of x arrives after the
    // parameter has already left it.
    value->SetXParam(other.get());
    EXPECT_FALSE(value->IsCaptured());
    EXPECT_EQ("be", captures.events);
    x->EndCapture();
    EXPECT_EQ("be", captures.events);
    EXPECT_FLOAT_EQ(2.0f, value->GetValue());
    value->Disconnect();
}

TEST(CurveValueParamMissingTest, MissingSourceReadsTheDefault)
{
    auto x = MakeParam(0, 10, 1);
    CCaptureCurveValueParam noCurve(nullptr, x.get());
    // With no curve the value reads 0. A curve without x reads its Y default, 0.25.
    EXPECT_FLOAT_EQ(0.0f, noCurve.GetValue());
    CCaptureCurve curve;
    curve.GetCurveInfo().SetYInfo(CParamInfo(2, 0, 1, 0.25f));
    CCaptureCurveValueParam noX(&curve, nullptr);
    EXPECT_FLOAT_EQ(0.25f, noX.GetValue());
}

TEST(SurfaceValueParamTest, ReadsTheSurfaceAtBothParameters)
{
    CCaptureSurface surface;
    std::unique_ptr<Quarn::Math::TIParametrizedFunction<Quarn::Math::IBinaryFunction>> product(
        Quarn::SkinEngine::CompileFormulaParametrizedBinaryFunction("x * y", "x", "y"));
    ASSERT_NE(nullptr, product);
    // x = 2 and y = 3 give 6, and after y becomes 4 they give 8. After Disconnect the Z default 0
    // is read.
    surface.SetValue(*product->GetFunction());
    surface.GetSurfaceInfo().SetZInfo(CParamInfo(2, 0, 100, 0, "Z"));
    auto x = MakeParam(0, 10, 2);
    auto y = MakeParam(0, 10, 3);
    CCaptureSurfaceValueParam value(&surface, x.get(), y.get());
    EXPECT_FLOAT_EQ(6.0f, value.GetValue());
    EXPECT_STREQ("Z", value.GetInfo().GetName());
    EventCounter changes(value.GetValueChangedEvent());
    y->SetValue(4);
    EXPECT_EQ(1, changes.count);
    EXPECT_FLOAT_EQ(8.0f, value.GetValue());

    CaptureRecorder captures(value);
    y->BeginCapture();
    surface.BeginCapture();
    y->EndCapture();
    surface.EndCapture();
    EXPECT_EQ("be", captures.events);

    value.Disconnect();
    EXPECT_FLOAT_EQ(0.0f, value.GetValue());
}

TEST(SurfaceValueParamTest, SameParameterForBothArgumentsNotifiesOnce)
{
    CCaptureSurface surface;
    auto xy = MakeParam(0, 10, 2);
    // The surface keeps its default average of x and y, so 4 and 4 give 4.
    CCaptureSurfaceValueParam value(&surface, xy.get(), xy.get());
    EventCounter changes(value.GetValueChangedEvent());
    // The shared parameter notifies once, not once per argument. With Y cleared, X still notifies;
    // with both cleared, nothing does.
    xy->SetValue(4);
    EXPECT_EQ(1, changes.count);
    EXPECT_FLOAT_EQ(4.0f, value.GetValue());
    value.SetYParam(nullptr);
    xy->SetValue(5);
    EXPECT_EQ(2, changes.count);
    value.SetXParam(nullptr);
    xy->SetValue(6);
    EXPECT_EQ(2, changes.count);
}

}  // namespace
