/*
 * Tests the message that records a MIDI control change, its timer proxy, and the sizes of a
 * controller's setting lists. CStepTimers stands in for platform timers: it records each command
 * with its period and runs them only when RunAll is called. That lets a test check tick by tick
 * that a proxy turns a burst of message changes into one notification.
 */
#include <map>

#include <gtest/gtest.h>

#include "PluginTestSupport.h"
#include "Quarn/Audio/Plugin/MIDICCMessage.h"
#include "Quarn/Audio/Plugin/MIDIController.h"
#include "Quarn/System/TimerProvider.h"

namespace {

using namespace Quarn::Audio::Plugin;
using PluginTests::CCountingCommand;

// Timers that run only when the test says so.
class CStepTimers : public Quarn::System::ITimerProvider
{
public:
    void StartTimer(int periodMs, Quarn::Core::ICommand* command) override { timers[command] = periodMs; }
    // With release set, the command is also deleted and the caller's pointer is nulled.
    void StopTimer(Quarn::Core::ICommand*& command, bool release) override
    {
        timers.erase(command);
        if (release)
        {
            delete command;
            command = nullptr;
        }
    }
    void RunAll()
    {
        // Iterates over a copy, so a command that starts or stops a timer while it runs does not
        // invalidate the loop.
        const std::map<Quarn::Core::ICommand*, int> running = timers;
        for (const auto& timer : running)
            timer.first->Execute();
    }
    std::map<Quarn::Core::ICommand*, int> timers;
};

TEST(MIDICCMessage, AssignNotifiesOnChangeOrWhenForced)
{
    CMIDICCMessage source;
    CMIDICCMessage last;
    CCountingCommand listener;
    last.GetChangedEvent().AddListener(listener);

    source.SetChannel(2);
    source.SetNumber(7);
    source.SetValue(100);
    last.Assign(source, false);
    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(last.GetChannel(), 2);
    EXPECT_EQ(last.GetNumber(), 7);
    EXPECT_EQ(last.GetValue(), 100);

    // The same control change in the next block fires again only when forced.
    last.Assign(source, false);
    // The same values, not forced, fire nothing.
    EXPECT_EQ(listener.count, 1);
    last.Assign(source, true);
    EXPECT_EQ(listener.count, 2);

    // Setters fire only on a real change, and 100 is already the value.
    last.SetValue(100);
    EXPECT_EQ(listener.count, 2);
    last.SetValue(0);
    EXPECT_EQ(listener.count, 3);
    last.GetChangedEvent().RemoveListener(&listener);
}

TEST(MIDICCMessageTimerProxy, FiresOnItsTimerOncePerBurst)
{
    CMIDICCMessage message;
    CStepTimers timers;
    {
        CConstMIDICCMessageTimerProxy proxy(&message, &timers);
        ASSERT_EQ(timers.timers.size(), 1u);
        EXPECT_EQ(timers.timers.begin()->second, 50);
        EXPECT_EQ(proxy.GetRefreshTime(), 50);
        CCountingCommand listener;
        proxy.GetChangedEvent().AddListener(listener);

        timers.RunAll();
        EXPECT_EQ(listener.count, 0);
        // Three changes before a tick cause no event yet. The proxy's getters read the message's
        // current values straight away.
        message.SetValue(5);
        message.SetValue(6);
        message.SetNumber(3);
        EXPECT_EQ(listener.count, 0);
        EXPECT_EQ(proxy.GetValue(), 6);
        EXPECT_EQ(proxy.GetNumber(), 3);
        // The whole burst gives one event, and the tick after it gives none.
        timers.RunAll();
        EXPECT_EQ(listener.count, 1);
        timers.RunAll();
        EXPECT_EQ(listener.count, 1);

        // The new period replaces the timer instead of adding a second one.
        proxy.SetRefreshTime(20);
        ASSERT_EQ(timers.timers.size(), 1u);
        EXPECT_EQ(timers.timers.begin()->second, 20);
        message.SetChannel(9);
        timers.RunAll();
        EXPECT_EQ(listener.count, 2);
        proxy.GetChangedEvent().RemoveListener(&listener);
    }
    // The proxy took its listener and its timer away with it.
    EXPECT_TRUE(timers.timers.empty());
    // This write must reach nothing, since the proxy has gone.
    message.SetValue(1);
}

TEST(MIDIController, ListsHaveTheSizesOfTheParameters)
{
    CMIDIController controller(36, 3);
    EXPECT_EQ(controller.GetInputCCSettings().GetCount(), 36);
    EXPECT_EQ(controller.GetOutputCCSettings().GetCount(), 3);
    EXPECT_EQ(controller.GetAutomationSettings().GetCount(), 3);
    EXPECT_EQ(controller.GetLastMessage().GetValue(), 0);
    EXPECT_TRUE(controller.GetAutomationSettings().Get(2).IsEnabled());
    EXPECT_FALSE(controller.GetInputCCSettings().Get(35).IsEnabled());

    // A negative output count leaves the automation list empty as well.
    CMIDIController empty(0, -1);
    EXPECT_EQ(empty.GetInputCCSettings().GetCount(), 0);
    EXPECT_EQ(empty.GetAutomationSettings().GetCount(), 0);
}

}  // namespace
