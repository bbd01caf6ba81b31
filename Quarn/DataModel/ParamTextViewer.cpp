#include "Quarn/DataModel/ParamTextViewer.h"

#include <cmath>
#include <memory>

#include "Quarn/CoreUtilities/StringUtilities.h"

namespace Quarn {
namespace DataModel {
namespace Controls {

using Objects::IConstParamInfo;

CBaseParamTextViewer::CBaseParamTextViewer(TIConstCaptureObject<float, IConstParamInfo>& newParam)
    : formatter("%.1f", false, "{text_value} {unit}"), param(nullptr), valueListener(this, &Core::IUpdate::Update),
      beginListener(this, &CBaseParamTextViewer::OnCaptureBegin),
      endListener(this, &CBaseParamTextViewer::OnCaptureEnd), infoListener(this, &CBaseParamTextViewer::OnInfoChanged)
{
    SetParam(newParam);
    // The kind is looked at only here: whole-number kinds print without decimals.
    const int type = param->GetInfo().GetType();
    if (type == Objects::eParamTypeBoolean || type == Objects::eParamTypeInteger || type == Objects::eParamTypeTrigger)
        formatter.SetValueFormat("%.0f");
    // From now on any change of the template or the number settings re-formats the text.
    formatter.GetChangedEvent().AddListener(&valueListener);
}

CBaseParamTextViewer::~CBaseParamTextViewer()
{
    LeaveParam();
    formatter.GetChangedEvent().RemoveListener(&valueListener);
}

Core::IEventProvider& CBaseParamTextViewer::GetValueChangedEvent() const
{
    return textChanged;
}

const char* CBaseParamTextViewer::GetValue() const
{
    return text.GetCString();
}

TIConstCaptureObject<float, IConstParamInfo>& CBaseParamTextViewer::GetParam() const
{
    return *param;
}

Core::IEventProvider& CBaseParamTextViewer::GetCaptureBeginEvent() const
{
    return captureBegin;
}

Core::IEventProvider& CBaseParamTextViewer::GetCaptureEndEvent() const
{
    return captureEnd;
}

bool CBaseParamTextViewer::IsCaptured() const
{
    return param->IsCaptured();
}

void CBaseParamTextViewer::Update()
{
    char* formatted = nullptr;
    formatter.ValueToText(param->GetValue(), formatted);
    // Owned at once: keeping the text or telling its listeners may run out of memory.
    const std::unique_ptr<char[]> owned(formatted);
    if (text != formatted)
    {
        text = formatted;
        textChanged.Notify();
    }
}

void CBaseParamTextViewer::SetParam(TIConstCaptureObject<float, IConstParamInfo>& newParam)
{
    LeaveParam();
    param = &newParam;
    JoinParam();
    formatter.SetParamInfo(param->GetInfo());
    Update();
}

void CBaseParamTextViewer::StoreText(const char* newText)
{
    text = newText;
}

void CBaseParamTextViewer::NotifyTextChanged()
{
    textChanged.Notify();
}

void CBaseParamTextViewer::OnCaptureBegin()
{
    captureBegin.Notify();
}

void CBaseParamTextViewer::OnCaptureEnd()
{
    captureEnd.Notify();
}

void CBaseParamTextViewer::OnInfoChanged()
{
    formatter.SetParamInfo(param->GetInfo());
    Update();
}

void CBaseParamTextViewer::JoinParam()
{
    param->GetValueChangedEvent().AddListener(&valueListener);
    param->GetCaptureBeginEvent().AddListener(&beginListener);
    param->GetCaptureEndEvent().AddListener(&endListener);
    param->GetInfo().GetChangedEvent().AddListener(&infoListener);
}

void CBaseParamTextViewer::LeaveParam()
{
    if (param == nullptr)
        return;
    param->GetValueChangedEvent().RemoveListener(&valueListener);
    param->GetCaptureBeginEvent().RemoveListener(&beginListener);
    param->GetCaptureEndEvent().RemoveListener(&endListener);
    param->GetInfo().GetChangedEvent().RemoveListener(&infoListener);
}

CParamTextViewer::CParamTextViewer(TIConstCaptureObject<float, IConstParamInfo>& newParam)
    : CBaseParamTextViewer(newParam)
{}

CParamTextViewer::~CParamTextViewer() {}

void CParamTextViewer::Connect(TIConstCaptureObject<float, IConstParamInfo>& newParam)
{
    SetParam(newParam);
}

CParamTextControl::CParamTextControl(TICaptureObject<float, IConstParamInfo>& newParam)
    : CBaseParamTextViewer(newParam), editableParam(&newParam)
{}

CParamTextControl::~CParamTextControl() {}

void CParamTextControl::Connect(TICaptureObject<float, IConstParamInfo>& newParam)
{
    editableParam = &newParam;
    SetParam(newParam);
}

void CParamTextControl::BeginCapture()
{
    editableParam->BeginCapture();
}

void CParamTextControl::SetValue(const char* typed)
{
    double number = 0.0;
    const int read = CoreUtilities::ParseDouble(typed, number);
    // What was typed shows until it is replaced by the formatted value below.
    StoreText(typed);
    // A typed "nan" is no number: it would reach the parameter unclamped.
    if (read > 0 && !std::isnan(number))
    {
        // Held in the range before it becomes a float: a typed 1e39 is beyond any float. A typed
        // "-0", or a negative number too small for a float, is zero, one zero with no sign.
        const IConstParamInfo& info = editableParam->GetInfo();
        const double min = info.GetMin();
        const double max = info.GetMax();
        if (min > number)
            number = min;
        if (max < number)
            number = max;
        float value = static_cast<float>(number);
        if (value == 0.0f)
            value = 0.0f;
        editableParam->SetValue(value);
    }
    NotifyTextChanged();
    Update();
}

void CParamTextControl::EndCapture()
{
    editableParam->EndCapture();
}

TICaptureObject<float, IConstParamInfo>& CParamTextControl::GetEditableParam() const
{
    return *editableParam;
}

}  // namespace Controls
}  // namespace DataModel
}  // namespace Quarn
