#pragma once

#include <unordered_map>

#include "Platform/CoreFoundation/CoreFoundation.h"
#include "Quarn/System/TimerProvider.h"

namespace Quarn {
namespace GUI {

// Periodic timers on one thread's run loop, firing while it runs in the default mode. Used on
// that thread only; the commands are not owned.
class COSXTimerProvider : public System::ITimerProvider
{
public:
    explicit COSXTimerProvider(CFRunLoopRef runLoop);
    // Removes every remaining timer; commands are not deleted.
    ~COSXTimerProvider() override;

    COSXTimerProvider(const COSXTimerProvider&) = delete;
    COSXTimerProvider& operator=(const COSXTimerProvider&) = delete;

    // The first tick comes one period after the start; a command has at most one timer.
    void StartTimer(int periodMs, Core::ICommand* command) override;
    // With release, deletes the command (also when it had no timer) and clears the pointer.
    void StopTimer(Core::ICommand*& command, bool release) override;

private:
    CFRunLoopRef runLoop;
    std::unordered_map<Core::ICommand*, CFRunLoopTimerRef> timers;
};

}  // namespace GUI
}  // namespace Quarn
