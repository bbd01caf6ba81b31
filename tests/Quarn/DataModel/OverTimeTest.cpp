#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "DataModelTestHelpers.h"
#include "LinkTestSupport.h"
#include "Platform/Carbon/Log.h"
#include "Quarn/Core/LoadAccount.h"
#include "Quarn/DataModel/CaptureCurve.h"
#include "Quarn/DataModel/CaptureSurfaceFromCurveOverTime.h"
#include "Quarn/DataModel/CurveFromParamOverTime.h"
#include "Quarn/Math/ConstantFunction.h"
#include "Quarn/Math/HeldBytes.h"
#include "Quarn/Math/SweptCurvesFunction.h"
#include "Quarn/Math/SweptValues.h"
#include "Quarn/System/TimerSerializer.h"

using Quarn::DataModel::Objects::CCaptureCurve;
using Quarn::DataModel::Objects::CCaptureParam;
using Quarn::DataModel::Objects::CCaptureSurfaceFromCurveOverTime;
using Quarn::DataModel::Objects::CCurveFromParamOverTime;
using QuarnTest::CaptureRecorder;
using QuarnTest::CManualClock;
using QuarnTest::CManualTimerProvider;
using QuarnTest::EventCounter;
using QuarnTest::MakeParam;

namespace {

const Quarn::Math::CSweptValues& HistoryOf(const CCurveFromParamOverTime& recorder)
{
    return dynamic_cast<const Quarn::Math::CSweptValues&>(recorder.GetValue());
}

const Quarn::Math::CSweptCurvesFunction& HistoryOf(const CCaptureSurfaceFromCurveOverTime& recorder)
{
    return dynamic_cast<const Quarn::Math::CSweptCurvesFunction&>(recorder.GetValue());
}

class CurveOverTimeTest : public ::testing::Test
{
protected:
    CurveOverTimeTest() : timer(clock), param(MakeParam(0, 10, 0, "Level", "dB"))
    {
        param->GetParamInfo().SetDefault(0.5f);
        recorder.reset(new CCurveFromParamOverTime(param.get(), &timer, &clock));
    }

    CManualClock clock;
    CManualTimerProvider timer;
    std::unique_ptr<CCaptureParam> param;
    std::unique_ptr<CCurveFromParamOverTime> recorder;
};

TEST_F(CurveOverTimeTest, DescribesTenSecondsAtFiftyMilliseconds)
{
    EXPECT_EQ(50, recorder->GetRefreshTime());
    EXPECT_EQ(50, timer.GetOnlyPeriod());
    const auto& x = recorder->GetInfo().GetXInfo();
    EXPECT_STREQ("time", x.GetName());
    EXPECT_STREQ("s", x.GetUnit());
    EXPECT_FLOAT_EQ(-10.0f, x.GetMin());
    EXPECT_FLOAT_EQ(0.0f, x.GetMax());
    EXPECT_FLOAT_EQ(0.0f, x.GetDefault());
    EXPECT_STREQ("Level", recorder->GetInfo().GetYInfo().GetName());
    EXPECT_EQ(256, HistoryOf(*recorder).GetCapacity());
    EXPECT_FALSE(recorder->IsCaptured());
}

TEST_F(CurveOverTimeTest, ReadsTheDefaultUntilTwoSamplesExist)
{
    EXPECT_FLOAT_EQ(0.5f, recorder->GetValue().GetValue(-1.0f));
    param->SetValue(4);
    timer.Advance(50);
    EXPECT_FLOAT_EQ(0.5f, recorder->GetValue().GetValue(-0.01f));
    EXPECT_FLOAT_EQ(4.0f, recorder->GetValue().GetValue(0.0f));
}

TEST_F(CurveOverTimeTest, RecordsTheParameterOnEveryTick)
{
    EventCounter changes(recorder->GetValueChangedEvent());
    param->SetValue(2);
    timer.Advance(50);
    param->SetValue(4);
    timer.Advance(50);
    EXPECT_EQ(2, changes.count);
    EXPECT_FLOAT_EQ(4.0f, recorder->GetValue().GetValue(0.0f));
    EXPECT_NEAR(3.0f, recorder->GetValue().GetValue(-0.025f), 1e-4f);
}

TEST_F(CurveOverTimeTest, ShorterDurationResizesTheHistory)
{
    EventCounter changes(recorder->GetValueChangedEvent());
    recorder->SetDuration(5000);
    EXPECT_FLOAT_EQ(-5.0f, recorder->GetInfo().GetXInfo().GetMin());
    EXPECT_EQ(128, HistoryOf(*recorder).GetCapacity());
    EXPECT_EQ(0, changes.count);
}

TEST_F(CurveOverTimeTest, RefreshTimeBelowOneMillisecondIsOne)
{
    recorder->SetRefreshTime(0);
    EXPECT_EQ(1, recorder->GetRefreshTime());
    EXPECT_EQ(1, timer.GetOnlyPeriod());
    EventCounter changes(recorder->GetValueChangedEvent());
    timer.Advance(5);
    EXPECT_EQ(5, changes.count);
}

TEST_F(CurveOverTimeTest, HugeOrNegativeDurationsStayBounded)
{
    recorder->SetRefreshTime(1);
    recorder->SetDuration(2000000000);
    EXPECT_EQ(CCurveFromParamOverTime::kMaxPointsCount, HistoryOf(*recorder).GetCapacity());
    recorder->SetDuration(-5);
    EXPECT_FLOAT_EQ(0.0f, recorder->GetInfo().GetXInfo().GetMin());
    EXPECT_LE(HistoryOf(*recorder).GetCapacity(), 2);
}

// The account is charged the whole ring when it is made, before any sample; a longer history
// asked later that the account cannot give keeps the length it had, without spending the account
// (the load's own charge does spend it); the charge goes back when the recorder goes.
TEST_F(CurveOverTimeTest, AHistoryIsChargedItsFullLengthAndGivesItBack)
{
    using Quarn::Core::CLoadAccount;
    auto account = std::make_shared<CLoadAccount>();
    account->SetLimit(CLoadAccount::eHistoryBytes, 4096);
    recorder->SetAccount(account);
    const size_t slot = 2 * sizeof(float);
    EXPECT_EQ(256 * slot, account->GetUsed(CLoadAccount::eHistoryBytes));
    recorder->SetDuration(20000);
    EXPECT_EQ(512, HistoryOf(*recorder).GetCapacity());
    EXPECT_EQ(512 * slot, account->GetUsed(CLoadAccount::eHistoryBytes));
    EXPECT_EQ(0, HistoryOf(*recorder).GetPointsCount());

    recorder->SetRefreshTime(1);
    EXPECT_EQ(512, HistoryOf(*recorder).GetCapacity());
    EXPECT_FALSE(account->IsSpent());
    timer.Advance(3);
    EXPECT_EQ(3, HistoryOf(*recorder).GetPointsCount());
    recorder->SetDuration(100);
    EXPECT_EQ(128, HistoryOf(*recorder).GetCapacity());
    EXPECT_EQ(128 * slot, account->GetUsed(CLoadAccount::eHistoryBytes));

    recorder.reset();
    EXPECT_EQ(0u, account->GetUsed(CLoadAccount::eHistoryBytes));
    EXPECT_EQ(0u, account->GetUsed(CLoadAccount::eMemory));

    CCurveFromParamOverTime loaded(param.get(), &timer, &clock);
    loaded.SetAccount(account);
    loaded.SetRefreshTime(1);
    EXPECT_FALSE(account->IsSpent());
    EXPECT_FALSE(loaded.ChargeHistory());
    EXPECT_TRUE(account->IsSpent());
    EXPECT_EQ(CLoadAccount::eHistoryBytes, account->GetSpentKind());
}

// Lines the platform log takes while it lives.
class CLoggedLines
{
public:
    CLoggedLines()
    {
        Platform::SetLogSink([this](const char* line) { lines.push_back(line); });
    }
    ~CLoggedLines() { Platform::SetLogSink(nullptr); }
    std::vector<std::string> lines;
};

// A surface history's slots are charged what they cost themselves for the whole ring, as a value
// history's are; the account left at nothing holds the ring at one slot.
TEST(SurfaceOverTimeChargeTest, TheRingIsChargedItsSlotsAlone)
{
    using Quarn::Core::CLoadAccount;
    CManualClock clock;
    CManualTimerProvider timer(clock);
    CCaptureCurve plain;
    CCaptureSurfaceFromCurveOverTime recorder(&plain, &timer, &clock);
    auto account = std::make_shared<CLoadAccount>();
    recorder.SetAccount(account);
    EXPECT_EQ(sizeof(void*) + sizeof(float), recorder.SlotBytes());
    EXPECT_EQ(128 * recorder.SlotBytes(), account->GetUsed(CLoadAccount::eHistoryBytes));
    account->SetLimit(CLoadAccount::eHistoryBytes, 0);
    recorder.SetAccount(account);
    EXPECT_EQ(1, HistoryOf(recorder).GetCapacity());
    EXPECT_FALSE(recorder.ChargeHistory());
}

// A recording of samples samples, as a curve over time shows it.
std::unique_ptr<Quarn::Math::CSweptValues> Recording(unsigned int samples)
{
    std::unique_ptr<Quarn::Math::CSweptValues> values(new Quarn::Math::CSweptValues());
    values->SetPointsCount(samples);
    for (unsigned int i = 0; i < samples; ++i)
        values->AddValue(float(i + 1), float(i));
    return values;
}

// A surface over a curve that holds a recording: four slots of 100 ms.
class SurfaceOverARecordingTest : public ::testing::Test
{
protected:
    SurfaceOverARecordingTest()
        : timer(clock), account(std::make_shared<Quarn::Core::CLoadAccount>()), copy(Quarn::Math::HeldBytesOf(Recording(4096).get()))
    {
        curve.SetValue(*Recording(4096));
        recorder.reset(new CCaptureSurfaceFromCurveOverTime(&curve, &timer, &clock));
        recorder->SetDuration(400);
        dynamic_cast<Quarn::DataModel::Objects::CSurfaceInfo&>(recorder->GetInfo()).SetName("Spectrum");
    }
    size_t Used() const { return account->GetUsed(Quarn::Core::CLoadAccount::eHistoryBytes); }
    size_t Slots() const { return 4 * recorder->SlotBytes(); }

    CManualClock clock;
    CManualTimerProvider timer;
    CCaptureCurve curve;
    Quarn::Core::CLoadAccountPtr account;
    const size_t copy;
    std::unique_ptr<CCaptureSurfaceFromCurveOverTime> recorder;
};

// Each copy is charged what it holds when it is recorded, whatever it is (a whole recording, a
// plain curve), and given back when the ring overwrites its slot, when the history starts again
// and when the recorder goes.
TEST_F(SurfaceOverARecordingTest, SlotsAreChargedWhatTheirCopiesHoldUntilTheyAreDropped)
{
    using Quarn::Core::CLoadAccount;
    ASSERT_GT(copy, 4096 * 2 * sizeof(float));
    recorder->SetAccount(account);
    EXPECT_EQ(Slots(), Used());
    timer.Advance(100);
    EXPECT_EQ(Slots() + copy, Used());
    timer.Advance(300);
    EXPECT_EQ(4, HistoryOf(*recorder).GetPointsCount());
    EXPECT_EQ(Slots() + 4 * copy, Used());
    // The ring overwrites the oldest slot: a plain curve in place of a recording.
    curve.SetValue(Quarn::Math::CConstantFunction(2.0f));
    timer.Advance(100);
    EXPECT_EQ(Slots() + 3 * copy + Quarn::Math::kPlainFunctionBytes, Used());
    curve.SetValue(*Recording(4096));
    timer.Advance(100);
    EXPECT_EQ(Slots() + 3 * copy + Quarn::Math::kPlainFunctionBytes, Used());
    timer.Advance(300);
    EXPECT_EQ(Slots() + 4 * copy, Used());
    // A history that starts again drops every copy.
    recorder->SetDuration(800);
    EXPECT_EQ(8 * recorder->SlotBytes(), Used());
    timer.Advance(200);
    EXPECT_EQ(8 * recorder->SlotBytes() + 2 * copy, Used());
    recorder.reset();
    EXPECT_EQ(0u, Used());
    EXPECT_EQ(0u, account->GetUsed(CLoadAccount::eMemory));
    EXPECT_FALSE(account->IsSpent());
}

// Copies recorded before an account is given are charged to it with the slots; an account that
// cannot pay for them has the history start again rather than hold them unpaid.
TEST_F(SurfaceOverARecordingTest, CopiesMoveWithTheHistoryToItsAccount)
{
    using Quarn::Core::CLoadAccount;
    timer.Advance(200);
    ASSERT_EQ(2, HistoryOf(*recorder).GetPointsCount());
    recorder->SetAccount(account);
    EXPECT_EQ(Slots() + 2 * copy, Used());
    auto small = std::make_shared<CLoadAccount>();
    small->SetLimit(CLoadAccount::eHistoryBytes, Slots() + copy);
    recorder->SetAccount(small);
    EXPECT_EQ(0u, Used());
    EXPECT_EQ(0, HistoryOf(*recorder).GetPointsCount());
    EXPECT_EQ(Slots(), small->GetUsed(CLoadAccount::eHistoryBytes));
    EXPECT_FALSE(small->IsSpent());
}

// A copy the account cannot pay, for the history's own bytes or for the memory they weigh in,
// is not made: the history keeps what it has, the recording stops for good and says so once,
// and the account is left as it was for the rest of the skin.
TEST_F(SurfaceOverARecordingTest, AHistoryStopsAtTheAccountKeepsWhatItHasAndSaysSoOnce)
{
    using Quarn::Core::CLoadAccount;
    const CLoadAccount::EKind kinds[] = {CLoadAccount::eHistoryBytes, CLoadAccount::eMemory};
    for (CLoadAccount::EKind kind : kinds)
    {
        SCOPED_TRACE(CLoadAccount::GetKindName(kind));
        recorder.reset(new CCaptureSurfaceFromCurveOverTime(&curve, &timer, &clock));
        recorder->SetDuration(400);
        dynamic_cast<Quarn::DataModel::Objects::CSurfaceInfo&>(recorder->GetInfo()).SetName("Spectrum");
        // Room for the slots and three copies, not four.
        const size_t room = Slots() + 3 * copy + copy / 2;
        account = std::make_shared<CLoadAccount>();
        if (kind == CLoadAccount::eMemory)
            account->SetLimit(kind, CLoadAccount::GetMemoryFixed(CLoadAccount::eHistoryBytes) +
                                        room * CLoadAccount::GetMemoryWeight(CLoadAccount::eHistoryBytes));
        else
            account->SetLimit(kind, room);
        recorder->SetAccount(account);
        CLoggedLines logged;
        EventCounter changes(recorder->GetValueChangedEvent());
        timer.Advance(1000);
        EXPECT_EQ(3, changes.count);
        EXPECT_EQ(3, HistoryOf(*recorder).GetPointsCount());
        EXPECT_EQ(0, timer.GetRunningCount());
        EXPECT_FALSE(account->IsSpent());
        EXPECT_LE(Used(), room);
        // Neither a resume nor a new period starts it again.
        recorder->SetPaused(false);
        recorder->SetRefreshTime(50);
        timer.Advance(1000);
        EXPECT_EQ(0, timer.GetRunningCount());
        EXPECT_EQ(3, changes.count);
        EXPECT_EQ((std::vector<std::string>{
                      "The surface over time \"Spectrum\" stopped recording: the skin holds as much history as it may."}),
                  logged.lines);
    }
}

TEST_F(CurveOverTimeTest, PausedRecorderKeepsItsHistory)
{
    param->SetValue(2);
    timer.Advance(100);
    recorder->SetPaused(true);
    EXPECT_TRUE(recorder->IsPaused());
    EventCounter changes(recorder->GetValueChangedEvent());
    param->SetValue(8);
    timer.Advance(100);
    EXPECT_EQ(0, changes.count);
    EXPECT_FLOAT_EQ(2.0f, recorder->GetValue().GetValue(0.0f));
    recorder->SetPaused(false);
    timer.Advance(50);
    EXPECT_EQ(1, changes.count);
    EXPECT_FLOAT_EQ(8.0f, recorder->GetValue().GetValue(0.0f));
}

TEST_F(CurveOverTimeTest, DisconnectStopsRecordingSilently)
{
    param->SetValue(2);
    timer.Advance(100);
    EventCounter changes(recorder->GetValueChangedEvent());
    recorder->Disconnect();
    timer.Advance(100);
    EXPECT_EQ(0, changes.count);
    EXPECT_FLOAT_EQ(0.0f, recorder->GetValue().GetValue(-5.0f));
    EXPECT_FLOAT_EQ(2.0f, recorder->GetValue().GetValue(0.0f));
}

TEST_F(CurveOverTimeTest, ConnectKeepsTheHistoryAndNeverCaptures)
{
    param->SetValue(2);
    timer.Advance(100);
    auto other = MakeParam(0, 1, 0.25f, "Other");
    CaptureRecorder captures(*recorder);
    recorder->Connect(*other);
    other->BeginCapture();
    timer.Advance(50);
    EXPECT_FLOAT_EQ(0.25f, recorder->GetValue().GetValue(0.0f));
    EXPECT_NEAR(2.0f, recorder->GetValue().GetValue(-0.05f), 1e-4f);
    EXPECT_STREQ("Other", recorder->GetInfo().GetYInfo().GetName());
    EXPECT_EQ("", captures.events);
    EXPECT_FALSE(recorder->IsCaptured());
}

TEST_F(CurveOverTimeTest, DestructionStopsTheTimer)
{
    recorder.reset();
    EXPECT_EQ(0, timer.GetRunningCount());
    timer.Advance(100);
}

// A listener whose notification runs out of memory.
class COutOfMemoryListener : public virtual Quarn::Core::ICommand
{
public:
    void Execute() override
    {
        ++runs;
        throw std::bad_alloc();
    }
    int runs = 0;
};

TEST_F(CurveOverTimeTest, RunningOutOfMemoryStopsTheRecordingForGoodAndSaysSoOnce)
{
    CLoggedLines logged;
    COutOfMemoryListener listener;
    recorder->GetValueChangedEvent().AddListener(&listener);
    timer.Advance(50);
    EXPECT_EQ(0, timer.GetRunningCount());
    EXPECT_EQ(1, HistoryOf(*recorder).GetPointsCount());
    // Neither a resume nor a new period starts it again.
    recorder->SetPaused(false);
    recorder->SetRefreshTime(20);
    timer.Advance(500);
    EXPECT_EQ(0, timer.GetRunningCount());
    EXPECT_EQ(1, listener.runs);
    recorder->GetValueChangedEvent().RemoveListener(&listener);
    EXPECT_EQ((std::vector<std::string>{"Out of memory: the curve over time stopped recording."}), logged.lines);
}

class SurfaceOverTimeTest : public ::testing::Test
{
protected:
    SurfaceOverTimeTest() : timer(clock)
    {
        Quarn::DataModel::Objects::CCurveInfo& info = curve.GetCurveInfo();
        info.SetXInfo(Quarn::DataModel::Objects::CParamInfo(2, 20, 20000, 1000, "Freq", "Hz"));
        info.SetYInfo(Quarn::DataModel::Objects::CParamInfo(2, -24, 24, 3, "Gain", "dB"));
        recorder.reset(new CCaptureSurfaceFromCurveOverTime(&curve, &timer, &clock));
    }

    CManualClock clock;
    CManualTimerProvider timer;
    CCaptureCurve curve;
    std::unique_ptr<CCaptureSurfaceFromCurveOverTime> recorder;
};

TEST_F(SurfaceOverTimeTest, DescribesTimeAndTheCurvesAxes)
{
    EXPECT_EQ(100, recorder->GetRefreshTime());
    EXPECT_EQ(128, HistoryOf(*recorder).GetCapacity());
    const auto& info = recorder->GetInfo();
    EXPECT_STREQ("time", info.GetXInfo().GetName());
    EXPECT_FLOAT_EQ(-10.0f, info.GetXInfo().GetMin());
    EXPECT_STREQ("Freq", info.GetYInfo().GetName());
    EXPECT_STREQ("Gain", info.GetZInfo().GetName());
    // Before any curve the default is the constant of the curve's y default.
    EXPECT_FLOAT_EQ(3.0f, recorder->GetValue().GetValue(-1.0f, 100.0f));
}

TEST_F(SurfaceOverTimeTest, RecordsCopiesOfTheCurve)
{
    curve.SetValue(Quarn::Math::CConstantFunction(1.0f));
    timer.Advance(100);
    curve.SetValue(Quarn::Math::CConstantFunction(3.0f));
    timer.Advance(100);
    curve.SetValue(Quarn::Math::CConstantFunction(9.0f));
    EXPECT_FLOAT_EQ(3.0f, recorder->GetValue().GetValue(0.0f, 5.0f));
    EXPECT_NEAR(2.0f, recorder->GetValue().GetValue(-0.05f, 5.0f), 1e-4f);
}

TEST_F(SurfaceOverTimeTest, DurationAndDisconnectNotify)
{
    EventCounter changes(recorder->GetValueChangedEvent());
    recorder->SetDuration(5000);
    EXPECT_EQ(1, changes.count);
    EXPECT_EQ(64, HistoryOf(*recorder).GetCapacity());
    recorder->Disconnect();
    EXPECT_EQ(2, changes.count);
    EXPECT_FLOAT_EQ(0.0f, recorder->GetValue().GetValue(-1.0f, 100.0f));
    timer.Advance(300);
    EXPECT_EQ(2, changes.count);
}

TEST_F(SurfaceOverTimeTest, PausedRecorderRecordsNothing)
{
    recorder->SetPaused(true);
    EventCounter changes(recorder->GetValueChangedEvent());
    timer.Advance(300);
    EXPECT_EQ(0, changes.count);
    EXPECT_TRUE(recorder->IsPaused());
    EXPECT_FALSE(recorder->IsCaptured());
}

// A flat curve whose copies come out of a budget: past it, a copy runs out of memory.
class CCopyBudgetFunction : public Quarn::Math::CConstantFunction
{
public:
    CCopyBudgetFunction(float value, int* budget) : CConstantFunction(value), budget(budget) {}
    Quarn::Math::IFunction* Clone() const override
    {
        if (*budget <= 0)
            throw std::bad_alloc();
        --*budget;
        return new CCopyBudgetFunction(GetConstant(), budget);
    }

private:
    int* budget;
};

TEST_F(SurfaceOverTimeTest, RunningOutOfMemoryStopsTheRecordingForGoodAndSaysSoOnce)
{
    CLoggedLines logged;
    dynamic_cast<Quarn::DataModel::Objects::CSurfaceInfo&>(recorder->GetInfo()).SetName("Spectrum");
    int copies = 2;  // the curve's own, and one the recorder keeps
    curve.SetValue(CCopyBudgetFunction(4.0f, &copies));
    EventCounter changes(recorder->GetValueChangedEvent());
    timer.Advance(300);
    EXPECT_EQ(1, changes.count);
    EXPECT_EQ(0, timer.GetRunningCount());
    // What it recorded stays, as a paused recorder's does.
    EXPECT_EQ(1, HistoryOf(*recorder).GetPointsCount());
    EXPECT_FLOAT_EQ(4.0f, recorder->GetValue().GetValue(0.0f, 5.0f));
    copies = 100;
    recorder->SetRefreshTime(50);
    timer.Advance(500);
    EXPECT_EQ(0, timer.GetRunningCount());
    EXPECT_EQ(1, changes.count);
    EXPECT_EQ((std::vector<std::string>{"Out of memory: the surface over time \"Spectrum\" stopped recording."}),
              logged.lines);
}

// The model's timer serializer deletes a released command but leaves the caller's pointer as it
// was: a recorder must leave the deletion to the provider, on every restart and at the end.
TEST(OverTimeOnSerializerTest, CommandsAreReleasedOnlyThroughTheProvider)
{
    CManualClock clock;
    CManualTimerProvider underlying(clock);
    Quarn::System::CTimerSerializer serializer(&underlying);
    auto param = MakeParam(0, 1, 0.5f);
    CCaptureCurve curve;
    {
        CCurveFromParamOverTime curveRecorder(param.get(), &serializer, &clock);
        CCaptureSurfaceFromCurveOverTime surfaceRecorder(&curve, &serializer, &clock);
        curveRecorder.SetRefreshTime(20);
        surfaceRecorder.SetRefreshTime(20);
        EXPECT_EQ(20, serializer.GetSharedPeriod());
    }
    EXPECT_EQ(-1, serializer.GetSharedPeriod());
}

}  // namespace
