#pragma once

#include "Quarn/Core/RefreshTime.h"

namespace Quarn {
namespace DataModel {

// The update operation of a proxy: publishes a pending change of its source now.
class IProxyValueUpdate
{
public:
    virtual void Update() = 0;
    virtual ~IProxyValueUpdate() {}
};

// Proxies over the read-only face X, and over X and the writable face Y, of a capture object.
template <class X>
class TIConstCaptureObjectProxy : public virtual X, public virtual IProxyValueUpdate
{};

template <class X, class Y>
class TICaptureObjectProxy : public virtual TIConstCaptureObjectProxy<X>, public virtual Y
{};

// Proxies whose events are published by a periodic timer.
template <class X>
class TIConstCaptureObjectTimerProxy : public virtual TIConstCaptureObjectProxy<X>, public virtual Core::IRefreshTime
{};

template <class X, class Y>
class TICaptureObjectTimerProxy : public virtual TIConstCaptureObjectTimerProxy<X>,
                                  public virtual TICaptureObjectProxy<X, Y>
{};

}  // namespace DataModel
}  // namespace Quarn
