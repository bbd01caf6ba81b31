#pragma once

#include "Quarn/Core/CharString.h"
#include "Quarn/Core/Command.h"
#include "Quarn/Core/Connect.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/Core/Update.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/ParamDataToText.h"
#include "Quarn/DataModel/ParamInfo.h"

namespace Quarn {
namespace DataModel {
namespace Controls {

// The display text of a parameter as an observable, capturable text; its capture is the
// parameter's.
class IParamTextViewer : public virtual TIConstCaptureValue<const char*>
{
public:
    virtual TIConstCaptureObject<float, Objects::IConstParamInfo>& GetParam() const = 0;
};

// A text viewer that can be edited: a typed number is written to the parameter.
class IParamTextControl : public virtual IParamTextViewer, public virtual TICaptureValue<const char*>
{
public:
    virtual TICaptureObject<float, Objects::IConstParamInfo>& GetEditableParam() const = 0;
};

// Keeps the text of one parameter up to date: by default the parameter's own text of the
// value followed by its unit.
class CBaseParamTextViewer : public virtual IParamTextViewer, public virtual Core::IUpdate
{
public:
    // The parameter and its description must outlive the viewer (or be replaced first).
    explicit CBaseParamTextViewer(TIConstCaptureObject<float, Objects::IConstParamInfo>& param);
    ~CBaseParamTextViewer() override;

    CBaseParamTextViewer(const CBaseParamTextViewer&) = delete;
    CBaseParamTextViewer& operator=(const CBaseParamTextViewer&) = delete;

    Core::IEventProvider& GetValueChangedEvent() const override;
    const char* GetValue() const override;
    TIConstCaptureObject<float, Objects::IConstParamInfo>& GetParam() const override;
    Core::IEventProvider& GetCaptureBeginEvent() const override;
    Core::IEventProvider& GetCaptureEndEvent() const override;
    // The parameter's capture state.
    bool IsCaptured() const override;
    // Formats the parameter's value; fires value-changed only when the text differs.
    void Update() override;
    // Moves the viewer to another parameter.
    void SetParam(TIConstCaptureObject<float, Objects::IConstParamInfo>& newParam);

    // The owning widget sets the template and the number settings here.
    Objects::CParamDataToText& GetFormatter() { return formatter; }

protected:
    // Stores a text as it is, without firing.
    void StoreText(const char* newText);
    void NotifyTextChanged();

private:
    void OnCaptureBegin();
    void OnCaptureEnd();
    void OnInfoChanged();
    void JoinParam();
    void LeaveParam();

    Objects::CParamDataToText formatter;
    Core::CCharString text;
    TIConstCaptureObject<float, Objects::IConstParamInfo>* param;
    mutable Core::CEventProvider textChanged;
    mutable Core::CEventProvider captureBegin;
    mutable Core::CEventProvider captureEnd;
    Core::TCommand<Core::IUpdate> valueListener;
    Core::TCommand<CBaseParamTextViewer> beginListener;
    Core::TCommand<CBaseParamTextViewer> endListener;
    Core::TCommand<CBaseParamTextViewer> infoListener;
};

// The viewer of a read-only parameter (tooltips, labels).
class CParamTextViewer : public CBaseParamTextViewer,
                         public virtual Core::TIConnect<TIConstCaptureObject<float, Objects::IConstParamInfo>>
{
public:
    explicit CParamTextViewer(TIConstCaptureObject<float, Objects::IConstParamInfo>& param);
    ~CParamTextViewer() override;

    void Connect(TIConstCaptureObject<float, Objects::IConstParamInfo>& newParam) override;
};

// The editable text of a parameter (text edit boxes). Typed text is read as a number (any
// trailing unit ignored), clamped to the range and written; text without a number changes
// nothing and the formatted value comes back.
class CParamTextControl : public CBaseParamTextViewer,
                          public virtual IParamTextControl,
                          public virtual Core::TIConnect<TICaptureObject<float, Objects::IConstParamInfo>>
{
public:
    explicit CParamTextControl(TICaptureObject<float, Objects::IConstParamInfo>& param);
    ~CParamTextControl() override;

    void Connect(TICaptureObject<float, Objects::IConstParamInfo>& newParam) override;
    // Forward to the parameter; its capture events come back as the control's own.
    void BeginCapture() override;
    void SetValue(const char* typed) override;
    void EndCapture() override;
    TICaptureObject<float, Objects::IConstParamInfo>& GetEditableParam() const override;

private:
    TICaptureObject<float, Objects::IConstParamInfo>* editableParam;
};

}  // namespace Controls
}  // namespace DataModel
}  // namespace Quarn
