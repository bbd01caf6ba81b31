#pragma once

#include "Quarn/Containers/ConstIterator.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/Core/Value.h"

namespace Quarn {
namespace Core {

// A plain observable value; SetValue stores and notifies only when the value differs (less or
// greater, so a NaN never counts as a change). It stays beside the multi-links, its users, because
// the value interfaces it implements belong to the data model, which the foundation must not
// include.
template <class T, class Provider = CEventProvider>
class TValue : public virtual TIValue<T>
{
public:
    explicit TValue(T value = T()) : value(value) {}
    ~TValue() override {}

    TValue(const TValue&) = delete;
    TValue& operator=(const TValue&) = delete;

    IEventProvider& GetValueChangedEvent() const override { return valueChanged; }
    T GetValue() const override { return value; }
    void SetValue(T newValue) override
    {
        if (!(newValue < value || value < newValue))
            return;
        value = newValue;
        valueChanged.Notify();
    }

private:
    T value;
    mutable Provider valueChanged;
};

}  // namespace Core

namespace DataModel {
namespace Objects {

// How a multi-link combines its source values. Each walks the iterator from its first value.
typedef Containers::IConstIterator<Core::TIConstValue<float>> IConstValuesIterator;
typedef float (*MuxFunction)(IConstValuesIterator& values);

// The largest, smallest and mean value (summed in single precision in list order), and their
// negations; 0 for no values.
float MuxMax(IConstValuesIterator& values);
float MuxMin(IConstValuesIterator& values);
float MuxMean(IConstValuesIterator& values);
float MuxNegMax(IConstValuesIterator& values);
float MuxNegMin(IConstValuesIterator& values);
float MuxNegMean(IConstValuesIterator& values);
// Chain tests: 1 when every value stands in that relation to the next one, else 0; 1 for a
// single value, 0 for no values.
float MuxIncreasing(IConstValuesIterator& values);
float MuxNonDecreasing(IConstValuesIterator& values);
float MuxDecreasing(IConstValuesIterator& values);
float MuxNonIncreasing(IConstValuesIterator& values);
float MuxEqual(IConstValuesIterator& values);

// The function a skin's mux_function text names ("max", "min", "mean", "-max", "-min",
// "-mean", "<", "<=", ">", ">=", "="; exact match); null for any other text or null.
MuxFunction GetMuxFunction(const char* name);

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
