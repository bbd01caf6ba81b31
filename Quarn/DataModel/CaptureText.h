#pragma once

#include "Quarn/Core/CharString.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/CaptureObject.h"

namespace Quarn {
namespace DataModel {

// A writable text with capture state and no description (settings paths, tool tips).
class CCaptureText : public virtual TICaptureValue<const char*>
{
public:
    // Copies the text; null gives the empty text.
    explicit CCaptureText(const char* text = "");
    ~CCaptureText() override;

    CCaptureText(const CCaptureText&) = delete;
    CCaptureText& operator=(const CCaptureText&) = delete;

    Core::IEventProvider& GetValueChangedEvent() const override;
    // Never null.
    const char* GetValue() const override;
    // Stores (null empties and shrinks) and fires value-changed on every call.
    void SetValue(const char* text) override;
    Core::IEventProvider& GetCaptureBeginEvent() const override;
    Core::IEventProvider& GetCaptureEndEvent() const override;
    bool IsCaptured() const override;
    void BeginCapture() override;
    void EndCapture() override;

private:
    Core::CCharString text;
    mutable Core::CEventProvider valueChanged;
    mutable Core::CEventProvider captureBegin;
    mutable Core::CEventProvider captureEnd;
    bool captured;
};

}  // namespace DataModel
}  // namespace Quarn
