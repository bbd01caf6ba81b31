#pragma once

#include "Quarn/Core/EventProvider.h"
#include "Quarn/Core/OwnershipWithClone.h"
#include "Quarn/DataModel/CaptureObject.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

// A read-only observable function with its description: what curves and surfaces share. F is
// the function kind, IInfo the description interface and Info its class, GetSharedDefault the
// shared function whose clone the object holds when it is given none. It always holds a function.
template <class F, class IInfo, class Info, F* (*GetSharedDefault)()>
class TConstCaptureFunctionObject : public virtual TIConstCaptureObject<const F&, IInfo>
{
public:
    // A null function selects an owned clone of the default function, whatever owned says.
    explicit TConstCaptureFunctionObject(const F* value = nullptr, bool owned = true)
        : description("", ""), captured(false)
    {
        if (value != nullptr)
            function.Set(value, owned);
        else
            function.Set(GetSharedDefault()->Clone(), true);
    }
    ~TConstCaptureFunctionObject() override {}

    TConstCaptureFunctionObject(const TConstCaptureFunctionObject&) = delete;
    TConstCaptureFunctionObject& operator=(const TConstCaptureFunctionObject&) = delete;

    Core::IEventProvider& GetValueChangedEvent() const override { return valueChanged; }
    // Valid until the next SetValue or the destruction of the object.
    const F& GetValue() const override { return *function.Get(); }
    const IInfo& GetInfo() const override { return description; }
    IInfo& GetInfo() override { return description; }
    Core::IEventProvider& GetCaptureBeginEvent() const override { return captureBegin; }
    Core::IEventProvider& GetCaptureEndEvent() const override { return captureEnd; }
    bool IsCaptured() const override { return captured; }

protected:
    Info description;
    Core::TOwnershipWithClone<const F> function;
    mutable Core::CEventProvider valueChanged;
    mutable Core::CEventProvider captureBegin;
    mutable Core::CEventProvider captureEnd;
    bool captured;
};

// The writable form of the read-only object ConstBase over F and IInfo: SetValue keeps a
// private clone and fires on every call.
template <class ConstBase, class F, class IInfo>
class TCaptureFunctionObject : public ConstBase, public virtual TICaptureObject<const F&, IInfo>
{
public:
    TCaptureFunctionObject() : ConstBase(nullptr, true) {}
    ~TCaptureFunctionObject() override {}

    // Clones before releasing the old function, so SetValue(GetValue()) is safe.
    void SetValue(const F& value) override
    {
        const F* clone = value.Clone();
        this->function.Set(clone, true);
        this->valueChanged.Notify();
    }

    void BeginCapture() override
    {
        if (this->captured)
            return;
        this->captured = true;
        this->captureBegin.Notify();
    }

    void EndCapture() override
    {
        if (!this->captured)
            return;
        this->captured = false;
        this->captureEnd.Notify();
    }
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
