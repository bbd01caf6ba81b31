#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/Core/Connect.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/StringInfo.h"

namespace Quarn {
namespace DataModel {
namespace Controls {

// Views one string and re-publishes its changes under its own identity, so that a widget can
// stay subscribed while the viewer moves to another string. Its capture state is only the
// one a control sets; the viewed string's captures are not followed.
class CBaseStringViewer : public virtual TIConstCaptureObject<const char*, Objects::IConstStringInfo>
{
public:
    // The string is not owned and must outlive the viewer (or be replaced first).
    explicit CBaseStringViewer(TIConstCaptureObject<const char*, Objects::IConstStringInfo>& string);
    ~CBaseStringViewer() override;

    CBaseStringViewer(const CBaseStringViewer&) = delete;
    CBaseStringViewer& operator=(const CBaseStringViewer&) = delete;

    Core::IEventProvider& GetValueChangedEvent() const override;
    // Reads through to the viewed string.
    const char* GetValue() const override;
    const Objects::IConstStringInfo& GetInfo() const override;
    Objects::IConstStringInfo& GetInfo() override;
    Core::IEventProvider& GetCaptureBeginEvent() const override;
    Core::IEventProvider& GetCaptureEndEvent() const override;
    bool IsCaptured() const override;

    // Fires valueChanged only when the visible text changes.
    void SetString(TIConstCaptureObject<const char*, Objects::IConstStringInfo>& newString);

protected:
    void OnValueChanged();

    bool editing;
    mutable Core::CEventProvider captureBegin;
    mutable Core::CEventProvider captureEnd;
    mutable Core::CEventProvider valueChanged;
    TIConstCaptureObject<const char*, Objects::IConstStringInfo>* string;
    Core::TCommand<CBaseStringViewer> valueListener;
};

// The viewer of a read-only string (text widgets, tooltips); Connect moves it to another string.
class CStringViewer : public CBaseStringViewer,
                      public virtual Core::TIConnect<TIConstCaptureObject<const char*, Objects::IConstStringInfo>>
{
public:
    explicit CStringViewer(TIConstCaptureObject<const char*, Objects::IConstStringInfo>& string);
    ~CStringViewer() override;

    void Connect(TIConstCaptureObject<const char*, Objects::IConstStringInfo>& newString) override;
};

// A viewer that writes its string; through the writable interface SetValue is SetText,
// BeginCapture is BeginEdit and EndCapture is EndEdit.
class CStringControl : public CBaseStringViewer,
                       public virtual TICaptureObject<const char*, Objects::IConstStringInfo>,
                       public virtual Core::TIConnect<TICaptureObject<const char*, Objects::IConstStringInfo>>
{
public:
    explicit CStringControl(TICaptureObject<const char*, Objects::IConstStringInfo>& string);
    ~CStringControl() override;

    // Writes the target; not gated by an edit.
    virtual void SetText(const char* text);
    // A repeated call in the same state does nothing; the control's own event fires before the
    // target's capture begins or ends.
    virtual void BeginEdit();
    virtual void EndEdit();
    // Does not end an edit in progress.
    void Connect(TICaptureObject<const char*, Objects::IConstStringInfo>& newString) override;

    void SetValue(const char* text) override;
    void BeginCapture() override;
    void EndCapture() override;

private:
    TICaptureObject<const char*, Objects::IConstStringInfo>* target;
};

}  // namespace Controls
}  // namespace DataModel
}  // namespace Quarn
