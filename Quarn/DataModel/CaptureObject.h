#pragma once

#include "Quarn/Core/Disconnect.h"
#include "Quarn/DataModel/Capture.h"
#include "Quarn/Core/Value.h"

namespace Quarn {
namespace DataModel {

// The capture model: every observable value of the data model can be read, observed and
// captured. Values and captures are independent: setting a value never begins or ends a
// capture, and a capture never changes the value.
template <class T>
class TIConstCaptureValue : public virtual Core::TIConstValue<T>, public virtual Core::IConstCapture
{};

template <class T>
class TICaptureValue : public virtual Core::TIValue<T>,
                       public virtual TIConstCaptureValue<T>,
                       public virtual Core::ICapture
{};

// A value with its description (parameter, string, curve or surface description). Both
// overloads return the same object, owned by the capture object for its whole life.
template <class T, class Info>
class TIConstCaptureObject : public virtual TIConstCaptureValue<T>
{
public:
    virtual const Info& GetInfo() const = 0;
    virtual Info& GetInfo() = 0;
};

template <class T, class Info>
class TICaptureObject : public virtual TIConstCaptureObject<T, Info>, public virtual TICaptureValue<T>
{};

// A capture object that stands for another one; Disconnect removes the listeners it put on
// the wrapped object and leaves the wrapper itself usable.
template <class T, class Info>
class TIConstCaptureObjectWrapper : public virtual Core::IDisconnect, public virtual TIConstCaptureObject<T, Info>
{};

template <class T, class Info>
class TICaptureObjectWrapper : public virtual TIConstCaptureObjectWrapper<T, Info>,
                               public virtual TICaptureObject<T, Info>
{};

}  // namespace DataModel
}  // namespace Quarn
