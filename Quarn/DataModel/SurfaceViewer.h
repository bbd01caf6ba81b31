/*
 * Declares the surface viewer interface and its implementation. The viewed surface is a capture
 * object whose value is a two-variable function and whose info is a surface description. The
 * implementation re-publishes the surface's capture and value events along with the
 * configurations' events. Connect or SetSurface can move it to another surface.
 */
#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/Core/Connect.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/Core/Update.h"
#include "Quarn/DataModel/Capture.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/ParamViewerConfig.h"
#include "Quarn/DataModel/SurfaceInfo.h"
#include "Quarn/Math/Function.h"

namespace Quarn {
namespace DataModel {
namespace Controls {

// A capture object whose value is a binary function and whose description names its three axes.
typedef TIConstCaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo> IConstViewedSurface;

// Samples a surface for drawing: one configuration per axis, and the z position at an (x, y)
// position. Its capture is the surface's.
class ISurfaceViewer : public virtual Core::IConstCapture
{
public:
    virtual const IParamViewerConfig& GetXConfig() const = 0;
    virtual IParamViewerConfig& GetXConfig() = 0;
    virtual const IParamViewerConfig& GetYConfig() const = 0;
    virtual IParamViewerConfig& GetYConfig() = 0;
    virtual const IParamViewerConfig& GetZConfig() const = 0;
    virtual IParamViewerConfig& GetZConfig() = 0;
    // Takes x and y as positions on their axes and returns the z position. In CSurfaceViewer,
    // clamp is forwarded to the z configuration's value-to-position mapping.
    virtual float GetPosition(float xPosition, float yPosition, bool clamp) const = 0;
    virtual void ResetPositionsCount() = 0;
    // Anything visible changed: the surface's value or a configuration.
    virtual Core::IEventProvider& GetChangedEvent() const = 0;
    virtual Core::IEventProvider& GetConfigChangedEvent() const = 0;
    // In CSurfaceViewer, zoom changes fire this event alone and do not fire the changed event.
    virtual Core::IEventProvider& GetZoomChangedEvent() const = 0;
    virtual IConstViewedSurface& GetSurface() const = 0;
};

class CSurfaceViewer : public virtual ISurfaceViewer,
                       public virtual Core::IUpdate,
                       public virtual Core::TIConnect<IConstViewedSurface>
{
public:
    // The surface is not owned and must outlive the viewer (or be replaced first).
    explicit CSurfaceViewer(IConstViewedSurface& surface);
    ~CSurfaceViewer() override;

    CSurfaceViewer(const CSurfaceViewer&) = delete;
    CSurfaceViewer& operator=(const CSurfaceViewer&) = delete;

    Core::IEventProvider& GetCaptureBeginEvent() const override;
    Core::IEventProvider& GetCaptureEndEvent() const override;
    bool IsCaptured() const override;
    const IParamViewerConfig& GetXConfig() const override;
    IParamViewerConfig& GetXConfig() override;
    const IParamViewerConfig& GetYConfig() const override;
    IParamViewerConfig& GetYConfig() override;
    const IParamViewerConfig& GetZConfig() const override;
    IParamViewerConfig& GetZConfig() override;
    float GetPosition(float xPosition, float yPosition, bool clamp) const override;
    void ResetPositionsCount() override;
    Core::IEventProvider& GetChangedEvent() const override;
    Core::IEventProvider& GetConfigChangedEvent() const override;
    Core::IEventProvider& GetZoomChangedEvent() const override;
    IConstViewedSurface& GetSurface() const override;

    void Connect(IConstViewedSurface& newSurface) override;
    // Fires changed.
    void Update() override;
    // Keeps each axis's display settings and rebinds its description.
    virtual void SetSurface(IConstViewedSurface& newSurface);

private:
    void OnCaptureBegin();
    void OnCaptureEnd();
    void OnConfigChanged();
    void OnZoomChanged();
    void LeaveSurface();

    // Not owned. SetSurface replaces it, and the three surface listeners below are attached to it.
    IConstViewedSurface* surface;
    CParamViewerConfig xConfig;
    CParamViewerConfig yConfig;
    CParamViewerConfig zConfig;
    mutable Core::CEventProvider changed;
    mutable Core::CEventProvider captureBegin;
    mutable Core::CEventProvider captureEnd;
    mutable Core::CEventProvider configChanged;
    mutable Core::CEventProvider zoomChanged;
    // Heap commands attached to the current surface. They are null until the first SetSurface,
    // which the constructor calls.
    Core::ICommand* valueListener;
    Core::ICommand* beginListener;
    Core::ICommand* endListener;
    // One command per axis, in x, y, z order, attached to that configuration for the viewer's
    // whole life.
    Core::ICommand* configListeners[3];
    Core::ICommand* zoomListeners[3];
};

}  // namespace Controls
}  // namespace DataModel
}  // namespace Quarn
