#pragma once

#include "Quarn/Core/EventProvider.h"

namespace Quarn {
namespace Core {

// Whether a user, a control or an automation holds a value between a begin and an end.
class IConstCapture
{
public:
    virtual IEventProvider& GetCaptureBeginEvent() const = 0;
    virtual IEventProvider& GetCaptureEndEvent() const = 0;
    virtual bool IsCaptured() const = 0;
    virtual ~IConstCapture() {}
};

// A capture is a flag, not a counter: a second begin does nothing and one end ends it.
class ICapture : public virtual IConstCapture
{
public:
    virtual void BeginCapture() = 0;
    virtual void EndCapture() = 0;
};

// The capture state on its own. Begin listeners already read IsCaptured true, end listeners
// already read false.
class CCapture : public virtual ICapture
{
public:
    CCapture();
    ~CCapture() override;

    CCapture(const CCapture&) = delete;
    CCapture& operator=(const CCapture&) = delete;

    IEventProvider& GetCaptureBeginEvent() const override;
    IEventProvider& GetCaptureEndEvent() const override;
    bool IsCaptured() const override;
    void BeginCapture() override;
    void EndCapture() override;

private:
    mutable CEventProvider captureBegin;
    mutable CEventProvider captureEnd;
    bool captured;
};

}  // namespace Core
}  // namespace Quarn
