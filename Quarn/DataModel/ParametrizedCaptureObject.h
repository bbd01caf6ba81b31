#pragma once

#include <memory>
#include <unordered_map>

#include "Quarn/Core/CharString.h"
#include "Quarn/Core/Command.h"
#include "Quarn/DataModel/CaptureCurve.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/DataModel/CaptureSurface.h"
#include "Quarn/DataModel/ConstantToCaptureParamAdapter.h"
#include "Quarn/Math/ParametrizedFunction.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

// A read-only capture object defined by a formula over other model objects (skin elements
// FORMULA_PARAM, FORMULA_CURVE, FORMULA_SURFACE). Each free name of the formula is bound to the
// model object of that id; every change of a bound object that the formula uses is published
// as a change of this object, and the captures of the bound objects show as one capture of it,
// from the first begin to the last end.
//
// F is the formula's function kind, Base the read-only capture object that shows the compiled
// function, Wrapper the disconnectable interface the object offers.
template <class F, class Base, class Wrapper>
class TParametrizedCaptureObject : public Base, public virtual Wrapper
{
public:
    typedef Math::TIParametrizedFunction<F> IFormula;

    // Takes the formula over; the compiled function stays the formula's.
    explicit TParametrizedCaptureObject(IFormula* formula)
        : Base(formula != nullptr ? formula->GetFunction() : nullptr, false), formula(formula), captureCount(0)
    {}

    ~TParametrizedCaptureObject() override
    {
        Disconnect();
        delete formula;
        formula = nullptr;
    }

    TParametrizedCaptureObject(const TParametrizedCaptureObject&) = delete;
    TParametrizedCaptureObject& operator=(const TParametrizedCaptureObject&) = delete;

    // Unbinds every name. A capture the object shows ends with it, so that whoever followed its
    // begin (a link holding its own target captured) sees the end.
    void Disconnect() override
    {
        params.clear();
        curves.clear();
        surfaces.clear();
        const bool wasCaptured = captureCount > 0;
        captureCount = 0;
        if (wasCaptured)
            this->captureEnd.Notify();
    }

    // Captured while any bound object is, as the capture events say.
    bool IsCaptured() const override { return captureCount > 0; }

    // Binding a name again replaces its earlier binding; a null object only unbinds the name.
    void BindParam(const char* name, IConstCaptureParam* parameter) { Bind(params, name, parameter); }
    void BindCurve(const char* name, IConstCaptureCurveObject* curve) { Bind(curves, name, curve); }
    void BindSurface(const char* name, IConstCaptureSurfaceObject* surface) { Bind(surfaces, name, surface); }

    IFormula* GetFormula() const { return formula; }

private:
    // One bound name: the object and the listeners put on it. The listeners leave the object
    // when the record is destroyed.
    template <class Object>
    class TBinding
    {
    public:
        TBinding(TParametrizedCaptureObject& owner, const char* name, Object& object)
            : counted(false), owner(owner), name(name), object(object),
              captureBeginListener(this, &TBinding::OnCaptureBegin), captureEndListener(this, &TBinding::OnCaptureEnd),
              valueListener(this, &TBinding::OnValueChanged)
        {
            object.GetCaptureBeginEvent().AddListener(&captureBeginListener);
            object.GetCaptureEndEvent().AddListener(&captureEndListener);
            object.GetValueChangedEvent().AddListener(&valueListener);
        }
        ~TBinding()
        {
            object.GetCaptureBeginEvent().RemoveListener(&captureBeginListener);
            object.GetCaptureEndEvent().RemoveListener(&captureEndListener);
            object.GetValueChangedEvent().RemoveListener(&valueListener);
        }
        TBinding(const TBinding&) = delete;
        TBinding& operator=(const TBinding&) = delete;

        const char* GetName() const { return name.GetCString(); }
        Object& GetObject() const { return object; }

        // Whether this binding's object counts in the owner's capture count.
        bool counted;

    private:
        void OnCaptureBegin() { owner.OnBoundCaptureBegin(counted); }
        void OnCaptureEnd() { owner.OnBoundCaptureEnd(counted); }
        void OnValueChanged() { owner.PublishValue(name.GetCString(), object); }

        TParametrizedCaptureObject& owner;
        Core::CCharString name;
        Object& object;
        Core::TCommand<TBinding> captureBeginListener;
        Core::TCommand<TBinding> captureEndListener;
        Core::TCommand<TBinding> valueListener;
    };

    template <class Object>
    using TBindings = std::unordered_map<Core::CCharString, std::unique_ptr<TBinding<Object>>, Core::CCharStringHash,
                                         Core::CCharStringEquals>;

    template <class Object>
    void Bind(TBindings<Object>& map, const char* name, Object* object)
    {
        if (name == nullptr)
            return;
        const Core::CCharString key(name);
        auto found = map.find(key);
        if (found != map.end())
        {
            std::unique_ptr<TBinding<Object>> old = std::move(found->second);
            map.erase(found);
            const bool wasCounted = old->counted;
            old.reset();
            // The replaced object's capture no longer belongs to the formula.
            if (wasCounted)
                ReleaseCount();
        }
        if (object == nullptr)
            return;
        std::unique_ptr<TBinding<Object>> binding(new TBinding<Object>(*this, name, *object));
        TBinding<Object>& record = *binding;
        map.emplace(key, std::move(binding));
        // An object that is captured already counts from now on, so that its end is matched.
        if (object->IsCaptured())
            OnBoundCaptureBegin(record.counted);
        PublishValue(name, *object);
    }

    bool PassValue(const char* name, const IConstCaptureParam& object)
    {
        return formula->SetParam(name, object.GetValue());
    }
    bool PassValue(const char* name, const IConstCaptureCurveObject& object)
    {
        return formula->SetCurve(name, object.GetValue());
    }
    bool PassValue(const char* name, const IConstCaptureSurfaceObject& object)
    {
        return formula->SetSurface(name, object.GetValue());
    }

    // Hands the object's value to the formula and publishes the change when the formula uses the
    // name. Nothing of the binding is touched once listeners may run.
    template <class Object>
    void PublishValue(const char* name, const Object& object)
    {
        if (formula != nullptr && PassValue(name, object))
            this->valueChanged.Notify();
    }

    void OnBoundCaptureBegin(bool& counted)
    {
        if (counted)
            return;
        counted = true;
        if (++captureCount == 1)
            this->captureBegin.Notify();
    }

    // An end without a begin the formula counted is not counted.
    void OnBoundCaptureEnd(bool& counted)
    {
        if (!counted)
            return;
        counted = false;
        ReleaseCount();
    }

    void ReleaseCount()
    {
        if (captureCount > 0 && --captureCount == 0)
            this->captureEnd.Notify();
    }

    IFormula* formula;
    TBindings<IConstCaptureParam> params;
    TBindings<IConstCaptureCurveObject> curves;
    TBindings<IConstCaptureSurfaceObject> surfaces;
    int captureCount;
};

// A parameter given by a constant formula.
typedef TParametrizedCaptureObject<Math::IConstant, CConstantToCaptureParamAdapter,
                                   TIConstCaptureObjectWrapper<float, IConstParamInfo>>
    CParametrizedCaptureParam;
// A curve given by a formula of the curve's variable.
typedef TParametrizedCaptureObject<Math::IFunction, CConstCaptureCurve,
                                   TIConstCaptureObjectWrapper<const Math::IFunction&, IConstCurveInfo>>
    CParametrizedCaptureCurve;
// A surface given by a formula of x and y.
typedef TParametrizedCaptureObject<Math::IBinaryFunction, CConstCaptureSurface,
                                   TIConstCaptureObjectWrapper<const Math::IBinaryFunction&, IConstSurfaceInfo>>
    CParametrizedCaptureSurface;

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
