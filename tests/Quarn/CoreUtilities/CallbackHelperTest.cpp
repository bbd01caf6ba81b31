/*
 * Checks that CCallbackHelper keeps a listener registered with a provider for the helper's
 * lifetime. On destruction it removes the listener but does not delete it, also when the helper is
 * destroyed through an IDestroy adapter.
 */
#include <gtest/gtest.h>

#include "Quarn/Core/EventProvider.h"
#include "Quarn/CoreUtilities/CallbackHelper.h"
#include "Quarn/CoreUtilities/DestroyAdapter.h"

using namespace Quarn;

namespace {
class CCounter
{
public:
    void Count() { ++count; }
    int count = 0;
};
}  // namespace

TEST(CallbackHelper, RegistersForItsLifetimeAndLeavesTheListenerAlive)
{
    CCounter counter;
    Core::TCommand<CCounter> listener(&counter, &CCounter::Count);
    Core::CEventProvider provider;
    {
        CoreUtilities::CCallbackHelper helper(&provider, &listener);
        provider.AddListener(&listener);  // a second registration of the same listener
        provider.Notify();
        EXPECT_EQ(2, counter.count);
    }
    provider.Notify();
    EXPECT_EQ(2, counter.count);
    // The helper registered the listener and the test added it again; a count of zero shows the
    // helper's removal dropped both registrations.
    EXPECT_EQ(0, provider.GetListenerCount());
    listener.Execute();  // still alive
    EXPECT_EQ(3, counter.count);
}

TEST(CallbackHelper, DroppedThroughADestroyAdapter)
{
    CCounter counter;
    Core::TCommand<CCounter> listener(&counter, &CCounter::Count);
    Core::CEventProvider provider;
    Core::IDestroy* registration = new CoreUtilities::TDestroyAdapter<CoreUtilities::CCallbackHelper>(
        new CoreUtilities::CCallbackHelper(&provider, &listener));
    provider.Notify();
    // Deleting the adapter destroys the helper it wraps, so the next Notify reaches no listener
    // and the count stays at 1.
    delete registration;
    provider.Notify();
    EXPECT_EQ(1, counter.count);
}
