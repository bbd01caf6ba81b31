/*
 * Keeps a cached widget position in step with one float parameter. The parameter's value-changed
 * event and the configuration's configChanged event both lead to UpdatePosition, which recomputes
 * the clamped position and fires positionChanged only when it moves. The parameter's capture begin
 * and end are forwarded into paramCapture. SetParam moves the three parameter listeners from the
 * old parameter to the new one and adopts its description; CParamViewer's Connect takes the same
 * path.
 */
#include "Quarn/DataModel/ParamViewer.h"

namespace Quarn {
namespace DataModel {
namespace Controls {

using Objects::IConstParamInfo;

CBaseParamViewer::CBaseParamViewer(TIConstCaptureObject<float, IConstParamInfo>& newParam)
    : CParamViewerConfig(&newParam.GetInfo()), position(0.0f), captured(false), param(&newParam),
      valueListener(this, &Core::IUpdate::Update), beginListener(&paramCapture, &Core::CCapture::BeginCapture),
      endListener(&paramCapture, &Core::CCapture::EndCapture), configListener(this, &CBaseParamViewer::UpdatePosition)
{
    // Added before SetParam, so the configChanged that SetParamInfo fires already updates the
    // position.
    GetConfigChangedEvent().AddListener(&configListener);
    SetParam(newParam);
}

CBaseParamViewer::~CBaseParamViewer()
{
    // The parameter must still be alive here, since its events are reached through param.
    param->GetValueChangedEvent().RemoveListener(&valueListener);
    param->GetCaptureBeginEvent().RemoveListener(&beginListener);
    param->GetCaptureEndEvent().RemoveListener(&endListener);
    GetConfigChangedEvent().RemoveListener(&configListener);
}

Core::IEventProvider& CBaseParamViewer::GetPositionChangedEvent() const
{
    return positionChanged;
}

TIConstCaptureObject<float, IConstParamInfo>& CBaseParamViewer::GetParam() const
{
    return *param;
}

float CBaseParamViewer::GetPosition() const
{
    return position;
}

Core::ICapture& CBaseParamViewer::GetParamCapture()
{
    return paramCapture;
}

void CBaseParamViewer::Update()
{
    UpdatePosition();
}

Core::IEventProvider& CBaseParamViewer::GetCaptureBeginEvent() const
{
    return captureBegin;
}

Core::IEventProvider& CBaseParamViewer::GetCaptureEndEvent() const
{
    return captureEnd;
}

bool CBaseParamViewer::IsCaptured() const
{
    return captured;
}

void CBaseParamViewer::UpdatePosition()
{
    const float newPosition = ValueToPosition(param->GetValue(), true);
    // Fires nothing when the position is unchanged; the clamped position is never NaN, because
    // clamping turns NaN into 0.
    if (newPosition < position || newPosition > position)
    {
        position = newPosition;
        positionChanged.Notify();
    }
}

void CBaseParamViewer::SetParam(TIConstCaptureObject<float, IConstParamInfo>& newParam)
{
    param->GetValueChangedEvent().RemoveListener(&valueListener);
    param->GetCaptureBeginEvent().RemoveListener(&beginListener);
    param->GetCaptureEndEvent().RemoveListener(&endListener);
    // Listeners leave the old parameter before param changes, since afterwards it can no longer be
    // reached.
    param = &newParam;
    param->GetValueChangedEvent().AddListener(&valueListener);
    param->GetCaptureBeginEvent().AddListener(&beginListener);
    param->GetCaptureEndEvent().AddListener(&endListener);
    SetParamInfo(&param->GetInfo());
    // A second run with an unchanged position fires nothing.
    UpdatePosition();
}

CParamViewer::CParamViewer(TIConstCaptureObject<float, IConstParamInfo>& newParam) : CBaseParamViewer(newParam) {}

CParamViewer::~CParamViewer() {}

void CParamViewer::Connect(TIConstCaptureObject<float, IConstParamInfo>& newParam)
{
    SetParam(newParam);
}

}  // namespace Controls
}  // namespace DataModel
}  // namespace Quarn
