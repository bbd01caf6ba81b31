/*
 * Presents the output data synchronisations of two channel filters as one. Each call looks up each
 * filter's synchronisation afresh through SyncOf, so a null filter or one without a
 * synchronisation is skipped, and the mux keeps no counter or rate of its own.
 */
#include "Quarn/Audio/DSP/OutputDataSync.h"

#include "Quarn/Audio/DSP/Filter.h"

// Only the stereo wrapper uses this class; it is compiled on its own so that a bundle without the
// wrapper links none of it.

namespace Quarn {
namespace Audio {
namespace DSP {

namespace {

IOutputDataSync* SyncOf(IFilter* filter)
{
    return filter != nullptr ? filter->GetOutputDataSync() : nullptr;
}

}  // namespace

COutputDataSyncMux::COutputDataSyncMux(IFilter* left, IFilter* right) : left(left), right(right) {}

bool COutputDataSyncMux::IsDue() const
{
    IOutputDataSync* leftSync = SyncOf(left);
    IOutputDataSync* rightSync = SyncOf(right);
    // Due as soon as either channel is due; when the left is due, the right's IsDue is not called.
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
    // The rate starts at 0.0 and only takes larger values, so with no synchronisation, or only
    // negative rates, the result is 0.0; left 50.0 and right 30.0 give 50.0.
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
