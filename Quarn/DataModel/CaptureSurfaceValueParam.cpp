/*
 * Implements a read-only float that samples a surface at the current values of two parameters.
 * Each setter moves the listeners from the old source to the new one, then updates that source's
 * capture flag through SetCaptured. SetCaptured fires begin or end events only when the combined
 * state changes. Value changes from any source are passed on, and surface description changes
 * refresh the copied z description. The constructor and destructor use the same setters, so attach
 * and detach share one path.
 */
#include "Quarn/DataModel/CaptureSurfaceValueParam.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

// Members start null and flags false, so the setters below have nothing to detach; a source that
// is already captured makes captureBegin fire inside the constructor.
CCaptureSurfaceValueParam::CCaptureSurfaceValueParam(IConstCaptureSurfaceObject* surface, IConstCaptureParam* xParam,
                                                     IConstCaptureParam* yParam)
    : surface(nullptr), xParam(nullptr), yParam(nullptr), info(eParamTypeFloat, 0.0f, 0.0f, 0.0f), xCaptured(false),
      yCaptured(false), surfaceCaptured(false), valueListener(this, &CCaptureSurfaceValueParam::OnSourceValueChanged),
      infoListener(this, &CCaptureSurfaceValueParam::OnSurfaceInfoChanged),
      xBeginListener(this, &CCaptureSurfaceValueParam::OnXCaptureBegin),
      xEndListener(this, &CCaptureSurfaceValueParam::OnXCaptureEnd),
      yBeginListener(this, &CCaptureSurfaceValueParam::OnYCaptureBegin),
      yEndListener(this, &CCaptureSurfaceValueParam::OnYCaptureEnd),
      surfaceBeginListener(this, &CCaptureSurfaceValueParam::OnSurfaceCaptureBegin),
      surfaceEndListener(this, &CCaptureSurfaceValueParam::OnSurfaceCaptureEnd)
{
    SetSurface(surface);
    SetXParam(xParam);
    SetYParam(yParam);
}

CCaptureSurfaceValueParam::~CCaptureSurfaceValueParam()
{
    // Detaching through the setters removes every listener before the members they point to are
    // destroyed, and fires captureEnd if the object was captured.
    Disconnect();
}

void CCaptureSurfaceValueParam::Disconnect()
{
    SetSurface(nullptr);
    SetXParam(nullptr);
    SetYParam(nullptr);
}

void CCaptureSurfaceValueParam::SetSurface(IConstCaptureSurfaceObject* newSurface)
{
    if (surface != nullptr)
    {
        surface->GetValueChangedEvent().RemoveListener(&valueListener);
        surface->GetCaptureBeginEvent().RemoveListener(&surfaceBeginListener);
        surface->GetCaptureEndEvent().RemoveListener(&surfaceEndListener);
        surface->GetInfo().GetChangedEvent().RemoveListener(&infoListener);
    }
    surface = newSurface;
    if (surface != nullptr)
    {
        // The description is copied rather than referenced, so it outlives the surface;
        // OnSurfaceInfoChanged keeps it current.
        info.CopyFrom(surface->GetInfo().GetZInfo());
        surface->GetValueChangedEvent().AddListener(&valueListener);
        surface->GetCaptureBeginEvent().AddListener(&surfaceBeginListener);
        surface->GetCaptureEndEvent().AddListener(&surfaceEndListener);
        surface->GetInfo().GetChangedEvent().AddListener(&infoListener);
    }
    // Swapping a captured surface for another captured one while x and y are idle fires nothing:
    // the combined state is true before and after the single write.
    SetCaptured(surfaceCaptured, surface != nullptr && surface->IsCaptured());
}

void CCaptureSurfaceValueParam::SetParam(IConstCaptureParam*& param, IConstCaptureParam* newParam, bool& flag,
                                         Core::TCommand<CCaptureSurfaceValueParam>& beginListener,
                                         Core::TCommand<CCaptureSurfaceValueParam>& endListener)
{
    // Comparing &param with &xParam tells which role is being set and so which is the other role;
    // with x and y both P, setting x to Q keeps P's value listener for y and adds one to Q.
    if (param != nullptr)
    {
        // The same parameter may serve as x and y: the value listener stays while the other uses it.
        if (param != (&param == &xParam ? yParam : xParam))
            param->GetValueChangedEvent().RemoveListener(&valueListener);
        param->GetCaptureBeginEvent().RemoveListener(&beginListener);
        param->GetCaptureEndEvent().RemoveListener(&endListener);
    }
    param = newParam;
    if (param != nullptr)
    {
        if (param != (&param == &xParam ? yParam : xParam))
            param->GetValueChangedEvent().AddListener(&valueListener);
        param->GetCaptureBeginEvent().AddListener(&beginListener);
        param->GetCaptureEndEvent().AddListener(&endListener);
    }
    SetCaptured(flag, param != nullptr && param->IsCaptured());
}

void CCaptureSurfaceValueParam::SetXParam(IConstCaptureParam* newXParam)
{
    SetParam(xParam, newXParam, xCaptured, xBeginListener, xEndListener);
}

void CCaptureSurfaceValueParam::SetYParam(IConstCaptureParam* newYParam)
{
    SetParam(yParam, newYParam, yCaptured, yBeginListener, yEndListener);
}

const IConstParamInfo& CCaptureSurfaceValueParam::GetInfo() const
{
    return info;
}

IConstParamInfo& CCaptureSurfaceValueParam::GetInfo()
{
    return info;
}

float CCaptureSurfaceValueParam::GetValue() const
{
    if (surface == nullptr || xParam == nullptr || yParam == nullptr)
        return info.GetDefault();
    return surface->GetValue().GetValue(xParam->GetValue(), yParam->GetValue());
}

Core::IEventProvider& CCaptureSurfaceValueParam::GetValueChangedEvent() const
{
    return valueChanged;
}

Core::IEventProvider& CCaptureSurfaceValueParam::GetCaptureBeginEvent() const
{
    return captureBegin;
}

Core::IEventProvider& CCaptureSurfaceValueParam::GetCaptureEndEvent() const
{
    return captureEnd;
}

bool CCaptureSurfaceValueParam::IsCaptured() const
{
    // SetCaptured relies on this OR to see changes of the combined state.
    return xCaptured || yCaptured || surfaceCaptured;
}

void CCaptureSurfaceValueParam::OnSourceValueChanged()
{
    // When x and y are the same parameter, its value listener is registered once, so one change
    // gives one event.
    valueChanged.Notify();
}

void CCaptureSurfaceValueParam::OnSurfaceInfoChanged()
{
    if (surface != nullptr)
        info.CopyFrom(surface->GetInfo().GetZInfo());
}

void CCaptureSurfaceValueParam::OnXCaptureBegin()
{
    SetCaptured(xCaptured, true);
}
void CCaptureSurfaceValueParam::OnXCaptureEnd()
{
    SetCaptured(xCaptured, false);
}
void CCaptureSurfaceValueParam::OnYCaptureBegin()
{
    SetCaptured(yCaptured, true);
}
void CCaptureSurfaceValueParam::OnYCaptureEnd()
{
    SetCaptured(yCaptured, false);
}
void CCaptureSurfaceValueParam::OnSurfaceCaptureBegin()
{
    SetCaptured(surfaceCaptured, true);
}
void CCaptureSurfaceValueParam::OnSurfaceCaptureEnd()
{
    SetCaptured(surfaceCaptured, false);
}

void CCaptureSurfaceValueParam::SetCaptured(bool& flag, bool captured)
{
    // Overlapping captures collapse here: x begins (captureBegin fires), the surface begins (no
    // event), x ends (still captured through the surface), then the surface ends (captureEnd
    // fires).
    const bool was = IsCaptured();
    flag = captured;
    const bool now = IsCaptured();
    if (!was && now)
        captureBegin.Notify();
    else if (was && !now)
        captureEnd.Notify();
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
