#include "Quarn/DataModel/OverTimeTimer.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

COverTimeTimer::COverTimeTimer(System::ITimerProvider* timer, const System::IClock* clock, float refreshTime)
    : timer(timer), command(nullptr), refreshTime(refreshTime), running(true), clock(clock)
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
