#pragma once

#include "Quarn/DataModel/Capture.h"
#include "Quarn/DataModel/Value.h"

namespace Quarn {
namespace Core {

// A value handed out as a fresh copy on every read: GetValue returns a new copy that the caller
// owns and frees (a text with delete[], a function object with delete), never the held value.
template <class T>
class TIConstValueFactory : public virtual IValueChangedEventProvider
{
public:
    virtual T GetValue() const = 0;
};

template <class T>
class TIValueFactory : public virtual TIConstValueFactory<T>
{
public:
    // Stores a copy; the argument stays the caller's.
    virtual void SetValue(T value) = 0;
};

}  // namespace Core

namespace DataModel {

template <class T>
class TIConstCaptureValueFactory : public virtual Core::TIConstValueFactory<T>, public virtual Core::IConstCapture
{};

template <class T>
class TICaptureValueFactory : public virtual Core::TIValueFactory<T>,
                              public virtual TIConstCaptureValueFactory<T>,
                              public virtual Core::ICapture
{};

// A value factory with its description; both accessors return the same object.
template <class T, class Info>
class TIConstCaptureObjectFactory : public virtual TIConstCaptureValueFactory<T>
{
public:
    virtual const Info& GetInfo() const = 0;
    virtual Info& GetInfo() = 0;
};

template <class T, class Info>
class TICaptureObjectFactory : public virtual TIConstCaptureObjectFactory<T, Info>,
                               public virtual TICaptureValueFactory<T>
{};

}  // namespace DataModel
}  // namespace Quarn
