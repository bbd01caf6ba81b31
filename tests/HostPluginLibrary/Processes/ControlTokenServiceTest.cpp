/*
 * Tests CControlTokenService, which reserves host names for a process and its controls, listens
 * for control tokens and calls back into an IControlTokenClient. The service takes its control
 * count from the client and appends "/Inst" and its Start argument to the client's process name.
 * Each test binds DAE, gives the service shared handles and runs against the CControlDataService
 * singleton, whose names, listeners and posted and dispatched tokens the tests read directly.
 * Calls go Start, then sends or ServiceControlTokens, then Stop, which gives names and listeners
 * back; a clock set with Platform::SetClock bounds how long one servicing pass receives.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "HostPluginLibrary/Processes/ControlTokenService.h"
#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/HostFrameworks/HostFrameworks.h"
#include "Platform/CoreFoundation/Clock.h"
#include "Platform/Host/Engine/ControlDataService.h"
#include "Platform/Host/Engine/HostEngine.h"
#include "Platform/Host/TestHost.h"

namespace {

using Platform::CControlDataService;

// Client with three controls valued 10, -20 and 30, numbered from 1; it records redraws,
// highlights and other tokens so the tests can see what the service called.
class CTokenClient : public IControlTokenClient
{
public:
    int32_t GetTokenControlCount() override { return static_cast<int32_t>(values.size()); }
    // Start builds the process name from this text, so Start(3) reserves it followed by "/Inst3".
    void GetTokenProcessName(char* out) override { std::strcpy(out, "Plug-Ins/Druvan Audio/X/1"); }
    void GetTokenControlName(int32_t control, char* out) override
    {
        std::strcpy(out, ("Control " + std::to_string(control)).c_str());
    }
    // Controls are numbered from 1; at() throws for a number outside 1..3 rather than reading past
    // the list.
    int32_t GetTokenControlValue(int32_t control, int32_t* out) override
    {
        *out = values.at(static_cast<size_t>(control - 1));
        return 0;
    }
    void UpdateTokenControlView(int32_t control) override { redrawn.push_back(control); }
    // Records control, switch and the two shorts in call order; for the highlight posted in the
    // receiving test this gives {1, 1, 9, 5}.
    void SetTokenControlHighlight(int32_t control, uint8_t on, int16_t a, int16_t b, const uint8_t*) override
    {
        highlights.push_back({control, on, a, b});
    }
    // Records only the token's type, read at offset kType, so a test can check which tokens went
    // to the process.
    int32_t HandleOtherToken(const uint8_t* token) override
    {
        handled.push_back(HostToken::GetLong(token, HostToken::kType));
        return 0;
    }

    std::vector<int32_t> values = {10, -20, 30};
    std::vector<int32_t> redrawn;
    std::vector<std::vector<int32_t>> highlights;
    std::vector<uint32_t> handled;
};

// A clock that moves a tick and a quarter on every reading, away from tick boundaries.
class CTickingClock : public Platform::IClock
{
public:
    // Readings after 1000 s fall at 1.25, 2.5, 3.75 ticks of 1/60 s and so on, never on a whole
    // tick, so a deadline comparison is never a tie.
    CFAbsoluteTime Now() override { return now += 1.25 / 60.0; }
    void WaitUntil(std::unique_lock<std::mutex>&, std::condition_variable&, CFAbsoluteTime deadline) override
    {
        // Jumps straight to the deadline instead of blocking, so a wait costs no real time.
        now = deadline;
    }

private:
    CFAbsoluteTime now = 1000.0;
};

class ControlTokenServiceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Time stands still unless a test moves it: receiving ends only when no token waits.
        Platform::SetClock(&clock);
        // The frameworks are registered and DAE bound before the test body, since the service's
        // sends and reservations go through the bound library.
        Platform::RegisterStandInFrameworks();
        engine.Reset();
        ASSERT_EQ(BindDAELibrary(), 0);
        // Without shared handles the service stays inactive, as the zero-controls test shows;
        // listeners later carry shared.object as their task.
        service.SetSharedData(shared);
    }
    void TearDown() override
    {
        ReleaseDAELibrary();
        Platform::UnregisterStandInFrameworks();
        engine.Reset();
        Platform::SetClock(nullptr);
    }

    std::vector<CControlDataService::SToken> Sent() { return data.GetDispatchedTokens(); }

    // Frozen at 1000 s; it only moves when a test moves it.
    Platform::CManualClock clock{1000.0};
    Platform::CHostEngine& engine = Platform::CHostEngine::Get();
    CControlDataService& data = CControlDataService::Get();
    SSharedDataHandles shared{0x51, 0x52};
    CTokenClient client;
    // Declared after client, so the client it holds is already built when the service is
    // constructed.
    CControlTokenService service{client};
};

TEST_F(ControlTokenServiceFixture, StartReservesNamesAndListenersAndStopReleasesThem)
{
    // Three controls come from the client's three values; the argument only shapes the process
    // name.
    service.Start(3);
    int32_t process = data.FindName(0, "Plug-Ins/Druvan Audio/X/1/Inst3");
    ASSERT_NE(process, 0);
    EXPECT_EQ(service.GetProcessNameID(), process);
    EXPECT_EQ(service.GetAutomationNameID(), CControlDataService::kAutomationNameID);
    for (int32_t i = 1; i <= 3; ++i)
    {
        EXPECT_EQ(service.GetControlNameID(i), data.FindName(process, "Control " + std::to_string(i)));
        EXPECT_NE(service.GetControlNameID(i), 0);
    }
    // Controls past the client's count have no name and give 0.
    EXPECT_EQ(service.GetControlNameID(4), 0);

    std::vector<CControlDataService::SListener> listeners = data.GetListeners();
    // Three listeners per control: current value, get value and highlight, giving 9 for 3
    // controls.
    ASSERT_EQ(listeners.size(), 9u);
    int kinds[3] = {};
    for (const CControlDataService::SListener& listener : listeners)
    {
        kinds[0] += listener.type == HostToken::kCurrentValue && listener.subType == HostToken::kControlValue;
        kinds[1] += listener.type == HostToken::kGetValue && listener.subType == HostToken::kControlValue;
        kinds[2] += listener.type == HostToken::kSetValue && listener.subType == HostToken::kHighlight;
        EXPECT_EQ(listener.task, shared.object);
        EXPECT_EQ(listener.latest, 1);
        EXPECT_EQ(listener.critical, 0);
        EXPECT_EQ(listener.protocol, FourCharCode("Ctrl"));
        EXPECT_EQ(listener.manufacturer, FourCharCode("DGDN"));
        int32_t control = 0;
        // A listener's task value leads back to this client and sets the control number, whose
        // name must match the listener's name.
        EXPECT_EQ(CControlTokenService::FindTaskTarget(listener.taskValue, &control), &client);
        EXPECT_EQ(listener.name, service.GetControlNameID(control));
    }
    EXPECT_EQ(kinds[0], 3);
    EXPECT_EQ(kinds[1], 3);
    EXPECT_EQ(kinds[2], 3);

    // A second reservation gives the earlier names back first.
    EXPECT_EQ(service.ReserveControlNames(0, 4), 0);
    EXPECT_EQ(data.FindName(0, "Plug-Ins/Druvan Audio/X/1/Inst3"), 0);

    // Stop gives back every reserved name and removes every listener.
    service.Stop();
    EXPECT_TRUE(data.GetNames().empty());
    EXPECT_TRUE(data.GetListeners().empty());
}

TEST_F(ControlTokenServiceFixture, SentTokensHaveTheirSizesAndContents)
{
    service.Start(1);
    // Start(1) still makes three controls, since the count comes from the client.
    int32_t name2 = service.GetControlNameID(2);
    struct SCase
    {
        const char* what;
        uint32_t type;
        uint32_t subType;
        int32_t size;
        int32_t destination;
    };
    service.SendCurrentValue(2, -123456);
    service.SendSetValue(2, 2147483647);
    service.TouchControl(2);
    service.ReleaseControl(2);
    // A touch sends a touch token followed by an automation token, and a release sends one touch
    // token, so four calls give five tokens in this order.
    const SCase cases[] = {
        {"current value", HostToken::kCurrentValue, HostToken::kControlValue, 42, name2},
        {"set value", HostToken::kSetValue, HostToken::kControlValue, 42, name2},
        {"touch", HostToken::kSetValue, HostToken::kTouch, 44, name2},
        {"automation", HostToken::kSetValue, HostToken::kAutomation, 38, CControlDataService::kAutomationNameID},
        {"release", HostToken::kSetValue, HostToken::kTouch, 44, name2},
    };
    std::vector<CControlDataService::SToken> sent = Sent();
    ASSERT_EQ(sent.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(cases[i].what);
        const CControlDataService::SToken& token = sent[i];
        EXPECT_EQ(token.Size(), cases[i].size);
        EXPECT_EQ(token.bytes.size(), static_cast<size_t>(cases[i].size));
        EXPECT_EQ(token.Destination(), cases[i].destination);
        // Offset 20 repeats the destination name; the four-char codes sit at 12 and 16 and the
        // longs at 24 and 28 are zero.
        EXPECT_EQ(token.Long(20), cases[i].destination);
        EXPECT_EQ(token.Type(), cases[i].type);
        EXPECT_EQ(token.SubType(), cases[i].subType);
        EXPECT_EQ(static_cast<uint32_t>(token.Long(12)), FourCharCode("DGDN"));
        EXPECT_EQ(static_cast<uint32_t>(token.Long(16)), FourCharCode("Ctrl"));
        EXPECT_EQ(token.Long(24), 0);
        EXPECT_EQ(token.Long(28), 0);
    }
    EXPECT_EQ(sent[0].Long(38), -123456);
    EXPECT_EQ(sent[1].Long(38), 2147483647);
    // A touch and a release differ only in the short at 38, 1 against 0; the long at 40 is 1 in
    // both.
    EXPECT_EQ(sent[2].Short(38), 1);
    EXPECT_EQ(sent[2].Long(40), 1);
    EXPECT_EQ(sent[4].Short(38), 0);
    EXPECT_EQ(sent[4].Long(40), 1);
    // Little-endian on the wire: the low byte of the value first.
    EXPECT_EQ(sent[0].bytes[38], static_cast<uint8_t>(-123456 & 0xFF));
    EXPECT_EQ(sent[0].bytes[4], 'V');

    // Controls outside the list send nothing.
    data.ClearDispatchedTokens();
    // 0, 4 and -1 lie outside 1..3: each call returns 0 and sends nothing.
    for (int32_t control : {0, 4, -1})
    {
        EXPECT_EQ(service.SendCurrentValue(control, 1), 0);
        EXPECT_EQ(service.TouchControl(control), 0);
    }
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ControlTokenServiceFixture, TouchesNestAndOnlyTheOutermostPairReachesTheHost)
{
    service.Start(1);
    struct SStep
    {
        bool touch;
        int32_t count;
        size_t tokens;  // sent so far
    };
    // Only the step from 0 to 1 sends (two tokens) and only the step from 1 to 0 sends (one
    // token); in between the count changes silently.
    const SStep steps[] = {
        {true, 1, 2}, {true, 2, 2}, {false, 1, 2}, {false, 0, 3},
        // A release at 0 goes below 0 silently; the next touch comes back to 0 silently too.
        {false, -1, 3}, {true, 0, 3}, {true, 1, 5},
    };
    for (const SStep& step : steps)
    {
        EXPECT_EQ(step.touch ? service.TouchControl(1) : service.ReleaseControl(1), 0);
        EXPECT_EQ(service.GetTouchCount(1), step.count);
        EXPECT_EQ(Sent().size(), step.tokens);
    }
}

TEST_F(ControlTokenServiceFixture, ReceivedTokensReachTheirControlsAndAreGivenBack)
{
    service.Start(1);
    // Four tokens: a value request for control 3, a current value for control 2, a full highlight
    // for control 1 and a highlight too short to read.
    ASSERT_TRUE(data.PostToken(service.GetControlNameID(3), HostToken::kGetValue, HostToken::kControlValue));
    ASSERT_TRUE(data.PostToken(service.GetControlNameID(2), HostToken::kCurrentValue, HostToken::kControlValue,
                               {0, 0, 0, 7}));
    std::vector<uint8_t> highlight(18, 0);
    // The posted bytes start at token offset 38, so index 0 is byte 38, index 2 byte 40 and index
    // 16 byte 54.
    highlight[0] = 1;   // the switch, bytes 38 to 39
    highlight[2] = 5;   // bytes 40 to 41
    highlight[16] = 9;  // bytes 54 to 55
    ASSERT_TRUE(data.PostToken(service.GetControlNameID(1), HostToken::kSetValue, HostToken::kHighlight, highlight));
    // Too short to hold the highlight values: not read.
    ASSERT_TRUE(data.PostToken(service.GetControlNameID(1), HostToken::kSetValue, HostToken::kHighlight, {1, 0}));

    service.ServiceControlTokens();
    std::vector<CControlDataService::SToken> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Type(), HostToken::kCurrentValue);
    EXPECT_EQ(sent[0].SubType(), HostToken::kControlValue);
    EXPECT_EQ(sent[0].Size(), 42);
    EXPECT_EQ(sent[0].Destination(), service.GetControlNameID(3));
    // A value request is answered with a current-value token to the same control carrying the
    // client's value, 30 for control 3.
    EXPECT_EQ(sent[0].Long(38), 30);
    EXPECT_EQ(client.redrawn, std::vector<int32_t>{2});
    ASSERT_EQ(client.highlights.size(), 1u);
    // The short from bytes 54 to 55 (9) is passed before the one from bytes 40 to 41 (5).
    EXPECT_EQ(client.highlights[0], (std::vector<int32_t>{1, 1, 9, 5}));
    EXPECT_EQ(data.CountPendingTokens(), 0);
    // Every received token is given back, read or not: four done calls for four tokens.
    EXPECT_EQ(data.CountOutstandingTokens(), 0);
    EXPECT_EQ(engine.CountCalls("FicPersonalityDoIdle"), 1);

    // With nothing waiting the loop ends at once and the host still gets its idle call.
    service.ServiceControlTokens();
    EXPECT_EQ(engine.CountCalls("FicPersonalityDoIdle"), 2);
    // The empty pass gives back nothing, so the done count stays at 4 from the first pass.
    EXPECT_EQ(engine.CountCalls("FicSDSDoneWithToken"), 4);
}

TEST_F(ControlTokenServiceFixture, TokensAreReceivedForAtMostTwoTicksPerIdleCall)
{
    service.Start(1);
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_TRUE(data.PostToken(service.GetControlNameID(1), HostToken::kCurrentValue, HostToken::kControlValue));
    }
    CTickingClock ticking;
    Platform::SetClock(&ticking);
    // The ticking clock's first reading is 1.25 ticks after 1000 s, so the deadline is 3.25; the
    // reading at 2.5 lets one token in and the one at 3.75 ends the pass.
    service.ServiceControlTokens();
    Platform::SetClock(&clock);
    // The deadline is two ticks after the first reading; one token fits in before it.
    EXPECT_EQ(client.redrawn.size(), 1u);
    // The other four stay waiting, and the frozen clock lets the next pass take all of them.
    EXPECT_EQ(data.CountPendingTokens(), 4);
    EXPECT_EQ(engine.CountCalls("FicPersonalityDoIdle"), 1);
    service.ServiceControlTokens();
    EXPECT_EQ(client.redrawn.size(), 5u);
}

TEST_F(ControlTokenServiceFixture, TaskValuesThatAreNotOursAreNotFollowed)
{
    service.Start(1);
    int32_t stranger[4] = {};
    const HostWord forged[] = {
        0,
        reinterpret_cast<HostWord>(stranger),
        // Inside our own array but between two entries.
        CControlDataService::Get().GetListeners()[0].taskValue + 1,
    };
    for (HostWord value : forged)
    {
        int32_t control = -5;
        // FindTaskTarget follows only values that point exactly at one of the service's own
        // entries; a refused value leaves the control untouched at -5.
        EXPECT_EQ(CControlTokenService::FindTaskTarget(value, &control), nullptr);
        EXPECT_EQ(control, -5);
    }
    // A listener whose task value the host mangled: its token is given back without being used.
    HostWord listener = 0;
    for (const CControlDataService::SListener& held : data.GetListeners())
    {
        // Picks the object of the value-request listener for control 1.
        listener = held.type == HostToken::kGetValue && held.name == service.GetControlNameID(1) ? held.object : listener;
    }
    // Points that listener's task value at foreign memory; the token posted next must be given
    // back with no reply sent.
    ASSERT_EQ(FicSDSSetListenerTaskVal(listener, reinterpret_cast<HostWord>(stranger)), 0);
    ASSERT_TRUE(data.PostToken(service.GetControlNameID(1), HostToken::kGetValue, HostToken::kControlValue));
    service.ServiceControlTokens();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(data.CountOutstandingTokens(), 0);

    // A stopped service's task values are no longer followed.
    HostWord kept = data.GetListeners()[0].taskValue;
    service.Stop();
    int32_t control = 0;
    // After Stop the entries are gone, so a value that was valid before is refused.
    EXPECT_EQ(CControlTokenService::FindTaskTarget(kept, &control), nullptr);
}

TEST_F(ControlTokenServiceFixture, OtherTokensGoToTheProcess)
{
    service.Start(1);
    // This token is posted before the listener changes, so it still arrives as a current value and
    // redraws control 1.
    ASSERT_TRUE(data.PostToken(service.GetControlNameID(1), HostToken::kCurrentValue, HostToken::kControlValue));
    // Retarget the listener's kind so that the token arrives as one the service does not know.
    for (const CControlDataService::SListener& held : data.GetListeners())
    {
        if (held.type == HostToken::kCurrentValue && held.name == service.GetControlNameID(1))
        {
            // After the type change tokens come in as "MISC", a kind the service does not handle
            // itself, so they go to HandleOtherToken.
            ASSERT_EQ(FicSDSSetListenerType(held.object, FourCharCode("MISC")), 0);
        }
    }
    ASSERT_TRUE(data.PostToken(service.GetControlNameID(1), FourCharCode("MISC"), HostToken::kControlValue));
    service.ServiceControlTokens();
    EXPECT_EQ(client.redrawn, std::vector<int32_t>{1});
    EXPECT_EQ(client.handled, std::vector<uint32_t>{FourCharCode("MISC")});
}

TEST_F(ControlTokenServiceFixture, ZeroControlsAndInactiveService)
{
    client.values.clear();
    // With no controls the process name is still reserved and the automation name is the fixed
    // one, but no listener is made.
    service.Start(0);
    EXPECT_NE(data.FindName(0, "Plug-Ins/Druvan Audio/X/1/Inst0"), 0);
    EXPECT_EQ(service.GetAutomationNameID(), CControlDataService::kAutomationNameID);
    EXPECT_TRUE(data.GetListeners().empty());
    service.Stop();
    EXPECT_TRUE(data.GetNames().empty());

    CTokenClient other;
    // This service is never given shared handles, so every call below does nothing and the engine
    // logs no call.
    CControlTokenService inactive(other);
    engine.ClearCalls();
    inactive.Start(1);
    EXPECT_EQ(inactive.TouchControl(1), 0);
    EXPECT_EQ(inactive.GetTouchCount(1), 0);
    EXPECT_EQ(inactive.ReleaseControl(1), 0);
    EXPECT_EQ(inactive.SendCurrentValue(1, 5), 0);
    inactive.ServiceControlTokens();
    inactive.Stop();
    EXPECT_TRUE(engine.GetCalls().empty());
}

TEST_F(ControlTokenServiceFixture, FailedReservationFailsTheStart)
{
    // The process name is taken already.
    HostWord id = 0;
    // Taking the name the next Start would reserve makes its reservation fail.
    ASSERT_EQ(FicSDSReserveName(0, "Plug-Ins/Druvan Audio/X/1/Inst2", &id), 0);
    try
    {
        service.Start(2);
        FAIL() << "no error";
    }
    catch (const CDAEError& error)
    {
        // The failure comes out as a CDAEError carrying kServiceFailure.
        EXPECT_EQ(error.code, CControlDataService::kServiceFailure);
    }
    // FicNewObject now returns 0, so creating listeners fails: Start throws and
    // CreateControlListeners gives kHostNullObject.
    engine.SetResult("FicNewObject", 0);
    CTokenClient other;
    CControlTokenService second(other);
    second.SetSharedData(shared);
    EXPECT_THROW(second.Start(7), CDAEError);
    EXPECT_EQ(second.CreateControlListeners(), kHostNullObject);
}

}  // namespace
