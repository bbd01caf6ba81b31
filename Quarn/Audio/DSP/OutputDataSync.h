#pragma once

#include <atomic>

// Filters compute their outputs only when somebody reads them: the host side publishes them a
// fixed number of times per second. An output data synchronisation counts processed samples and
// says when the next publication is due.

namespace Quarn {
namespace Audio {
namespace DSP {

class IFilter;

class IOutputDataSync
{
public:
    virtual bool IsDue() const = 0;
    virtual void Reset() = 0;
    virtual void SetRefreshRate(double refreshRate) = 0;
    virtual double GetRefreshRate() const = 0;
    virtual ~IOutputDataSync() {}
};

// The counter the plug-in internals use for a filter without a synchronisation of its own.
// Reset sets the counter to 0 rather than reducing it by the period, so a publication happens at
// the first block boundary at or after each period. A period of 0 makes every block due.
class COutputDataSync : public IOutputDataSync
{
public:
    COutputDataSync();

    // counter >= period.
    bool IsDue() const override;
    void Reset() override;
    // period = sample rate / refresh rate, truncated (0 for a rate of 0); the counter stays.
    void SetRefreshRate(double refreshRate) override;
    double GetRefreshRate() const override;

    // Recomputes the period and sets the counter to it, so the first check after a rate change
    // is due at once.
    void SetSampleRate(double sampleRate);
    void AddSamples(int sampleCount);

    double GetSampleRate() const;
    int GetPeriod() const;
    int GetCounter() const;

private:
    void UpdatePeriod();

    // The audio thread counts and checks while the host's rate notification or the settings may
    // change the rates from another thread; a change takes effect at the next check.
    std::atomic<int> counter;
    std::atomic<int> period;
    std::atomic<double> refreshRate;
    std::atomic<double> sampleRate;
};

// The synchronisations of two channel filters seen as one; keeps no counter of its own and skips
// a filter that offers none.
class COutputDataSyncMux : public IOutputDataSync
{
public:
    COutputDataSyncMux(IFilter* left, IFilter* right);

    bool IsDue() const override;
    void Reset() override;
    void SetRefreshRate(double refreshRate) override;
    // The larger of 0.0 and the offered synchronisations' rates.
    double GetRefreshRate() const override;

    // The mux itself when either filter offers a synchronisation, else null.
    IOutputDataSync* GetActiveSync();

private:
    IFilter* left;
    IFilter* right;
};

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
