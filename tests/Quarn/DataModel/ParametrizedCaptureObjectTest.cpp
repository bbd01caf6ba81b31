/*
 * Checks the objects that evaluate a compiled formula over bound parameters, curves and surfaces:
 * a constant wrapped as a parameter, a formula parameter, a formula curve and a formula surface.
 * Each test binds named sources, then changes or captures them, and reads back the value and the
 * change, capture begin and capture end events that the formula republishes. Overlapping captures
 * of bound sources merge into one begin at the first and one end at the last. Rebinding or
 * disconnecting ends whatever part of that capture the dropped source held.
 */
#include <gtest/gtest.h>

#include <memory>

#include "DataModelTestHelpers.h"
#include "LinkTestSupport.h"
#include "Quarn/DataModel/CaptureCurve.h"
#include "Quarn/DataModel/CaptureSurface.h"
#include "Quarn/DataModel/ParametrizedCaptureObject.h"
#include "Quarn/Math/Constant.h"
#include "Quarn/Math/ConstantFunction.h"
#include "Quarn/SkinEngine/Formula/FormulaCompiler.h"

using Quarn::DataModel::Objects::CCaptureCurve;
using Quarn::DataModel::Objects::CCaptureParam;
using Quarn::DataModel::Objects::CCaptureSurface;
using Quarn::DataModel::Objects::CConstantToCaptureParamAdapter;
using Quarn::DataModel::Objects::CParametrizedCaptureCurve;
using Quarn::DataModel::Objects::CParametrizedCaptureParam;
using Quarn::DataModel::Objects::CParametrizedCaptureSurface;
using Quarn::SkinEngine::CompileFormulaParametrizedBinaryFunction;
using Quarn::SkinEngine::CompileFormulaParametrizedConstant;
using Quarn::SkinEngine::CompileFormulaParametrizedFunction;
using QuarnTest::CaptureRecorder;
using QuarnTest::EventCounter;
using QuarnTest::MakeParam;

namespace {

TEST(ConstantAdapterTest, ReadsTheConstantUnclamped)
{
    // The second argument decides ownership: with true the adapter takes the constant, and with
    // false it leaves it to the caller, which is why borrowed can still be read after notOwned is
    // gone. The description keeps its default, so its maximum reads 0 although the value is 42.
    CConstantToCaptureParamAdapter adapter(new Quarn::Math::CConstant(42.0f), true);
    EXPECT_FLOAT_EQ(42.0f, adapter.GetValue());
    EXPECT_FLOAT_EQ(0.0f, adapter.GetInfo().GetMax());
    EXPECT_FALSE(adapter.IsCaptured());

    // An adapter over no constant reads 0.
    CConstantToCaptureParamAdapter empty(nullptr, false);
    EXPECT_FLOAT_EQ(0.0f, empty.GetValue());

    Quarn::Math::CConstant borrowed(3.0f);
    {
        CConstantToCaptureParamAdapter notOwned(&borrowed, false);
        EXPECT_FLOAT_EQ(3.0f, notOwned.GetValue());
    }
    EXPECT_FLOAT_EQ(3.0f, borrowed.GetValue());
}

class FormulaParamTest : public ::testing::Test
{
protected:
    // a starts at 1 and b at 2 in a 0..10 range, so the formula starts at 1 + 2 = 3. Binding by
    // name is what connects each object's change and capture events to the formula.
    FormulaParamTest()
        : a(MakeParam(0, 10, 1)), b(MakeParam(0, 10, 2)), formula(CompileFormulaParametrizedConstant("a + b"))
    {
        formula.BindParam("a", a.get());
        formula.BindParam("b", b.get());
    }

    std::unique_ptr<CCaptureParam> a;
    std::unique_ptr<CCaptureParam> b;
    CParametrizedCaptureParam formula;
};

TEST_F(FormulaParamTest, ValueFollowsTheBoundParameters)
{
    EXPECT_FLOAT_EQ(3.0f, formula.GetValue());
    EventCounter changes(formula.GetValueChangedEvent());
    // One change of a bound parameter gives exactly one change of the formula, and the new value 5
    // + 2 = 7 is readable at once.
    a->SetValue(5);
    EXPECT_EQ(1, changes.count);
    EXPECT_FLOAT_EQ(7.0f, formula.GetValue());
}

TEST_F(FormulaParamTest, ValueOutsideTheDescriptionStaysAsComputed)
{
    // Lowering the description's maximum to 5 does not clamp the result: 9 + 2 still reads 11.
    formula.GetParamInfo().SetMax(5);
    a->SetValue(9);
    EXPECT_FLOAT_EQ(11.0f, formula.GetValue());
}

TEST_F(FormulaParamTest, OneCaptureFromFirstBeginToLastEnd)
{
    CaptureRecorder captures(formula);
    // a begins first, b begins while a is held, and a ends while b is held, so only the last end,
    // from b, gives "e".
    a->BeginCapture();
    EXPECT_TRUE(formula.IsCaptured());
    b->BeginCapture();
    a->EndCapture();
    EXPECT_TRUE(formula.IsCaptured());
    EXPECT_EQ("b", captures.events);
    b->EndCapture();
    EXPECT_EQ("be", captures.events);
    EXPECT_FALSE(formula.IsCaptured());
}

TEST_F(FormulaParamTest, BindingANameAgainReplacesTheFirstObject)
{
    auto c = MakeParam(0, 10, 4);
    // c holds 4, so the formula now reads 4 + 2 = 6. It no longer hears a, whose change to 9
    // leaves both the count and the value alone.
    formula.BindParam("a", c.get());
    EXPECT_FLOAT_EQ(6.0f, formula.GetValue());
    EventCounter changes(formula.GetValueChangedEvent());
    a->SetValue(9);
    EXPECT_EQ(0, changes.count);
    EXPECT_FLOAT_EQ(6.0f, formula.GetValue());
    formula.Disconnect();
}

TEST_F(FormulaParamTest, NameTheFormulaDoesNotUseBindsWithoutEvents)
{
    auto unused = MakeParam(0, 10, 4);
    EventCounter changes(formula.GetValueChangedEvent());
    // z does not appear in "a + b", so the bound object's changes never reach the formula's
    // listeners.
    formula.BindParam("z", unused.get());
    unused->SetValue(7);
    EXPECT_EQ(0, changes.count);
    formula.Disconnect();
}

// Whoever followed the formula's capture begin must see its end when the formula lets go of
// the captured object, or it would hold its own capture for ever.
TEST_F(FormulaParamTest, DisconnectDuringACaptureEndsIt)
{
    CaptureRecorder captures(formula);
    a->BeginCapture();
    // The disconnect itself emits the end. The later end and change of a reach nothing, and the
    // value stays at the 3 it read before.
    formula.Disconnect();
    EXPECT_EQ("be", captures.events);
    EXPECT_FALSE(formula.IsCaptured());
    a->EndCapture();
    a->SetValue(3);
    EXPECT_EQ("be", captures.events);
    EXPECT_FLOAT_EQ(3.0f, formula.GetValue());
}

// An end the formula never counted must not drive its count below zero and swallow the next
// capture.
TEST_F(FormulaParamTest, ObjectCapturedBeforeBindingIsCountedFromTheBinding)
{
    auto c = MakeParam(0, 10, 0);
    // c is already captured when it is bound, so the binding alone makes the formula captured and
    // emits "b". c's end then counts as the matching end.
    c->BeginCapture();
    CaptureRecorder captures(formula);
    formula.BindParam("a", c.get());
    EXPECT_TRUE(formula.IsCaptured());
    c->EndCapture();
    EXPECT_FALSE(formula.IsCaptured());
    b->BeginCapture();
    EXPECT_EQ("beb", captures.events);
    // Replacing a binding whose object is captured ends that part of the capture.
    formula.BindParam("b", a.get());
    EXPECT_EQ("bebe", captures.events);
    // b is no longer bound, so its end is not counted and adds nothing.
    b->EndCapture();
    EXPECT_EQ("bebe", captures.events);
    formula.Disconnect();
}

TEST(FormulaCurveTest, EvaluatesThroughTheCompiledFunctionOnEveryCall)
{
    auto gain = MakeParam(0, 10, 2);
    CParametrizedCaptureCurve curve(CompileFormulaParametrizedFunction("gain * x", "x"));
    curve.BindParam("gain", gain.get());
    struct Probe
    {
        CParametrizedCaptureCurve* curve;
        float seen = 0.0f;
        // Run reads the curve from inside the change event. Seeing 4 * 3 = 12 shows the new gain
        // is already in effect when listeners are called.
        void Run() { seen = curve->GetValue().GetValue(3.0f); }
    } probe{&curve};
    Quarn::Core::TCommand<Probe> command(&probe, &Probe::Run);
    curve.GetValueChangedEvent().AddListener(&command);
    gain->SetValue(4);
    curve.GetValueChangedEvent().RemoveListener(&command);
    EXPECT_FLOAT_EQ(12.0f, probe.seen);
}

TEST(FormulaCurveTest, BindsNamedCurves)
{
    CCaptureCurve shape;
    shape.SetValue(Quarn::Math::CConstantFunction(2.0f));
    CParametrizedCaptureCurve curve(CompileFormulaParametrizedFunction("shape(x) + x", "x"));
    // Bound to a constant 2 the call gives 2 + 3 = 5, and after the curve changes to -1 it gives
    // -1 + 3 = 2.
    EXPECT_FLOAT_EQ(6.0f, curve.GetValue().GetValue(3.0f));  // unbound: the identity
    curve.BindCurve("shape", &shape);
    EXPECT_FLOAT_EQ(5.0f, curve.GetValue().GetValue(3.0f));
    EventCounter changes(curve.GetValueChangedEvent());
    shape.SetValue(Quarn::Math::CConstantFunction(-1.0f));
    EXPECT_EQ(1, changes.count);
    EXPECT_FLOAT_EQ(2.0f, curve.GetValue().GetValue(3.0f));
}

TEST(FormulaSurfaceTest, BindsParamsAndSurfaces)
{
    auto k = MakeParam(0, 10, 2);
    CCaptureSurface plane;
    CParametrizedCaptureSurface surface(CompileFormulaParametrizedBinaryFunction("k * plane(x, y)", "x", "y"));
    surface.BindParam("k", k.get());
    surface.BindSurface("plane", &plane);
    // The default surface is the average of x and y.
    EXPECT_FLOAT_EQ(5.0f, surface.GetValue().GetValue(2.0f, 3.0f));
    CaptureRecorder captures(surface);
    // The plane's and k's captures overlap, so the surface reports one begin and one end.
    plane.BeginCapture();
    k->BeginCapture();
    plane.EndCapture();
    k->EndCapture();
    EXPECT_EQ("be", captures.events);
}

TEST(FormulaLoopTest, LinkFromFormulaBackToItsOwnParameterStopsAfterOneRound)
{
    auto a = MakeParam(0, 100, 1);
    CParametrizedCaptureParam formula(CompileFormulaParametrizedConstant("a + 1"));
    formula.BindParam("a", a.get());
    QuarnTest::ValueRecorder<CCaptureParam> values(*a);
    // The formula's own listener on a is busy while a changes inside it: the loop ends there.
    struct Feedback
    {
        CParametrizedCaptureParam* formula;
        CCaptureParam* a;
        void Run() { a->SetValue(formula->GetValue()); }
    } feedback{&formula, a.get()};
    Quarn::Core::TCommand<Feedback> command(&feedback, &Feedback::Run);
    formula.GetValueChangedEvent().AddListener(&command);
    // Setting a to 5 makes the formula 6, and the feedback writes 6 back into a. That second
    // change stops at the formula's busy listener, so a records exactly two values, 5 and 6.
    a->SetValue(5);
    formula.GetValueChangedEvent().RemoveListener(&command);
    EXPECT_FLOAT_EQ(6.0f, a->GetValue());
    EXPECT_EQ(2u, values.values.size());
}

}  // namespace
