#pragma once

#include <atomic>
#include <type_traits>

#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/CaptureObjectFactory.h"
#include "Quarn/DataModel/CaptureObjectProxy.h"
#include "Quarn/System/TimerProvider.h"

namespace Quarn {
namespace DataModel {

namespace Private {

// The proxy's own copy of a value handed out by a factory: a new[] text (or null), or a heap
// function object reached through the reference the factory returned.
template <class T>
struct TProxyCopy
{
    typedef const char* CStored;
    static CStored Take(T copy) { return copy; }
    static T Get(CStored stored) { return stored; }
    static void Free(CStored stored) { delete[] stored; }
};

template <class F>
struct TProxyCopy<const F&>
{
    typedef const F* CStored;
    static CStored Take(const F& copy) { return &copy; }
    static const F& Get(CStored stored) { return *stored; }
    static void Free(CStored stored) { delete stored; }
};

}  // namespace Private

// Republishes, on the thread of a timer provider, an output text, curve or surface that is
// written on another thread (the audio thread). The source's events only store flags; a tick
// copies the value when a change was reported and fires the proxy's own events, so any number
// of changes between two ticks cost one copy and one notification. Readers on the timer's
// thread get the proxy's copy, valid until the next refresh.
//
// The flags are atomics: the listeners store them on the producer's thread while the timer's
// thread reads and clears them.
template <class T, class Info>
class TConstCaptureObjectTimerProxy : public virtual TIConstCaptureObjectTimerProxy<TIConstCaptureObject<T, Info>>
{
    typedef Private::TProxyCopy<T> CCopy;

public:
    enum
    {
        kDefaultRefreshTime = 50
    };

    // The source and the timer provider must outlive the proxy. Takes the first copy and starts
    // the timer at 50 ms; fires nothing.
    TConstCaptureObjectTimerProxy(TIConstCaptureObjectFactory<T, Info>& source, System::ITimerProvider& timerProvider)
        : dirty(false), captured(false), sourceCaptured(kNotReported), cached(), source(&source),
          timerProvider(&timerProvider), timerCommand(nullptr), valueListener(nullptr), captureBeginListener(nullptr),
          captureEndListener(nullptr), enabled(true), refreshTime(kDefaultRefreshTime)
    {
        try
        {
            valueListener = new CCommand(this, &TConstCaptureObjectTimerProxy::OnSourceValueChanged);
            captureBeginListener = new CCommand(this, &TConstCaptureObjectTimerProxy::OnSourceCaptureBegin);
            captureEndListener = new CCommand(this, &TConstCaptureObjectTimerProxy::OnSourceCaptureEnd);
            source.GetCaptureBeginEvent().AddListener(captureBeginListener);
            source.GetCaptureEndEvent().AddListener(captureEndListener);
            source.GetValueChangedEvent().AddListener(valueListener);
            timerCommand = new CCommand(this, &TConstCaptureObjectTimerProxy::OnTimer);
            timerProvider.StartTimer(kDefaultRefreshTime, timerCommand);
            cached = CCopy::Take(source.GetValue());
        }
        catch (...)
        {
            // No destructor runs for a constructor that throws: nothing the source or the timer
            // holds may go on pointing here.
            Unhook();
            throw;
        }
        // A capture event reported from the producer's thread after this read is newer and wins.
        const bool sourceIsCaptured = source.IsCaptured();
        captured.store(sourceIsCaptured, std::memory_order_relaxed);
        signed char notReported = kNotReported;
        sourceCaptured.compare_exchange_strong(notReported, sourceIsCaptured ? kCaptured : kReleased,
                                               std::memory_order_acq_rel);
    }

    ~TConstCaptureObjectTimerProxy() override { Unhook(); }

    TConstCaptureObjectTimerProxy(const TConstCaptureObjectTimerProxy&) = delete;
    TConstCaptureObjectTimerProxy& operator=(const TConstCaptureObjectTimerProxy&) = delete;

    Core::IEventProvider& GetValueChangedEvent() const override { return valueChanged; }
    T GetValue() const override { return CCopy::Get(cached); }
    const Info& GetInfo() const override
    {
        const TIConstCaptureObjectFactory<T, Info>& constSource = *source;
        return constSource.GetInfo();
    }
    Info& GetInfo() override { return source->GetInfo(); }
    Core::IEventProvider& GetCaptureBeginEvent() const override { return captureBegin; }
    Core::IEventProvider& GetCaptureEndEvent() const override { return captureEnd; }
    // Restarts the timer with the period, also when it is the current one.
    void SetRefreshTime(int ms) override
    {
        timerProvider->StopTimer(timerCommand, true);
        timerCommand = new CCommand(this, &TConstCaptureObjectTimerProxy::OnTimer);
        timerProvider->StartTimer(ms, timerCommand);
        refreshTime = ms;
    }
    int GetRefreshTime() const override { return refreshTime; }
    // The capture state as last published by the timer.
    bool IsCaptured() const override { return captured.load(std::memory_order_relaxed); }

    // Copies the source's value and fires value-changed when a change was reported, also when
    // the new value equals the old one. The flag is cleared before the copy is taken, so a change
    // reported meanwhile is published by the next tick.
    void Update() override
    {
        if (!dirty.exchange(false, std::memory_order_acq_rel))
            return;
        typename CCopy::CStored previous = cached;
        cached = CCopy::Take(source->GetValue());
        CCopy::Free(previous);
        valueChanged.Notify();
    }

    // Listeners see a capture begin before the value that came with it, and the last value of
    // a capture before its end.
    virtual void OnTimer()
    {
        if (!enabled.load(std::memory_order_relaxed))
            return;
        const bool wasCaptured = captured.load(std::memory_order_relaxed);
        const bool nowCaptured = sourceCaptured.load(std::memory_order_acquire) == kCaptured;
        captured.store(nowCaptured, std::memory_order_relaxed);
        if (wasCaptured == nowCaptured)
        {
            Update();
            return;
        }
        if (nowCaptured)
            captureBegin.Notify();
        Update();
        if (!nowCaptured)
            captureEnd.Notify();
    }

    // A paused proxy keeps recording the source's events and publishes them on the first tick
    // after it resumes. Neither fires an event.
    bool IsPaused() const { return !enabled.load(std::memory_order_relaxed); }
    void SetPaused(bool paused) { enabled.store(!paused, std::memory_order_relaxed); }

protected:
    // Unhooks from the source and the timer, deletes the commands and frees the copy: at
    // destruction, or when the constructor runs out of memory.
    void Unhook()
    {
        source->GetCaptureBeginEvent().RemoveListener(captureBeginListener, true);
        source->GetCaptureEndEvent().RemoveListener(captureEndListener, true);
        source->GetValueChangedEvent().RemoveListener(valueListener, true);
        if (timerCommand != nullptr)
            timerProvider->StopTimer(timerCommand, true);
        CCopy::Free(cached);
        cached = {};
    }

    // Producer-side listeners: one atomic store each, no lock and no allocation.
    void OnSourceValueChanged() { dirty.store(true, std::memory_order_release); }
    void OnSourceCaptureBegin() { sourceCaptured.store(kCaptured, std::memory_order_release); }
    void OnSourceCaptureEnd() { sourceCaptured.store(kReleased, std::memory_order_release); }

private:
    typedef Core::TCommand<TConstCaptureObjectTimerProxy> CCommand;
    // What the source's capture events last reported: kNotReported until the first one, so
    // that the state read at construction never overwrites a later report.
    enum ESourceCaptured : signed char
    {
        kNotReported = -1,
        kReleased = 0,
        kCaptured = 1
    };

    mutable Core::CEventProvider valueChanged;
    mutable Core::CEventProvider captureBegin;
    mutable Core::CEventProvider captureEnd;
    std::atomic<bool> dirty;
    std::atomic<bool> captured;
    std::atomic<signed char> sourceCaptured;
    typename CCopy::CStored cached;
    TIConstCaptureObjectFactory<T, Info>* source;
    System::ITimerProvider* timerProvider;
    Core::ICommand* timerCommand;
    Core::ICommand* valueListener;
    Core::ICommand* captureBeginListener;
    Core::ICommand* captureEndListener;
    std::atomic<bool> enabled;
    int refreshTime;
};

}  // namespace DataModel
}  // namespace Quarn
