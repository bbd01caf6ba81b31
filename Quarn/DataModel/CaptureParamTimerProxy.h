#pragma once

#include <atomic>

#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/CaptureObjectProxy.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/System/TimerProvider.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

// Stands on the GUI side for a parameter that changes on another thread (the audio thread).
// The source's events only store flags; a timer on the proxy's thread turns them into the
// proxy's own events, at most one value-changed per period however many changes arrived.
// Reads go straight to the source.
//
// A source changed on another thread must notify through a provider that is safe against
// listeners being added and removed meanwhile (System::CMTEventProvider): the proxy is created
// and destroyed on its own thread (an editor opening or closing) while the source may be
// notifying.
class CConstCaptureParamTimerProxy
    : public virtual TIConstCaptureObjectTimerProxy<TIConstCaptureObject<float, IConstParamInfo>>
{
public:
    enum
    {
        kDefaultRefreshTime = 50
    };

    // The source and the timer provider must outlive the proxy. Starts the timer at 50 ms.
    CConstCaptureParamTimerProxy(TIConstCaptureObject<float, IConstParamInfo>& source,
                                 System::ITimerProvider& timerProvider);
    ~CConstCaptureParamTimerProxy() override;

    CConstCaptureParamTimerProxy(const CConstCaptureParamTimerProxy&) = delete;
    CConstCaptureParamTimerProxy& operator=(const CConstCaptureParamTimerProxy&) = delete;

    Core::IEventProvider& GetValueChangedEvent() const override;
    float GetValue() const override;
    const IConstParamInfo& GetInfo() const override;
    IConstParamInfo& GetInfo() override;
    Core::IEventProvider& GetCaptureBeginEvent() const override;
    Core::IEventProvider& GetCaptureEndEvent() const override;
    // The capture state as last published by the timer.
    bool IsCaptured() const override;
    // Restarts the timer with the period, also when it is the current one.
    void SetRefreshTime(int ms) override;
    int GetRefreshTime() const override;
    // Fires value-changed when a source change is pending.
    void Update() override;
    virtual void OnTimer();

    // A paused proxy still records source events and publishes them on the first tick after.
    void SetPaused(bool paused);
    bool IsPaused() const;

protected:
    // Source-side listeners: one atomic store each, nothing else (they run on the audio thread).
    void OnSourceCaptureBegin();
    void OnSourceCaptureEnd();
    void OnSourceValueChanged();
    // Unhooks from the source and the timer and deletes the commands: at destruction, or when the
    // constructor runs out of memory.
    void Unhook();

    mutable Core::CEventProvider valueChanged;
    mutable Core::CEventProvider captureBegin;
    mutable Core::CEventProvider captureEnd;
    std::atomic<bool> captured;
    // What the source's capture events last reported: kNotReported until the first one, so
    // that the state read at construction never overwrites a later report.
    enum ESourceCaptured : signed char
    {
        kNotReported = -1,
        kReleased = 0,
        kCaptured = 1
    };
    std::atomic<signed char> sourceCaptured;
    std::atomic<bool> dirty;
    TIConstCaptureObject<float, IConstParamInfo>* source;
    System::ITimerProvider* timerProvider;
    Core::ICommand* valueListener;
    Core::ICommand* timerCommand;
    Core::ICommand* captureBeginListener;
    Core::ICommand* captureEndListener;
    std::atomic<bool> active;
    int refreshTime;
};

// The writable proxy: writes and captures reach the source at once on the caller's thread.
class CCaptureParamTimerProxy : public CConstCaptureParamTimerProxy,
                                public virtual TICaptureObjectTimerProxy<TIConstCaptureObject<float, IConstParamInfo>,
                                                                         TICaptureObject<float, IConstParamInfo>>
{
public:
    CCaptureParamTimerProxy(TICaptureObject<float, IConstParamInfo>& source, System::ITimerProvider& timerProvider);
    ~CCaptureParamTimerProxy() override;

    // The proxy's own flag is set before the source reports its capture, so the next tick
    // does not publish the same begin or end again.
    void BeginCapture() override;
    void EndCapture() override;
    // Fires value-changed when the source's previous value is less or greater than the new
    // one, when a source change was pending, or when the source reported a change during the
    // call; the source's own change is consumed.
    void SetValue(float value) override;

private:
    TICaptureObject<float, IConstParamInfo>* writableSource;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
