// The output text and curve proxies over the plug-in's published outputs.
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/Audio/Plugin/MTCaptureObjectFactory.h"
#include "Quarn/DataModel/CaptureObjectTimerProxy.h"
#include "Quarn/DataModel/CaptureTestHelpers.h"
#include "Quarn/DataModel/CurveInfo.h"
#include "Quarn/DataModel/StringInfo.h"
#include "Quarn/Math/ConstantFunction.h"
#include "Quarn/System/CriticalSection.h"
#include "Quarn/System/SystemTestSupport.h"

namespace {

using namespace Quarn;
using Audio::Plugin::TMTCaptureObjectFactory;
using DataModel::TConstCaptureObjectTimerProxy;
using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::IConstCurveInfo;
using DataModel::Objects::IConstStringInfo;
using Math::CConstantFunction;
using Math::IFunction;
using QuarnTest::EventLog;
using QuarnTest::Events;

// Sources take text as a pointer and curves as a reference to IFunction. Each proxy reads one of
// them over a timer.
typedef TMTCaptureObjectFactory<const char*, IConstStringInfo> CStringSource;
typedef TMTCaptureObjectFactory<const IFunction&, IConstCurveInfo> CCurveSource;
typedef TConstCaptureObjectTimerProxy<const char*, IConstStringInfo> CStringProxy;
typedef TConstCaptureObjectTimerProxy<const IFunction&, IConstCurveInfo> CCurveProxy;

class StringTimerProxyFixture : public ::testing::Test
{
protected:
    StringTimerProxyFixture()
    {
        // The value is set before the proxy exists, so "first" becomes the proxy's construction
        // copy.
        source.SetInfo(&info);
        source.SetSharedLock(&lock);
        source.SetValue("first");
        // The proxy starts its timer on the recording provider, which notes the call as "start
        // 50".
        proxy.reset(new CStringProxy(source, timer));
        log.Watch(proxy->GetValueChangedEvent(), "changed");
        log.Watch(proxy->GetCaptureBeginEvent(), "begin");
        log.Watch(proxy->GetCaptureEndEvent(), "end");
    }
    CStringInfo info;
    System::CCriticalSection lock;
    CStringSource source;
    QuarnTest::CRecordingTimerProvider timer;
    std::unique_ptr<CStringProxy> proxy;
    EventLog log;
};

}  // namespace

TEST_F(StringTimerProxyFixture, ShowsTheConstructionCopyUntilTheFirstTick)
{
    EXPECT_EQ(timer.calls, (std::vector<std::string>{"start 50"}));
    source.SetValue("second");
    // Between ticks the proxy keeps showing its own copy, and no event has fired.
    EXPECT_STREQ(proxy->GetValue(), "first");
    EXPECT_EQ(&proxy->GetInfo(), &info);
    EXPECT_TRUE(log.events.empty());
    // The tick copies the source's latest text and fires one changed event.
    timer.Tick();
    EXPECT_STREQ(proxy->GetValue(), "second");
    EXPECT_EQ(log.events, (Events{"changed"}));
}

TEST_F(StringTimerProxyFixture, ManyChangesGiveOneCopyAndOneEventAndEqualTextsStillNotify)
{
    for (int i = 0; i < 20; ++i)
        source.SetValue(std::to_string(i).c_str());
    // Twenty writes and three ticks give a single copy of the last text, "19". The two later ticks
    // find nothing new and fire nothing.
    timer.Tick(3);
    EXPECT_STREQ(proxy->GetValue(), "19");
    EXPECT_EQ(log.events, (Events{"changed"}));
    source.SetValue("19");  // the factory still reports the write
    // The factory reports the write even though the text is equal, so the tick copies it and
    // notifies again.
    timer.Tick();
    EXPECT_EQ(log.events, (Events{"changed", "changed"}));
}

TEST_F(StringTimerProxyFixture, NullTextIsCachedAsNull)
{
    // A null write is kept as null and not turned into an empty text.
    source.SetValue(nullptr);
    timer.Tick();
    EXPECT_EQ(proxy->GetValue(), nullptr);
}

TEST_F(StringTimerProxyFixture, CaptureIsPublishedAroundItsValuesAndAShortOneOnlyByItsValue)
{
    // This capture spans a tick, so begin and end frame its two changed events.
    source.BeginCapture();
    source.SetValue("a");
    timer.Tick();
    EXPECT_TRUE(proxy->IsCaptured());
    source.SetValue("b");
    source.EndCapture();
    timer.Tick();
    EXPECT_FALSE(proxy->IsCaptured());
    EXPECT_EQ(log.events, (Events{"begin", "changed", "changed", "end"}));

    log.events.clear();
    // This capture begins and ends between two ticks, so the proxy shows only its value change.
    source.BeginCapture();
    source.SetValue("c");
    source.EndCapture();
    timer.Tick();
    EXPECT_EQ(log.events, (Events{"changed"}));
}

TEST_F(StringTimerProxyFixture, PausedProxyCatchesUpOnTheFirstTickAfterResuming)
{
    // While the proxy is paused, ticks neither copy nor notify, and the value stays "first".
    proxy->SetPaused(true);
    EXPECT_TRUE(proxy->IsPaused());
    source.BeginCapture();
    source.SetValue("while paused");
    timer.Tick(3);
    EXPECT_TRUE(log.events.empty());
    EXPECT_STREQ(proxy->GetValue(), "first");
    // The first tick after resuming publishes the capture begun during the pause, together with
    // its value.
    proxy->SetPaused(false);
    timer.Tick();
    EXPECT_EQ(log.events, (Events{"begin", "changed"}));
    EXPECT_STREQ(proxy->GetValue(), "while paused");
}

TEST_F(StringTimerProxyFixture, SetRefreshTimeRestartsTheTimerEvenWithTheSamePeriod)
{
    // Setting the same 50 ms period still stops and restarts the timer, as the call record shows.
    proxy->SetRefreshTime(50);
    proxy->SetRefreshTime(20);
    EXPECT_EQ(proxy->GetRefreshTime(), 20);
    EXPECT_EQ(timer.calls, (std::vector<std::string>{"start 50", "stop", "start 50", "stop", "start 20"}));
}

TEST(StringTimerProxy, DestructionLeavesTheSourceAndStopsTheTimer)
{
    CStringInfo info;
    CStringSource source;
    source.SetInfo(&info);
    QuarnTest::CRecordingTimerProvider timer;
    {
        CStringProxy proxy(source, timer);
        EXPECT_EQ(proxy.GetValue(), nullptr);
    }
    // Destruction stopped and released the timer's command and took its listeners off all three of
    // the source's events.
    EXPECT_EQ(timer.command, nullptr);
    EXPECT_EQ(QuarnTest::ListenerCount(source.GetValueChangedEvent()), 0);
    EXPECT_EQ(QuarnTest::ListenerCount(source.GetCaptureBeginEvent()), 0);
    EXPECT_EQ(QuarnTest::ListenerCount(source.GetCaptureEndEvent()), 0);
}

// A proxy whose construction runs out of memory at any of its allocations (its commands, the
// timer's record, its first copy) leaves nothing on the source or the timer that would call into
// it, and frees what it made.
TEST(StringTimerProxy, AConstructionThatRunsOutOfMemoryLeavesNothingBehind)
{
    CStringInfo info;
    CStringSource source;
    source.SetInfo(&info);
    // The text is long enough that the proxy's copy needs the heap, so that allocation is among
    // those failed in turn.
    source.SetValue("a text long enough to be copied to the heap");
    // The body runs once for each allocation to fail, and nth tells which one failed. When no
    // allocation fails, the construction succeeds and the loop ends.
    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn([&](size_t nth, auto failing) {
        QuarnTest::CRecordingTimerProvider timer;
        std::unique_ptr<CStringProxy> proxy;
        failing([&] { proxy.reset(new CStringProxy(source, timer)); });
        // A construction that succeeded leaves nothing to check for this pass.
        if (proxy != nullptr)
            return;
        EXPECT_EQ(timer.command, nullptr) << nth;
        EXPECT_EQ(QuarnTest::ListenerCount(source.GetValueChangedEvent()), 0) << nth;
        EXPECT_EQ(QuarnTest::ListenerCount(source.GetCaptureBeginEvent()), 0) << nth;
        EXPECT_EQ(QuarnTest::ListenerCount(source.GetCaptureEndEvent()), 0) << nth;
        source.SetValue("changed");  // nothing left to call
    }));
}

TEST(CurveTimerProxy, KeepsItsOwnCopyUntilTheNextRefresh)
{
    CCurveInfo info;
    CCurveSource source;
    source.SetInfo(&info);
    source.SetValue(CConstantFunction(1.0f));
    source.BeginCapture();
    QuarnTest::CRecordingTimerProvider timer;
    CCurveProxy proxy(source, timer);
    // The proxy picks up a capture that had already begun when it was built.
    EXPECT_TRUE(proxy.IsCaptured());
    // This reference is to the proxy's own copy, so the source's later writes leave it at 1 until
    // a tick.
    const IFunction& before = proxy.GetValue();
    source.SetValue(CConstantFunction(2.0f));
    source.SetValue(CConstantFunction(3.0f));
    EXPECT_EQ(before.GetValue(0.0f), 1.0f);
    // After the tick, only the last of the two writes, 3, is visible.
    timer.Tick();
    EXPECT_EQ(proxy.GetValue().GetValue(0.0f), 3.0f);
}

// The source written and captured on a producer thread while the timer thread ticks and reads.
TEST(CaptureObjectTimerProxyThreads, ProducerChangesReachTheTimerThreadWithoutARace)
{
    CStringInfo info;
    System::CCriticalSection lock;
    CStringSource source;
    source.SetInfo(&info);
    source.SetSharedLock(&lock);
    source.SetValue("0");
    QuarnTest::CRecordingTimerProvider timer;
    CStringProxy proxy(source, timer);
    std::atomic<bool> done(false);
    // The producer writes 1 to 2000. It begins a capture at each multiple of 100 and ends it 50
    // values later. The last EndCapture closes the capture begun at 2000.
    std::thread producer([&] {
        for (int i = 1; i <= 2000; ++i)
        {
            if (i % 100 == 0)
                source.BeginCapture();
            source.SetValue(std::to_string(i).c_str());
            if (i % 100 == 50)
                source.EndCapture();
        }
        source.EndCapture();
        done.store(true);
    });
    int events = 0;
    // This thread ticks and reads as often as it can until the producer finishes, and every read
    // must find some text.
    while (!done.load())
    {
        timer.Tick();
        const char* text = proxy.GetValue();
        ASSERT_NE(text, nullptr);
        ++events;
    }
    producer.join();
    // One tick after the join publishes the final value and the closed capture.
    timer.Tick();
    EXPECT_STREQ(proxy.GetValue(), "2000");
    EXPECT_FALSE(proxy.IsCaptured());
    EXPECT_GT(events, 0);
}
