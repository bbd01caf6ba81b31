#include "Quarn/DataModel/ParamControl.h"

#include <climits>
#include <cstdint>

namespace Quarn {
namespace DataModel {
namespace Controls {

using Objects::IConstParamInfo;

CParamControl::CParamControl(TICaptureObject<float, IConstParamInfo>& newParam)
    : CBaseParamViewer(newParam), editableParam(&newParam), pageStepFactor(5.0f), fineFactor(10), fineMode(false)
{}

CParamControl::~CParamControl() {}

void CParamControl::SetEnabled(bool enabled)
{
    enable.SetEnabled(enabled);
}

bool CParamControl::IsEnabled() const
{
    return enable.IsEnabled();
}

Core::IEventProvider& CParamControl::GetEnabledChangedEvent() const
{
    return enable.GetEnabledChangedEvent();
}

void CParamControl::Connect(TICaptureObject<float, IConstParamInfo>& newParam)
{
    // An edit in progress moves along: the parameter left behind must not stay captured (a skin
    // unloading under an open fine-edit dialog re-binds its widgets to placeholders).
    if (captured && editableParam != &newParam)
    {
        editableParam->EndCapture();
        newParam.BeginCapture();
    }
    editableParam = &newParam;
    SetParam(newParam);
}

void CParamControl::BeginEdit()
{
    if (captured)
        return;
    captured = true;
    captureBegin.Notify();
    editableParam->BeginCapture();
}

void CParamControl::SetPosition(float newPosition)
{
    if (!enable.IsEnabled())
        return;
    if (!(newPosition <= 1.0f))
        newPosition = 1.0f;
    else if (newPosition <= 0.0f)
        newPosition = 0.0f;
    editableParam->SetValue(PositionToValue(newPosition));
}

void CParamControl::ResetToDefault()
{
    if (!enable.IsEnabled())
        return;
    editableParam->SetValue(editableParam->GetInfo().GetDefault());
}

void CParamControl::EndEdit()
{
    if (!captured)
        return;
    captured = false;
    captureEnd.Notify();
    editableParam->EndCapture();
}

TICaptureObject<float, IConstParamInfo>& CParamControl::GetParam() const
{
    return *editableParam;
}

float CParamControl::GetPageStepFactor() const
{
    return pageStepFactor;
}

// Works on the positions count as set, not on the one grown by the zoom: with unzoomed
// positions the grown count, multiplied and stored back, would be grown again, so fine mode
// would be refused and leave the control with more positions than before.
void CParamControl::SetFineMode(bool on)
{
    if (on == fineMode)
        return;
    fineMode = on;
    const int count = GetBasePositionsCount();
    if (count == -1)
        return;  // continuous: fine mode switches without changing anything
    if (on)
    {
        // Widened, so that a large factor cannot overflow.
        int64_t fine = static_cast<int64_t>(count - 1) * fineFactor + 1;
        if (fine > INT_MAX)
            fine = INT_MAX;
        const int wanted = static_cast<int>(fine);
        SetPositionsCount(wanted);
        if (GetBasePositionsCount() != wanted)
        {
            // The kind has fewer values than that: refused.
            SetPositionsCount(count);
            fineMode = false;
        }
    }
    else
    {
        ApplyPositionsCount((count - 1) / fineFactor + 1);
    }
}

bool CParamControl::IsFineMode() const
{
    return fineMode;
}

void CParamControl::SetFineFactor(int factor)
{
    const int newFactor = factor <= 0 ? 1 : factor;
    if (newFactor == fineFactor)
        return;
    if (fineMode)
    {
        SetFineMode(false);
        fineFactor = newFactor;
        SetFineMode(true);
    }
    else
    {
        fineFactor = newFactor;
    }
}

int CParamControl::GetFineFactor() const
{
    return fineFactor;
}

void CParamControl::BeginParamCapture()
{
    paramCapture.BeginCapture();
}

void CParamControl::EndParamCapture()
{
    paramCapture.EndCapture();
}

void CParamControl::BeginCapture()
{
    BeginEdit();
}

void CParamControl::EndCapture()
{
    EndEdit();
}

}  // namespace Controls
}  // namespace DataModel
}  // namespace Quarn
