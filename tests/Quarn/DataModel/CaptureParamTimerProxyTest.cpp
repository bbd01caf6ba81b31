#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <thread>

#include <gtest/gtest.h>

#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/DataModel/CaptureTestHelpers.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/DataModel/CaptureParamTimerProxy.h"
#include "Quarn/System/MTEventProvider.h"
#include "Quarn/System/SystemTestSupport.h"

using namespace Quarn;
using namespace Quarn::DataModel;
using namespace Quarn::DataModel::Objects;
using QuarnTest::EventLog;
using QuarnTest::Events;

namespace {

// A source parameter 0..100 and a writable proxy over it, ticked by hand.
class CaptureParamTimerProxyFixture : public ::testing::Test
{
protected:
    CaptureParamTimerProxyFixture()
    {
        QuarnTest::SetRange(source.GetParamInfo(), eParamTypeFloat, 0, 100);
        proxy.reset(new CCaptureParamTimerProxy(source, timer));
        log.Watch(proxy->GetValueChangedEvent(), "changed");
        log.Watch(proxy->GetCaptureBeginEvent(), "begin");
        log.Watch(proxy->GetCaptureEndEvent(), "end");
    }
    CCaptureParam source;
    QuarnTest::CRecordingTimerProvider timer;
    std::unique_ptr<CCaptureParamTimerProxy> proxy;
    EventLog log;  // leaves the proxy's events before the proxy goes
};

}  // namespace

TEST_F(CaptureParamTimerProxyFixture, StartsTheTimerAtFiftyMillisecondsAndReadsTheSource)
{
    EXPECT_EQ(timer.calls, (std::vector<std::string>{"start 50"}));
    EXPECT_EQ(proxy->GetRefreshTime(), 50);
    source.SetValue(42);
    EXPECT_EQ(proxy->GetValue(), 42.0f);
    EXPECT_EQ(&proxy->GetInfo(), &source.GetInfo());
    EXPECT_TRUE(log.events.empty());
}

TEST_F(CaptureParamTimerProxyFixture, ManySourceChangesGiveOneEventAtTheNextTick)
{
    for (int i = 1; i <= 100; ++i)
        source.SetValue(static_cast<float>(i));
    EXPECT_TRUE(log.events.empty());
    timer.Tick();
    EXPECT_EQ(log.events, (Events{"changed"}));
    timer.Tick(3);
    EXPECT_EQ(log.events.size(), 1u);
}

TEST_F(CaptureParamTimerProxyFixture, CaptureIsPublishedAroundTheValueChange)
{
    source.BeginCapture();
    source.SetValue(10);
    timer.Tick();
    EXPECT_TRUE(proxy->IsCaptured());
    source.SetValue(20);
    source.EndCapture();
    timer.Tick();
    EXPECT_FALSE(proxy->IsCaptured());
    EXPECT_EQ(log.events, (Events{"begin", "changed", "changed", "end"}));
}

TEST_F(CaptureParamTimerProxyFixture, CaptureWithinOnePeriodIsNotShown)
{
    source.BeginCapture();
    source.EndCapture();
    timer.Tick();
    EXPECT_TRUE(log.events.empty());
}

TEST_F(CaptureParamTimerProxyFixture, WritingTheCurrentValueWithNothingPendingIsSilent)
{
    source.SetValue(5);
    timer.Tick();
    log.events.clear();
    proxy->SetValue(5);
    EXPECT_TRUE(log.events.empty());
    proxy->SetValue(6);
    EXPECT_EQ(log.events, (Events{"changed"}));
    EXPECT_EQ(source.GetValue(), 6.0f);
    timer.Tick();
    EXPECT_EQ(log.events.size(), 1u);
}

TEST_F(CaptureParamTimerProxyFixture, WritingPublishesAChangeTheSourceMadeByClamping)
{
    source.SetValue(50);
    timer.Tick();
    log.events.clear();
    // The range shrinks under the stored value: writing that value again stores the maximum.
    source.GetParamInfo().SetMax(10);
    proxy->SetValue(50);
    EXPECT_EQ(source.GetValue(), 10.0f);
    EXPECT_EQ(log.events, (Events{"changed"}));
    timer.Tick();
    EXPECT_EQ(log.events.size(), 1u);
    // A NaN ends as the maximum too.
    source.SetValue(5);
    timer.Tick();
    log.events.clear();
    proxy->SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(source.GetValue(), 10.0f);
    EXPECT_EQ(log.events, (Events{"changed"}));
}

TEST_F(CaptureParamTimerProxyFixture, WritingConsumesAPendingSourceChange)
{
    source.SetValue(5);
    proxy->SetValue(5);
    EXPECT_EQ(log.events, (Events{"changed"}));
    timer.Tick();
    EXPECT_EQ(log.events.size(), 1u);
}

TEST_F(CaptureParamTimerProxyFixture, OwnCaptureFiresAtTheCallAndNotAgainAtTheTick)
{
    proxy->BeginCapture();
    EXPECT_TRUE(source.IsCaptured());
    EXPECT_EQ(log.events, (Events{"begin"}));
    proxy->BeginCapture();
    timer.Tick();
    EXPECT_EQ(log.events, (Events{"begin"}));
    proxy->EndCapture();
    timer.Tick();
    EXPECT_FALSE(source.IsCaptured());
    EXPECT_EQ(log.events, (Events{"begin", "end"}));
}

TEST_F(CaptureParamTimerProxyFixture, PausedProxyPublishesPendingChangesOnceAfterResuming)
{
    proxy->SetPaused(true);
    EXPECT_TRUE(proxy->IsPaused());
    source.BeginCapture();
    source.SetValue(1);
    source.SetValue(2);
    timer.Tick(5);
    EXPECT_TRUE(log.events.empty());
    proxy->SetPaused(false);
    timer.Tick();
    timer.Tick();
    EXPECT_EQ(log.events, (Events{"begin", "changed"}));
}

TEST_F(CaptureParamTimerProxyFixture, UpdatePublishesAPendingChangeAtOnce)
{
    proxy->Update();
    EXPECT_TRUE(log.events.empty());
    source.SetValue(3);
    proxy->Update();
    EXPECT_EQ(log.events, (Events{"changed"}));
    timer.Tick();
    EXPECT_EQ(log.events.size(), 1u);
}

TEST_F(CaptureParamTimerProxyFixture, SetRefreshTimeRestartsTheTimerEveryTime)
{
    proxy->SetRefreshTime(20);
    proxy->SetRefreshTime(20);
    EXPECT_EQ(timer.calls, (std::vector<std::string>{"start 50", "stop", "start 20", "stop", "start 20"}));
    EXPECT_EQ(proxy->GetRefreshTime(), 20);
    source.SetValue(9);
    timer.Tick();
    EXPECT_EQ(log.events, (Events{"changed"}));
}

TEST(CaptureParamTimerProxy, StartsCapturedWithoutABeginEventWhenTheSourceIs)
{
    CCaptureParam source;
    source.BeginCapture();
    QuarnTest::CRecordingTimerProvider timer;
    CConstCaptureParamTimerProxy proxy(source, timer);
    EXPECT_TRUE(proxy.IsCaptured());
    EventLog log;
    log.Watch(proxy.GetCaptureBeginEvent(), "begin");
    log.Watch(proxy.GetCaptureEndEvent(), "end");
    timer.Tick();
    EXPECT_TRUE(log.events.empty());
    source.EndCapture();
    timer.Tick();
    EXPECT_EQ(log.events, (Events{"end"}));
}

TEST(CaptureParamTimerProxy, DestructionLeavesTheSourceAndStopsTheTimer)
{
    CCaptureParam source;
    QuarnTest::CRecordingTimerProvider timer;
    {
        CConstCaptureParamTimerProxy proxy(source, timer);
        EXPECT_EQ(QuarnTest::ListenerCount(source.GetValueChangedEvent()), 1);
    }
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(QuarnTest::ListenerCount(source.GetValueChangedEvent()), 0);
    EXPECT_EQ(QuarnTest::ListenerCount(source.GetCaptureBeginEvent()), 0);
    EXPECT_EQ(QuarnTest::ListenerCount(source.GetCaptureEndEvent()), 0);
    source.SetValue(1);  // nothing left to call
}

// A proxy whose construction runs out of memory at any of its allocations leaves nothing on the
// source or the timer that would call into it, and frees what it made.
TEST(CaptureParamTimerProxy, AConstructionThatRunsOutOfMemoryLeavesNothingBehind)
{
    CCaptureParam source;
    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn([&](size_t nth, auto failing) {
        QuarnTest::CRecordingTimerProvider timer;
        std::unique_ptr<CCaptureParamTimerProxy> proxy;
        failing([&] { proxy.reset(new CCaptureParamTimerProxy(source, timer)); });
        if (proxy != nullptr)
            return;
        EXPECT_FALSE(timer.IsRunning()) << nth;
        EXPECT_EQ(QuarnTest::ListenerCount(source.GetValueChangedEvent()), 0) << nth;
        EXPECT_EQ(QuarnTest::ListenerCount(source.GetCaptureBeginEvent()), 0) << nth;
        EXPECT_EQ(QuarnTest::ListenerCount(source.GetCaptureEndEvent()), 0) << nth;
        // Nothing left to call.
        source.BeginCapture();
        source.SetValue(float(nth));
        source.EndCapture();
    }));
}

namespace {
// A parameter written by another thread, as a host parameter is: value and capture state are
// atomic, and events run on the writer's thread through thread-safe providers, so that
// listeners may come and go on the GUI thread meanwhile.
class AtomicSource : public virtual TICaptureObject<float, IConstParamInfo>
{
public:
    Core::IEventProvider& GetValueChangedEvent() const override { return changed; }
    float GetValue() const override { return value.load(std::memory_order_relaxed); }
    const IConstParamInfo& GetInfo() const override { return info; }
    IConstParamInfo& GetInfo() override { return info; }
    void SetValue(float v) override
    {
        value.store(v, std::memory_order_relaxed);
        changed.Notify();
    }
    void BeginCapture() override
    {
        if (!captured.exchange(true))
            begin.Notify();
    }
    void EndCapture() override
    {
        if (captured.exchange(false))
            end.Notify();
    }
    Core::IEventProvider& GetCaptureBeginEvent() const override { return begin; }
    Core::IEventProvider& GetCaptureEndEvent() const override { return end; }
    bool IsCaptured() const override
    {
        const bool state = captured.load();
        // Stands for the writer's thread acting just after a reader took the state.
        if (afterCaptureRead)
            afterCaptureRead();
        return state;
    }

    CParamInfo info;
    std::atomic<float> value{0.0f};
    std::atomic<bool> captured{false};
    std::function<void()> afterCaptureRead;
    mutable System::CMTEventProvider changed, begin, end;
};
}  // namespace

// The capture state read while the proxy is built can be overtaken at once by the writer's
// thread: the newer event counts, and the proxy does not stay captured for ever.
TEST(CaptureParamTimerProxyThreads, CaptureEndRightAfterConstructionReadIsNotLost)
{
    AtomicSource source;
    source.BeginCapture();
    source.afterCaptureRead = [&] {
        source.afterCaptureRead = nullptr;
        source.EndCapture();
    };
    QuarnTest::CRecordingTimerProvider timer;
    CConstCaptureParamTimerProxy proxy(source, timer);
    EventLog log;
    log.Watch(proxy.GetCaptureEndEvent(), "end");
    timer.Tick();
    EXPECT_FALSE(proxy.IsCaptured());
    EXPECT_EQ(log.events, (Events{"end"}));
}

// The editor opens and closes (proxies built and destroyed on the GUI thread) while the audio
// thread keeps changing and capturing the source: adding and removing the proxies' listeners
// runs clean under ThreadSanitizer, and every proxy ends on the source's state.
TEST(CaptureParamTimerProxyThreads, ProxiesComeAndGoWhileTheAudioThreadChangesTheSource)
{
    AtomicSource source;
    QuarnTest::CRecordingTimerProvider timer;
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        for (int i = 1; !stop.load(); ++i)
        {
            source.SetValue(static_cast<float>(i % 1000));
            if (i % 7 == 0)
                source.BeginCapture();
            else if (i % 7 == 3)
                source.EndCapture();
        }
        source.EndCapture();
    });
    for (int round = 0; round < 300; ++round)
    {
        CConstCaptureParamTimerProxy output(source, timer);
        CCaptureParamTimerProxy input(source, timer);
        EventLog log;
        log.Watch(input.GetValueChangedEvent(), "changed");
        timer.Tick(2);
    }
    CCaptureParamTimerProxy last(source, timer);
    stop.store(true);
    audio.join();
    timer.Tick();
    EXPECT_FALSE(last.IsCaptured());
    EXPECT_EQ(QuarnTest::ListenerCount(source.GetValueChangedEvent()), 1);
}

// The source's events arrive on the audio thread while the GUI thread ticks: the flags are
// the only shared state, so this runs clean under ThreadSanitizer.
TEST(CaptureParamTimerProxyThreads, AudioThreadChangesReachTheTimerSideWithoutARace)
{
    AtomicSource source;
    QuarnTest::CRecordingTimerProvider timer;
    CConstCaptureParamTimerProxy proxy(source, timer);
    int changes = 0;
    float lastSeen = -1;
    EventLog log;
    log.Watch(proxy.GetValueChangedEvent(), "changed", [&] {
        ++changes;
        lastSeen = proxy.GetValue();
    });
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int i = 1; i <= 2000; ++i)
        {
            source.SetValue(static_cast<float>(i));
            if (i % 100 == 0)
            {
                source.BeginCapture();
                source.EndCapture();
            }
        }
        done.store(true);
    });
    while (!done.load())
        timer.Tick();
    audio.join();
    timer.Tick();
    EXPECT_GE(changes, 1);
    EXPECT_EQ(lastSeen, 2000.0f);
    // Every change has been published: another tick adds nothing.
    const int before = changes;
    timer.Tick();
    EXPECT_EQ(changes, before);
}
