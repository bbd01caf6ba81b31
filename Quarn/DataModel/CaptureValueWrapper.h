#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>

#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/ParamInfo.h"
#include "Quarn/DataModel/StringInfo.h"

namespace Quarn {
namespace DataModel {

namespace Private {

// The value a wrapper exposes for its description: a float for a parameter description, a
// text for a string description.
template <class IInfo>
struct TWrappedValue;

template <>
struct TWrappedValue<Objects::IConstParamInfo>
{
    typedef float Type;
};

template <>
struct TWrappedValue<Objects::IConstStringInfo>
{
    typedef const char* Type;
};

// What a getter returns, as the float a wrapper exposes: a bool reads 0 or 1, an enumeration
// reads its unsigned value, a double rounds to the nearest float.
template <class T>
float ToWrappedFloat(T value)
{
    if constexpr (std::is_same<T, bool>::value)
        return value ? 1.0f : 0.0f;
    else if constexpr (std::is_enum<T>::value)
        return float(uint32_t(static_cast<typename std::underlying_type<T>::type>(value)));
    else
        return static_cast<float>(value);
}

// The float given to a wrapper, as its setter's argument: any non-zero value but NaN sets a
// bool; an integer or an enumeration gets the value truncated toward zero. NaN and values
// beyond the int range would be undefined as a plain cast; they give 0 and the nearest end.
template <class SetT>
SetT FromWrappedFloat(float value)
{
    if constexpr (std::is_same<SetT, bool>::value)
    {
        return value < 0.0f || value > 0.0f;
    }
    else if constexpr (std::is_integral<SetT>::value || std::is_enum<SetT>::value)
    {
        int truncated = 0;
        if (std::isnan(value))
            truncated = 0;
        else if (value >= 2147483648.0f)
            truncated = std::numeric_limits<int>::max();
        else if (value <= -2147483648.0f)
            truncated = std::numeric_limits<int>::min();
        else
            truncated = int(value);
        return static_cast<SetT>(truncated);
    }
    else
    {
        return static_cast<SetT>(value);
    }
}

}  // namespace Private

// Presents one readable property of a target object as a read-only capture object with its own
// description and events, so that viewers, links and skin models can observe any property as
// they observe a parameter.
//
// Obj is the target's class and the getter reads the property from it: a member function
// pointer (a virtual member reaches the target's override) or any callable taking Obj&. IInfo
// and CInfo are the exposed and the embedded description (a parameter description for numbers,
// a string description for texts). EventProvider types the target's own providers, all three
// optional; the wrapper re-fires them as its own events. The wrapper never owns the target:
// whoever owns it calls Disconnect or destroys it before the target or its providers go.
template <class Obj, class IInfo, class CInfo, class T, class EventProvider = Core::IEventProvider>
class TConstCaptureValueWrapper
    : public virtual TIConstCaptureObjectWrapper<typename Private::TWrappedValue<IInfo>::Type, IInfo>
{
public:
    typedef typename Private::TWrappedValue<IInfo>::Type Value;
    typedef std::function<T(Obj&)> Getter;

    // Registers on the non-null providers; reads nothing from the target, so a wrapper made
    // while its target is captured reports not captured until the next capture event.
    TConstCaptureValueWrapper(Obj* target, Getter getter, EventProvider* valueChangedSource = nullptr,
                              EventProvider* captureBeginSource = nullptr, EventProvider* captureEndSource = nullptr)
        : target(target),
          getter(std::move(getter)),
          captureBeginSource(captureBeginSource),
          captureEndSource(captureEndSource),
          valueChangedSource(valueChangedSource),
          valueChangedForwarder(this, &TConstCaptureValueWrapper::OnValueChanged),
          captureBeginForwarder(this, &TConstCaptureValueWrapper::OnCaptureBegin),
          captureEndForwarder(this, &TConstCaptureValueWrapper::OnCaptureEnd),
          captured(false)
    {
        if (captureBeginSource != nullptr)
            captureBeginSource->AddListener(&captureBeginForwarder);
        if (captureEndSource != nullptr)
            captureEndSource->AddListener(&captureEndForwarder);
        if (valueChangedSource != nullptr)
            valueChangedSource->AddListener(&valueChangedForwarder);
    }

    // Leaves the target's providers without notifying anyone, also when captured.
    ~TConstCaptureValueWrapper() override { RemoveForwarders(); }

    TConstCaptureValueWrapper(const TConstCaptureValueWrapper&) = delete;
    TConstCaptureValueWrapper& operator=(const TConstCaptureValueWrapper&) = delete;

    // The embedded description, for the creator to configure before handing the wrapper out.
    CInfo& GetInfoObject() { return description; }

    const IInfo& GetInfo() const override { return description; }
    IInfo& GetInfo() override { return description; }

    // Asks the target on every call; without a target, the description's default.
    Value GetValue() const override
    {
        if (target == nullptr)
            return description.GetDefault();
        if constexpr (std::is_same<Value, float>::value)
            return Private::ToWrappedFloat<T>(getter(*target));
        else
            return getter(*target);
    }

    Core::IEventProvider& GetValueChangedEvent() const override { return valueChanged; }
    Core::IEventProvider& GetCaptureBeginEvent() const override { return captureBegin; }
    Core::IEventProvider& GetCaptureEndEvent() const override { return captureEnd; }
    bool IsCaptured() const override { return captured; }

    // Detaches from the target for good; a captured wrapper drops to not captured silently.
    void Disconnect() override
    {
        RemoveForwarders();
        target = nullptr;
        captureBeginSource = nullptr;
        captureEndSource = nullptr;
        valueChangedSource = nullptr;
        captured = false;
    }

    // Run by the target's providers. No comparison with the previous state: each target event
    // gives one event of the wrapper.
    void OnValueChanged() { valueChanged.Notify(); }
    void OnCaptureBegin()
    {
        captured = true;
        captureBegin.Notify();
    }
    void OnCaptureEnd()
    {
        captured = false;
        captureEnd.Notify();
    }

protected:
    void SetCaptured(bool value) { captured = value; }

    Obj* target;
    Getter getter;
    EventProvider* captureBeginSource;
    EventProvider* captureEndSource;
    EventProvider* valueChangedSource;
    mutable Core::CEventProvider valueChanged;
    mutable Core::CEventProvider captureBegin;
    mutable Core::CEventProvider captureEnd;

private:
    void RemoveForwarders()
    {
        if (captureBeginSource != nullptr)
            captureBeginSource->RemoveListener(&captureBeginForwarder);
        if (captureEndSource != nullptr)
            captureEndSource->RemoveListener(&captureEndForwarder);
        if (valueChangedSource != nullptr)
            valueChangedSource->RemoveListener(&valueChangedForwarder);
    }

    CInfo description;
    Core::TCommand<TConstCaptureValueWrapper> valueChangedForwarder;
    Core::TCommand<TConstCaptureValueWrapper> captureBeginForwarder;
    Core::TCommand<TConstCaptureValueWrapper> captureEndForwarder;
    bool captured;
};

// The writable form: a float parameter whose SetValue converts the float to the setter's type
// and calls the setter on every call, without clamping or comparing; range and steps are the
// target's business. The begin and end capture members are optional and go together: when
// the target has them and reports its capture through its own providers, the wrapper's
// capture state follows the target; otherwise the wrapper keeps the capture state itself.
template <class Obj, class IInfo, class CInfo, class GetT, class SetT, class EventProvider = Core::IEventProvider>
class TCaptureValueWrapper : public TConstCaptureValueWrapper<Obj, IInfo, CInfo, GetT, EventProvider>,
                             public virtual TICaptureObjectWrapper<float, Objects::IConstParamInfo>
{
    static_assert(std::is_same<IInfo, Objects::IConstParamInfo>::value, "writable wrappers present numbers");
    typedef TConstCaptureValueWrapper<Obj, IInfo, CInfo, GetT, EventProvider> Base;

public:
    typedef typename Base::Getter Getter;
    typedef std::function<void(Obj&, SetT)> Setter;
    typedef std::function<void(Obj&)> CaptureMember;

    TCaptureValueWrapper(Obj* target, Getter getter, Setter setter, CaptureMember beginCaptureMember = nullptr,
                         CaptureMember endCaptureMember = nullptr, EventProvider* valueChangedSource = nullptr,
                         EventProvider* captureBeginSource = nullptr, EventProvider* captureEndSource = nullptr)
        : Base(target, std::move(getter), valueChangedSource, captureBeginSource, captureEndSource),
          setter(std::move(setter)),
          beginCaptureMember(std::move(beginCaptureMember)),
          endCaptureMember(std::move(endCaptureMember))
    {}
    ~TCaptureValueWrapper() override {}

    // A target with a value-changed provider announces the change itself, as often as it
    // reports one; otherwise the wrapper announces every call, changed or not.
    void SetValue(float value) override
    {
        if (this->target != nullptr)
            setter(*this->target, Private::FromWrappedFloat<SetT>(value));
        if (this->valueChangedSource == nullptr)
            this->valueChanged.Notify();
    }

    void BeginCapture() override
    {
        if (beginCaptureMember && this->target != nullptr)
            beginCaptureMember(*this->target);
        if (this->captureBeginSource != nullptr && beginCaptureMember)
            return;
        if (this->IsCaptured())
            return;
        this->SetCaptured(true);
        this->captureBegin.Notify();
    }

    void EndCapture() override
    {
        if (endCaptureMember && this->target != nullptr)
            endCaptureMember(*this->target);
        if (this->captureEndSource != nullptr && endCaptureMember)
            return;
        if (!this->IsCaptured())
            return;
        this->SetCaptured(false);
        this->captureEnd.Notify();
    }

private:
    Setter setter;
    CaptureMember beginCaptureMember;
    CaptureMember endCaptureMember;
};

}  // namespace DataModel
}  // namespace Quarn
