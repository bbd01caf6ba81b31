#pragma once

#include "Quarn/Core/EventProvider.h"
#include "Quarn/Core/OwnershipWithClone.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/SurfaceInfo.h"
#include "Quarn/Math/Function.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

typedef TIConstCaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo> IConstCaptureSurfaceObject;
typedef TICaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo> ICaptureSurfaceObject;

// A read-only observable surface. It always holds a function: without one it owns a clone of
// the average f(x, y) = (x + y) * 0.5.
class CConstCaptureSurface : public virtual TIConstCaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo> {
public:
  // A null function selects an owned clone of the average, whatever owned says.
  explicit CConstCaptureSurface(const Math::IBinaryFunction* function = nullptr, bool owned = true);
  ~CConstCaptureSurface() override;

  CConstCaptureSurface(const CConstCaptureSurface&) = delete;
  CConstCaptureSurface& operator=(const CConstCaptureSurface&) = delete;

  Core::IEventProvider& GetValueChangedEvent() const override;
  // Valid until the next SetValue or the destruction of the surface.
  const Math::IBinaryFunction& GetValue() const override;
  const IConstSurfaceInfo& GetInfo() const override;
  IConstSurfaceInfo& GetInfo() override;
  Core::IEventProvider& GetCaptureBeginEvent() const override;
  Core::IEventProvider& GetCaptureEndEvent() const override;
  bool IsCaptured() const override;

  // Write access for the creator of the surface.
  CSurfaceInfo& GetSurfaceInfo() { return description; }

protected:
  CSurfaceInfo description;
  Core::TOwnershipWithClone<const Math::IBinaryFunction> function;
  mutable Core::CEventProvider valueChanged;
  mutable Core::CEventProvider captureBegin;
  mutable Core::CEventProvider captureEnd;
  bool captured;
};

// The writable surface: SetValue keeps a private clone and fires on every call.
class CCaptureSurface : public CConstCaptureSurface,
                      public virtual TICaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo> {
public:
  CCaptureSurface();
  ~CCaptureSurface() override;

  // Clones before releasing the old function, so SetValue(GetValue()) is safe.
  void SetValue(const Math::IBinaryFunction& value) override;
  void BeginCapture() override;
  void EndCapture() override;
};

} // namespace Objects
} // namespace DataModel
} // namespace Quarn
