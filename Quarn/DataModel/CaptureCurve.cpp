/*
 * Implements an observable curve that always holds a function. The read-only part hands out the
 * function, its description and the capture flag. The writable part replaces the function with an
 * owned clone and toggles capture, firing only on real transitions.
 */
#include "Quarn/DataModel/CaptureCurve.h"

#include "Quarn/Math/LibraryFunctions.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

CConstCaptureCurve::CConstCaptureCurve(const Math::IFunction* value, bool owned)
    : description("", ""), captured(false) {
  // A given function is stored with the caller's ownership choice. A null one is replaced by an
  // owned clone of the shared identity, so GetValue never dereferences null.
  if (value != nullptr)
    function.Set(value, owned);
  else
    function.Set(Math::GetSharedIdentity()->Clone(), true);
}

CConstCaptureCurve::~CConstCaptureCurve() {}

Core::IEventProvider& CConstCaptureCurve::GetValueChangedEvent() const { return valueChanged; }

// The reference points into the held function and dies when SetValue or the destructor replaces
// it.
const Math::IFunction& CConstCaptureCurve::GetValue() const { return *function.Get(); }

const IConstCurveInfo& CConstCaptureCurve::GetInfo() const { return description; }

IConstCurveInfo& CConstCaptureCurve::GetInfo() { return description; }

Core::IEventProvider& CConstCaptureCurve::GetCaptureBeginEvent() const { return captureBegin; }

Core::IEventProvider& CConstCaptureCurve::GetCaptureEndEvent() const { return captureEnd; }

bool CConstCaptureCurve::IsCaptured() const { return captured; }

CCaptureCurve::CCaptureCurve() : CConstCaptureCurve(nullptr, true) {}

CCaptureCurve::~CCaptureCurve() {}

void CCaptureCurve::SetValue(const Math::IFunction& value) {
  // The clone is taken before the old function goes: the argument may be that function.
  const Math::IFunction* clone = value.Clone();
  // Set takes the clone as owned, so the curve never keeps a pointer to the caller's object.
  function.Set(clone, true);
  // Fires even when the new function equals the old one.
  valueChanged.Notify();
}

void CCaptureCurve::BeginCapture() {
  if (captured)
    return;
  captured = true;
  captureBegin.Notify();
}

void CCaptureCurve::EndCapture() {
  if (!captured)
    return;
  captured = false;
  captureEnd.Notify();
}

} // namespace Objects
} // namespace DataModel
} // namespace Quarn
