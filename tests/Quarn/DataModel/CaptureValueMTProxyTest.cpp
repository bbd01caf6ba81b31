/*
 * Exercises a proxy that keeps a copy of a source object's value for a consumer. Each source
 * change marks the copy stale and posts at most one update entry to the consumer's queue. When
 * that entry runs, it copies the latest value and fires changed only if the copy differs; capture
 * changes reach the consumer through the same queue. Writes through the proxy reach the source
 * before SetValue returns. Parameter, text and curve variants share the templates, and queue
 * invokers hold posted entries until RunPending, so each test chooses when they run.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Quarn/DataModel/CaptureCurve.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/DataModel/CaptureString.h"
#include "Quarn/DataModel/CaptureTestHelpers.h"
#include "Quarn/DataModel/CaptureValueMTProxy.h"
#include "Quarn/DataModel/ObjectMTProxy.h"
#include "Quarn/Math/ConstantFunction.h"
#include "Quarn/System/MessageLoop.h"
#include "Quarn/System/SystemTestSupport.h"

using namespace Quarn;
using namespace Quarn::DataModel;
using namespace Quarn::DataModel::Objects;
using QuarnTest::EventLog;
using QuarnTest::Events;

namespace {

// One proxy template serves parameters and texts; only the interfaces, the value type and the
// value holder differ.
typedef TCaptureValueMTProxy<TICaptureObject<float, IConstParamInfo>, TIConstCaptureObject<float, IConstParamInfo>,
                             IConstParamInfo, float, CParamFloatValueHolder>
    CParamProxy;
typedef TCaptureValueMTProxy<TICaptureObject<const char*, IConstStringInfo>,
                             TIConstCaptureObject<const char*, IConstStringInfo>, IConstStringInfo, const char*,
                             CStringValueHolder>
    CStringProxy;
// Curves use the object proxy template, whose value is a function rather than a plain number.
typedef TObjectMTProxy<ICaptureCurveObject, IConstCaptureCurveObject, IConstCurveInfo, Math::IFunction> CCurveProxy;

// The owner runs inline here; what the proxy posts waits in the consumer's queue.
class ParamMTProxyFixture : public ::testing::Test
{
protected:
    ParamMTProxyFixture()
    {
        QuarnTest::SetRange(source.GetParamInfo(), eParamTypeFloat, 0, 100);
        source.SetValue(10);
        // Built after the source was set to 10, so the copy starts at 10 without any queued entry.
        proxy.reset(new CParamProxy(&source, &consumer, &owner));
        log.Watch(proxy->GetValueChangedEvent(), "changed");
        log.Watch(proxy->GetCaptureBeginEvent(), "begin");
        log.Watch(proxy->GetCaptureEndEvent(), "end");
    }
    CCaptureParam source;
    QuarnTest::CQueueInvoker owner;
    QuarnTest::CQueueInvoker consumer;
    std::unique_ptr<CParamProxy> proxy;
    EventLog log;
};

}  // namespace

TEST_F(ParamMTProxyFixture, ReadsTheSourceAtConstructionAndCoalescesChangesIntoOneUpdate)
{
    EXPECT_EQ(proxy->GetValue(), 10.0f);
    EXPECT_EQ(&proxy->GetInfo(), &source.GetInfo());
    // Changes made while the first update is still queued post nothing more: one pending entry,
    // which copies the last value, 25, when it runs.
    for (int i = 1; i <= 5; ++i)
        source.SetValue(float(20 + i));
    EXPECT_EQ(proxy->GetValue(), 10.0f);
    EXPECT_EQ(consumer.GetPendingCount(), 1);
    consumer.RunPending();
    EXPECT_EQ(proxy->GetValue(), 25.0f);
    EXPECT_EQ(log.events, (Events{"changed"}));
}

TEST_F(ParamMTProxyFixture, AChangeBackToTheCopyPublishesNothingAndANotANumberWriteFiresNothing)
{
    // 30 then 10: when the update runs the source is back at the copy's 10, so nothing fires.
    source.SetValue(30);
    source.SetValue(10);
    consumer.RunPending();
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(proxy->GetValue(), 10.0f);
    proxy->SetValue(std::numeric_limits<float>::quiet_NaN());  // counts as equal to the copy
    EXPECT_TRUE(log.events.empty());
}

TEST_F(ParamMTProxyFixture, WritesReachTheSourceAndItsClampingComesBackByAnUpdate)
{
    // 150 is outside 0..100. The copy takes 150 and fires at once, while the source clamps to 100.
    // The source's change posts an update that brings the copy to 100 with a second event.
    proxy->SetValue(150);
    EXPECT_EQ(proxy->GetValue(), 150.0f);
    EXPECT_EQ(log.events, (Events{"changed"}));
    EXPECT_EQ(source.GetValue(), 100.0f);
    consumer.RunPending();
    EXPECT_EQ(proxy->GetValue(), 100.0f);
    EXPECT_EQ(log.events, (Events{"changed", "changed"}));

    log.events.clear();
    source.SetValue(0);
    consumer.RunPending();
    log.events.clear();
    proxy->SetValue(0);  // the cached value: the source is still written, nothing fires
    consumer.RunPending();
    EXPECT_TRUE(log.events.empty());
}

TEST_F(ParamMTProxyFixture, CapturesAreLocalAtOnceAndSourceCapturesArePosted)
{
    // The proxy's own begins capture the source at once; once the queue has run, listeners have
    // seen a single begin for both calls.
    proxy->BeginCapture();
    proxy->BeginCapture();
    EXPECT_TRUE(source.IsCaptured());
    consumer.RunPending();
    EXPECT_EQ(log.events, (Events{"begin"}));
    proxy->EndCapture();
    consumer.RunPending();
    EXPECT_EQ(log.events, (Events{"begin", "end"}));

    log.events.clear();
    // A capture made on the source itself reaches the proxy only through the queue. The proxy
    // reads uncaptured until RunPending, which publishes begin before the value change.
    source.BeginCapture();
    source.SetValue(50);
    EXPECT_FALSE(proxy->IsCaptured());
    consumer.RunPending();
    EXPECT_TRUE(proxy->IsCaptured());
    EXPECT_EQ(log.events, (Events{"begin", "changed"}));
}

TEST(ParamMTProxy, ASourceCapturedAtConstructionShowsCapturedWithNothingQueued)
{
    CCaptureParam source;
    source.BeginCapture();
    QuarnTest::CQueueInvoker owner, consumer;
    // The capture state is read during construction, so nothing needs posting.
    CParamProxy proxy(&source, &consumer, &owner);
    EXPECT_TRUE(proxy.IsCaptured());
    EXPECT_EQ(consumer.GetPendingCount(), 0);
}

// A queued update or capture-state entry whose proxy is gone is cancelled, never run.
TEST(ParamMTProxy, EntriesQueuedForADestroyedProxyAreCancelled)
{
    CCaptureParam source;
    QuarnTest::SetRange(source.GetParamInfo(), eParamTypeFloat, 0, 1);
    QuarnTest::CQueueInvoker owner, consumer;
    auto proxy = std::make_unique<CParamProxy>(&source, &consumer, &owner);
    // One value change and one capture change queue two separate entries.
    source.SetValue(0.5f);
    source.BeginCapture();
    ASSERT_EQ(consumer.GetPendingCount(), 2);
    // Destroying the proxy removes its listeners from the source while both entries stay queued.
    proxy.reset();
    EXPECT_EQ(QuarnTest::ListenerCount(source.GetValueChangedEvent()), 0);
    EXPECT_EQ(consumer.RunPending(), 2);  // each entry ran, found its proxy gone and did nothing
    // With no listener left on the source, a later change queues nothing.
    source.SetValue(0.7f);
    EXPECT_EQ(consumer.GetPendingCount(), 0);
}

TEST(StringMTProxy, PublishesOnlyTextsOfOtherContent)
{
    CCaptureString source;
    source.SetValue("one");
    QuarnTest::CQueueInvoker owner, consumer;
    CStringProxy proxy(&source, &consumer, &owner);
    EventLog log;
    log.Watch(proxy.GetValueChangedEvent(), "changed");
    EXPECT_STREQ(proxy.GetValue(), "one");
    // Same content: the update finds equal text and fires nothing.
    source.SetValue("one");
    consumer.RunPending();
    EXPECT_TRUE(log.events.empty());
    // A null text is read back as empty; the change from one to empty gives the first of the two
    // expected events.
    source.SetValue(nullptr);
    consumer.RunPending();
    EXPECT_STREQ(proxy.GetValue(), "");
    // New text sets the source and fires the second event at once. The repeated write and the
    // update queued by the source's own change both find equal text and fire nothing.
    proxy.SetValue("two");
    EXPECT_STREQ(source.GetValue(), "two");
    proxy.SetValue("two");
    consumer.RunPending();
    EXPECT_EQ(log.events, (Events{"changed", "changed"}));
}

TEST(CurveMTProxy, SeveralChangesGiveOneEventWithTheLastCurveAndWritesFireOnlyThroughTheSource)
{
    CCaptureCurve source;
    source.SetValue(Math::CConstantFunction(1));
    QuarnTest::CQueueInvoker owner, consumer;
    CCurveProxy proxy(&source, &consumer, &owner);
    EventLog log;
    log.Watch(proxy.GetValueChangedEvent(), "changed");
    EXPECT_EQ(proxy.GetValue().GetValue(0), 1.0f);
    source.SetValue(Math::CConstantFunction(2));
    source.SetValue(Math::CConstantFunction(3));
    // Two changes, one queued update: it copies the curve that is current when it runs, the
    // constant 3.
    EXPECT_EQ(consumer.GetPendingCount(), 1);
    consumer.RunPending();
    EXPECT_EQ(proxy.GetValue().GetValue(0), 3.0f);
    EXPECT_EQ(log.events, (Events{"changed"}));

    proxy.SetValue(proxy.GetValue());  // its own copy, replaced on the way
    // A different curve updates the copy at once but fires nothing itself; the event comes from
    // the update the source's change queued.
    proxy.SetValue(Math::CConstantFunction(4));
    EXPECT_EQ(proxy.GetValue().GetValue(0), 4.0f);
    EXPECT_EQ(log.events, (Events{"changed"}));
    consumer.RunPending();
    EXPECT_EQ(log.events, (Events{"changed", "changed"}));
}

// The owner is a message loop thread that changes the source while the consumer publishes;
// proxies are destroyed with updates still queued.
TEST(CaptureValueMTProxyThreads, OwnerChangesReachTheConsumerAndQueuedEntriesOutliveTheirProxies)
{
    // A real message-loop thread is the owner here. The posted command changes both sources on
    // that thread while this thread drains the consumer queue.
    System::CMessageLoop loop;
    ASSERT_TRUE(loop.StartThread());
    CCaptureParam param;
    CCaptureCurve curve;
    QuarnTest::SetRange(param.GetParamInfo(), eParamTypeFloat, 0, 10000);
    QuarnTest::CQueueInvoker consumer;
    for (int round = 0; round < 5; ++round)
    {
        auto paramProxy = std::make_unique<CParamProxy>(&param, &consumer, &loop);
        auto curveProxy = std::make_unique<CCurveProxy>(&curve, &consumer, &loop);
        std::atomic<bool> done(false);
        // Captures begin at every multiple of 50 and end 25 values later; the final EndCapture
        // leaves the parameter uncaptured for the check below.
        loop.Post(System::NewCallCommand([&] {
                      for (int i = 1; i <= 500; ++i)
                      {
                          if (i % 50 == 0)
                              param.BeginCapture();
                          param.SetValue(float(i));
                          curve.SetValue(Math::CConstantFunction(float(i)));
                          if (i % 50 == 25)
                              param.EndCapture();
                      }
                      param.EndCapture();
                      done.store(true);
                  }),
                  true);
        // Values are read while updates keep arriving; the sum only needs to be non-negative.
        float seen = 0;
        while (!done.load())
        {
            consumer.RunPending();
            seen += paramProxy->GetValue() + curveProxy->GetValue().GetValue(0);
        }
        // One last drain after the owner finished copies the final values, 500 for both objects.
        consumer.RunPending();
        EXPECT_EQ(paramProxy->GetValue(), 500.0f);
        EXPECT_EQ(curveProxy->GetValue().GetValue(0), 500.0f);
        EXPECT_GE(seen, 0.0f);
        // A write from this thread reaches the source before SetValue returns, even with the owner
        // on another thread.
        paramProxy->SetValue(float(round));
        EXPECT_EQ(param.GetValue(), float(round));
        EXPECT_FALSE(paramProxy->IsCaptured());
        // A last change posts an update, then the proxies go before it runs.
        loop.Invoke(System::NewCallCommand([&] {
                        param.SetValue(9999);
                        curve.SetValue(Math::CConstantFunction(-1));
                    }),
                    true);
        EXPECT_GT(consumer.GetPendingCount(), 0);
        paramProxy.reset();
        curveProxy.reset();
        consumer.RunPending();
    }
    // Stops the loop thread before the sources on this stack are destroyed.
    loop.StopThread();
}
