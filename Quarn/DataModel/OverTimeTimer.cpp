#include "Quarn/DataModel/OverTimeTimer.h"

#include <string>

#include "Quarn/System/TimerTick.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

COverTimeTimer::COverTimeTimer(System::ITimerProvider* timer, const System::IClock* clock, float refreshTime)
    : timer(timer), command(nullptr), refreshTime(refreshTime), running(true), outOfMemory(false), clock(clock)
{}

COverTimeTimer::~COverTimeTimer()
{
    Stop();
}

void COverTimeTimer::Stop()
{
    if (timer == nullptr || command == nullptr)
        return;
    Core::ICommand* released = command;
    command = nullptr;
    timer->StopTimer(released, true);
}

void COverTimeTimer::StopForGood(const char* kind, const char* name, const char* ending, const char* prefix) noexcept
{
    outOfMemory = true;
    // Its ticks do nothing from now on, so a provider that cannot stop the timer now (restarting
    // a shared timer allocates) leaves only empty ticks; a report that cannot be made is dropped.
    try
    {
        Stop();
    }
    catch (...)
    {
    }
    try
    {
        std::string text = std::string(prefix) + (prefix[0] != '\0' ? "the " : "The ") + kind;
        if (name != nullptr && name[0] != '\0')
            text += std::string(" \"") + name + "\"";
        text += ending;
        System::ReportOutOfMemory(text.c_str());
    }
    catch (...)
    {
        System::ReportOutOfMemory("Out of memory: a history over time stopped recording.");
    }
}

float COverTimeTimer::GetElapsedSeconds() const
{
    const double ms = static_cast<double>(clock.GetElapsedTicks()) * clock.GetNumer() /
                      (static_cast<double>(clock.GetDenom()) * 1000000.0);
    return static_cast<float>(ms * 0.001);
}

unsigned int COverTimeTimer::PointsCount(double count, int maximum)
{
    if (!(count > 0.0))
        return 0;
    if (count > maximum)
        return static_cast<unsigned int>(maximum);
    return static_cast<unsigned int>(count);
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
