#pragma once

#include <atomic>
#include <cstring>
#include <memory>
#include <type_traits>

#include "Quarn/Containers/ValueVector.h"
#include "Quarn/Containers/Vector.h"
#include "Quarn/Core/AutoLock.h"
#include "Quarn/Core/DynamicVector.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/Core/Lock.h"
#include "Quarn/CoreUtilities/DynamicCollection.h"
#include "Quarn/DataModel/CaptureObjectFactory.h"
#include "Quarn/Math/Assignable.h"
#include "Quarn/Math/ConstantBinaryFunction.h"
#include "Quarn/Math/ConstantFunction.h"
#include "Quarn/Math/Function.h"
#include "Quarn/System/MTEventProvider.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

namespace Private {

// The published value of one output, with the holder event fired when a write changed it.
// Only the factory's owner writes it, and only under the shared lock.
template <class T>
class TMTValueHolder;

// Texts are compared first and copied only when they changed, into a buffer that grows only:
// the publication on the audio thread allocates only for a text longer than any before.
template <>
class TMTValueHolder<const char*>
{
public:
    TMTValueHolder() : buffer(), capacity(0), holdsText(false) {}
    TMTValueHolder(const TMTValueHolder&) = delete;
    TMTValueHolder& operator=(const TMTValueHolder&) = delete;

    // True (and the holder event fired) when the text differs from the held one.
    bool SetValue(const char* text)
    {
        const char* held = Get();
        if (held == nullptr ? text == nullptr : (text != nullptr && std::strcmp(held, text) == 0))
            return false;
        if (text == nullptr)
        {
            holdsText = false;
        }
        else
        {
            const size_t size = std::strlen(text) + 1;
            if (size > capacity)
            {
                buffer.reset(new char[size]);
                capacity = size;
            }
            std::memcpy(buffer.get(), text, size);
            holdsText = true;
        }
        event.Notify();
        return true;
    }
    const char* Get() const { return holdsText ? buffer.get() : nullptr; }
    // A new[] copy for a reader, or null.
    const char* NewCopy() const
    {
        const char* held = Get();
        if (held == nullptr)
            return nullptr;
        const size_t size = std::strlen(held) + 1;
        char* copy = new char[size];
        std::memcpy(copy, held, size);
        return copy;
    }
    Core::IEventProvider& GetValueChangedEvent() const { return event; }

private:
    std::unique_ptr<char[]> buffer;
    size_t capacity;
    bool holdsText;
    mutable Core::CEventProvider event;
};

// A write copies the function into the held copy in place when the held copy can take it (same
// classes, same shape), so that republishing a changing curve allocates nothing; otherwise the
// held copy is replaced by a clone, taken before the old one is deleted, so writing the held
// object itself is safe.
template <class F, class Empty>
class TMTFunctionHolder
{
public:
    TMTFunctionHolder() {}
    TMTFunctionHolder(const TMTFunctionHolder&) = delete;
    TMTFunctionHolder& operator=(const TMTFunctionHolder&) = delete;

    bool SetValue(const F& function)
    {
        if (held == nullptr || held.get() == &function || !Math::AssignInPlace<F>(*held, function))
        {
            std::unique_ptr<F> clone(function.Clone());
            held = std::move(clone);
        }
        event.Notify();
        return true;
    }
    const F* Get() const { return held.get(); }
    // A new clone for a reader; a holder that was never written hands out a flat function.
    const F& NewCopy() const { return held ? *held->Clone() : *new Empty(); }
    Core::IEventProvider& GetValueChangedEvent() const { return event; }

private:
    std::unique_ptr<F> held;
    mutable Core::CEventProvider event;
};

template <>
class TMTValueHolder<const Math::IFunction&> : public TMTFunctionHolder<Math::IFunction, Math::CConstantFunction>
{};

template <>
class TMTValueHolder<const Math::IBinaryFunction&>
    : public TMTFunctionHolder<Math::IBinaryFunction, Math::CConstantBinaryFunction>
{};

}  // namespace Private

// The last published value of one output string, curve or surface, shared between the audio
// thread that writes it and the GUI-side readers. Every reader gets a private copy made under
// the lock that all factories of an instance share with the writer.
//
// Lock order: the shared lock before an event's own lock. The value-changed listeners run
// inside the publication, under the shared lock, so they only record the change and read the
// value later.
template <class T, class Info>
class TMTCaptureObjectFactory : public virtual DataModel::TICaptureObjectFactory<T, Info>, public virtual Core::ILock
{
public:
    typedef Private::TMTValueHolder<T> CValueHolder;

    TMTCaptureObjectFactory() : holder(), sharedLock(nullptr), info(nullptr), captured(false) {}
    ~TMTCaptureObjectFactory() override {}
    TMTCaptureObjectFactory(const TMTCaptureObjectFactory&) = delete;

    // Description, value and lock; events and capture state stay.
    TMTCaptureObjectFactory& operator=(const TMTCaptureObjectFactory& other)
    {
        if (this == &other)
            return *this;
        info = other.info;
        CopyHeldValue(other);
        sharedLock = other.sharedLock;
        return *this;
    }

    Core::IEventProvider& GetValueChangedEvent() const override { return valueChanged; }

    // A new copy owned by the caller, made under the shared lock.
    T GetValue() const override
    {
        Core::CAutoLock guard(const_cast<TMTCaptureObjectFactory&>(*this));
        return holder.NewCopy();
    }
    const Info& GetInfo() const override { return *info; }
    Info& GetInfo() override { return *info; }

    int Lock() override { return sharedLock != nullptr ? sharedLock->Lock() : 0; }
    int Unlock() override { return sharedLock != nullptr ? sharedLock->Unlock() : 0; }

    // Stores a copy under the shared lock, then notifies the value-changed event, also when
    // the value was equal.
    void SetValue(T value) override
    {
        {
            Core::CAutoLock guard(*this);
            holder.SetValue(value);
        }
        valueChanged.Notify();
    }

    void BeginCapture() override
    {
        if (captured.exchange(true))
            return;
        captureBegin.Notify();
    }
    void EndCapture() override
    {
        if (!captured.exchange(false))
            return;
        captureEnd.Notify();
    }
    bool IsCaptured() const override { return captured.load(); }
    Core::IEventProvider& GetCaptureBeginEvent() const override { return captureBegin; }
    Core::IEventProvider& GetCaptureEndEvent() const override { return captureEnd; }

    // For the owner's publication, which holds the shared lock around its direct writes and
    // notifies the value-changed events itself.
    CValueHolder& GetValueHolder() { return holder; }
    const CValueHolder& GetValueHolder() const { return holder; }
    // Never waits for a thread that holds the event (the publication runs on the audio thread).
    void NotifyValueChanged() const { valueChanged.NotifyWithoutWaiting(); }

    void SetInfo(Info* description) { info = description; }
    void SetSharedLock(Core::ILock* lock) { sharedLock = lock; }
    Core::ILock* GetSharedLock() const { return sharedLock; }

private:
    void CopyHeldValue(const TMTCaptureObjectFactory& other)
    {
        if constexpr (std::is_same<T, const char*>::value)
            holder.SetValue(other.holder.Get());
        else if (other.holder.Get() != nullptr)
            holder.SetValue(*other.holder.Get());
    }

    CValueHolder holder;
    Core::ILock* sharedLock;
    Info* info;
    mutable System::CMTEventProvider valueChanged;
    mutable System::CMTEventProvider captureBegin;
    mutable System::CMTEventProvider captureEnd;
    std::atomic<bool> captured;
};

// One factory per output of one kind, built once from the DSP object's descriptions and
// current values; never resized, so readers may keep pointers to the factories.
template <class T, class Info>
class TConstMTCaptureObjectFactories
    : public CoreUtilities::TDynamicCollection<
          TMTCaptureObjectFactory<T, Info>, DataModel::TIConstCaptureObjectFactory<T, Info>,
          Containers::IVector<DataModel::TIConstCaptureObjectFactory<T, Info>>,
          Core::TDynamicVector<TMTCaptureObjectFactory<T, Info>, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>>
{
public:
    typedef TMTCaptureObjectFactory<T, Info> CFactory;

    // values holds at least as many values as there are descriptions.
    TConstMTCaptureObjectFactories(Containers::IVector<Info>& descriptions, const Containers::IConstValueVector<T>& values,
                                   Core::ILock* lock)
    {
        const int count = descriptions.GetCount();
        this->SetSize(count, true);
        for (int i = 0; i < count; ++i)
        {
            CFactory& factory = this->GetElement(i);
            factory.SetInfo(&descriptions.Get(i));
            factory.SetValue(values.GetValue(i));
            factory.SetSharedLock(lock);
        }
    }
    ~TConstMTCaptureObjectFactories() override {}
    TConstMTCaptureObjectFactories(const TConstMTCaptureObjectFactories&) = delete;
    TConstMTCaptureObjectFactories& operator=(const TConstMTCaptureObjectFactories&) = delete;
};

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
