/*
 * An observable two-input function. The read-only surface always holds one, either the one given
 * or an owned clone of the shared average, and hands it out by reference. The writable surface
 * swaps in an owned clone on every SetValue and notifies without comparing; capture events fire
 * only when the flag changes.
 */
#include "Quarn/DataModel/CaptureSurface.h"

#include "Quarn/Math/LibraryFunctions.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

CConstCaptureSurface::CConstCaptureSurface(const Math::IBinaryFunction* value, bool owned)
    : description("", ""), captured(false) {
  // A null function ignores owned: the clone is always owned, so the shared average itself is
  // never put under this ownership.
  if (value != nullptr)
    function.Set(value, owned);
  else
    function.Set(Math::GetSharedAverage()->Clone(), true);
}

CConstCaptureSurface::~CConstCaptureSurface() {}

Core::IEventProvider& CConstCaptureSurface::GetValueChangedEvent() const { return valueChanged; }

const Math::IBinaryFunction& CConstCaptureSurface::GetValue() const { return *function.Get(); }

const IConstSurfaceInfo& CConstCaptureSurface::GetInfo() const { return description; }

IConstSurfaceInfo& CConstCaptureSurface::GetInfo() { return description; }

Core::IEventProvider& CConstCaptureSurface::GetCaptureBeginEvent() const { return captureBegin; }

Core::IEventProvider& CConstCaptureSurface::GetCaptureEndEvent() const { return captureEnd; }

bool CConstCaptureSurface::IsCaptured() const { return captured; }

CCaptureSurface::CCaptureSurface() : CConstCaptureSurface(nullptr, true) {}

CCaptureSurface::~CCaptureSurface() {}

void CCaptureSurface::SetValue(const Math::IBinaryFunction& value) {
  // The clone is taken before the old function goes: the argument may be that function.
  const Math::IBinaryFunction* clone = value.Clone();
  // References taken from GetValue before this point no longer name the held function.
  function.Set(clone, true);
  valueChanged.Notify();
}

void CCaptureSurface::BeginCapture() {
  if (captured)
    return;
  captured = true;
  captureBegin.Notify();
}

void CCaptureSurface::EndCapture() {
  if (!captured)
    return;
  captured = false;
  captureEnd.Notify();
}

} // namespace Objects
} // namespace DataModel
} // namespace Quarn
