#pragma once

#include <memory>

#include "Quarn/DataModel/CaptureValueMTProxy.h"

namespace Quarn {
namespace DataModel {

// The cross-thread proxy of a curve or surface (F: Math::IFunction or Math::IBinaryFunction)
// of a model on another thread. The owner side clones each new value into a pending copy under
// the proxy's lock and posts an update only when none is pending; the update moves the newest
// copy into the consumer's copy, so several changes before the consumer runs give one event
// with the last value. Queued updates are cancelled by the destructor.
template <class R, class Info, class F>
class TConstObjectMTProxy : public virtual TIConstCaptureObjectProxy<R>
{
public:
    TConstObjectMTProxy(R* source, System::IThreadInvoker* consumerInvoker, System::IThreadInvoker* ownerInvoker)
        : consumerInvoker(consumerInvoker), ownerInvoker(ownerInvoker), captured(false), pendingCaptured(false),
          capturePosted(false), source(source), valueListener(nullptr), captureBeginListener(nullptr),
          captureEndListener(nullptr), updateCommand(this, &TConstObjectMTProxy::RunUpdate),
          captureStateCommand(this, &TConstObjectMTProxy::OnCaptureStateChanged)
    {
        OnOwnerThread([this] { ConnectSource(); });
        if (captured.load())
            captureBegin.Notify();
    }
    ~TConstObjectMTProxy() override
    {
        OnOwnerThread([this] { DisconnectSource(); });
        poster.Cancel();
    }

    TConstObjectMTProxy(const TConstObjectMTProxy&) = delete;
    TConstObjectMTProxy& operator=(const TConstObjectMTProxy&) = delete;

    Core::IEventProvider& GetValueChangedEvent() const override { return valueChanged; }
    // Valid until the next update or write, or the proxy's destruction.
    const F& GetValue() const override { return *cached; }
    const Info& GetInfo() const override
    {
        const R& constSource = *source;
        return constSource.GetInfo();
    }
    Info& GetInfo() override { return source->GetInfo(); }
    Core::IEventProvider& GetCaptureBeginEvent() const override { return captureBegin; }
    Core::IEventProvider& GetCaptureEndEvent() const override { return captureEnd; }
    bool IsCaptured() const override { return captured.load(); }

    void Update() override
    {
        std::unique_ptr<F> newest;
        {
            Core::CAutoLock guard(lock);
            newest = std::move(pending);
        }
        if (!newest)
            return;
        cached = std::move(newest);
        valueChanged.Notify();
    }

protected:
    template <class C>
    void OnOwnerThread(C call)
    {
        System::InvokeOrRunHere(*ownerInvoker, std::move(call));
    }

    void ConnectSource()
    {
        valueListener = new CCommand(this, &TConstObjectMTProxy::OnSourceValueChanged);
        captureBeginListener = new CCommand(this, &TConstObjectMTProxy::OnSourceCaptureBegin);
        captureEndListener = new CCommand(this, &TConstObjectMTProxy::OnSourceCaptureEnd);
        source->GetCaptureBeginEvent().AddListener(captureBeginListener);
        source->GetCaptureEndEvent().AddListener(captureEndListener);
        source->GetValueChangedEvent().AddListener(valueListener);
        cached.reset(source->GetValue().Clone());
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

    void OnSourceValueChanged()
    {
        std::unique_ptr<F> copy(source->GetValue().Clone());
        bool wasPending = false;
        {
            Core::CAutoLock guard(lock);
            wasPending = pending != nullptr;
            pending = std::move(copy);
        }
        if (!wasPending)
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

    void RunUpdate() { static_cast<IProxyValueUpdate*>(this)->Update(); }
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

    typedef Core::TCommand<TConstObjectMTProxy> CCommand;

    mutable Core::CEventProvider valueChanged;
    mutable Core::CEventProvider captureBegin;
    mutable Core::CEventProvider captureEnd;
    System::IThreadInvoker* consumerInvoker;
    System::IThreadInvoker* ownerInvoker;
    System::CCriticalSection lock;
    std::unique_ptr<F> cached;
    std::unique_ptr<F> pending;  // under lock
    std::atomic<bool> captured;
    std::atomic<bool> pendingCaptured;
    std::atomic<bool> capturePosted;
    R* source;
    Core::ICommand* valueListener;
    Core::ICommand* captureBeginListener;
    Core::ICommand* captureEndListener;
    CCommand updateCommand;
    CCommand captureStateCommand;
    System::CCancellablePoster poster;
};

// The writable form. A write replaces the consumer's copy at once and fires nothing itself:
// the source's own change event comes back through an update.
template <class W, class R, class Info, class F>
class TObjectMTProxy : public virtual TICaptureObjectProxy<R, W>, public TConstObjectMTProxy<R, Info, F>
{
    typedef TConstObjectMTProxy<R, Info, F> CBase;

public:
    TObjectMTProxy(W* source, System::IThreadInvoker* consumerInvoker, System::IThreadInvoker* ownerInvoker)
        : CBase(source, consumerInvoker, ownerInvoker), writableSource(source)
    {}
    ~TObjectMTProxy() override {}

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
    void SetValue(const F& value) override
    {
        // The value may be this proxy's own copy: the new copy is taken before the old one goes.
        std::unique_ptr<F> copy(value.Clone());
        this->cached = std::move(copy);
        const F& written = *this->cached;
        this->OnOwnerThread([this, &written] { writableSource->SetValue(written); });
    }

private:
    W* writableSource;
};

}  // namespace DataModel
}  // namespace Quarn
