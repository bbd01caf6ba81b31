/*
 * Implements the surface viewer. It holds a non-owning pointer to a capture surface and one
 * display configuration per axis, each bound to the matching axis description of the surface.
 * Three heap listeners relay the surface's value change to changed through Update, and its capture
 * begin and end to the viewer's own events. SetSurface detaches these through LeaveSurface and
 * creates new ones for the new surface. Six more listeners, created once in the constructor, relay
 * each configuration's config and zoom events, and the destructor removes them.
 */
#include "Quarn/DataModel/SurfaceViewer.h"

namespace Quarn {
namespace DataModel {
namespace Controls {

CSurfaceViewer::CSurfaceViewer(IConstViewedSurface& newSurface)
    : surface(&newSurface), xConfig(&newSurface.GetInfo().GetXInfo()), yConfig(&newSurface.GetInfo().GetYInfo()),
      zConfig(&newSurface.GetInfo().GetZInfo()), valueListener(nullptr), beginListener(nullptr), endListener(nullptr)
{
    // The configuration listeners are made once here and stay attached across surface changes.
    CParamViewerConfig* configs[3] = {&xConfig, &yConfig, &zConfig};
    for (int i = 0; i < 3; ++i)
    {
        configListeners[i] = new Core::TCommand<CSurfaceViewer>(this, &CSurfaceViewer::OnConfigChanged);
        configs[i]->GetConfigChangedEvent().AddListener(configListeners[i]);
        zoomListeners[i] = new Core::TCommand<CSurfaceViewer>(this, &CSurfaceViewer::OnZoomChanged);
        configs[i]->GetZoomChangedEvent().AddListener(zoomListeners[i]);
    }
    SetSurface(newSurface);
}

CSurfaceViewer::~CSurfaceViewer()
{
    LeaveSurface();
    CParamViewerConfig* configs[3] = {&xConfig, &yConfig, &zConfig};
    for (int i = 0; i < 3; ++i)
    {
        configs[i]->GetConfigChangedEvent().RemoveListener(configListeners[i], true);
        configs[i]->GetZoomChangedEvent().RemoveListener(zoomListeners[i], true);
    }
}

Core::IEventProvider& CSurfaceViewer::GetCaptureBeginEvent() const
{
    return captureBegin;
}

Core::IEventProvider& CSurfaceViewer::GetCaptureEndEvent() const
{
    return captureEnd;
}

bool CSurfaceViewer::IsCaptured() const
{
    // Capture state is read from the surface, not kept by the viewer.
    return surface->IsCaptured();
}

const IParamViewerConfig& CSurfaceViewer::GetXConfig() const
{
    return xConfig;
}

IParamViewerConfig& CSurfaceViewer::GetXConfig()
{
    return xConfig;
}

const IParamViewerConfig& CSurfaceViewer::GetYConfig() const
{
    return yConfig;
}

IParamViewerConfig& CSurfaceViewer::GetYConfig()
{
    return yConfig;
}

const IParamViewerConfig& CSurfaceViewer::GetZConfig() const
{
    return zConfig;
}

IParamViewerConfig& CSurfaceViewer::GetZConfig()
{
    return zConfig;
}

// Maps the x and y positions to axis values through their configurations, evaluates the surface's
// function at those values, and maps the result back to a z position. Clamp is passed only to the
// z mapping.
float CSurfaceViewer::GetPosition(float xPosition, float yPosition, bool clamp) const
{
    const float x = xConfig.PositionToValue(xPosition);
    const float y = yConfig.PositionToValue(yPosition);
    const float z = surface->GetValue().GetValue(x, y);
    return zConfig.ValueToPosition(z, clamp);
}

void CSurfaceViewer::ResetPositionsCount()
{
    xConfig.ResetPositionsCount();
    yConfig.ResetPositionsCount();
    zConfig.ResetPositionsCount();
}

Core::IEventProvider& CSurfaceViewer::GetChangedEvent() const
{
    return changed;
}

Core::IEventProvider& CSurfaceViewer::GetConfigChangedEvent() const
{
    return configChanged;
}

Core::IEventProvider& CSurfaceViewer::GetZoomChangedEvent() const
{
    return zoomChanged;
}

IConstViewedSurface& CSurfaceViewer::GetSurface() const
{
    return *surface;
}

void CSurfaceViewer::Connect(IConstViewedSurface& newSurface)
{
    SetSurface(newSurface);
}

void CSurfaceViewer::Update()
{
    changed.Notify();
}

void CSurfaceViewer::SetSurface(IConstViewedSurface& newSurface)
{
    LeaveSurface();
    surface = &newSurface;
    // Bound through IUpdate, so a value change of the surface calls Update, which fires changed.
    valueListener = new Core::TCommand<Core::IUpdate>(this, &Core::IUpdate::Update);
    beginListener = new Core::TCommand<CSurfaceViewer>(this, &CSurfaceViewer::OnCaptureBegin);
    endListener = new Core::TCommand<CSurfaceViewer>(this, &CSurfaceViewer::OnCaptureEnd);
    surface->GetValueChangedEvent().AddListener(valueListener);
    surface->GetCaptureBeginEvent().AddListener(beginListener);
    surface->GetCaptureEndEvent().AddListener(endListener);
    const Objects::IConstSurfaceInfo& info = surface->GetInfo();
    xConfig.SetParamInfo(&info.GetXInfo());
    yConfig.SetParamInfo(&info.GetYInfo());
    zConfig.SetParamInfo(&info.GetZInfo());
}

void CSurfaceViewer::OnCaptureBegin()
{
    captureBegin.Notify();
}

void CSurfaceViewer::OnCaptureEnd()
{
    captureEnd.Notify();
}

// A configuration change also counts as a visible change, so changed fires after configChanged.
void CSurfaceViewer::OnConfigChanged()
{
    configChanged.Notify();
    changed.Notify();
}

// A zoom change fires only zoomChanged, not changed.
void CSurfaceViewer::OnZoomChanged()
{
    zoomChanged.Notify();
}

void CSurfaceViewer::LeaveSurface()
{
    // On the first call, made from the constructor, the listeners are still null, so nothing is
    // removed.
    if (valueListener != nullptr)
        surface->GetValueChangedEvent().RemoveListener(valueListener, true);
    if (beginListener != nullptr)
        surface->GetCaptureBeginEvent().RemoveListener(beginListener, true);
    if (endListener != nullptr)
        surface->GetCaptureEndEvent().RemoveListener(endListener, true);
}

}  // namespace Controls
}  // namespace DataModel
}  // namespace Quarn
