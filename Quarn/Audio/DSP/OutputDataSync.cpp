#include "Quarn/Audio/DSP/OutputDataSync.h"

#include <climits>

namespace Quarn {
namespace Audio {
namespace DSP {

// COutputDataSync

COutputDataSync::COutputDataSync() : counter(0), period(0), refreshRate(0.0), sampleRate(0.0) {}

namespace {

const std::memory_order kRelaxed = std::memory_order_relaxed;

}  // namespace

bool COutputDataSync::IsDue() const
{
    return counter.load(kRelaxed) >= period.load(kRelaxed);
}

void COutputDataSync::Reset()
{
    counter.store(0, kRelaxed);
}

void COutputDataSync::SetRefreshRate(double newRefreshRate)
{
    refreshRate.store(newRefreshRate, kRelaxed);
    UpdatePeriod();
}

double COutputDataSync::GetRefreshRate() const
{
    return refreshRate.load(kRelaxed);
}

void COutputDataSync::SetSampleRate(double newSampleRate)
{
    sampleRate.store(newSampleRate, kRelaxed);
    UpdatePeriod();
    counter.store(period.load(kRelaxed), kRelaxed);
}

void COutputDataSync::AddSamples(int sampleCount)
{
    // Saturates rather than wrapping when nobody resets the counter for a very long time; a
    // negative block size counts nothing.
    if (sampleCount <= 0)
        return;
    // Only the audio thread counts, so a plain read-modify-write is enough.
    const int current = counter.load(kRelaxed);
    counter.store(current > INT_MAX - sampleCount ? INT_MAX : current + sampleCount, kRelaxed);
}

double COutputDataSync::GetSampleRate() const
{
    return sampleRate.load(kRelaxed);
}

int COutputDataSync::GetPeriod() const
{
    return period.load(kRelaxed);
}

int COutputDataSync::GetCounter() const
{
    return counter.load(kRelaxed);
}

void COutputDataSync::UpdatePeriod()
{
    const double refresh = refreshRate.load(kRelaxed);
    if (refresh == 0.0)
    {
        period.store(0, kRelaxed);
        return;
    }
    const double samples = sampleRate.load(kRelaxed) / refresh;
    // Rates that give no sensible period (negative, not a number) make every block due; a
    // period beyond the int range is capped instead of overflowing the conversion.
    if (!(samples > 0.0))
        period.store(0, kRelaxed);
    else if (samples >= static_cast<double>(INT_MAX))
        period.store(INT_MAX, kRelaxed);
    else
        period.store(static_cast<int>(samples), kRelaxed);
}

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
