#pragma once

#include "Quarn/Core/EventProvider.h"
#include "Quarn/Core/OwnershipWithClone.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/CurveInfo.h"
#include "Quarn/Math/Function.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

typedef TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo> IConstCaptureCurveObject;
typedef TICaptureObject<const Math::IFunction&, IConstCurveInfo> ICaptureCurveObject;

// A read-only observable curve. It always holds a function: without one it owns a clone of
// the identity f(x) = x.
class CConstCaptureCurve : public virtual TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo> {
public:
  // A null function selects an owned clone of the identity, whatever owned says.
  explicit CConstCaptureCurve(const Math::IFunction* function = nullptr, bool owned = true);
  ~CConstCaptureCurve() override;

  CConstCaptureCurve(const CConstCaptureCurve&) = delete;
  CConstCaptureCurve& operator=(const CConstCaptureCurve&) = delete;

  Core::IEventProvider& GetValueChangedEvent() const override;
  // Valid until the next SetValue or the destruction of the curve.
  const Math::IFunction& GetValue() const override;
  const IConstCurveInfo& GetInfo() const override;
  IConstCurveInfo& GetInfo() override;
  Core::IEventProvider& GetCaptureBeginEvent() const override;
  Core::IEventProvider& GetCaptureEndEvent() const override;
  bool IsCaptured() const override;

  // Write access for the creator of the curve.
  CCurveInfo& GetCurveInfo() { return description; }

protected:
  CCurveInfo description;
  Core::TOwnershipWithClone<const Math::IFunction> function;
  mutable Core::CEventProvider valueChanged;
  mutable Core::CEventProvider captureBegin;
  mutable Core::CEventProvider captureEnd;
  bool captured;
};

// The writable curve: SetValue keeps a private clone and fires on every call.
class CCaptureCurve : public CConstCaptureCurve,
                      public virtual TICaptureObject<const Math::IFunction&, IConstCurveInfo> {
public:
  CCaptureCurve();
  ~CCaptureCurve() override;

  // Clones before releasing the old function, so SetValue(GetValue()) is safe.
  void SetValue(const Math::IFunction& value) override;
  void BeginCapture() override;
  void EndCapture() override;
};

} // namespace Objects
} // namespace DataModel
} // namespace Quarn
