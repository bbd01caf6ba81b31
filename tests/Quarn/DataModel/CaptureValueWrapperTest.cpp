/*
 * Checks wrappers that expose one property of an arbitrary object as a capture value through
 * member-function pointers. Each wrapper takes a getter, and optionally a setter, begin and end
 * methods, and event providers of the target that it re-fires as its own. CTarget stands for such
 * an object and records what its setters received. A parameterised suite checks conversions to and
 * from bool, int, enum, float and double properties. Other tests cover defaults with no target,
 * forwarding and Disconnect, when SetValue announces a change itself, and the three ways capture
 * state is kept.
 */
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/DataModel/CaptureValueWrapper.h"
#include "Quarn/DataModel/CaptureTestHelpers.h"

using namespace Quarn;
using namespace Quarn::DataModel;
using namespace Quarn::DataModel::Objects;
using QuarnTest::EventLog;
using QuarnTest::Events;
using QuarnTest::ListenerCount;

namespace {

// Used by the enum rows; CTarget::SetShade takes it as int, so its wrapper reads an EShade and
// writes an int.
enum EShade
{
    eShadeLight,
    eShadeMid,
    eShadeDark,
    eShadeBlack
};

// A target with one property of each kind the wrappers convert, recording what its setters
// received. Its providers are plain ones that the tests notify by hand.
class CTarget
{
public:
    virtual ~CTarget() {}

    bool GetFlag() const { return flag; }
    void SetFlag(bool value) { flag = value; }
    int GetCount() const { return count; }
    void SetCount(int value) { count = value; }
    EShade GetShade() const { return shade; }
    void SetShade(int value) { shade = EShade(value); }
    float GetLevel() const { return level; }
    void SetLevel(float value) { level = value; }
    double GetRatio() const { return ratio; }
    void SetRatio(double value) { ratio = value; }
    const char* GetLabel() const { return label; }
    // Virtual, so a getter pointer taken on CTarget can be shown to call the override of the
    // object's dynamic class.
    virtual float GetVirtual() const { return 1.0f; }

    // Reports its change through its own provider, and only a real change.
    void SetObservedLevel(float value)
    {
        // Exact comparison: setting the same value again fires nothing, which the SetValue test
        // relies on.
        if (value == level)
            return;
        level = value;
        changed.Notify();
    }

    // Manages its own capture: a second begin is not reported.
    void Begin()
    {
        // Counts every call, ignored ones included, so tests can see how often a wrapper called
        // it.
        ++begins;
        if (capturing)
            return;
        capturing = true;
        captureBegin.Notify();
    }
    void End()
    {
        ++ends;
        if (!capturing)
            return;
        capturing = false;
        captureEnd.Notify();
    }

    bool flag = false;
    int count = 0;
    EShade shade = eShadeLight;
    float level = 0.0f;
    double ratio = 0.0;
    // Text read by the text wrapper, a pointer to a string literal.
    const char* label = "vendor text";
    bool capturing = false;
    int begins = 0;
    int ends = 0;
    // Plain providers, notified by hand in tests or by the observed setter and by Begin and End.
    Core::CEventProvider changed;
    Core::CEventProvider captureBegin;
    Core::CEventProvider captureEnd;
};

// Overrides GetVirtual to return 2, telling the derived class's getter apart from the base's.
class CDerivedTarget : public CTarget
{
public:
    float GetVirtual() const override { return 2.0f; }
};

// Read-only float wrapper over a float getter.
typedef TConstCaptureValueWrapper<CTarget, IConstParamInfo, CParamInfo, float> CConstLevel;
// In the writable wrappers, the fourth type matches what the getter returns and the fifth what the
// setter takes; CShade reads EShade and writes int.
typedef TCaptureValueWrapper<CTarget, IConstParamInfo, CParamInfo, float, float> CLevel;
typedef TCaptureValueWrapper<CTarget, IConstParamInfo, CParamInfo, bool, bool> CFlag;
typedef TCaptureValueWrapper<CTarget, IConstParamInfo, CParamInfo, int, int> CCount;
typedef TCaptureValueWrapper<CTarget, IConstParamInfo, CParamInfo, EShade, int> CShade;
typedef TCaptureValueWrapper<CTarget, IConstParamInfo, CParamInfo, double, double> CRatio;

// One row: a value set through the wrapper, what the target's setter received (as a double) and
// what the wrapper reads back.
struct ConversionCase
{
    // Selects the wrapper built in the test: bool, int, enum, float, otherwise double.
    const char* kind;
    float set;
    double received;
    float read;
};

// Lets googletest name each row by kind and value in test names and failure messages.
void PrintTo(const ConversionCase& c, std::ostream* os)
{
    *os << c.kind << " " << c.set;
}

class ConversionTest : public ::testing::TestWithParam<ConversionCase>
{};

TEST_P(ConversionTest, SetterReceivesConvertedValueAndWrapperReadsItBack)
{
    const ConversionCase& c = GetParam();
    CTarget target;
    std::unique_ptr<TICaptureObjectWrapper<float, IConstParamInfo>> wrapper;
    // Reads the field the setter wrote, widened to double so one column can hold every kind.
    std::function<double()> received;
    const std::string kind = c.kind;
    if (kind == "bool")
    {
        wrapper.reset(new CFlag(&target, &CTarget::GetFlag, &CTarget::SetFlag));
        received = [&] { return target.flag ? 1.0 : 0.0; };
    }
    else if (kind == "int")
    {
        wrapper.reset(new CCount(&target, &CTarget::GetCount, &CTarget::SetCount));
        received = [&] { return double(target.count); };
    }
    else if (kind == "enum")
    {
        wrapper.reset(new CShade(&target, &CTarget::GetShade, &CTarget::SetShade));
        received = [&] { return double(target.shade); };
    }
    else if (kind == "float")
    {
        wrapper.reset(new CLevel(&target, &CTarget::GetLevel, &CTarget::SetLevel));
        received = [&] { return double(target.level); };
    }
    else
    {
        wrapper.reset(new CRatio(&target, &CTarget::GetRatio, &CTarget::SetRatio));
        received = [&] { return target.ratio; };
    }
    // The description's range is never applied.
    dynamic_cast<CParamInfo&>(wrapper->GetInfo()).SetMax(1.0f);

    wrapper->SetValue(c.set);

    // Exact equality: each expected number is what the conversion yields, for example 2.9 into int
    // is truncated to 2 and read back as 2.0.
    EXPECT_EQ(c.received, received());
    EXPECT_EQ(c.read, wrapper->GetValue());
}

// Bool takes any nonzero or infinite value as true and NaN as false. Int truncates toward zero,
// takes NaN as 0 and saturates 1e20 at 2147483647, which reads back as the nearest float
// 2147483648. The enum takes 1.7 as 1. The double setter receives the float's widened value, so
// 0.1f arrives as double(0.1f), not 0.1.
INSTANTIATE_TEST_SUITE_P(
    Wrappers, ConversionTest,
    ::testing::Values(ConversionCase{"bool", 0.5f, 1.0, 1.0f}, ConversionCase{"bool", -3.0f, 1.0, 1.0f},
                      ConversionCase{"bool", 0.0f, 0.0, 0.0f}, ConversionCase{"bool", -0.0f, 0.0, 0.0f},
                      ConversionCase{"bool", std::nanf(""), 0.0, 0.0f},
                      ConversionCase{"bool", std::numeric_limits<float>::infinity(), 1.0, 1.0f},
                      ConversionCase{"int", 2.9f, 2.0, 2.0f}, ConversionCase{"int", -2.9f, -2.0, -2.0f},
                      ConversionCase{"int", 1000.0f, 1000.0, 1000.0f},
                      ConversionCase{"int", std::nanf(""), 0.0, 0.0f},
                      ConversionCase{"int", 1e20f, 2147483647.0, 2147483648.0f},
                      ConversionCase{"enum", 1.7f, 1.0, 1.0f}, ConversionCase{"enum", 3.0f, 3.0, 3.0f},
                      ConversionCase{"float", 0.25f, 0.25, 0.25f}, ConversionCase{"float", 7.5f, 7.5, 7.5f},
                      ConversionCase{"double", 0.1f, double(0.1f), 0.1f},
                      ConversionCase{"double", -1e6f, -1e6, -1e6f}));

TEST(ConstCaptureValueWrapper, ReadsDoubleAsNearestFloatAndVirtualGettersOnTheDynamicClass)
{
    CDerivedTarget target;
    target.ratio = 0.1;
    // Double 0.1 is read as the float nearest to it, which equals the literal 0.1f.
    TConstCaptureValueWrapper<CTarget, IConstParamInfo, CParamInfo, double> ratio(&target, &CTarget::GetRatio);
    EXPECT_EQ(0.1f, ratio.GetValue());

    // A pointer to the base's virtual getter still returns the derived class's 2.
    TConstCaptureValueWrapper<CTarget, IConstParamInfo, CParamInfo, float> virtualValue(&target, &CTarget::GetVirtual);
    EXPECT_EQ(2.0f, virtualValue.GetValue());
}

TEST(ConstCaptureValueWrapper, TextWrapperReadsTargetTextOrItsDescriptionsDefault)
{
    CTarget target;
    TConstCaptureValueWrapper<CTarget, IConstStringInfo, CStringInfo, const char*> text(&target, &CTarget::GetLabel);
    EXPECT_STREQ("vendor text", text.GetValue());
    EXPECT_STREQ("", text.GetInfo().GetDefault());

    EventLog log;
    log.Watch(text.GetValueChangedEvent(), "changed");
    // After Disconnect the wrapper reads its description's text: empty at first, then whatever
    // SetText stores; neither step fires changed.
    text.Disconnect();
    EXPECT_STREQ("", text.GetValue());
    text.GetInfoObject().SetText("none");
    EXPECT_STREQ("none", text.GetValue());
    EXPECT_TRUE(log.events.empty());
}

TEST(ConstCaptureValueWrapper, NullTargetReadsDescriptionDefault)
{
    // No target and no getter: the value comes from the embedded description's default, 0 until it
    // is set to 4.
    CConstLevel wrapper(nullptr, nullptr);
    EXPECT_EQ(0.0f, wrapper.GetValue());
    wrapper.GetInfoObject().SetDefault(4.0f);
    EXPECT_EQ(4.0f, wrapper.GetValue());
    // The embedded description starts as a float parameter with empty texts.
    EXPECT_EQ(eParamTypeFloat, wrapper.GetInfo().GetType());
    EXPECT_STREQ("", wrapper.GetInfo().GetName());
}

TEST(ConstCaptureValueWrapper, ReFiresTargetEventsWithoutComparing)
{
    CTarget target;
    // All three target providers are forwarded. The listeners check that the capture state is
    // already set while begin runs and already cleared while end runs.
    CConstLevel wrapper(&target, &CTarget::GetLevel, &target.changed, &target.captureBegin, &target.captureEnd);
    EventLog log;
    log.Watch(wrapper.GetValueChangedEvent(), "changed");
    log.Watch(wrapper.GetCaptureBeginEvent(), "begin", [&] { EXPECT_TRUE(wrapper.IsCaptured()); });
    log.Watch(wrapper.GetCaptureEndEvent(), "end", [&] { EXPECT_FALSE(wrapper.IsCaptured()); });

    target.level = 3.0f;
    target.changed.Notify();
    EXPECT_EQ(3.0f, wrapper.GetValue());
    // Repeated begin and end notifications are each re-fired; the flag is updated but not compared
    // before forwarding.
    target.captureBegin.Notify();
    target.captureBegin.Notify();
    EXPECT_TRUE(wrapper.IsCaptured());
    target.captureEnd.Notify();
    target.captureEnd.Notify();

    EXPECT_EQ((Events{"changed", "begin", "begin", "end", "end"}), log.events);
    EXPECT_FALSE(wrapper.IsCaptured());
}

TEST(ConstCaptureValueWrapper, WithoutProvidersNeverFiresButFollowsTheTarget)
{
    CTarget target;
    // No providers are passed, so nothing is registered on the target, yet each GetValue still
    // calls the getter.
    CConstLevel wrapper(&target, &CTarget::GetLevel);
    EventLog log;
    log.Watch(wrapper.GetValueChangedEvent(), "changed");
    target.level = 5.0f;
    target.changed.Notify();
    EXPECT_EQ(5.0f, wrapper.GetValue());
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(0, ListenerCount(target.changed));
}

// Counts its runs and never unregisters, so it can watch a wrapper that is being destroyed.
struct CCounter : public Core::ICommand
{
    void Execute() override { ++runs; }
    int runs = 0;
};

TEST(ConstCaptureValueWrapper, DisconnectDropsCaptureSilentlyAndLeavesTheTarget)
{
    std::unique_ptr<CTarget> target(new CTarget());
    std::unique_ptr<CConstLevel> wrapper(new CConstLevel(target.get(), &CTarget::GetLevel, &target->changed,
                                                         &target->captureBegin, &target->captureEnd));
    CCounter changed, ended;
    wrapper->GetValueChangedEvent().AddListener(&changed);
    wrapper->GetCaptureEndEvent().AddListener(&ended);
    // Captured through the forwarded begin, before Disconnect.
    target->captureBegin.Notify();
    ASSERT_TRUE(wrapper->IsCaptured());

    // Disconnect clears the capture flag without firing end and unregisters from all three target
    // providers. It also stops reading the target, so the value falls back to the description
    // default, 0.
    wrapper->Disconnect();
    EXPECT_FALSE(wrapper->IsCaptured());
    EXPECT_EQ(0, ListenerCount(target->changed));
    EXPECT_EQ(0, ListenerCount(target->captureBegin));
    EXPECT_EQ(0, ListenerCount(target->captureEnd));
    target->level = 9.0f;
    target->changed.Notify();
    EXPECT_EQ(0.0f, wrapper->GetValue());
    EXPECT_EQ(0, changed.runs + ended.runs);

    // A disconnected wrapper may outlive its former target.
    wrapper->Disconnect();
    target.reset();
    wrapper.reset();
}

TEST(ConstCaptureValueWrapper, DestructionRemovesOnlyItsForwardersAndNotifiesNothing)
{
    CTarget target;
    EventLog targetLog;
    targetLog.Watch(target.changed, "first");
    std::unique_ptr<CConstLevel> wrapper(
        new CConstLevel(&target, &CTarget::GetLevel, &target.changed, &target.captureBegin, &target.captureEnd));
    // A listener added after the wrapper's on the same provider must survive the wrapper's
    // destruction.
    targetLog.Watch(target.changed, "second");
    CCounter ended;
    wrapper->GetCaptureEndEvent().AddListener(&ended);
    target.captureBegin.Notify();
    ASSERT_TRUE(wrapper->IsCaptured());

    // Destroying a captured wrapper fires no end and removes only its own listeners; both of the
    // log's listeners still run afterwards.
    wrapper.reset();
    EXPECT_EQ(0, ended.runs);
    EXPECT_EQ(0, ListenerCount(target.captureBegin));
    EXPECT_EQ(0, ListenerCount(target.captureEnd));
    target.changed.Notify();
    EXPECT_EQ((Events{"first", "second"}), targetLog.events);
}

TEST(CaptureValueWrapper, SetValueNotifiesEveryCallOnlyWhenTheTargetHasNoProvider)
{
    CTarget target;
    CLevel plain(&target, &CTarget::GetLevel, &CTarget::SetLevel);
    // Same target and getter, but with the target's changed provider and a setter that notifies
    // only on a real change.
    CLevel observed(&target, &CTarget::GetLevel, &CTarget::SetObservedLevel, nullptr, nullptr, &target.changed);
    EventLog log;
    log.Watch(plain.GetValueChangedEvent(), "plain");
    log.Watch(observed.GetValueChangedEvent(), "observed");

    // Without a target provider the wrapper fires itself on every SetValue, even for an unchanged
    // value.
    plain.SetValue(1.0f);
    plain.SetValue(1.0f);
    EXPECT_EQ((Events{"plain", "plain"}), log.events);
    log.events.clear();

    // The target reports the change while its setter runs, and ignores an unchanged value.
    observed.SetValue(2.0f);
    observed.SetValue(2.0f);
    EXPECT_EQ((Events{"observed"}), log.events);

    // Disconnected: the target is left alone, every call is announced.
    log.events.clear();
    observed.Disconnect();
    // Disconnected, the setter is not called, so level stays 2, and the wrapper fires on each call
    // as if it had no provider.
    observed.SetValue(8.0f);
    observed.SetValue(8.0f);
    EXPECT_EQ(2.0f, target.level);
    EXPECT_EQ((Events{"observed", "observed"}), log.events);
}

TEST(CaptureValueWrapper, KeepsItsOwnCaptureWhenTheTargetManagesNone)
{
    CTarget target;
    CLevel wrapper(&target, &CTarget::GetLevel, &CTarget::SetLevel);
    EventLog log;
    log.Watch(wrapper.GetCaptureBeginEvent(), "begin");
    log.Watch(wrapper.GetCaptureEndEvent(), "end");

    // No begin or end methods and no providers: the wrapper keeps its own flag, so an end while
    // uncaptured and a second begin fire nothing.
    wrapper.EndCapture();
    wrapper.BeginCapture();
    wrapper.BeginCapture();
    EXPECT_TRUE(wrapper.IsCaptured());
    wrapper.EndCapture();
    wrapper.EndCapture();
    EXPECT_EQ((Events{"begin", "end"}), log.events);
}

TEST(CaptureValueWrapper, FullCaptureFollowsTheTargetsReport)
{
    CTarget target;
    // With begin and end methods plus capture providers, BeginCapture calls Begin and the
    // wrapper's state follows the events the target fires.
    CLevel wrapper(&target, &CTarget::GetLevel, &CTarget::SetLevel, &CTarget::Begin, &CTarget::End, &target.changed,
                   &target.captureBegin, &target.captureEnd);
    EventLog log;
    log.Watch(wrapper.GetCaptureBeginEvent(), "begin");
    log.Watch(wrapper.GetCaptureEndEvent(), "end");

    wrapper.BeginCapture();
    EXPECT_EQ(1, target.begins);
    EXPECT_TRUE(wrapper.IsCaptured());
    wrapper.EndCapture();
    EXPECT_FALSE(wrapper.IsCaptured());
    EXPECT_EQ((Events{"begin", "end"}), log.events);

    // A target already captured elsewhere does not report again: the wrapper stays uncaptured.
    target.Begin();
    CLevel late(&target, &CTarget::GetLevel, &CTarget::SetLevel, &CTarget::Begin, &CTarget::End, &target.changed,
                &target.captureBegin, &target.captureEnd);
    late.BeginCapture();
    EXPECT_FALSE(late.IsCaptured());
    // Three begins: one from the first wrapper, one direct call and one from late.
    EXPECT_EQ(3, target.begins);

    // Destroying a captured wrapper leaves the target captured.
    {
        CLevel doomed(&target, &CTarget::GetLevel, &CTarget::SetLevel, &CTarget::Begin, &CTarget::End,
                      &target.changed, &target.captureBegin, &target.captureEnd);
        // Ends the capture left by the direct Begin, so doomed's begin is reported and captures
        // it.
        target.End();
        doomed.BeginCapture();
        ASSERT_TRUE(doomed.IsCaptured());
    }
    EXPECT_TRUE(target.capturing);
}

TEST(CaptureValueWrapper, CaptureFromEitherSideWhenTheTargetOnlyReports)
{
    CTarget target;
    // Only capture providers, no begin or end methods: the flag is set by the wrapper's own calls
    // and by the target's events alike, whichever came last.
    CLevel wrapper(&target, &CTarget::GetLevel, &CTarget::SetLevel, nullptr, nullptr, nullptr, &target.captureBegin,
                   &target.captureEnd);
    wrapper.BeginCapture();
    EXPECT_TRUE(wrapper.IsCaptured());
    target.captureEnd.Notify();
    EXPECT_FALSE(wrapper.IsCaptured());
    target.captureBegin.Notify();
    EXPECT_TRUE(wrapper.IsCaptured());
    wrapper.EndCapture();
    EXPECT_FALSE(wrapper.IsCaptured());
}

TEST(CaptureValueWrapper, DescriptionDerivedParameterEditsTheDescription)
{
    // The shape the skin model uses for a parameter's ".max": setter and getter of the
    // description, the description's changed event as the value-changed provider.
    CCaptureParam param;
    CParamInfo& info = param.GetParamInfo();
    info.SetMax(10.0f);
    // Getter and setter are members of the description interface, so the wrapper edits info
    // directly; the description's changed event serves as its value-changed provider.
    TCaptureValueWrapper<IParamInfo, IConstParamInfo, CParamInfo, float, float> max(
        &info, &IParamInfo::GetMax, &IParamInfo::SetMax, nullptr, nullptr, &info.GetChangedEvent());
    EventLog log;
    log.Watch(max.GetValueChangedEvent(), "max");
    EXPECT_EQ(10.0f, max.GetValue());
    // SetValue fires through the description's event; the min edit fires the same event, so
    // listeners of max see two events.
    max.SetValue(20.0f);
    EXPECT_EQ(20.0f, info.GetMax());
    info.SetMin(-1.0f);
    EXPECT_EQ((Events{"max", "max"}), log.events);
}

}  // namespace
