#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/ParamInfo.h"
#include "Quarn/DataModel/ParamValueCurve.h"
#include "Quarn/DataModel/Reverse.h"
#include "Quarn/Math/Function.h"

namespace Quarn {
namespace DataModel {
namespace Controls {

// Where a parameter value becomes a normalized widget position (0..1) and back: scale,
// response curve, reversal, discrete positions and zoom.
class IParamViewerConfig : public virtual IReverse
{
public:
    virtual const Objects::IConstParamInfo* GetParamInfo() const = 0;
    virtual void SetResponseCurve(Objects::EParamValueCurve curve) = 0;
    // Not owned: library singletons or functions the caller keeps alive.
    virtual void SetResponseFunctions(const Math::IFunction* positionToValue,
                                      const Math::IFunction* valueToPosition) = 0;
    virtual void SetLogScale(bool logScale) = 0;
    virtual void SetZoom(float zoom) = 0;
    virtual float GetZoom() const = 0;
    virtual void SetZoomPosition(float zoomPosition) = 0;
    virtual float GetZoomPosition() const = 0;
    virtual void SetZoomPositions(bool zoomPositions) = 0;
    virtual bool GetZoomPositions() const = 0;
    virtual void SetPositionsCount(int count) = 0;
    // -1 for a continuous parameter.
    virtual int GetPositionsCount() const = 0;
    virtual float GetVisiblePositionsCount() const = 0;
    virtual void ResetPositionsCount() = 0;
    virtual float GetDefaultPosition(bool clamp) const = 0;
    virtual float GetStartPosition(bool clamp) const = 0;
    virtual float GetEndPosition(bool clamp) const = 0;
    virtual float ValueToPosition(float value, bool clamp) const = 0;
    virtual float PositionToValue(float position) const = 0;
    virtual Core::IEventProvider& GetConfigChangedEvent() const = 0;
    virtual Core::IEventProvider& GetZoomChangedEvent() const = 0;
    virtual Core::IEventProvider& GetZoomPositionChangedEvent() const = 0;
    virtual Core::IEventProvider& GetParamInfoChangedEvent() const = 0;
};

class CParamViewerConfig : public virtual IParamViewerConfig
{
public:
    // Continuous, not reversed, linear scale and response, zoom 1. The description is not
    // owned and must outlive the configuration (or be replaced first).
    explicit CParamViewerConfig(const Objects::IConstParamInfo* info);
    ~CParamViewerConfig() override;

    CParamViewerConfig(const CParamViewerConfig&) = delete;
    CParamViewerConfig& operator=(const CParamViewerConfig&) = delete;

    void SetReverse(bool reverse) override;
    bool IsReverse() const override;
    Core::IEventProvider& GetReverseChangedEvent() const override;
    const Objects::IConstParamInfo* GetParamInfo() const override;
    void SetResponseCurve(Objects::EParamValueCurve curve) override;
    void SetResponseFunctions(const Math::IFunction* positionToValue, const Math::IFunction* valueToPosition) override;
    void SetLogScale(bool logScale) override;
    // Below 1 is raised to 1; NaN, infinities and the stored zoom are ignored.
    void SetZoom(float zoom) override;
    float GetZoom() const override;
    // 0 shows the start of the range, 1 its end; not clamped; NaN and infinities ignored.
    void SetZoomPosition(float zoomPosition) override;
    float GetZoomPosition() const override;
    void SetZoomPositions(bool zoomPositions) override;
    bool GetZoomPositions() const override;
    void SetPositionsCount(int count) override;
    int GetPositionsCount() const override;
    float GetVisiblePositionsCount() const override;
    void ResetPositionsCount() override;
    float GetDefaultPosition(bool clamp) const override;
    float GetStartPosition(bool clamp) const override;
    float GetEndPosition(bool clamp) const override;
    float ValueToPosition(float value, bool clamp) const override;
    float PositionToValue(float position) const override;
    Core::IEventProvider& GetConfigChangedEvent() const override;
    Core::IEventProvider& GetZoomChangedEvent() const override;
    Core::IEventProvider& GetZoomPositionChangedEvent() const override;
    Core::IEventProvider& GetParamInfoChangedEvent() const override;

    // Limits the count to what the parameter's kind allows (a float accepts any count; 0
    // becomes 1, negative counts -1); fires nothing.
    virtual void ApplyPositionsCount(int count);

    void SetParamInfo(const Objects::IConstParamInfo* info);
    // Re-reads the range from the description; fires configChanged.
    void UpdateRange();
    // The positions of the parameter's kind: -1 for floats, max + 1 - min for integers, 2 for
    // booleans and triggers.
    int GetInfoPositionsCount() const;

protected:
    // The positions count as set, before unzoomed positions grow with the zoom.
    int GetBasePositionsCount() const { return positionsCount; }

private:
    // The value at a position, snapped to the description's kind; its sign of zero is not settled.
    float SnappedValue(float position) const;

    int positionsCount;
    bool reverse;
    bool logScale;
    const Objects::IConstParamInfo* paramInfo;
    mutable Core::CEventProvider reverseChanged;
    mutable Core::CEventProvider zoomChanged;
    mutable Core::CEventProvider zoomPositionChanged;
    mutable Core::CEventProvider configChanged;
    mutable Core::CEventProvider paramInfoChanged;
    const Math::IFunction* positionToValue;
    const Math::IFunction* valueToPosition;
    float zoom;
    float zoomPosition;
    float minimum;
    float maximum;
    float inverseRange;
    float inverseLogRatio;
    float ratio;
    float shift;
    float inverseZoom;
    Core::TCommand<CParamViewerConfig> infoListener;
    bool zoomPositions;
};

}  // namespace Controls
}  // namespace DataModel
}  // namespace Quarn
