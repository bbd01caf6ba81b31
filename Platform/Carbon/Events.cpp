/*
 * Keeps one process-wide input state behind a single mutex and answers the event, key, mouse and
 * timing calls from it. The state holds a 128-bit key map, the mouse point, the button with an
 * optional countdown or scripted path, a queue of posted events, a query watcher and a log sink.
 * The Platform helpers write this state and the extern "C" calls read it, except StillDown, which
 * also advances it by using up one countdown step or one path point per call. EventAvail and Log
 * copy their callback out under the lock and call it after releasing it. TickCount and Delay
 * measure time on the platform clock.
 */
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Carbon/InputState.h"
#include "Platform/Carbon/Log.h"
#include "Platform/CoreFoundation/Clock.h"

namespace Platform {
namespace {

struct CInput
{
    std::mutex lock;
    // One bit per key code, so 16 bytes cover codes 0 to 127.
    unsigned char keys[16] = {};
    Point mouse = {0, 0};
    bool button = false;
    // -1 means no countdown; otherwise it is how many more true answers StillDown gives before it
    // reports the release.
    int releaseAfter = -1;
    std::vector<Point> path;  // the scripted mouse, next point first
    // Index into path of the point the next StillDown hands out.
    size_t pathNext = 0;
    std::vector<EventRecord> events;
    std::function<void(EventMask)> watcher;
    std::function<void(const char*)> logSink;
};

CInput& Input()
{
    // Allocated once and never deleted, so the state stays usable from calls made while static
    // objects are being destroyed.
    static CInput* input = new CInput();
    return *input;
}

uint32_t EventBit(EventKind kind)
{
    // Kinds 16 and above get no bit, so no mask can match them; for example, kind 3 gives 0x8.
    return kind < 16 ? 1u << kind : 0;
}

}  // namespace

void SetKeyDown(int keyCode, bool down)
{
    // Codes outside 0 to 127 would fall outside the 16-byte map, so they are ignored.
    if (keyCode < 0 || keyCode >= 128)
    {
        return;
    }
    CInput& input = Input();
    std::lock_guard<std::mutex> guard(input.lock);
    // For example, code 13 lands in byte 1 as bit 0x20, since 13 / 8 is 1 and 13 % 8 is 5.
    unsigned char bit = static_cast<unsigned char>(1u << (keyCode % 8));
    input.keys[keyCode / 8] = down ? (input.keys[keyCode / 8] | bit) : (input.keys[keyCode / 8] & ~bit);
}

void SetMouse(Point where)
{
    CInput& input = Input();
    std::lock_guard<std::mutex> guard(input.lock);
    input.mouse = where;
}

void SetButton(bool down, int releaseAfter)
{
    CInput& input = Input();
    std::lock_guard<std::mutex> guard(input.lock);
    input.button = down;
    // A release always clears the countdown, so the releaseAfter value passed with down == false
    // is ignored.
    input.releaseAfter = down ? releaseAfter : -1;
    // Setting the button directly drops any scripted path, so StillDown falls back to the
    // countdown.
    input.path.clear();
}

void ScriptMouse(const std::vector<Point>& path)
{
    CInput& input = Input();
    std::lock_guard<std::mutex> guard(input.lock);
    // With an empty path StillDown skips the path branch and, with no countdown, keeps answering
    // true until the button is set again.
    input.button = true;
    input.releaseAfter = -1;
    input.path = path;
    input.pathNext = 0;
}

void PostEvent(const EventRecord& event)
{
    CInput& input = Input();
    std::lock_guard<std::mutex> guard(input.lock);
    input.events.push_back(event);
}

void ResetInput()
{
    CInput& input = Input();
    std::lock_guard<std::mutex> guard(input.lock);
    std::memset(input.keys, 0, sizeof input.keys);
    input.mouse = Point{0, 0};
    input.button = false;
    input.releaseAfter = -1;
    input.path.clear();
    input.events.clear();
    // The log sink is deliberately left as it is.
    input.watcher = nullptr;
}

void SetEventAvailWatcher(std::function<void(EventMask)> watcher)
{
    CInput& input = Input();
    std::lock_guard<std::mutex> guard(input.lock);
    input.watcher = std::move(watcher);
}

void Log(const char* message) noexcept
{
    // A log is written from where nothing may fail (a report that memory ran out, a teardown): a
    // line that the sink cannot take, or a sink that cannot be reached, goes to the standard error
    // instead, so that it is neither lost nor thrown.
    const char* text = message ? message : "";
    try
    {
        // The sink is copied under the lock and called without it, so a sink that itself takes the
        // input lock does not block on the non-recursive mutex.
        std::function<void(const char*)> sink;
        {
            CInput& input = Input();
            std::lock_guard<std::mutex> guard(input.lock);
            sink = input.logSink;
        }
        if (sink)
        {
            sink(text);
            return;
        }
    }
    catch (...)
    {
    }
    std::fprintf(stderr, "%s\n", text);
}

void SetLogSink(std::function<void(const char*)> sink)
{
    CInput& input = Input();
    std::lock_guard<std::mutex> guard(input.lock);
    input.logSink = std::move(sink);
}

}  // namespace Platform

extern "C" {

uint32_t TickCount(void)
{
    // Seconds are converted to sixtieths, so 2.5 s gives 150 ticks; a time at or before the clock
    // start gives 0, and the cast keeps only the low 32 bits.
    double seconds = Platform::GetClock().Now() - Platform::GetClockStart();
    return seconds > 0 ? static_cast<uint32_t>(static_cast<uint64_t>(seconds * 60.0)) : 0;
}

Boolean EventAvail(EventMask mask, EventRecord* event)
{
    Platform::CInput& input = Platform::Input();
    std::function<void(EventMask)> watcher;
    {
        std::lock_guard<std::mutex> guard(input.lock);
        // The watcher runs without the lock, so it may post events, and those events are seen by
        // this same query.
        watcher = input.watcher;
    }
    if (watcher)
    {
        watcher(mask);
    }
    std::lock_guard<std::mutex> guard(input.lock);
    // The first pending event in posting order whose kind is in the mask wins. It is only copied,
    // never removed, so the next call reports it again.
    for (const EventRecord& pending : input.events)
    {
        if (mask & Platform::EventBit(pending.what))
        {
            if (event)
            {
                *event = pending;
            }
            return true;
        }
    }
    if (event)
    {
        *event = EventRecord{nullEvent, 0, 0, input.mouse, 0};
    }
    return false;
}

void GetKeys(KeyMap keys)
{
    if (!keys)
    {
        return;
    }
    Platform::CInput& input = Platform::Input();
    std::lock_guard<std::mutex> guard(input.lock);
    // The caller's KeyMap must hold at least the 16 bytes copied here.
    std::memcpy(keys, input.keys, sizeof input.keys);
}

Boolean Button(void)
{
    Platform::CInput& input = Platform::Input();
    std::lock_guard<std::mutex> guard(input.lock);
    return input.button;
}

Boolean StillDown(void)
{
    Platform::CInput& input = Platform::Input();
    std::lock_guard<std::mutex> guard(input.lock);
    // A scripted path takes precedence over the countdown. With two points, the calls answer true,
    // true and then false; the third call releases the button and clears the path.
    if (input.button && !input.path.empty())
    {
        if (input.pathNext < input.path.size())
        {
            input.mouse = input.path[input.pathNext++];
            return true;
        }
        input.button = false;
        input.path.clear();
        return false;
    }
    // With releaseAfter 2, the countdown goes 2→1 and 1→0 over two true answers; the third call
    // releases the button and returns false.
    if (input.button && input.releaseAfter == 0)
    {
        input.button = false;
        input.releaseAfter = -1;
    }
    else if (input.button && input.releaseAfter > 0)
    {
        --input.releaseAfter;
    }
    return input.button;
}

void GetMouse(Point* mouse)
{
    if (!mouse)
    {
        return;
    }
    Platform::CInput& input = Platform::Input();
    std::lock_guard<std::mutex> guard(input.lock);
    *mouse = input.mouse;
}

void Delay(unsigned long ticks, unsigned long* finalTicks)
{
    // Waits on the platform clock, so a manual clock ends the delay by moving on.
    static std::mutex lock;
    // Nothing ever notifies this condition variable, so it only serves WaitUntil as a timed wait.
    // The loop re-checks Now after each wake-up.
    static std::condition_variable never;
    Platform::IClock& clock = Platform::GetClock();
    // For example, 30 ticks end the wait half a second after now.
    CFAbsoluteTime end = clock.Now() + ticks / 60.0;
    std::unique_lock<std::mutex> guard(lock);
    while (clock.Now() < end)
    {
        clock.WaitUntil(guard, never, end);
    }
    if (finalTicks)
    {
        *finalTicks = TickCount();
    }
}

void NumToString(int32_t number, Str255 text)
{
    if (!text)
    {
        return;
    }
    char digits[16];
    // The longest int32 text, "-2147483648", is 11 characters and fits in 16 bytes. The returned
    // length becomes the Pascal length byte in text[0].
    int length = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(number));
    text[0] = static_cast<unsigned char>(length);
    std::memcpy(text + 1, digits, length);
}

void DebugStr(ConstStr255Param text)
{
    std::string message = "DebugStr: ";
    if (text)
    {
        // A Pascal string keeps its length in byte 0 and its characters after it.
        message.append(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    Platform::Log(message.c_str());
}

}  // extern "C"
