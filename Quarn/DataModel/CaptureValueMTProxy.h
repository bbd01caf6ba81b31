#pragma once

#include <atomic>
#include <cstring>

#include "Quarn/Core/AutoLock.h"
#include "Quarn/Core/CharString.h"
#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/CaptureObjectProxy.h"
#include "Quarn/System/CancellablePost.h"
#include "Quarn/System/CriticalSection.h"
#include "Quarn/System/ThreadInvoker.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

// One float shared by two threads as a whole atomic access.
class CParamFloatValueHolder
{
public:
    CParamFloatValueHolder() : value(0.0f) {}
    float Get() const { return value.load(std::memory_order_acquire); }
    void Set(float x) { value.store(x, std::memory_order_release); }
    // Less or greater: a value that is not a number never differs.
    bool Differs(float x) const
    {
        const float held = Get();
        return held < x || held > x;
    }

private:
    std::atomic<float> value;
};

// A text shared by two threads under its own lock. Get is for the thread that writes the text.
class CStringValueHolder
{
public:
    CStringValueHolder() {}
    const char* Get() const { return text.GetCString(); }
    void Set(const char* x)
    {
        Core::CAutoLock guard(lock);
        text = x != nullptr ? x : "";
    }
    // By content, case-sensitive; a null text counts as the empty text.
    bool Differs(const char* x) const
    {
        Core::CAutoLock guard(lock);
        return std::strcmp(text.GetCString(), x != nullptr ? x : "") != 0;
    }
    Core::CCharString Copy() const
    {
        Core::CAutoLock guard(lock);
        return text;
    }

private:
    Core::CCharString text;
    mutable System::CCriticalSection lock;
};

}  // namespace Objects

namespace Private {

// The value kinds of the value proxies: how the owner's latest value is taken and published.
template <class Holder>
struct TMTValueKind;

template <>
struct TMTValueKind<Objects::CParamFloatValueHolder>
{
    static void Publish(Objects::CParamFloatValueHolder& cached, const Objects::CParamFloatValueHolder& pending,
                        bool& changed)
    {
        const float value = pending.Get();
        changed = cached.Differs(value);
        if (changed)
            cached.Set(value);
    }
};

template <>
struct TMTValueKind<Objects::CStringValueHolder>
{
    static void Publish(Objects::CStringValueHolder& cached, const Objects::CStringValueHolder& pending, bool& changed)
    {
        const Core::CCharString copy = pending.Copy();
        changed = cached.Differs(copy.GetCString());
        if (changed)
            cached.Set(copy.GetCString());
    }
};

}  // namespace Private

// Makes a parameter or a text of a model that lives on another thread (the owner's: the
// plug-in's worker thread) usable on the consumer's thread (the editor's side). Reads return
// the consumer's copy and never cross threads; the source's events, heard on the owner thread,
// store the new value and post one update to the consumer; writes run on the owner thread and
// return after they were applied.
//
// At most one update and one capture-state command are queued at a time: a post is skipped
// while one is pending, and the consumer clears the pending flag before it reads, so no change
// is ever lost between the two threads. Queued entries are cancelled by the destructor, so a
// proxy may be destroyed while its updates wait in the consumer's queue.
template <class R, class Info, class T, class Holder>
class TConstCaptureValueMTProxy : public virtual TIConstCaptureObjectProxy<R>
{
public:
    // Called on the consumer thread; returns after the source was read on the owner thread. A
    // source already captured gives one capture-begin event before the constructor returns.
    TConstCaptureValueMTProxy(R* source, System::IThreadInvoker* consumerInvoker,
                              System::IThreadInvoker* ownerInvoker)
        : consumerInvoker(consumerInvoker), ownerInvoker(ownerInvoker), captured(false), pendingCaptured(false),
          updatePosted(false), capturePosted(false), source(source), valueListener(nullptr),
          captureBeginListener(nullptr), captureEndListener(nullptr),
          updateCommand(this, &TConstCaptureValueMTProxy::RunUpdate),
          captureStateCommand(this, &TConstCaptureValueMTProxy::OnCaptureStateChanged)
    {
        OnOwnerThread([this] { ConnectSource(); });
        if (captured.load())
            captureBegin.Notify();
    }

    // Consumer thread. Removes the listeners on the owner thread, then cancels what is queued.
    ~TConstCaptureValueMTProxy() override
    {
        OnOwnerThread([this] { DisconnectSource(); });
        poster.Cancel();
    }

    TConstCaptureValueMTProxy(const TConstCaptureValueMTProxy&) = delete;
    TConstCaptureValueMTProxy& operator=(const TConstCaptureValueMTProxy&) = delete;

    Core::IEventProvider& GetValueChangedEvent() const override { return valueChanged; }
    T GetValue() const override { return cached.Get(); }
    const Info& GetInfo() const override
    {
        const R& constSource = *source;
        return constSource.GetInfo();
    }
    Info& GetInfo() override { return source->GetInfo(); }
    Core::IEventProvider& GetCaptureBeginEvent() const override { return captureBegin; }
    Core::IEventProvider& GetCaptureEndEvent() const override { return captureEnd; }
    bool IsCaptured() const override { return captured.load(); }

    // Consumer thread: publishes the owner's latest value when it differs from the copy.
    void Update() override
    {
        bool changed = false;
        Private::TMTValueKind<Holder>::Publish(cached, pending, changed);
        if (changed)
            valueChanged.Notify();
    }

protected:
    // Runs the call on the owner thread and waits for it (here, once the owner loop has ended).
    template <class F>
    void OnOwnerThread(F call)
    {
        System::InvokeOrRunHere(*ownerInvoker, std::move(call));
    }

    void ConnectSource()
    {
        valueListener = new CCommand(this, &TConstCaptureValueMTProxy::OnSourceValueChanged);
        captureBeginListener = new CCommand(this, &TConstCaptureValueMTProxy::OnSourceCaptureBegin);
        captureEndListener = new CCommand(this, &TConstCaptureValueMTProxy::OnSourceCaptureEnd);
        source->GetCaptureBeginEvent().AddListener(captureBeginListener);
        source->GetCaptureEndEvent().AddListener(captureEndListener);
        source->GetValueChangedEvent().AddListener(valueListener);
        const T value = source->GetValue();
        cached.Set(value);
        pending.Set(value);
        const bool sourceCaptured = source->IsCaptured();
        captured.store(sourceCaptured);
        pendingCaptured.store(sourceCaptured);
    }

    void DisconnectSource()
    {
        source->GetCaptureBeginEvent().RemoveListener(captureBeginListener, true);
        source->GetCaptureEndEvent().RemoveListener(captureEndListener, true);
        source->GetValueChangedEvent().RemoveListener(valueListener, true);
    }

    // Owner-side listeners: store, then post unless a post is still pending.
    void OnSourceValueChanged()
    {
        pending.Set(source->GetValue());
        if (!updatePosted.exchange(true))
            poster.Post(*consumerInvoker, updateCommand);
    }
    void OnSourceCaptureBegin() { SetPendingCaptured(true); }
    void OnSourceCaptureEnd() { SetPendingCaptured(false); }
    void SetPendingCaptured(bool state)
    {
        pendingCaptured.store(state);
        if (!capturePosted.exchange(true))
            poster.Post(*consumerInvoker, captureStateCommand);
    }

    // Consumer-side commands. The flag is cleared before reading, so a change stored after the
    // read posts again.
    void RunUpdate()
    {
        updatePosted.store(false);
        static_cast<IProxyValueUpdate*>(this)->Update();
    }
    void OnCaptureStateChanged()
    {
        capturePosted.store(false);
        const bool state = pendingCaptured.load();
        if (captured.exchange(state) == state)
            return;
        if (state)
            captureBegin.Notify();
        else
            captureEnd.Notify();
    }

    typedef Core::TCommand<TConstCaptureValueMTProxy> CCommand;

    mutable Core::CEventProvider valueChanged;
    mutable Core::CEventProvider captureBegin;
    mutable Core::CEventProvider captureEnd;
    System::IThreadInvoker* consumerInvoker;
    System::IThreadInvoker* ownerInvoker;
    Holder cached;
    Holder pending;
    std::atomic<bool> captured;
    std::atomic<bool> pendingCaptured;
    std::atomic<bool> updatePosted;
    std::atomic<bool> capturePosted;
    R* source;
    Core::ICommand* valueListener;
    Core::ICommand* captureBeginListener;
    Core::ICommand* captureEndListener;
    CCommand updateCommand;
    CCommand captureStateCommand;
    System::CCancellablePoster poster;
};

// The writable form: writes and captures are applied on the owner thread before they return.
template <class W, class R, class Info, class T, class Holder>
class TCaptureValueMTProxy : public virtual TICaptureObjectProxy<R, W>,
                             public TConstCaptureValueMTProxy<R, Info, T, Holder>
{
    typedef TConstCaptureValueMTProxy<R, Info, T, Holder> CBase;

public:
    TCaptureValueMTProxy(W* source, System::IThreadInvoker* consumerInvoker, System::IThreadInvoker* ownerInvoker)
        : CBase(source, consumerInvoker, ownerInvoker), writableSource(source)
    {}
    ~TCaptureValueMTProxy() override {}

    void BeginCapture() override
    {
        const bool previous = this->captured.exchange(true);
        this->OnOwnerThread([this] { writableSource->BeginCapture(); });
        if (!previous)
            this->captureBegin.Notify();
    }
    void EndCapture() override
    {
        const bool previous = this->captured.exchange(false);
        this->OnOwnerThread([this] { writableSource->EndCapture(); });
        if (previous)
            this->captureEnd.Notify();
    }
    // Fires at once when the value differs from the copy; an adjustment the source makes
    // (clamping) comes back through its own change event and a later update.
    void SetValue(T value) override
    {
        const bool differs = this->cached.Differs(value);
        if (differs)
            this->cached.Set(value);
        this->OnOwnerThread([this, value] { writableSource->SetValue(value); });
        if (differs)
            this->valueChanged.Notify();
    }

    // Shared with the read-only part, which reaches the same object through R.
    const Info& GetInfo() const override { return CBase::GetInfo(); }
    Info& GetInfo() override { return CBase::GetInfo(); }

private:
    W* writableSource;
};

}  // namespace DataModel
}  // namespace Quarn
