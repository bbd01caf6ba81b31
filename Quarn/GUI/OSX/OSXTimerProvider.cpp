/*
 * Keeps one repeating Core Foundation timer for each command on a single run loop, keyed by the
 * command pointer in timers. StartTimer replaces any earlier timer for the same command, StopTimer
 * removes it and can also delete the command, and the destructor removes whatever is left.
 */
#include "Quarn/GUI/OSX/OSXTimerProvider.h"

#include "Quarn/GUI/OSX/OSXNative.h"

namespace Quarn {
namespace GUI {

COSXTimerProvider::COSXTimerProvider(CFRunLoopRef runLoop) : runLoop(runLoop)
{
}

COSXTimerProvider::~COSXTimerProvider()
{
    for (auto& entry : timers)
    {
        if (runLoop != nullptr)
            CFRunLoopRemoveTimer(runLoop, entry.second, kCFRunLoopDefaultMode);
        CFRelease(entry.second);
    }
}

void COSXTimerProvider::StartTimer(int periodMs, Core::ICommand* command)
{
    // Without a run loop nothing is ever filed, so the map stays empty.
    if (runLoop == nullptr || command == nullptr)
        return;
    // An earlier timer for this command is dropped first, with release false so the command itself
    // survives.
    StopTimer(command, false);
    // Milliseconds to seconds: 250 gives 0.25, used both as the delay before the first fire and as
    // the repeat interval.
    const CFTimeInterval interval = periodMs * 0.001;
    // The command travels as the info pointer; the retain, release and description callbacks are
    // null, so the timer keeps no reference to it.
    CFRunLoopTimerContext context = {0, command, nullptr, nullptr, nullptr};
    CFRunLoopTimerRef timer = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + interval, interval, 0, 0,
                                                   &OSXNative::TimerCallout,
                                                   &context);
    if (timer == nullptr)
        return;
    // Filed before it goes on the loop, so that memory running out on the way leaves neither a
    // timer nor a running one this provider could not stop.
    try
    {
        auto filed = timers.emplace(command, timer).first;
        try
        {
            CFRunLoopAddTimer(runLoop, timer, kCFRunLoopDefaultMode);
        }
        catch (...)
        {
            timers.erase(filed);
            throw;
        }
    }
    catch (...)
    {
        CFRelease(timer);
        throw;
    }
}

void COSXTimerProvider::StopTimer(Core::ICommand*& command, bool release)
{
    auto found = timers.find(command);
    if (runLoop != nullptr && found != timers.end())
    {
        CFRunLoopRemoveTimer(runLoop, found->second, kCFRunLoopDefaultMode);
        CFRelease(found->second);
        timers.erase(found);
    }
    if (release && command != nullptr)
    {
        delete command;
        command = nullptr;
    }
}

}  // namespace GUI
}  // namespace Quarn
