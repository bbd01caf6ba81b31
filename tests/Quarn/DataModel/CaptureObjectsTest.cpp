/*
 * Tests the capture value objects: their shared capture flag, the clamping float parameter, the
 * two string kinds and the curve and surface functions. Capture is a flag, not a count: a repeated
 * begin or end fires nothing, and listeners see the flag already updated. A parameter clamps each
 * write to its current range, always fires its set event and fires its changed event first and
 * only when the stored value moves. The string fires only on a real text change, while the text
 * object and the curves fire on every write; curves and surfaces store their own clone of each
 * function. The enum builder turns a ';'-separated list into value names starting at the range
 * minimum.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "Quarn/DataModel/CaptureTestHelpers.h"
#include "Quarn/DataModel/DataModelTestHelpers.h"
#include "Quarn/DataModel/Capture.h"
#include "Quarn/DataModel/CaptureCurve.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/DataModel/CaptureString.h"
#include "Quarn/DataModel/CaptureSurface.h"
#include "Quarn/DataModel/CaptureText.h"
#include "Quarn/DataModel/ParamTextEnumValueBuilderString.h"
#include "Quarn/Math/ConstantFunction.h"
#include "Quarn/Math/LibraryFunctions.h"

using namespace Quarn;
using namespace Quarn::DataModel;
using namespace Quarn::DataModel::Objects;
using QuarnTest::EventLog;
using QuarnTest::Events;

namespace {

// Returns the out-of-bounds text as a std::string so EXPECT_EQ compares text rather than pointers.
std::string EnumToText_OutOfBounds()
{
    return CEnumToText::kOutOfBounds;
}

// A quiet NaN, used to show a NaN write ending at the range maximum.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Every capture state of the model follows one rule: a flag, begin listeners already see it
// set, end listeners already see it clear.
template <class T>
void CheckCaptureFlag(T& object)
{
    // Capture state is read through the const capture interface that every checked type
    // implements.
    const Core::IConstCapture& capture = object;
    EventLog log;
    log.Watch(capture.GetCaptureBeginEvent(), "begin",
              [&] { log.events.push_back(capture.IsCaptured() ? "captured" : "free"); });
    log.Watch(capture.GetCaptureEndEvent(), "end",
              [&] { log.events.push_back(capture.IsCaptured() ? "captured" : "free"); });
    // Ending while free fires nothing; then two begins and two ends must fire one begin and one
    // end, each listener recording the flag it sees.
    object.EndCapture();
    EXPECT_TRUE(log.events.empty());
    object.BeginCapture();
    object.BeginCapture();
    EXPECT_TRUE(capture.IsCaptured());
    object.EndCapture();
    object.EndCapture();
    EXPECT_FALSE(capture.IsCaptured());
    EXPECT_EQ(log.events, (Events{"begin", "captured", "end", "free"}));
}

}  // namespace

// Each object lives in its own scope, so each check starts from a fresh object.
TEST(CaptureFlag, IsAFlagNotACounterForEveryCaptureObject)
{
    {
        Core::CCapture capture;
        CheckCaptureFlag(capture);
    }
    {
        CCaptureParam param;
        CheckCaptureFlag(param);
    }
    {
        CCaptureString string;
        CheckCaptureFlag(string);
    }
    {
        CCaptureText text("x");
        CheckCaptureFlag(text);
    }
    {
        CCaptureCurve curve;
        CheckCaptureFlag(curve);
    }
    {
        CCaptureSurface surface;
        CheckCaptureFlag(surface);
    }
}

// With the default empty range 0.7 stores 0, the value does not move, and only the set event
// fires.
TEST(CaptureParam, NewParameterHasAnEmptyRangeSoEveryValueStoresZero)
{
    CCaptureParam param;
    EXPECT_EQ(param.GetInfo().GetType(), eParamTypeFloat);
    EventLog log;
    log.Watch(param.GetValueChangedEvent(), "changed");
    log.Watch(param.GetValueSetEvent(), "set");
    param.SetValue(0.7f);
    EXPECT_EQ(param.GetValue(), 0.0f);
    EXPECT_EQ(log.events, (Events{"set"}));
}

TEST(CaptureParam, ClampsToTheRangeAndFiresChangedOnlyOnARealChange)
{
    struct Case
    {
        float min, max, start, input, expected;
        bool changed;
    };
    // Worked cases: in 0..10 an input of 12 stores 10, and NaN stores 10 too, counting as a change
    // only when the start was not already 10; with min 5 above max 2 both the start 0 and the
    // input 3 end at 2, so nothing changes.
    const Case cases[] = {
        {0, 10, 0, 12, 10, true},   {0, 10, 10, 12, 10, false},     {0, 10, 5, -3, 0, true},
        {0, 10, 5, kNaN, 10, true}, {0, 10, 10, kNaN, 10, false},   {5, 2, 0, 3, 2, false},
        {0, 10, 5, 5, 5, false},    {-1, 1, 0, -0.5f, -0.5f, true},
    };
    for (const Case& c : cases)
    {
        CCaptureParam param;
        QuarnTest::SetRange(param.GetParamInfo(), eParamTypeFloat, c.min, c.max);
        param.SetValue(c.start);
        EventLog log;
        float seen = -99;
        // seen records the value inside the changed listener, showing it is stored before that
        // event fires, and the changed event comes before the set event.
        log.Watch(param.GetValueChangedEvent(), "changed", [&] { seen = param.GetValue(); });
        log.Watch(param.GetValueSetEvent(), "set");
        param.SetValue(c.input);
        EXPECT_EQ(param.GetValue(), c.expected) << c.min << ".." << c.max << " input " << c.input;
        if (c.changed)
        {
            EXPECT_EQ(log.events, (Events{"changed", "set"})) << c.input;
            EXPECT_EQ(seen, c.expected);
        }
        else
        {
            EXPECT_EQ(log.events, (Events{"set"})) << c.input;
        }
    }
}

TEST(CaptureParam, RangeChangesApplyFromTheNextWriteOn)
{
    CCaptureParam param;
    QuarnTest::SetRange(param.GetParamInfo(), eParamTypeFloat, 0, 10);
    param.SetValue(8);
    // Lowering the maximum does not re-clamp the stored 8; the next write of 8 is clamped to 1.
    param.GetParamInfo().SetMax(1);
    EXPECT_EQ(param.GetValue(), 8.0f);
    param.SetValue(8);
    EXPECT_EQ(param.GetValue(), 1.0f);
}

TEST(CaptureParam, CaptureLeavesValueAndValueSetAlone)
{
    CCaptureParam param;
    QuarnTest::SetRange(param.GetParamInfo(), eParamTypeFloat, 0, 10);
    param.SetValue(3);
    EventLog log;
    log.Watch(param.GetValueChangedEvent(), "changed");
    log.Watch(param.GetValueSetEvent(), "set");
    param.BeginCapture();
    param.EndCapture();
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(param.GetValue(), 3.0f);
}

TEST(CaptureString, FiresOnlyWhenTheTextChanges)
{
    CCaptureString string;
    EXPECT_STREQ(string.GetValue(), "");
    QuarnTest::EventCounter changed(string.GetValueChangedEvent());
    // Null reads as empty, so on an empty string it is no change; a repeated "abc" fires once, and
    // "xyz" followed by null brings the count to 4.
    string.SetValue(nullptr);
    EXPECT_EQ(changed.count, 0);
    string.SetValue("abc");
    string.SetValue("abc");
    EXPECT_EQ(changed.count, 1);
    string.SetValue("");
    EXPECT_EQ(changed.count, 2);
    EXPECT_STREQ(string.GetValue(), "");
    string.SetValue("xyz");
    string.SetValue(nullptr);
    EXPECT_EQ(changed.count, 4);
    EXPECT_STREQ(string.GetValue(), "");
}

TEST(CaptureString, SetValueWithPartOfItsOwnTextIsSafe)
{
    CCaptureString string;
    string.SetValue("a long enough text to sit on the heap");
    // The argument points two characters into the string's own stored text, and the result shows
    // that part was kept intact.
    string.SetValue(string.GetValue() + 2);
    EXPECT_STREQ(string.GetValue(), "long enough text to sit on the heap");
}

namespace {
// Overrides the store step to record each text it receives.
class RecordingString : public CCaptureString
{
public:
    std::vector<std::string> stored;
    std::vector<std::string>* order = nullptr;

protected:
    void StoreValue(const char* text) override
    {
        CCaptureString::StoreValue(text);
        stored.push_back(text != nullptr ? text : "<null>");
    }
};
}  // namespace

TEST(CaptureString, StoreStepSeesEveryAcceptedTextOnceBeforeTheListeners)
{
    RecordingString string;
    EventLog log;
    log.Watch(string.GetValueChangedEvent(), "changed",
              [&] { log.events.push_back("stored " + std::to_string(string.stored.size())); });
    string.SetValue("a");
    string.SetValue("a");
    string.SetValue("b");
    EXPECT_EQ(string.stored, (std::vector<std::string>{"a", "b"}));
    // Only accepted texts reach the store, so the repeated "a" is skipped, and each changed
    // listener already sees the new entry.
    EXPECT_EQ(log.events, (Events{"changed", "stored 1", "changed", "stored 2"}));
}

TEST(CaptureText, FiresOnEveryWriteAndReadsNullAsEmpty)
{
    // Unlike the string, the text object fires on every write, identical ones included, and reads
    // null as empty.
    CCaptureText text(nullptr);
    EXPECT_STREQ(text.GetValue(), "");
    QuarnTest::EventCounter changed(text.GetValueChangedEvent());
    text.SetValue("path");
    text.SetValue("path");
    EXPECT_EQ(changed.count, 2);
    text.SetValue(nullptr);
    EXPECT_STREQ(text.GetValue(), "");
    EXPECT_EQ(changed.count, 3);
}

TEST(CaptureCurve, DefaultsAreIdentityAndAverage)
{
    CCaptureCurve curve;
    EXPECT_FLOAT_EQ(curve.GetValue().GetValue(0.3f), 0.3f);
    EXPECT_FLOAT_EQ(curve.GetValue().GetValue(-7.0f), -7.0f);
    CCaptureSurface surface;
    // The default surface averages its two arguments: (1 + 2) / 2 = 1.5.
    EXPECT_FLOAT_EQ(surface.GetValue().GetValue(1.0f, 2.0f), 1.5f);
    // Each object owns its own clone, never the shared singleton.
    EXPECT_NE(&curve.GetValue(), static_cast<const Math::IFunction*>(Math::GetSharedIdentity()));
}

TEST(CaptureCurve, SetValueWithItsOwnFunctionIsSafeAndAlwaysFires)
{
    CCaptureCurve curve;
    Math::CConstantFunction constant(4.0f);
    curve.SetValue(constant);
    const Math::IFunction* before = &curve.GetValue();
    QuarnTest::EventCounter changed(curve.GetValueChangedEvent());
    // Writing the curve's own function back stores a new clone, so the address changes, and the
    // event fires although the value is equal.
    curve.SetValue(curve.GetValue());
    EXPECT_EQ(changed.count, 1);
    EXPECT_NE(&curve.GetValue(), before);
    EXPECT_FLOAT_EQ(curve.GetValue().GetValue(123.0f), 4.0f);
    curve.SetValue(constant);
    curve.SetValue(constant);
    // Each write of the same constant fires again, taking the count to 3, and the curve holds a
    // copy, never the caller's object.
    EXPECT_EQ(changed.count, 3);
    EXPECT_NE(&curve.GetValue(), static_cast<const Math::IFunction*>(&constant));
}

TEST(CaptureSurface, SetValueKeepsAPrivateCloneAndFiresEveryTime)
{
    CCaptureSurface surface;
    QuarnTest::EventCounter changed(surface.GetValueChangedEvent());
    surface.SetValue(surface.GetValue());
    surface.SetValue(surface.GetValue());
    EXPECT_EQ(changed.count, 2);
    // Repeated writes of the surface's own value fire each time and keep the average: (2 + 4) / 2
    // = 3.
    EXPECT_FLOAT_EQ(surface.GetValue().GetValue(2.0f, 4.0f), 3.0f);
}

namespace {
// A function that counts its own destruction.
class CountedFunction : public Math::CConstantFunction
{
public:
    CountedFunction(int* deletions) : Math::CConstantFunction(2.0f), deletions(deletions) {}
    ~CountedFunction() override { ++*deletions; }
    int* deletions;
};
}  // namespace

TEST(CaptureCurve, ReadOnlyCurveLeavesAFunctionItDoesNotOwnAlive)
{
    int deletions = 0;
    CountedFunction function(&deletions);
    {
        // false means the curve only borrows the function; with true the curve deletes it, making
        // deletions 1.
        CConstCaptureCurve curve(&function, false);
        EXPECT_FLOAT_EQ(curve.GetValue().GetValue(0), 2.0f);
    }
    EXPECT_EQ(deletions, 0);
    {
        CConstCaptureCurve curve(new CountedFunction(&deletions), true);
    }
    EXPECT_EQ(deletions, 1);
}

TEST(ParamTextEnumValueBuilderString, InstallsTheListStartingAtTheMinimum)
{
    // In the integer range 1..3 the list items are numbered from the minimum: "low" is 1, "mid" 2,
    // "high" 3.
    CParamInfo info(eParamTypeInteger, 1, 3);
    CParamTextEnumValueBuilderString builder(&info);
    QuarnTest::EventCounter infoChanged(info.GetChangedEvent());
    builder.SetValue("low;mid;high");
    EXPECT_EQ(infoChanged.count, 1);
    EXPECT_EQ(QuarnTest::TextOf(info.GetValueToText(), 1), "low");
    EXPECT_EQ(QuarnTest::TextOf(info.GetValueToText(), 2), "mid");
    EXPECT_EQ(QuarnTest::TextOf(info.GetValueToText(), 3), "high");
    // Setting the same list again fires no changed event; a different list fires one.
    builder.SetValue("low;mid;high");
    EXPECT_EQ(infoChanged.count, 1);
    builder.SetValue("Off;On");
    EXPECT_EQ(infoChanged.count, 2);
    EXPECT_EQ(QuarnTest::TextOf(info.GetValueToText(), 2), "On");
    // The description must stop using the lent conversion before the builder goes.
    info.SetValueToText(info.GetValueToText().Clone(), true);
}

TEST(ParamTextEnumValueBuilderString, HugeOrMissingMinimumIsSafe)
{
    // With the minimum at the largest float, no item of "a;b" lands on 0, so 0 converts to the
    // out-of-bounds text.
    CParamInfo info(eParamTypeInteger, std::numeric_limits<float>::max(), 0);
    CParamTextEnumValueBuilderString builder(&info);
    builder.SetValue("a;b");
    EXPECT_EQ(QuarnTest::TextOf(info.GetValueToText(), 0), EnumToText_OutOfBounds());
    info.SetValueToText(info.GetValueToText().Clone(), true);
    // A builder with no description still keeps the text it was given.
    CParamTextEnumValueBuilderString orphan(nullptr);
    orphan.SetValue("x;y");
    EXPECT_STREQ(orphan.GetValue(), "x;y");
}
