/*
 * Drives the event, timing and debug-output calls through test hooks: a manual clock supplies the
 * time, scripted key, mouse and button state supplies the input, and a log sink captures what is
 * written. The fixture installs the clock before each test. After each test it clears the clock,
 * the scripted input and the sink, so no test sees state left by another.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "Platform/Carbon/InputState.h"
#include "Platform/Carbon/Log.h"
#include "Platform/CoreFoundation/Clock.h"

namespace {

class EventsFixture : public ::testing::Test
{
protected:
    void SetUp() override { Platform::SetClock(&clock); }
    void TearDown() override
    {
        Platform::SetClock(nullptr);
        Platform::ResetInput();
        Platform::SetLogSink(nullptr);
    }
    Platform::CManualClock clock{5000.0};
};

TEST_F(EventsFixture, TicksAndDelayFollowTheClock)
{
    uint32_t start = TickCount();
    EXPECT_EQ(start, 0u);  // ticks count from the moment the clock was set
    // At 60 ticks a second, one second advanced gives 60 ticks. The ten-tick Delay below then
    // makes 70 and moves the clock on by 10/60 s.
    clock.Advance(1.0);
    EXPECT_EQ(TickCount() - start, 60u);
    unsigned long finalTicks = 0;
    Delay(10, &finalTicks);  // the manual clock moves on instead of sleeping
    EXPECT_EQ(finalTicks - start, 70u);
    EXPECT_DOUBLE_EQ(clock.Now(), 5001.0 + 10.0 / 60.0);
    Delay(0, nullptr);
}

TEST_F(EventsFixture, ScriptedKeysMouseAndButton)
{
    KeyMap keys;
    GetKeys(keys);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(keys);
    EXPECT_EQ(bytes[7], 0);
    // 58 / 8 = 7 remainder 2, so the key lands in byte 7 as bit value 1 << 2 = 0x04.
    Platform::SetKeyDown(58, true);  // Option: bit 2 of byte 7
    GetKeys(keys);
    EXPECT_EQ(bytes[7], 0x04);
    Platform::SetKeyDown(58, false);
    Platform::SetKeyDown(500, true);  // outside the map: ignored
    GetKeys(keys);
    EXPECT_EQ(bytes[7], 0);

    Platform::SetMouse(Point{12, 34});
    Point mouse;
    GetMouse(&mouse);
    // Point lists v before h, so {12, 34} reads back as v = 12 and h = 34.
    EXPECT_EQ(mouse.v, 12);
    EXPECT_EQ(mouse.h, 34);

    // The press is set to last two StillDown polls: the first two answer true and later ones
    // false, and Button then reports it released.
    Platform::SetButton(true, 2);
    EXPECT_TRUE(Button());
    std::vector<bool> held;
    for (int i = 0; i < 4; ++i)
    {
        held.push_back(StillDown());
    }
    EXPECT_EQ(held, (std::vector<bool>{true, true, false, false}));
    EXPECT_FALSE(Button());
}

TEST_F(EventsFixture, EventAvailReportsWithoutRemoving)
{
    std::vector<EventMask> asked;
    // The watcher records every mask asked for, including calls that find nothing, so the expected
    // list below has one entry per EventAvail call.
    Platform::SetEventAvailWatcher([&asked](EventMask mask) { asked.push_back(mask); });
    EventRecord event;
    EXPECT_FALSE(EventAvail(0, &event));
    EXPECT_EQ(event.what, nullEvent);
    Platform::PostEvent(EventRecord{keyDown, 'a', 0, Point{0, 0}, 0});
    EXPECT_FALSE(EventAvail(0, &event));  // the empty mask asks for nothing
    EXPECT_FALSE(EventAvail(1 << mouseDown, &event));
    // The key event stays queued after it is reported, so the later call with the keyDown mask
    // still finds it, even with no record to fill.
    EXPECT_TRUE(EventAvail(everyEvent, &event));
    EXPECT_EQ(event.what, keyDown);
    EXPECT_TRUE(EventAvail(1 << keyDown, nullptr));
    EXPECT_EQ(asked, (std::vector<EventMask>{0, 0, 1 << mouseDown, everyEvent, 1 << keyDown}));
}

TEST_F(EventsFixture, NumberTextAndDebugStrings)
{
    struct Case
    {
        int32_t number;
        const char* text;
    };
    // INT32_MIN is listed because its magnitude does not fit in an int32_t; text[0] below is the
    // Pascal length byte.
    const Case cases[] = {{0, "0"}, {7, "7"}, {-2812, "-2812"}, {2147483647, "2147483647"}, {INT32_MIN, "-2147483648"}};
    for (const Case& c : cases)
    {
        Str255 text;
        NumToString(c.number, text);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), c.text);
    }
    std::vector<std::string> logged;
    Platform::SetLogSink([&logged](const char* message) { logged.push_back(message); });
    const unsigned char message[] = {5, 'h', 'e', 'l', 'l', 'o'};
    DebugStr(message);
    // A null string is logged as the prefix alone.
    DebugStr(nullptr);
    EXPECT_EQ(logged, (std::vector<std::string>{"DebugStr: hello", "DebugStr: "}));
}

// A log is written where nothing may fail (a report that memory ran out, a teardown): a line the
// sink cannot take goes to the standard error rather than out of the log.
TEST_F(EventsFixture, ALineTheSinkCannotTakeGoesToTheStandardError)
{
    Platform::SetLogSink([](const char*) { throw std::bad_alloc(); });
    testing::internal::CaptureStderr();
    Platform::Log("Out of memory: a widget was not updated.");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Out of memory: a widget was not updated.\n");
}

}  // namespace
