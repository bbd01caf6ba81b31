#pragma once

#include "Quarn/Core/CharString.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/StringInfo.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

typedef TIConstCaptureObject<const char*, IConstStringInfo> IConstCaptureStringObject;
typedef TICaptureObject<const char*, IConstStringInfo> ICaptureStringObject;

// A read-only observable text with a string description.
class CConstCaptureString : public virtual TIConstCaptureObject<const char*, IConstStringInfo>
{
public:
    // Empty text, empty description, not captured.
    CConstCaptureString();
    ~CConstCaptureString() override;

    CConstCaptureString(const CConstCaptureString&) = delete;
    CConstCaptureString& operator=(const CConstCaptureString&) = delete;

    Core::IEventProvider& GetValueChangedEvent() const override;
    // Never null; valid until the next change.
    const char* GetValue() const override;
    const IConstStringInfo& GetInfo() const override;
    IConstStringInfo& GetInfo() override;
    Core::IEventProvider& GetCaptureBeginEvent() const override;
    Core::IEventProvider& GetCaptureEndEvent() const override;
    bool IsCaptured() const override;

    // Write access for the creator of the string.
    CStringInfo& GetStringInfo() { return description; }

protected:
    CStringInfo description;
    Core::CCharString value;
    mutable Core::CEventProvider valueChanged;
    mutable Core::CEventProvider captureBegin;
    mutable Core::CEventProvider captureEnd;
    bool captured;
};

// The writable string: a text that differs (strcmp, null read as "") is stored through the
// overridable StoreValue, then value-changed fires.
class CCaptureString : public CConstCaptureString, public virtual TICaptureObject<const char*, IConstStringInfo>
{
public:
    CCaptureString();
    ~CCaptureString() override;

    void SetValue(const char* text) override;
    void BeginCapture() override;
    void EndCapture() override;

protected:
    // Stores an accepted text (null empties the value); fires nothing.
    virtual void StoreValue(const char* text);
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
