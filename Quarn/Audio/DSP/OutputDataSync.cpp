#include "Quarn/Audio/DSP/OutputDataSync.h"

#include <climits>

#include "Quarn/Audio/DSP/Filter.h"

namespace Quarn {
namespace Audio {
namespace DSP {

// COutputDataSync

COutputDataSync::COutputDataSync() : counter(0), period(0), refreshRate(0.0), sampleRate(0.0)
{
}

bool COutputDataSync::IsDue() const
{
    return counter >= period;
}

void COutputDataSync::Reset()
{
    counter = 0;
}

void COutputDataSync::SetRefreshRate(double newRefreshRate)
{
    refreshRate = newRefreshRate;
    UpdatePeriod();
}

double COutputDataSync::GetRefreshRate() const
{
    return refreshRate;
}

void COutputDataSync::SetSampleRate(double newSampleRate)
{
    sampleRate = newSampleRate;
    UpdatePeriod();
    counter = period;
}

void COutputDataSync::AddSamples(int sampleCount)
{
    // Saturates rather than wrapping when nobody resets the counter for a very long time; a
    // negative block size counts nothing.
    if (sampleCount <= 0)
        return;
    if (counter > INT_MAX - sampleCount)
        counter = INT_MAX;
    else
        counter += sampleCount;
}

double COutputDataSync::GetSampleRate() const
{
    return sampleRate;
}

int COutputDataSync::GetPeriod() const
{
    return period;
}

int COutputDataSync::GetCounter() const
{
    return counter;
}

void COutputDataSync::UpdatePeriod()
{
    if (refreshRate == 0.0)
    {
        period = 0;
        return;
    }
    const double samples = sampleRate / refreshRate;
    // Rates that give no sensible period (negative, not a number) make every block due; a
    // period beyond the int range is capped instead of overflowing the conversion.
    if (!(samples > 0.0))
        period = 0;
    else if (samples >= static_cast<double>(INT_MAX))
        period = INT_MAX;
    else
        period = static_cast<int>(samples);
}

// COutputDataSyncMux

namespace {

IOutputDataSync* SyncOf(IFilter* filter)
{
    return filter != nullptr ? filter->GetOutputDataSync() : nullptr;
}

}  // namespace

COutputDataSyncMux::COutputDataSyncMux(IFilter* left, IFilter* right) : left(left), right(right)
{
}

bool COutputDataSyncMux::IsDue() const
{
    IOutputDataSync* leftSync = SyncOf(left);
    IOutputDataSync* rightSync = SyncOf(right);
    return (leftSync != nullptr && leftSync->IsDue()) || (rightSync != nullptr && rightSync->IsDue());
}

void COutputDataSyncMux::Reset()
{
    if (IOutputDataSync* sync = SyncOf(left))
        sync->Reset();
    if (IOutputDataSync* sync = SyncOf(right))
        sync->Reset();
}

void COutputDataSyncMux::SetRefreshRate(double refreshRate)
{
    if (IOutputDataSync* sync = SyncOf(left))
        sync->SetRefreshRate(refreshRate);
    if (IOutputDataSync* sync = SyncOf(right))
        sync->SetRefreshRate(refreshRate);
}

double COutputDataSyncMux::GetRefreshRate() const
{
    double rate = 0.0;
    if (IOutputDataSync* sync = SyncOf(left))
    {
        const double leftRate = sync->GetRefreshRate();
        if (leftRate > rate)
            rate = leftRate;
    }
    if (IOutputDataSync* sync = SyncOf(right))
    {
        const double rightRate = sync->GetRefreshRate();
        if (rightRate > rate)
            rate = rightRate;
    }
    return rate;
}

IOutputDataSync* COutputDataSyncMux::GetActiveSync()
{
    return (SyncOf(left) != nullptr || SyncOf(right) != nullptr) ? this : nullptr;
}

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
